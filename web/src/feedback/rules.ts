// What the feedback screen checks before it asks the shell anything: the new
// ticket's fields, the reply's length and the number of screenshots.
export const TITLE_MAX = 255;
export const DESCRIPTION_MIN = 10;
export const DESCRIPTION_MAX = 10_000;
export const CONTACT_MAX = 100;
export const REPLY_MAX = 5_000;
export const MAX_IMAGES = 5;
export const LIST_PAGE = 20;

/** The screenshot refusals the feedback screen tells in its own words: what is wrong with the picture. */
export const SCREENSHOT_FAILURE_TEXTS: Readonly<Record<string, string>> = {
  FEEDBACK_IMAGE_READ_FAILED: 'feedbackDesktop.imageUnreadable',
  FEEDBACK_IMAGE_INVALID_SIZE: 'feedbackDesktop.imageTooLarge',
  FEEDBACK_IMAGE_INVALID_TYPE: 'feedbackDesktop.imageInvalidType',
};

export const FEEDBACK_TYPES = ['bug', 'suggestion', 'complaint', 'other'] as const;
export type FeedbackType = (typeof FEEDBACK_TYPES)[number];

export const STATUS_KEYS: Readonly<Record<number, string>> = {
  0: 'feedback:status.pending',
  1: 'feedback:status.processing',
  2: 'feedback:status.resolved',
  3: 'feedback:status.closed',
};
export const PENDING = 0;
export const PROCESSING = 1;
export const RESOLVED = 2;
export const CLOSED = 3;

/** An e-mail shape: no blanks, one at sign with text before it, and after it a dot with text on both sides. */
export function isEmailShape(text: string): boolean {
  return /^[^\s@]+@[^\s@]+\.[^\s@]+$/.test(text);
}

export interface TicketDraft {
  title: string;
  description: string;
  contact: string;
}

/** The text key of what is wrong with a new ticket's fields, or null when they can be sent. */
export function ticketDraftProblem({ title, description, contact }: TicketDraft): string | null {
  const titleText = title.trim();
  const descriptionText = description.trim();
  if (
    titleText === '' ||
    title.length > TITLE_MAX ||
    descriptionText.length < DESCRIPTION_MIN ||
    description.length > DESCRIPTION_MAX
  ) {
    return 'feedbackDesktop.formInvalid';
  }
  const contactText = contact.trim();
  if (contactText !== '' && (contact.length > CONTACT_MAX || !isEmailShape(contactText))) return 'feedback:emailInvalid';
  return null;
}
