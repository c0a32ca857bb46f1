// The k-line candle chart: one candle per luck period or year, a value axis
// with five grid lines, a range bar under each candle and its labels. Every
// candle is a focusable button that selects itself.
import type { KeyboardEvent } from 'react';
import { CHART_HEIGHT, PLOT_LEFT, PLOT_RIGHT, chartLayout } from './chart';

export interface KlineCandle {
  open: number;
  high: number;
  low: number;
  close: number;
  label: string;
  subLabel: string;
}

export interface KlineCandleChartProps {
  candles: readonly KlineCandle[];
  riseColor: string;
  fallColor: string;
  selectedIndex: number;
  onSelect: (index: number) => void;
}

const CHART_NAME = 'K-line chart';

export function KlineCandleChart({ candles, riseColor, fallColor, selectedIndex, onSelect }: KlineCandleChartProps) {
  const layout = chartLayout(candles);
  const { width, slot } = layout;

  const onKey = (event: KeyboardEvent, index: number) => {
    if (event.key === 'Enter' || event.key === ' ') {
      // Space would otherwise scroll the page.
      event.preventDefault();
      onSelect(index);
    }
  };

  return (
    <div className="kline-chart-frame">
      <svg
        className="kline-chart"
        role="group"
        aria-label={CHART_NAME}
        viewBox={`0 0 ${width} ${CHART_HEIGHT}`}
        width={width}
        height={CHART_HEIGHT}
      >
        <title>{CHART_NAME}</title>
        {layout.grid.map((line, i) => (
          <g key={i} className="kline-grid">
            <line x1={PLOT_LEFT} x2={width - PLOT_RIGHT} y1={line.y} y2={line.y} strokeDasharray="3 4" />
            <text x={38} y={line.y + 4} textAnchor="end">
              {Math.round(line.value)}
            </text>
          </g>
        ))}
        {candles.map((candle, i) => {
          const shape = layout.candles[i]!;
          const color = shape.rising ? riseColor : fallColor;
          const selected = i === selectedIndex;
          return (
            <g
              key={i}
              className="kline-candle"
              role="button"
              tabIndex={0}
              aria-label={`${candle.label} · ${candle.subLabel}`}
              aria-pressed={selected}
              data-rising={shape.rising}
              onClick={() => onSelect(i)}
              onKeyDown={(event) => onKey(event, i)}
            >
              <title>{`${candle.label}: O ${candle.open}, H ${candle.high}, L ${candle.low}, C ${candle.close}`}</title>
              {selected && (
                <rect
                  className="kline-candle-backdrop"
                  x={shape.centre - slot / 2 + 4}
                  y={12}
                  width={Math.max(0, slot - 8)}
                  height={222}
                  rx={8}
                  fill={color}
                  fillOpacity={0.1}
                />
              )}
              <line className="kline-wick" x1={shape.centre} x2={shape.centre} y1={shape.wick.y1} y2={shape.wick.y2} stroke={color} strokeWidth={1.6} />
              <rect
                className="kline-body"
                x={shape.body.x}
                y={shape.body.y}
                width={18}
                height={shape.body.height}
                rx={2}
                stroke={color}
                strokeWidth={selected ? 2.4 : 1.6}
                fill={shape.rising ? color : 'transparent'}
              />
              <rect
                className="kline-range"
                x={shape.range.x}
                y={shape.range.y}
                width={16}
                height={shape.range.height}
                rx={2}
                fill={color}
                fillOpacity={selected ? 0.75 : 0.3}
              />
              <rect className="kline-hit" x={shape.slotX} y={0} width={slot} height={CHART_HEIGHT} fill="transparent" />
              <text className="kline-label" x={shape.centre} y={280} textAnchor="middle" fontWeight={selected ? 700 : 400}>
                {candle.label}
              </text>
              <text className="kline-sublabel" x={shape.centre} y={295} textAnchor="middle">
                {candle.subLabel}
              </text>
            </g>
          );
        })}
      </svg>
    </div>
  );
}
