// How a naming record reads in a list: its names and the line that says what
// was named. Shared by the naming tool and the report archive.
import type { QimingRecordData } from '../base/commands';

/** The saved names; a personal record's name that does not start with the surname gets it in front. */
export function qimingDisplayNames(record: Pick<QimingRecordData, 'selectedNames' | 'namingType' | 'surname'>): string[] {
  const surname = (record.surname ?? '').trim();
  return (record.selectedNames ?? []).map((n) => {
    const name = n.trim();
    if (record.namingType === 'personal' && surname !== '' && !name.startsWith(surname)) return surname + name;
    return name;
  });
}

export function qimingSubjectLine(record: Pick<QimingRecordData, 'namingType' | 'industry' | 'category' | 'nickname' | 'surname'>): string {
  if (record.namingType === 'company') return (record.industry ?? '').trim();
  if (record.namingType === 'product') return (record.category ?? '').trim();
  return [(record.nickname ?? '').trim(), (record.surname ?? '').trim()].filter((s) => s !== '').join(' · ');
}
