// The pieces every divination tool builds on.
export * from './commands';
export * from './errorText';
export * from './status';
