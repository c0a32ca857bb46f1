// Full analysis of random natal charts: relations, seasonal strength and every
// column's pillar analysis with shensha. Prints the rate; asserts nothing about
// speed. Run with bench/bazi/run.
import { pillarAt } from '../../web/src/engine/ganzhi';
import { analyzePillar, branchRelations, seasonalStrength, stemRelations } from '../../web/src/engine/bazi';

const CHARTS = 100_000;

// A small fixed-seed generator so every run analyses the same charts.
function randomCharts(count: number, seed = 0x2545f491): string[][] {
  let x = seed;
  const next = () => {
    x ^= x << 13;
    x ^= x >>> 17;
    x ^= x << 5;
    return (x >>> 0) % 60;
  };
  return Array.from({ length: count }, () => [pillarAt(next()), pillarAt(next()), pillarAt(next()), pillarAt(next())]);
}

const charts = randomCharts(CHARTS);

function analyseAll(): number {
  let touched = 0;
  for (const pillars of charts) {
    const bazi = pillars.join('');
    const cells = pillars.map((p) => ({ stem: p[0]!, branch: p[1]! }));
    const dayStem = cells[2]!.stem;
    touched += stemRelations(pillars).length + branchRelations(pillars).length;
    touched += seasonalStrength({ pillars: cells }).length;
    cells.forEach((cell, i) => {
      touched += analyzePillar(dayStem, cell, undefined, { bazi, pillarIndex: i + 1 }).shenSha.length;
    });
  }
  return touched;
}

it(`full analysis of ${CHARTS.toLocaleString('en')} random charts`, () => {
  analyseAll(); // warm-up
  const rates: number[] = [];
  for (let run = 0; run < 3; run++) {
    const start = performance.now();
    analyseAll();
    rates.push(CHARTS / ((performance.now() - start) / 1000));
  }
  rates.sort((a, b) => a - b);
  console.log(`bazi analysis: ${Math.round(rates[1]!).toLocaleString('en')} charts/s (median of 3 runs of ${CHARTS.toLocaleString('en')})`);
});
