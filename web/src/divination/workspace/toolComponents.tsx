// What each ribbon entry draws. A tool that is not part of the program yet
// shows its title in a pending pane; give it its component here when it lands.
import type { ComponentType } from 'react';
import { useTranslation } from 'react-i18next';
import type { WorkspaceProps } from '../../shell';
import { YijingWorkspace } from '../iching/YijingWorkspace';
import { LiuyaoTool } from '../liuyao/LiuyaoTool';
import { MeihuaTool } from '../meihua/MeihuaTool';
import { XiaoLiuRenTool } from '../xiaoliuren/XiaoLiuRenTool';
import { toolDescriptionKey, toolTitleKey, type DivinationToolId } from './tools';

export type DivinationToolProps = WorkspaceProps;

function pendingTool(id: DivinationToolId): ComponentType<DivinationToolProps> {
  function PendingTool() {
    const { t } = useTranslation('desktop');
    return (
      <section className="workshop-pending-tool" aria-label={t(toolTitleKey(id))}>
        <h2>{t(toolTitleKey(id))}</h2>
        <p>{t(toolDescriptionKey(id))}</p>
      </section>
    );
  }
  return PendingTool;
}

export const DIVINATION_TOOL_COMPONENTS: Record<DivinationToolId, ComponentType<DivinationToolProps>> = {
  yijing: YijingWorkspace,
  xiaoliuren: XiaoLiuRenTool,
  liuyao: LiuyaoTool,
  meihua: MeihuaTool,
  qimen: pendingTool('qimen'),
};
