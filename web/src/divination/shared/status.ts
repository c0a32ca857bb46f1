// The status a divination record carries, as the label its text and styling go by.
export type DivinationStatusLabel = 'completed' | 'generating' | 'failed' | 'archived' | 'saved';

export function divinationStatusLabel(status: number): DivinationStatusLabel {
  switch (status) {
    case 2:
      return 'completed';
    case 1:
      return 'generating';
    case -1:
      return 'failed';
    case -2:
      return 'archived';
    default:
      return 'saved';
  }
}

/** The desktop-table key of a status's text. */
export function statusTextKey(status: number): string {
  return `workshop.cloud.status.${divinationStatusLabel(status)}`;
}
