import { useTranslation } from 'react-i18next';
import { LineIcon } from '../icons/LineIcon';
import { NAVIGATION_ITEMS, unreadBadge, type NavigationItem, type NavigationTarget } from './navigation';
import { shortcutLabel } from './shortcuts';

export interface NavigationRailProps {
  active: NavigationTarget;
  unreadCount: number;
  onNavigate: (target: NavigationTarget) => void;
}

export function NavigationRail({ active, unreadCount, onNavigate }: NavigationRailProps) {
  const { t } = useTranslation('desktop');
  const button = (item: NavigationItem) => {
    const label = t(item.labelKey);
    let tooltip = label;
    if (item.target === 'messages' && unreadCount > 0) tooltip += ` · ${unreadCount} ${t('messages.unread')}`;
    if (item.shortcut) tooltip += ` · ${shortcutLabel(item.shortcut)}`;
    const badge = item.target === 'messages' ? unreadBadge(unreadCount) : null;
    const current = item.target === active;
    return (
      <button
        key={item.target}
        type="button"
        className={`rail-button${current ? ' active' : ''}${item.target === 'settings' ? ' rail-foot' : ''}`}
        aria-current={current ? 'page' : undefined}
        title={tooltip}
        data-target={item.target}
        onClick={() => onNavigate(item.target)}
      >
        <span className="rail-icon">
          <LineIcon name={item.icon} size={19} />
          {badge ? <span className="rail-badge">{badge}</span> : null}
        </span>
        <span className="rail-label">{label}</span>
      </button>
    );
  };
  return (
    <nav className="navigation-rail" aria-label={t('nav.aria')}>
      <div className="rail-brand" title={t('nav.brandTitle')}>
        <img src="/pirl-mark.png" width={42} height={42} alt={t('app.brand')} />
      </div>
      {NAVIGATION_ITEMS.filter((item) => item.target !== 'settings').map(button)}
      <div className="rail-spacer" />
      {NAVIGATION_ITEMS.filter((item) => item.target === 'settings').map(button)}
    </nav>
  );
}
