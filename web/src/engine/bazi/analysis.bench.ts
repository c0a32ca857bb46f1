// Full analysis of random natal charts: relations, seasonal strength and every
// column's pillar analysis with shensha. Run with
//   npx vitest bench --run src/engine/bazi/analysis.bench.ts
import { bench } from 'vitest';
import { pillarAt } from '../ganzhi';
import { analyzePillar, branchRelations, seasonalStrength, stemRelations } from './index';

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

bench(
  `full analysis of ${CHARTS.toLocaleString('en')} random charts`,
  () => {
    const start = performance.now();
    analyseAll();
    const seconds = (performance.now() - start) / 1000;
    console.log(`${Math.round(CHARTS / seconds).toLocaleString('en')} charts/s`);
  },
  { iterations: 3, warmupIterations: 1, time: 0, warmupTime: 0 },
);
