// Types of generate.mjs for the front end's tests, which check the generator.
export interface CommandEntry {
  name: string;
  mode: string;
  args?: Record<string, string>;
  states?: string;
  answer: string;
  retry?: boolean;
  custom?: boolean;
  wrapper?: string | false;
}
export interface CommandTable {
  types?: Record<string, string | Record<string, string>>;
  commands: CommandEntry[];
}
export const KINDS: Record<string, { cpp: string; ts: string; optional: boolean }>;
export function camelName(name: string): string;
export function tableProblems(table: CommandTable): string[];
export function cppSource(table: CommandTable): string;
export function manifest(table: CommandTable): string;
export function tsSource(table: CommandTable): string;
export function writeIfChanged(path: string, text: string): boolean;
export function loadTable(): Promise<CommandTable>;
