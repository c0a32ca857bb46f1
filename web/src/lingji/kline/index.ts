export { KlineReportView, type KlineReportViewProps } from '../../reports/kline/KlineReportView';
export { KlineCandleChart, type KlineCandle, type KlineCandleChartProps } from '../../reports/kline/KlineCandleChart';
export {
  parseKlineReport,
  type KlineReportModel,
  type KlinePeriod,
  type KlineYear,
  type KlineHighlight,
} from '../../reports/kline/report';
export { ganzhiElement, klineColors } from '../../reports/kline/chart';
