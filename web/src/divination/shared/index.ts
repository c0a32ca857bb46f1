// The pieces every divination tool builds on.
export * from './cloud';
export * from './cloudTexts';
export * from './CloudPanel';
export * from './commands';
export * from './controls';
export * from './dates';
export * from './history';
export * from './ReportView';
export * from './status';
export * from './useRecordTool';
export * from './useReveal';
