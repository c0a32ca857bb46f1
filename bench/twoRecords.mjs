// The window of the record-selection benchmarks: a new account with two stored
// records, opened afresh on its chart workspace with both records listed.
import { randomUUID } from 'node:crypto';
import { command, openApp } from '../tests/e2e/harness.mjs';
import { freshDestination, openSignInDialog, signInByCode, visible, waitFor } from '../tests/e2e/signin.mjs';

function recordInput(name, birthTime) {
  return {
    bazi: '', birthLatitude: 31, birthLocation: 'Shanghai', birthLongitude: 121, birthTime, birthTimezone: 'Asia/Shanghai',
    category: 'friend', gender: 'female', id: randomUUID(), isDST: false, isSolarTime: false, isSouth: false, isUnknownTime: false,
    location: 'Shanghai', name, note: '', solarTime: birthTime,
  };
}

/** Signs a new account in, stores two records and opens the window again on them; answers the app. */
export async function openWithTwoRecords() {
  const first = await openApp();
  try {
    await openSignInDialog(first.driver);
    await signInByCode(first.driver, { method: 'email', destination: freshDestination('email') });
    for (const [name, time] of [['Bench A', '1984-02-04T08:00:00.000Z'], ['Bench B', '1996-09-21T22:15:00.000Z']]) {
      const saved = await command(first.driver, 'save_bazi_record', { input: recordInput(name, time) });
      if (!saved.ok) throw new Error(`could not store a record: ${saved.error}`);
    }
  } finally {
    await first.close();
  }
  const app = await openApp();
  try {
    await app.driver.manage().setTimeouts({ script: 120000 });
    await visible(app.driver, '.bazi-chart-view', 30000);
    await waitFor(app.driver, 'return document.querySelectorAll(".record-card-item").length >= 2;', 'two records', { timeout: 30000 });
  } catch (error) {
    await app.close();
    throw error;
  }
  return app;
}
