// The yijing tool: the daily hexagram and the 64-hexagram library.
import { useState } from 'react';
import { LineIcon, type WorkspaceProps } from '../../base';
import { DailyHexagramView } from './DailyHexagramView';
import { IChingLibraryView } from './IChingLibraryView';
import { useYijingText } from './text';
import './yijing.css';

export type YijingWorkspaceProps = Pick<WorkspaceProps, 'onNotify'>;

type Mode = 'daily' | 'library';

export function YijingWorkspace({ onNotify }: YijingWorkspaceProps) {
  const { tx } = useYijingText();
  const [mode, setMode] = useState<Mode>('daily');
  return (
    <div className="yijing-workspace">
      <nav className="yijing-modes" aria-label={tx('workshop.tool.yijing.title')}>
        <button type="button" aria-current={mode === 'daily' ? 'page' : undefined} onClick={() => setMode('daily')}>
          <LineIcon name="sparkles" size={16} />
          {tx('yijing.mode.daily')}
        </button>
        <button type="button" aria-current={mode === 'library' ? 'page' : undefined} onClick={() => setMode('library')}>
          <LineIcon name="academy" size={16} />
          {tx('yijing.mode.library')}
        </button>
      </nav>
      {mode === 'daily' ? (
        <DailyHexagramView onNotify={onNotify} />
      ) : (
        <IChingLibraryView />
      )}
    </div>
  );
}

export default YijingWorkspace;
