// The coin the liuyao tool pictures: read from the desktop preferences when
// the tool opens, stored again when the user picks another. It only changes
// pictures, never a cast.
import { useCallback, useEffect, useRef, useState } from 'react';
import { failureMessage } from '../../base';
import { useBusyAction } from '../../base/hooks/useBusyAction';
import { COIN_APPEARANCES, CoinGuideDialog, normalizeCoinCode, type CoinAppearance, type CoinCode } from '../../base/coins';
import { getDesktopPreferences, setDesktopCoinCode } from '../shared';
import { useLiuyaoText } from './text';

export interface CoinPreference {
  code: CoinCode;
  appearance: CoinAppearance;
  saving: boolean;
  guideOpen: boolean;
  openGuide: () => void;
  closeGuide: () => void;
  change: (code: CoinCode) => void;
}

export function useCoinPreference(onNotify: (text: string) => void): CoinPreference {
  const { tx } = useLiuyaoText();
  const [code, setCode] = useState<CoinCode>('CLASSIC');
  const [guideOpen, setGuideOpen] = useState(false);
  // One save at a time: a pick while one is on its way is ignored.
  const saving = useBusyAction();
  const mounted = useRef(true);
  const notify = useRef({ onNotify, tx });
  notify.current = { onNotify, tx };

  useEffect(() => {
    mounted.current = true;
    getDesktopPreferences()
      .then((preferences) => {
        if (mounted.current && preferences) setCode(normalizeCoinCode(preferences.coinCode));
      })
      .catch((failure: unknown) => {
        if (mounted.current) notify.current.onNotify(failureMessage(failure, notify.current.tx('workshop.coin.preferenceFailed'), { local: true }));
      });
    return () => {
      mounted.current = false;
    };
  }, []);

  const change = useCallback(
    (next: CoinCode) => {
      if (saving.running()) return;
      const previous = code;
      setCode(next);
      void saving.run(
        async () => {
          const preferences = await setDesktopCoinCode(next);
          if (!mounted.current) return;
          setCode(normalizeCoinCode(preferences?.coinCode ?? next));
          notify.current.onNotify(notify.current.tx('workshop.coin.preferenceSaved'));
        },
        (failure) => {
          if (!mounted.current) return;
          setCode(previous);
          notify.current.onNotify(failureMessage(failure, notify.current.tx('workshop.coin.preferenceFailed'), { local: true }));
        },
      );
    },
    [code, saving],
  );

  return {
    code,
    appearance: COIN_APPEARANCES[code],
    saving: saving.busy,
    guideOpen,
    openGuide: () => setGuideOpen(true),
    closeGuide: () => setGuideOpen(false),
    change,
  };
}

/** The entry on the form that opens the coin guide, showing the chosen coin's two faces. */
export function CoinGuideEntry({ coin }: { coin: CoinPreference }) {
  const { tx } = useLiuyaoText();
  return (
    <>
      <button type="button" className="liuyao-coin-entry" onClick={coin.openGuide} data-coin-code={coin.code}>
        <span className="liuyao-coin-faces">
          <img src={coin.appearance.yang} alt={tx('coin:side.yang')} width={32} height={32} decoding="sync" />
          <img src={coin.appearance.yin} alt={tx('coin:side.yin')} width={32} height={32} decoding="sync" />
        </span>
        <span className="liuyao-coin-text">
          <strong>{tx('coin:appearance.viewGuide')}</strong>
          <small>
            {tx(coin.appearance.nameKey)} · {tx('coin:guide.subtitle')}
          </small>
        </span>
        <span className="liuyao-coin-arrow" aria-hidden="true">
          →
        </span>
      </button>
      {coin.guideOpen && (
        <CoinGuideDialog
          coinCode={coin.code}
          onClose={coin.closeGuide}
          onCoinCodeChange={coin.change}
          saving={coin.saving}
        />
      )}
    </>
  );
}
