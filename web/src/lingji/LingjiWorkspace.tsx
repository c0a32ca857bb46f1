// The Lingji area: the catalogue of everyday tools by intent, with search,
// and the tool opened from it. Tools that live elsewhere (the bazi reports,
// the daily hexagram, the almanac) are handed to the frame.
import { useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { LineIcon } from '../base/icons/LineIcon';
import { useSession } from '../base/session/session';
import type { LingjiWorkspaceProps } from '../base/workspaceProps';
import {
  filterTools,
  isConnected,
  LINGJI_CATEGORIES,
  LINGJI_TOOL_ICONS,
  LINGJI_TOOLS,
  openToolAction,
  RECORD_VIEWS,
  toolDescriptionKey,
  toolNameKey,
  type LingjiCategory,
  type LingjiToolEntry,
} from './catalog';
import { BoneWeightTool } from './chenggu';
import { CompatibilityView } from './hehun/CompatibilityView';
import { PartnershipView } from './hehuo/PartnershipView';
import { NamingView } from './qiming/NamingView';
import { RomanceView } from './taohua/RomanceView';
import { DreamView } from './jiemeng/DreamView';
import { HaomaView } from './haoma/HaomaView';
import { KlineView } from './kline/KlineView';
import { BiometricView } from './biometric/BiometricView';
import './lingji.css';

export function LingjiWorkspace(props: LingjiWorkspaceProps) {
  const { t } = useTranslation(['desktop', 'find']);
  const { hasSession, requireSignIn } = useSession();
  const [category, setCategory] = useState<LingjiCategory | 'all'>('all');
  const [search, setSearch] = useState('');
  const [active, setActive] = useState<string | null>(null);
  const text = (key: string) => t(key);
  const passing = useMemo(
    () => filterTools(LINGJI_TOOLS, category, search, (key) => t(key)),
    // The language changes `t`.
    [category, search, t],
  );

  const onBack = () => setActive(null);
  const view = active === null ? null : toolView(active, props, onBack);
  if (view !== null) return view;

  const open = (tool: LingjiToolEntry) => {
    const action = openToolAction(tool, hasSession, props.selectedRecord !== null);
    switch (action.kind) {
      case 'requireAuth':
        requireSignIn();
        break;
      case 'needRecord':
        props.onNotify(t('record.createFirstDescription'));
        break;
      case 'activate':
        setActive(action.id);
        break;
      case 'navigate':
        props.onOpenNavigation(action.target);
        break;
      case 'baziReport':
        props.onOpenBaziReport(action.reportType);
        break;
      default:
        break;
    }
  };

  const connected = LINGJI_TOOLS.filter(isConnected).length;
  const categoryLabel = category === 'all' ? t('lingji.allTools') : t(`find:categories.${category}`);

  return (
    <section className="lingji-workspace" aria-label={t('lingji.title')}>
      <header className="lingji-header">
        <div>
          <p className="lingji-eyebrow">{t('lingji.eyebrow')}</p>
          <h1>{t('lingji.title')}</h1>
          <p className="lingji-description">{t('lingji.description')}</p>
        </div>
        <dl className="lingji-summary" aria-label={t('lingji.catalogSummary')}>
          <div>
            <dt>{t('lingji.connected')}</dt>
            <dd>{connected}</dd>
          </div>
          <div>
            <dt>{t('lingji.catalog')}</dt>
            <dd>{LINGJI_TOOLS.length}</dd>
          </div>
        </dl>
      </header>
      <div className="lingji-catalog">
        <nav className="lingji-rail" aria-label={t('lingji.intentNavigation')}>
          <RailButton
            verb="全"
            label={t('lingji.allTools')}
            count={LINGJI_TOOLS.length}
            current={category === 'all'}
            onClick={() => setCategory('all')}
          />
          {LINGJI_CATEGORIES.map((c) => (
            <RailButton
              key={c.id}
              verb={c.verb}
              label={t(`find:categories.${c.id}`)}
              count={LINGJI_TOOLS.filter((tool) => tool.category === c.id).length}
              current={category === c.id}
              onClick={() => setCategory(c.id)}
            />
          ))}
          <aside className="lingji-boundary">
            <h2>{t('lingji.boundaryTitle')}</h2>
            <p>{t('lingji.boundaryDescription')}</p>
          </aside>
        </nav>
        <div className="lingji-catalog-main">
          <div className="lingji-toolbar">
            <div>
              <h2>{categoryLabel}</h2>
              <span>{t('lingji.resultCount', { count: passing.length })}</span>
            </div>
            <label className="lingji-search">
              <LineIcon name="search" size={15} />
              <input
                type="search"
                value={search}
                placeholder={t('lingji.search')}
                aria-label={t('lingji.search')}
                onChange={(e) => setSearch(e.target.value)}
              />
            </label>
          </div>
          {passing.length === 0 ? (
            <div className="lingji-empty">
              <LineIcon name="search" size={26} />
              <h3>{t('lingji.noResults')}</h3>
              <p>{t('lingji.noResultsDescription')}</p>
              <button
                type="button"
                onClick={() => {
                  setSearch('');
                  setCategory('all');
                }}
              >
                {t('lingji.clearSearch')}
              </button>
            </div>
          ) : (
            <div className="lingji-grid">
              {passing.map((tool) => (
                <ToolCard key={tool.id} tool={tool} locked={tool.requiresAuth && !hasSession} text={text} onOpen={() => open(tool)} />
              ))}
            </div>
          )}
        </div>
      </div>
    </section>
  );
}

function RailButton(props: { verb: string; label: string; count: number; current: boolean; onClick: () => void }) {
  return (
    <button type="button" className="lingji-rail-item" aria-current={props.current ? 'page' : undefined} onClick={props.onClick}>
      <span className="lingji-rail-verb" aria-hidden="true">
        {props.verb}
      </span>
      <span className="lingji-rail-label">{props.label}</span>
      <span className="lingji-rail-count">{props.count}</span>
    </button>
  );
}

/** A tool of the catalogue; `locked` while it needs an account and there is no session. */
function ToolCard(props: { tool: LingjiToolEntry; locked: boolean; text: (key: string) => string; onOpen: () => void }) {
  const { tool, text } = props;
  const planned = !isConnected(tool);
  const status = planned ? 'planned' : props.locked ? 'locked' : 'ready';
  const classes = ['lingji-card'];
  if (tool.featured) classes.push('featured');
  return (
    <button
      type="button"
      className={classes.join(' ')}
      data-tool-id={tool.id}
      data-connected={planned ? 'false' : 'true'}
      disabled={planned}
      onClick={props.onOpen}
    >
      <span className="lingji-card-top">
        <span className="lingji-card-icon" data-category={tool.category}>
          <LineIcon name={LINGJI_TOOL_ICONS[tool.id] ?? 'more'} size={23} />
        </span>
        <span className="lingji-card-status" data-status={status}>
          {status === 'locked' && <LineIcon name="cloud" size={12} />}
          {status === 'ready' && <LineIcon name="check" size={12} />}
          {status === 'planned'
            ? text('lingji.plannedBadge')
            : status === 'locked'
              ? text('lingji.signIn')
              : text('lingji.connectedBadge')}
        </span>
      </span>
      <strong className="lingji-card-name">{text(toolNameKey(tool.id))}</strong>
      <span className="lingji-card-description">{text(toolDescriptionKey(tool.id))}</span>
      <span className="lingji-card-footer">
        <span>{planned ? text('lingji.migrating') : text('lingji.open')}</span>
        <LineIcon name="arrow" size={14} />
      </span>
    </button>
  );
}

/** The active tool's view, or null while the catalogue shows (a record tool without a selected record). */
function toolView(id: string, props: LingjiWorkspaceProps, onBack: () => void) {
  if (RECORD_VIEWS.has(id) && props.selectedRecord === null) return null;
  const recordTool = {
    onBack,
    onNotify: props.onNotify,
    records: props.records,
    recordSource: props.recordSource,
    selectedRecord: props.selectedRecord,
  };
  switch (id) {
    case 'qiming':
      return <NamingView {...recordTool} />;
    case 'taohua':
      return <RomanceView {...recordTool} />;
    case 'hehun':
      return <CompatibilityView {...recordTool} />;
    case 'hehuo':
      return <PartnershipView {...recordTool} />;
    case 'chenggu':
      return <BoneWeightTool {...recordTool} />;
    case 'jiemeng':
      return <DreamView {...recordTool} />;
    case 'haoma':
      return <HaomaView {...recordTool} />;
    case 'kline':
      return <KlineView {...recordTool} />;
    // One view for both photo readings; its key starts it afresh on a change of module.
    case 'palm':
      return <BiometricView key="palmistry" module="palmistry" {...recordTool} />;
    case 'facial':
      return <BiometricView key="physiognomy" module="physiognomy" {...recordTool} />;
    default:
      return <ToolNotHere id={id} onBack={onBack} />;
  }
}

/** A tool of the catalogue whose own view is not part of this program yet: its name and purpose, and the way back. */
function ToolNotHere({ id, onBack }: { id: string; onBack: () => void }) {
  const { t } = useTranslation(['desktop', 'find']);
  return (
    <section className="lingji-tool lingji-tool-pending" data-tool={id}>
      <header className="lingji-tool-header">
        <button type="button" className="lingji-back" onClick={onBack}>
          <LineIcon name="back" size={15} />
          <span>{t('lingji.backToCatalog')}</span>
        </button>
        <div className="lingji-tool-heading">
          <span className="lingji-tool-glyph" aria-hidden="true">
            <LineIcon name={LINGJI_TOOL_ICONS[id] ?? 'more'} size={22} />
          </span>
          <div>
            <h1>{t(toolNameKey(id))}</h1>
            <p className="lingji-tool-description">{t(toolDescriptionKey(id))}</p>
          </div>
        </div>
      </header>
    </section>
  );
}

export default LingjiWorkspace;
