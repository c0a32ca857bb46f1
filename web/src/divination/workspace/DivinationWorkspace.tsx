// The divination area: a heading, the ribbon of five tools and the active
// tool below it. Only the active tool is mounted, so leaving a tool drops its
// state; the last tool chosen is kept in the desktop preferences.
import type { CSSProperties } from 'react';
import { useTranslation } from 'react-i18next';
import { LineIcon, type WorkspaceProps } from '../../base';
import { useIchingTexts } from '../iching';
import { DIVINATION_TOOL_COMPONENTS } from './toolComponents';
import { DIVINATION_TOOLS, divinationToolEntry, toolDescriptionKey, toolTitleKey } from './tools';
import { useToolPreference } from './useToolPreference';
import '../shared/divination.css';
import './workspace.css';

export function DivinationWorkspace(props: WorkspaceProps) {
  const { t, i18n } = useTranslation('desktop');
  useIchingTexts(i18n.language);
  const [activeId, choose] = useToolPreference(props.onNotify);
  const active = divinationToolEntry(activeId);
  const Tool = DIVINATION_TOOL_COMPONENTS[active.id];

  return (
    <div className="divination-workspace">
      <header className="workshop-header">
        <div className="workshop-heading">
          <p className="workshop-eyebrow">{t('workshop.eyebrow')}</p>
          <h1>{t('workshop.title')}</h1>
          <p className="workshop-description">{t('workshop.description')}</p>
        </div>
        <aside className="workshop-scope-note">
          <LineIcon name="check" size={16} />
          <span>
            <strong>{t('workshop.scopeTitle')}</strong>
            <small>{t('workshop.scopeDescription')}</small>
          </span>
        </aside>
      </header>
      <nav className="workshop-ribbon" aria-label={t('workshop.toolsAria')}>
        {DIVINATION_TOOLS.map((tool) => {
          const current = tool.id === active.id;
          return (
            <button
              key={tool.id}
              type="button"
              className="workshop-ribbon-button"
              data-tool={tool.id}
              aria-current={current ? 'page' : undefined}
              style={{ '--tool-accent': tool.accent } as CSSProperties}
              onClick={() => choose(tool.id)}
            >
              <span className="workshop-ribbon-icon">
                <LineIcon name={tool.icon} size={19} />
              </span>
              <span className="workshop-ribbon-text">
                <strong>{t(toolTitleKey(tool.id))}</strong>
                <small>{t(toolDescriptionKey(tool.id))}</small>
              </span>
              <LineIcon name="arrow" size={15} className="workshop-ribbon-arrow" />
            </button>
          );
        })}
      </nav>
      <div
        className="workshop-active-tool"
        data-tool={active.id}
        style={{ '--tool-accent': active.accent } as CSSProperties}
      >
        <Tool key={active.id} onNotify={props.onNotify} />
      </div>
    </div>
  );
}

export default DivinationWorkspace;
