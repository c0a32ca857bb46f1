// The qimen engine and its analysis; loaded by the qimen tool on first use.
export * from './tables';
export * from './keying';
export * from './analysis';
export * from './engine';
export { default as qimenTextZhHans } from './texts/zh-Hans';
export { default as qimenTextEn } from './texts/en';
export type { QimenTextTable } from './texts/schema';
