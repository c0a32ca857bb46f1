// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { I18nextProvider } from 'react-i18next';
import { afterEach, beforeAll, describe, expect, it } from 'vitest';
import { initI18n, type I18nStore } from '../i18n';
import { DateField } from './DateField';
import { fieldPlaceholder, formatFieldValue, formatInstant, formatMoment, parseFieldValue } from './localDates';

describe('dates as each language writes them', () => {
  it.each([
    ['zh-Hans', '2026/12/16', '2026/12/16 14:05'],
    ['zh-Hant', '2026/12/16', '2026/12/16 14:05'],
    ['ja', '2026/12/16', '2026/12/16 14:05'],
    ['ko', '2026. 12. 16.', '2026. 12. 16. 14:05'],
    ['en', '12/16/2026', '12/16/2026 14:05'],
    ['es', '16/12/2026', '16/12/2026 14:05'],
    // Thai counts Buddhist-era years, as its calendar titles do.
    ['th', '16/12/2569', '16/12/2569 14:05'],
  ])('%s shows %s and reads it back', (language, date, dateTime) => {
    expect(formatFieldValue('date', '2026-12-16', language)).toBe(date);
    expect(formatFieldValue('datetime', '2026-12-16T14:05', language)).toBe(dateTime);
    expect(parseFieldValue('date', date, language)).toBe('2026-12-16');
    expect(parseFieldValue('datetime', dateTime, language)).toBe('2026-12-16T14:05');
    // ISO text reads the same in every language.
    expect(parseFieldValue('datetime', '2026-12-16T14:05', language)).toBe('2026-12-16T14:05');
  });

  it('shows an empty value empty and names the order of the parts', () => {
    expect(formatFieldValue('date', '', 'en')).toBe('');
    expect(fieldPlaceholder('date', 'en')).toBe('MM/DD/YYYY');
    expect(fieldPlaceholder('date', 'es')).toBe('DD/MM/AAAA');
    expect(fieldPlaceholder('datetime', 'zh-Hans')).toBe('年/月/日 --:--');
  });

  it.each([
    ['date', '31/02/2026', 'es'],
    ['date', '13/16/2026', 'en'],
    ['date', '16/12/26', 'es'],
    ['date', '2026-12-16T10:00', 'en'],
    ['datetime', '16/12/2026', 'es'],
    ['datetime', '16/12/2026 24:00', 'es'],
    ['time', '9:61', 'en'],
    ['date', 'tomorrow', 'en'],
  ])('refuses %s "%s" in %s', (kind, text, language) => {
    expect(parseFieldValue(kind as 'date' | 'datetime' | 'time', text, language)).toBeNull();
  });

  it('reads 29 February only in leap years and times in 24 hours', () => {
    expect(parseFieldValue('date', '29/02/2024', 'es')).toBe('2024-02-29');
    expect(parseFieldValue('date', '29/02/2100', 'es')).toBeNull();
    expect(parseFieldValue('time', '9:05', 'en')).toBe('09:05');
  });
});

describe('DateField', () => {
  let store: I18nStore;
  beforeAll(() => {
    store = initI18n({ storage: undefined, navigator: { language: 'es' } });
  });
  afterEach(cleanup);

  function Field({ start = '', min }: { start?: string; min?: string }) {
    const [value, setValue] = useState(start);
    return (
      <I18nextProvider i18n={store}>
        <DateField aria-label="fecha" value={value} min={min} onChange={setValue} />
        <output>{value}</output>
      </I18nextProvider>
    );
  }

  it('stays empty for an empty value and takes a date typed in the language order', () => {
    render(<Field />);
    const input = screen.getByRole('textbox', { name: 'fecha' }) as HTMLInputElement;
    expect(input.value).toBe('');
    expect(input.placeholder).toBe('DD/MM/AAAA');
    fireEvent.change(input, { target: { value: '16/12/20' } });
    expect(input.getAttribute('aria-invalid')).toBe('true');
    expect(screen.getByRole('status').textContent).toBe('');
    fireEvent.change(input, { target: { value: '16/12/2026' } });
    expect(screen.getByRole('status').textContent).toBe('2026-12-16');
    expect(input.dataset.value).toBe('2026-12-16');
    fireEvent.blur(input);
    expect(input.value).toBe('16/12/2026');
  });

  it('reads a half-typed date as no date and marks a date before the earliest one', () => {
    render(<Field start="2026-01-05" min="2026-01-01" />);
    const input = screen.getByRole('textbox', { name: 'fecha' }) as HTMLInputElement;
    expect(input.value).toBe('05/01/2026');
    fireEvent.change(input, { target: { value: '05/01/20' } });
    expect(screen.getByRole('status').textContent).toBe('');
    expect(input.value).toBe('05/01/20');
    fireEvent.change(input, { target: { value: '31/12/2025' } });
    expect(input.getAttribute('aria-invalid')).toBe('true');
    expect(screen.getByRole('status').textContent).toBe('2025-12-31');
  });

  it('shows a value set from outside in the language form', () => {
    const { rerender } = render(
      <I18nextProvider i18n={store}>
        <DateField aria-label="hora" kind="datetime" value="2026-12-16T09:05" onChange={() => {}} />
      </I18nextProvider>,
    );
    expect((screen.getByRole('textbox', { name: 'hora' }) as HTMLInputElement).value).toBe('16/12/2026 09:05');
    rerender(
      <I18nextProvider i18n={store}>
        <DateField aria-label="hora" kind="datetime" value="" onChange={() => {}} />
      </I18nextProvider>,
    );
    expect((screen.getByRole('textbox', { name: 'hora' }) as HTMLInputElement).value).toBe('');
  });
});

describe('instants as the window writes them', () => {
  it('writes a server time in the language, and keeps a text that does not read as it stands', () => {
    expect(formatMoment('2026-02-01T08:00:00.000Z', 'en')).toMatch(/2026/);
    expect(formatMoment('soon', 'en')).toBe('soon');
    expect(formatInstant(Number.NaN, 'en')).toBeNull();
    expect(formatInstant(0, 'not a language!')).toBeNull();
  });
});
