// A 1 MiB report document drawn in the reader of the real window: a click on
// the card's View button until the frame after the whole document (down to its
// disclaimer) is in the page, timed inside the page. The stand-in writes a
// small report, so the page's answer to the report fetch is swapped for one
// that carries the large document, held in the page: the figure is the
// reader's decoding and drawing, not the transfer. Prints the median beside
// its target. Needs the stand-in; run with bench/reports/run.
import { randomUUID } from 'node:crypto';
import { command, openApp } from '../../tests/e2e/harness.mjs';
import { click, freshDestination, openSignInDialog, signInByCode, standin, visible, waitFor, waitSignedIn } from '../../tests/e2e/signin.mjs';

const RUNS = Number(process.env.BENCH_RUNS ?? 21);
const MIB = 1024 * 1024;
const PANEL = '.bazi-inspector .bazi-reports-panel';
const NATAL = `${PANEL} article[data-layer="natal"]`;

// The blocks of a long natal report, every kind the stand-in writes, with
// explanations as long as a written report's, repeated under new keys until
// the JSON text reaches 1 MiB.
const SENTENCE = '这是一段用于测量排版速度的样例文本，说明命局在这一方面的取向、成因与应对之道，并无真实解读。';
const prose = (sentences) => SENTENCE.repeat(sentences);

function markdown(n) {
  const lines = [`## 第${n}节 · 样例小结`, ''];
  for (let list = 0; list < 3; list += 1) {
    lines.push(`### 样例要点 ${list + 1}`, '');
    for (let i = 0; i < 5; i += 1) lines.push(`- **要点 ${i + 1}**：${prose(2)}`);
    lines.push('');
  }
  lines.push(`> ${prose(2)}`, '');
  for (let i = 0; i < 8; i += 1) lines.push(prose(6), '');
  return { type: 'markdown', title: `小结 ${n}`, description: lines.join('\n') };
}

function blocks(n) {
  const five = Object.fromEntries(
    ['wood', 'fire', 'earth', 'metal', 'water'].map((e, i) => [e, { value: 20 + ((n + i * 17) % 80), status: '平和', explanation: prose(3) }]),
  );
  return {
    [`elementScores${n}`]: {
      type: 'elementScores',
      title: `五行分数 ${n}`,
      dayMasterStrength: 40 + (n % 50),
      fiveElements: five,
      chart: { labels: ['木', '火', '土', '金', '水'], data: [60, 45, 30, 55, 70], colors: ['#4a8b63', '#d65742', '#ad7a36', '#b58a30', '#477ba4'] },
    },
    [`formatAnalysis${n}`]: {
      type: 'formatAnalysis',
      title: `格局 ${n}`,
      possibleFormats: Array.from({ length: 3 }, (_, i) => ({
        name: `样例格局 ${i + 1}`,
        level: i % 2 ? '凶' : '吉',
        probability: 20 + i * 15,
        explanation: prose(6),
      })),
    },
    [`luckPeriods${n}`]: {
      type: 'luckPeriods',
      title: `运势走向 ${n}`,
      currentDayun: { period: '2018-2027', stemBranch: '乙酉', favorability: 66, coreEffect: prose(4) },
      keyYears: Array.from({ length: 5 }, (_, i) => ({ year: 2020 + i, stemBranch: '丙午', significance: '样例', description: prose(3) })),
      chart: { labels: ['事业', '财运', '感情'], datasets: [{ label: '样例', color: '#4f6f9d', data: [60, 52, 71] }] },
    },
    [`lifeAspects${n}`]: {
      type: 'lifeAspects',
      title: `分项说明 ${n}`,
      career: { summary: prose(6), detail: { note: prose(6) } },
      health: prose(6),
    },
    [`highlights${n}`]: Array.from({ length: 6 }, (_, i) => `样例要点 ${n}-${i + 1}：${prose(1)}`),
    [`summary${n}`]: markdown(n),
  };
}

function largeDocument() {
  const doc = {
    basic: { type: 'basic', title: '测量用报告', coreMessage: '**样例文本**：用于测量排版速度。', solarDate: '1990-08-20 10:10', gender: 'male' },
  };
  for (let n = 1; Buffer.byteLength(JSON.stringify(doc)) < MIB; n += 1) Object.assign(doc, blocks(n));
  doc.disclaimer = '样例文本，不构成任何解读或建议。';
  return JSON.stringify(doc);
}

const content = largeDocument();
const BIRTH = '1990-08-20T02:10:00.000Z';

// Reports complete the first time they are looked at.
await standin('/__standin/report-jobs', { method: 'POST', body: { durationMs: 0, hold: false, failNext: 0 } });
let app = await openApp();
try {
  await openSignInDialog(app.driver);
  await signInByCode(app.driver, { method: 'email', destination: freshDestination('email') });
  const saved = await command(app.driver, 'save_bazi_record', {
    input: {
      bazi: '庚午甲申丁巳乙巳', birthLatitude: 40, birthLocation: 'Beijing', birthLongitude: 116, birthTime: BIRTH,
      birthTimezone: 'Asia/Shanghai', category: 'friend', gender: 'male', id: randomUUID(), isDST: false, isSolarTime: false,
      isSouth: false, isUnknownTime: false, location: 'Beijing', name: 'Bench Report', note: '', solarTime: BIRTH,
    },
  });
  if (!saved.ok) throw new Error(`could not store a record: ${saved.error}`);
  await app.close();
  app = await openApp();
  const { driver } = app;
  await driver.manage().setTimeouts({ script: 300000 });
  await waitSignedIn(driver);
  await waitFor(driver, 'return document.querySelector(".bazi-record-name")?.textContent.includes("Bench Report");', 'the record', {
    timeout: 30000,
  });
  await click(driver, '.bazi-inspector-tabs [data-tab="reports"]');
  await visible(driver, NATAL, 30000);
  await click(driver, `${NATAL} footer button`);
  await waitFor(driver, 'return document.querySelector(arguments[0])?.dataset.status === "2";', 'the report did not complete', {
    timeout: 30000,
    args: [`${NATAL} .ziwei-report-status`],
  });

  const result = await driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     const [runs, content, natal] = [arguments[0], arguments[1], arguments[2]];
     const channel = window.webkit.messageHandlers.kestrane;
     const send = channel.postMessage.bind(channel);
     const frame = () => new Promise((r) => requestAnimationFrame(() => r()));
     (async () => {
       // The report as the shell answers it, then the same report with the large document.
       let report = null;
       channel.postMessage = async (message) => {
         if (message.cmd !== 'get_bazi_report') return send(message);
         report ??= await send(message);
         return { ...report, answerContent: content };
       };
       const drawn = () => !!document.querySelector('.ziwei-report-reader .ziwei-report-document .ziwei-report-disclaimer');
       const times = [];
       for (let i = 0; i < runs + 3; i++) {
         const view = document.querySelector(natal + ' footer .ziwei-report-action');
         const t = performance.now();
         view.click();
         while (!drawn()) await frame();
         await frame();
         if (i >= 3) times.push(performance.now() - t);
         document.querySelector('.ziwei-report-reader .ziwei-report-back').click();
         while (!document.querySelector(natal)) await frame();
       }
       channel.postMessage = send;
       times.sort((a, b) => a - b);
       done({ median: times[times.length >> 1], p90: times[Math.floor(times.length * 0.9)] });
     })().catch((e) => done({ error: String(e) }));`,
    RUNS,
    content,
    NATAL,
  );
  if (result.error) throw new Error(result.error);
  console.log(
    `1 MiB report document drawn in the reader: median ${result.median.toFixed(1)} ms, p90 ${result.p90.toFixed(1)} ms (target: median under 300 ms)`,
  );
} finally {
  await app.close();
  await standin('/__standin/report-jobs', { method: 'DELETE' }).catch(() => undefined);
}
