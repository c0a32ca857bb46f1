// @vitest-environment jsdom
import { cleanup, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ActionFailure } from './ActionFailure';

afterEach(() => {
  cleanup();
  delete (Element.prototype as { scrollIntoView?: unknown }).scrollIntoView;
});

describe('ActionFailure', () => {
  it('draws nothing without a text, and an alert brought into sight for each new text', () => {
    // The page has no layout here: the test records what is asked to come into sight.
    const seen = vi.fn();
    Object.defineProperty(Element.prototype, 'scrollIntoView', { value: seen, configurable: true, writable: true });
    const view = render(<ActionFailure text="" className="x-error" />);
    expect(screen.queryByRole('alert')).toBeNull();
    expect(seen).not.toHaveBeenCalled();
    view.rerender(<ActionFailure text="Could not delete the record. (server error 503)" className="x-error" />);
    const line = screen.getByRole('alert');
    expect(line.className).toBe('action-failure x-error');
    expect(seen).toHaveBeenCalledTimes(1);
    expect(seen.mock.contexts[0]).toBe(line);
    view.rerender(<ActionFailure text="Could not delete the record. (server error 502)" className="x-error" />);
    expect(seen).toHaveBeenCalledTimes(2);
  });
});
