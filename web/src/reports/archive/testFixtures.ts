// Fake answers of every list the archive asks: one record per report type, each
// created a minute after the one before, so the merged order is known.
import type { CommandArgs } from '../../base/commands/bridge';
import type { CommandHandler } from '../../base/commands/testing';
import { reportArchiveTypes } from './model';

/** The creation time of the n-th record: 2026-03-01 08:00 plus n minutes, as the server writes it. */
export function minute(n: number): string {
  const m = 8 * 60 + n;
  return `2026-03-01 ${String(Math.floor(m / 60)).padStart(2, '0')}:${String(m % 60).padStart(2, '0')}:00`;
}

const ORDER = reportArchiveTypes.map((row) => row.reportType);
/** Each type's record id: 100 + its display position. */
export const idOf = (reportType: string) => 100 + ORDER.indexOf(reportType);
const timeOf = (reportType: string) => minute(ORDER.indexOf(reportType));

function lingjiRecord(reportType: string, status: number): Record<string, unknown> {
  const base = { id: idOf(reportType), status, createdAt: timeOf(reportType), estimatedEndTime: null };
  switch (reportType) {
    case 'jiemeng':
      return { ...base, dreamContent: 'A river of lanterns' };
    case 'qiming':
      return { ...base, baziId: 5, nickname: 'Baby Lin', surname: 'Lin', namingType: 'personal', selectedNames: ['Anran', 'Lin Yue'], industry: null, category: null };
    case 'haoma':
      return { ...base, baziId: null, nickname: 'Mei', phoneNumbers: ['13800000000', '13900000000'] };
    case 'taohua':
      return { ...base, baziId: 6, personName: 'Rui', userMessage: 'When will I meet them?', personBazi: ['甲子', '乙丑'] };
    case 'hehun':
      return {
        ...base,
        person1: { nickname: 'Ann', bazi: '甲子 乙丑', baziId: null },
        person2: { nickname: 'Bo', bazi: '丙寅 丁卯', baziId: 8 },
        matchLevel: 'Good',
      };
    case 'hehuo':
      return { ...base, persons: [{ nickname: 'Kai', baziId: null }, { nickname: 'Lu', baziId: 9 }], partnershipType: 'Studio', matchScore: 82.6 };
    case 'kline':
      return { ...base, baziId: 10, personName: 'Zhen', personBazi: ['戊辰', '己巳'] };
    default:
      return { ...base, baziId: 11, baziSnapshot: { name: 'Hana', bazi: '庚午' }, userMessage: null };
  }
}

function liuyaoRecord(status: number): Record<string, unknown> {
  return {
    id: idOf('najia_liuyao'),
    status,
    categoryName: 'Career',
    matter: 'Should I change jobs?',
    createdAt: null,
    qikeTime: timeOf('najia_liuyao'),
    estimatedEndTime: null,
  };
}

function chartItem(reportType: string): Record<string, unknown> {
  return {
    id: idOf(reportType),
    baziId: reportType === 'bazi_analysis' ? 0 : 3,
    baziName: reportType === 'dayun_analysis' ? null : 'Ann',
    reportType,
    reportIndex: reportType === 'liunian_analysis' ? '2026' : '0',
    status: 2,
    title: null,
    createdAt: timeOf(reportType),
    estimatedEndTime: null,
  };
}

const page = (items: unknown[], total = items.length) => ({ items, lastId: null, hasMore: false, limit: 30, total });

/** Every list command answering its one completed record (lists asked per status answer it for status 2 only). */
export function listHandlers(): Record<string, CommandHandler> {
  const perStatus = (reportType: string) => (args: CommandArgs) => {
    const status = (args.query as { status: number } | undefined)?.status ?? (args.status as number);
    return page(status === 2 ? [lingjiRecord(reportType, 2)] : []);
  };
  const joined = (reportType: string) => () => page([lingjiRecord(reportType, 2)]);
  return {
    list_bazi_reports_by_type: (args) => ({ items: [chartItem(args.reportType as string)], limit: 30, page: 1, total: 1, totalPages: 1 }),
    list_ziwei_reports: (args) => ({ items: [chartItem(args.reportType as string)], limit: 20, page: 1, total: 1, totalPages: 1 }),
    list_liuyao_records: (args) => ({ ...page(args.status === 2 ? [liuyaoRecord(2)] : []), limit: 20 }),
    list_dream_records: perStatus('jiemeng'),
    list_qiming_records: perStatus('qiming'),
    list_haoma_records: perStatus('haoma'),
    list_taohua_records: perStatus('taohua'),
    list_hehun_records: joined('hehun'),
    list_hehuo_records: joined('hehuo'),
    list_kline_records: joined('kline'),
    list_biometric_records: (args) => page([lingjiRecord((args.query as { module: string }).module, 2)]),
  };
}

export { chartItem, liuyaoRecord, lingjiRecord };
