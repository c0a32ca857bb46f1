// The pieces every divination tool builds on.
export * from './commands';
export * from './dates';
export * from './errorText';
export * from './status';
export * from './useRecordList';
export * from './useReportGeneration';
