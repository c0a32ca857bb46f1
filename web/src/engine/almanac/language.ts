// The calendar's process-wide text language. Only simplified Chinese ("chs")
// is held; asking for another language changes nothing.

const LANGUAGES = new Set(['chs']);
let language = 'chs';

export function getLanguage(): string {
  return language;
}

export function setLanguage(next: string): void {
  if (LANGUAGES.has(next)) language = next;
}
