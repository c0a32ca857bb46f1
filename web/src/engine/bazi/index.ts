export * from './relations';
export * from './shensha';
export * from './analysis';
export * from './localize';
