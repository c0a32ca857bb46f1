// The short ceremony shown while a cast is being revealed. Its bars are
// decoration only (the second, fourth and sixth from the bottom whole, the
// others broken, whatever the cast); with reduced motion nothing moves.
import type { CSSProperties } from 'react';
import { useLiuyaoText } from './text';

export type CastCeremonyVariant = 'liuyao-coin' | 'liuyao-lines' | 'meihua';

/** The two faces of the coin the user chose; the coins of the coin ceremony show them. */
export interface CeremonyCoinFaces {
  yang: string;
  yin: string;
}

export interface CastCeremonyProps {
  variant: CastCeremonyVariant;
  onSkip: () => void;
  coin?: CeremonyCoinFaces;
}

/** Seconds of the ceremony's animations, per variant. */
export const CEREMONY_TIMINGS = {
  coinFlip: 0.65,
  coinOffsets: [0, 0.12, 0.24],
  coinBars: { step: 0.26, duration: 0.28 },
  lineBars: { step: 0.08, duration: 0.14 },
  meihuaTiles: { step: 0.07, duration: 0.22 },
} as const;

export function prefersReducedMotion(): boolean {
  return typeof window !== 'undefined' && window.matchMedia?.('(prefers-reduced-motion: reduce)').matches === true;
}

const TEXT_KEYS: Record<CastCeremonyVariant, string> = {
  'liuyao-coin': 'workshop.ceremony.liuyaoCoin',
  'liuyao-lines': 'workshop.ceremony.liuyao',
  meihua: 'workshop.ceremony.meihua',
};

function appear(index: number, timing: { step: number; duration: number }, still: boolean): CSSProperties | undefined {
  if (still) return undefined;
  return { animationDelay: `${Number((index * timing.step).toFixed(2))}s`, animationDuration: `${timing.duration}s` };
}

/** Line n (1 = bottom): even lines whole, odd lines broken. */
function Bar({ position, style }: { position: number; style?: CSSProperties }) {
  const whole = position % 2 === 0;
  return (
    <span className={`cast-ceremony-bar ${whole ? 'is-whole' : 'is-broken'}`} data-position={position} style={style}>
      {whole ? <i /> : (
        <>
          <i />
          <i />
        </>
      )}
    </span>
  );
}

function Bars({ timing, still }: { timing: { step: number; duration: number }; still: boolean }) {
  // Drawn top to bottom; they appear from the bottom line upward.
  return (
    <div className="cast-ceremony-bars">
      {[6, 5, 4, 3, 2, 1].map((position) => (
        <Bar key={position} position={position} style={appear(position - 1, timing, still)} />
      ))}
    </div>
  );
}

export function CastCeremony({ variant, onSkip, coin }: CastCeremonyProps) {
  const { tx } = useLiuyaoText();
  const still = prefersReducedMotion();
  const textKey = TEXT_KEYS[variant];
  return (
    <div
      className={`cast-ceremony is-${variant}${still ? ' is-still' : ''}`}
      role="status"
      aria-live="polite"
      data-variant={variant}
    >
      <div className="cast-ceremony-stage" aria-hidden="true">
        {variant === 'liuyao-coin' && (
          <>
            <div className="cast-ceremony-coins">
              {CEREMONY_TIMINGS.coinOffsets.map((offset, index) => (
                <span
                  key={index}
                  className="cast-ceremony-coin"
                  style={still ? undefined : { animationDelay: `${offset}s`, animationDuration: `${CEREMONY_TIMINGS.coinFlip}s` }}
                >
                  {coin && (
                    <>
                      <img className="cast-ceremony-face is-yang" src={coin.yang} alt="" decoding="sync" />
                      <img className="cast-ceremony-face is-yin" src={coin.yin} alt="" decoding="sync" />
                    </>
                  )}
                </span>
              ))}
            </div>
            <Bars timing={CEREMONY_TIMINGS.coinBars} still={still} />
          </>
        )}
        {variant === 'liuyao-lines' && <Bars timing={CEREMONY_TIMINGS.lineBars} still={still} />}
        {variant === 'meihua' && (
          <div className="cast-ceremony-tiles">
            {[0, 1, 2, 3, 4].map((tile) => (
              <span key={tile} className="cast-ceremony-tile" style={appear(tile, CEREMONY_TIMINGS.meihuaTiles, still)}>
                {[3, 2, 1].map((position) => (
                  <Bar key={position} position={position} />
                ))}
              </span>
            ))}
          </div>
        )}
      </div>
      <p className="cast-ceremony-eyebrow">{tx('workshop.ceremony.eyebrow')}</p>
      <h3 className="cast-ceremony-title">{tx(`${textKey}.title`)}</h3>
      <p className="cast-ceremony-detail">{tx(`${textKey}.detail`)}</p>
      <button type="button" className="cast-ceremony-skip" onClick={onSkip}>
        {tx('workshop.ceremony.skip')}
      </button>
    </div>
  );
}
