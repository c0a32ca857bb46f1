// The report archive's own computation at full size, in Node, beside the
// window's figures (bench/reports/archive.bench.mjs): a further page of 30
// joined to 1,000 listed entries (merged newest first), the filter of one
// search keystroke over them, and the date line of every listed row. Prints
// medians; asserts nothing about speed. Run with bench/reports/run.
import { formatInstant } from '../../web/src/base/dates/localDates';
import { archiveTime, filterArchiveEntries, mergeArchiveEntries, reportArchiveTypes, type ReportArchiveEntry } from '../../web/src/reports/archive/model';

const LISTED = 1000;
const PAGE = 30;
const ROUNDS = 41;
const types = reportArchiveTypes.map((row) => row);
const start = Date.UTC(2026, 0, 1);

// Times in the forms the families write them: an instant with its zone, or the server's local "YYYY-MM-DD HH:MM:SS".
function entry(n: number): ReportArchiveEntry {
  const info = types[n % types.length]!;
  const at = new Date(start + n * 61_000).toISOString();
  return {
    family: info.family,
    reportType: info.reportType,
    id: 10_000 - n,
    baziId: n % 3,
    baziName: ['Lin Qiao', 'Zhou Ming', 'He Yun'][n % 3]!,
    reportIndex: String(2000 + (n % 30)),
    title: `a lantern over a quiet lake (${n})`,
    status: 2,
    createdAt: n % 2 ? at.replace(/\.\d+Z$/, 'Z') : at.slice(0, 19).replace('T', ' '),
    estimatedEndTime: null,
  };
}

const listed = Array.from({ length: LISTED }, (_, i) => entry(i));
const page = Array.from({ length: PAGE }, (_, i) => entry(LISTED + i));
const label = (reportType: string) => reportType.replace(/_/g, ' ');
const OPTIONS: Intl.DateTimeFormatOptions = { day: '2-digit', month: 'short', year: 'numeric', hour: '2-digit', minute: '2-digit' };

function timed(run: () => unknown): number {
  const times: number[] = [];
  for (let i = 0; i < ROUNDS; i++) {
    const t = performance.now();
    run();
    times.push(performance.now() - t);
  }
  return times.sort((a, b) => a - b)[times.length >> 1]!;
}

it('merges, filters and dates the archive', () => {
  const merged = mergeArchiveEntries(listed, [], false);
  const merge = timed(() => mergeArchiveEntries(merged, page, false));
  const filter = timed(() => filterArchiveEntries(merged, 'all', 'all', 'all', 'lan', label));
  const dates = timed(() => merged.map((e) => formatInstant(archiveTime(e.createdAt), 'en', { ...OPTIONS })));
  console.log(
    `archive model alone (Node, ${LISTED} listed): a page of ${PAGE} merged ${merge.toFixed(2)} ms; ` +
      `a keystroke's filter ${filter.toFixed(2)} ms; the date line of every row ${dates.toFixed(2)} ms`,
  );
});
