// For tests: answers the program's confirmation dialog as soon as it opens,
// through its own buttons. The returned mock records each question's text
// and gives the answer (true confirms); change it with mockReturnValue.
import { vi, type Mock } from 'vitest';

// The answering observer lives on the global object, not in this module:
// test files share one page, and a file that loads this module afresh must
// still be able to stop the observer an earlier file left answering.
const slot = globalThis as { __kestraneConfirmAnswerer?: MutationObserver | null };

export function answerConfirms(answer: boolean): Mock<(message: string) => boolean> {
  slot.__kestraneConfirmAnswerer?.disconnect();
  const asked = vi.fn<(message: string) => boolean>(() => answer);
  const answerOpen = () => {
    const dialog = document.querySelector('.confirm-dialog');
    if (!dialog || dialog.hasAttribute('data-test-answered')) return;
    dialog.setAttribute('data-test-answered', '');
    const yes = asked(dialog.querySelector('p')?.textContent ?? '');
    dialog.querySelector<HTMLButtonElement>(yes ? '[data-confirm="accept"]' : '[data-confirm="cancel"]')?.click();
  };
  const observer = new MutationObserver(answerOpen);
  observer.observe(document.body, { childList: true, subtree: true });
  slot.__kestraneConfirmAnswerer = observer;
  return asked;
}

export function stopAnsweringConfirms(): void {
  slot.__kestraneConfirmAnswerer?.disconnect();
  slot.__kestraneConfirmAnswerer = null;
}
