import { useLayoutEffect, useRef } from 'react';
import { useTranslation } from 'react-i18next';
import { LineIcon } from '../base/icons/LineIcon';
import type { NavigationTarget } from '../base/workspaceProps';
import { NAVIGATION_ITEMS, unreadBadge, type NavigationItem } from './navigation';
import { shortcutLabel } from '../base/shortcuts';

export interface NavigationRailProps {
  active: NavigationTarget;
  unreadCount: number;
  onNavigate: (target: NavigationTarget) => void;
}

export const RAIL_LABEL_PX = 11;
export const RAIL_LABEL_MIN_PX = 8;

/**
 * Gives each rail label that does not fit its two lines (a long word such as
 * "Adivinación" in a narrow rail) the largest size, in half pixels down to
 * RAIL_LABEL_MIN_PX, at which it does; the others keep the normal size.
 */
export function fitRailLabels(rail: HTMLElement): void {
  for (const label of rail.querySelectorAll<HTMLElement>('.rail-label')) {
    label.style.fontSize = '';
    let size = RAIL_LABEL_PX;
    const overflows = () => label.scrollWidth > label.clientWidth || label.scrollHeight > label.clientHeight;
    while (overflows() && size > RAIL_LABEL_MIN_PX) {
      size -= 0.5;
      label.style.fontSize = `${size}px`;
    }
  }
}

export function NavigationRail({ active, unreadCount, onNavigate }: NavigationRailProps) {
  const { t, i18n } = useTranslation('desktop');
  const railRef = useRef<HTMLElement>(null);

  // Again whenever the texts or the rail's width change, and once the fonts are in.
  useLayoutEffect(() => {
    const rail = railRef.current;
    if (!rail) return undefined;
    let live = true;
    const fit = () => {
      if (live) fitRailLabels(rail);
    };
    fit();
    window.addEventListener('resize', fit);
    void document.fonts?.ready.then(fit);
    return () => {
      live = false;
      window.removeEventListener('resize', fit);
    };
  }, [i18n.language, t]);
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
          {badge ? <span className="rail-badge rail-unread">{badge}</span> : null}
        </span>
        <span className="rail-label">{label}</span>
      </button>
    );
  };
  return (
    <nav ref={railRef} className="navigation-rail" aria-label={t('nav.aria')}>
      <div className="rail-brand" title={t('nav.brandTitle')}>
        <img src="/pirl-mark.png" width={42} height={42} alt={t('app.brand')} />
      </div>
      {NAVIGATION_ITEMS.filter((item) => item.target !== 'settings').map(button)}
      <div className="rail-spacer" />
      {NAVIGATION_ITEMS.filter((item) => item.target === 'settings').map(button)}
    </nav>
  );
}
