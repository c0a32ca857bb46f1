// The bazi chart workspace: chart view, inspector, luck-cycle navigator.
export { BaziWorkspace, default } from './BaziWorkspace';
export type { BaziWorkspaceProps } from './BaziWorkspace';
