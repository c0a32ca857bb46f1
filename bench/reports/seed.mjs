// Reports of all nineteen archive types stored for one account through the
// stand-in's own routes, as the service stores what a user orders: a bazi or
// ziwei report is ordered outright; a liuyao cast, a Lingji reading or a palm
// or face photo is saved, then its report ordered. The requests carry a
// session of their own for the account (the stand-in's test-only session
// route), so the window's session is left alone. Each report completes the
// first time it is looked at (the bench sets the report jobs so), and one list
// request per type looks at them all, so the window finds them written (and
// the inbox holds the notice of each).
import { Agent } from 'node:https';
import { randomUUID } from 'node:crypto';
import { standin } from '../../tests/e2e/signin.mjs';

const agent = new Agent({ keepAlive: true, maxSockets: 8 });
// A 1×1 PNG, the smallest photo the palm and face routes take.
const PHOTO = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==',
  'base64',
);

function send(token, method, path, { json, form } = {}) {
  const headers = { Authorization: `Bearer ${token}`, 'x-custom-lang': 'en' };
  if (json !== undefined) return standin(path, { method, body: json, headers, agent, strict: true });
  if (form === undefined) return standin(path, { method, headers, agent, strict: true });
  const boundary = `bench${randomUUID().replaceAll('-', '')}`;
  const parts = form.map(({ name, value, file, type }) =>
    Buffer.concat([
      Buffer.from(
        `--${boundary}\r\nContent-Disposition: form-data; name="${name}"${file ? `; filename="${file}"` : ''}\r\n` +
          (type ? `Content-Type: ${type}\r\n` : '') +
          '\r\n',
      ),
      Buffer.isBuffer(value) ? value : Buffer.from(String(value)),
      Buffer.from('\r\n'),
    ]),
  );
  const raw = Buffer.concat([...parts, Buffer.from(`--${boundary}--\r\n`)]);
  headers['Content-Type'] = `multipart/form-data; boundary=${boundary}`;
  return standin(path, { method, raw, headers, agent, strict: true });
}

const PEOPLE = [
  { nickname: 'Lin Qiao', bazi: '庚午辛巳壬申乙巳', gender: 'female', birthTime: '1990-05-01T02:30:00.000Z' },
  { nickname: 'Zhou Ming', bazi: '甲子丙寅戊辰庚申', gender: 'male', birthTime: '1984-02-04T08:00:00.000Z' },
  { nickname: 'He Yun', bazi: '丙子丁酉癸亥辛酉', gender: 'female', birthTime: '1996-09-21T22:15:00.000Z' },
];
const person = (n) => PEOPLE[n % PEOPLE.length];
const DREAMS = ['a lantern over a quiet lake', 'a white horse at the city gate', 'a letter under the door', 'rain on a tiled roof'];

const order = (word) => async (token, saved) => send(token, 'POST', `/v1/${word}/generate-report`, { json: { id: saved.id } });
const saveThenOrder = (word, body) => async (token, n) => order(word)(token, await send(token, 'POST', `/v1/${word}`, { json: body(n) }));

const baziUser = (n) => ({ bazi: person(n).bazi, nick_name: person(n).nickname, gender: person(n).gender, birth_time: person(n).birthTime });
const bazi = (type, index) => (token, n) =>
  send(token, 'POST', '/v1/deepseek/generateReport', {
    json: { bazi_id: 1 + (n % 3), report_type: type, report_index: index(n), version: 4, user: baziUser(n) },
  });
const ziwei = (type, index) => (token, n) =>
  send(token, 'POST', '/v1/ziwei/generateReport', {
    json: { bazi_id: 0, report_type: type, report_index: index(n), dayDivide: 'current', version: 1, birthInfo: { name: person(n).nickname } },
  });
const photo = (word) => async (token, n) =>
  order(word)(
    token,
    await send(token, 'POST', `/v1/${word}`, {
      form: [
        { name: 'image', value: PHOTO, file: 'photo.png', type: 'image/png' },
        { name: 'language', value: 'en' },
        { name: 'userMessage', value: `Reading ${n}` },
      ],
    }),
  );
const day = (n) => new Date(Date.UTC(2025, 0, 1) + n * 86400000).toISOString().slice(0, 10);

/** How each of the nineteen types is ordered, and how its list is looked at once. */
export const TYPES = {
  bazi_analysis: { make: bazi('bazi_analysis', () => 'natal'), look: '/v1/deepseek/getReportsByType?type=bazi_analysis&page=1&limit=1' },
  dayun_analysis: { make: bazi('dayun_analysis', (n) => String(2000 + (n % 8) * 10)), look: '/v1/deepseek/getReportsByType?type=dayun_analysis&page=1&limit=1' },
  liunian_analysis: { make: bazi('liunian_analysis', (n) => String(2000 + (n % 30))), look: '/v1/deepseek/getReportsByType?type=liunian_analysis&page=1&limit=1' },
  liuyue_analysis: { make: bazi('liuyue_analysis', (n) => `2025-${String(1 + (n % 12)).padStart(2, '0')}`), look: '/v1/deepseek/getReportsByType?type=liuyue_analysis&page=1&limit=1' },
  liuri_analysis: {
    make: (token, n) =>
      send(token, 'POST', '/v1/deepseek/generateDailyReport', { json: { ganzhi: '甲子', report_date: day(n), version: 3, user: baziUser(n) } }),
    look: '/v1/deepseek/getReportsByType?type=liuri_analysis&page=1&limit=1',
  },
  ziwei_analysis: { make: ziwei('ziwei_analysis', () => 'natal'), look: '/v1/ziwei/getReportsByType?type=ziwei_analysis&page=1&limit=1' },
  ziwei_dayun_analysis: { make: ziwei('ziwei_dayun_analysis', (n) => String(2 + (n % 10) * 10)), look: '/v1/ziwei/getReportsByType?type=ziwei_dayun_analysis&page=1&limit=1' },
  ziwei_liunian_analysis: { make: ziwei('ziwei_liunian_analysis', (n) => String(2000 + (n % 30))), look: '/v1/ziwei/getReportsByType?type=ziwei_liunian_analysis&page=1&limit=1' },
  ziwei_liuyue_analysis: { make: ziwei('ziwei_liuyue_analysis', (n) => `2025-${1 + (n % 12)}`), look: '/v1/ziwei/getReportsByType?type=ziwei_liuyue_analysis&page=1&limit=1' },
  najia_liuyao: {
    make: saveThenOrder('liuyao', (n) => ({
      matter: `Will the plan of week ${n} work out?`,
      categoryName: 'career',
      qikeTime: `2025-03-${String(1 + (n % 28)).padStart(2, '0')} 10:00:00`,
      method: 1,
      result: '798987',
    })),
    look: '/v1/liuyao?limit=1',
  },
  jiemeng: { make: saveThenOrder('jiemeng', (n) => ({ dreamContent: `${DREAMS[n % DREAMS.length]} (${n})`, dreamDate: day(n) })), look: '/v1/jiemeng?limit=1' },
  qiming: {
    make: saveThenOrder('qiming', (n) => ({ namingType: 'personal', surname: '林', nickname: `Baby ${n}`, userNames: [], selectedNames: ['林安', '林禾'] })),
    look: '/v1/qiming?limit=1',
  },
  haoma: { make: saveThenOrder('haoma', (n) => ({ phoneNumbers: [`1380013${String(n).padStart(4, '0')}`], personInfo: {} })), look: '/v1/haoma?limit=1' },
  taohua: { make: saveThenOrder('taohua', (n) => ({ personInfo: person(n), dayunList: [] })), look: '/v1/taohua?limit=1' },
  hehun: { make: saveThenOrder('heyuan', (n) => ({ person1: person(n), person2: person(n + 1) })), look: '/v1/heyuan?limit=1' },
  hehuo: { make: saveThenOrder('hehuo', (n) => ({ persons: [person(n), person(n + 1)], partnershipType: 'business' })), look: '/v1/hehuo?limit=1' },
  kline: { make: saveThenOrder('kline', (n) => ({ personInfo: person(n), dayunList: [] })), look: '/v1/kline?limit=1' },
  palmistry: { make: photo('palmistry'), look: '/v1/palmistry?limit=1' },
  physiognomy: { make: photo('physiognomy'), look: '/v1/physiognomy?limit=1' },
};

/** Runs `tasks` (functions) with `width` at a time. */
async function inParallel(tasks, width) {
  let next = 0;
  const worker = async () => {
    while (next < tasks.length) await tasks[next++]();
  };
  await Promise.all(Array.from({ length: Math.min(width, tasks.length) }, worker));
}

/**
 * Stores `counts[type]` written reports of each type for the account signed in
 * with `email`. The reports of each type are ordered one after the other (so
 * their ids and times run in order), the types side by side.
 */
export async function seedReports(email, counts) {
  const user = await standin(`/__standin/auth/user?destination=${encodeURIComponent(email)}`);
  if (!user) throw new Error(`no account for ${email}`);
  const token = `bench-${randomUUID()}`;
  await standin('/__standin/sessions', { method: 'POST', body: { token, userId: user.userId } });
  const types = Object.entries(counts).filter(([, count]) => count > 0);
  await inParallel(
    types.map(([type, count]) => async () => {
      for (let n = 0; n < count; n++) await TYPES[type].make(token, n);
    }),
    8,
  );
  // One look at each list completes its reports (and sends their notices).
  await inParallel(types.map(([type]) => () => send(token, 'GET', TYPES[type].look)), 8);
}
