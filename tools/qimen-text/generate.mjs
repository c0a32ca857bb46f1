#!/usr/bin/env node
// Writes the simplified Chinese and English tables of the qimenText namespace
// (web/src/locales/zh-Hans/qimenText.json and en/qimenText.json) from the qimen
// engine's own texts (web/src/engine/divination/qimen/texts/), so that the
// reading composer's screens and the analysis speak with one voice. The
// Chinese table is built there from the analysis tables themselves.
// The other five languages are written by hand in their own files.
//
//   node tools/qimen-text/generate.mjs
//
// Run it again after changing the engine's texts; a front-end test fails while
// the namespace and the engine disagree.
import { renameSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { fileURLToPath, pathToFileURL } from 'node:url';

const web = fileURLToPath(new URL('../../web/', import.meta.url));
// Vite comes from the front end's own packages; it loads the TypeScript modules.
const require = createRequire(web + 'package.json');
const { runnerImport } = await import(pathToFileURL(require.resolve('vite')).href);

const texts = `${web}src/engine/divination/qimen/texts/`;
for (const [language, source] of [
  ['zh-Hans', 'zh-Hans.ts'],
  ['en', 'en.ts'],
]) {
  const { module } = await runnerImport(texts + source, { configFile: false, root: web, logLevel: 'silent' });
  const target = `${web}src/locales/${language}/qimenText.json`;
  // Written beside the target and renamed, so a failed run never leaves half a file.
  writeFileSync(`${target}.tmp`, JSON.stringify(module.default, null, 2) + '\n');
  renameSync(`${target}.tmp`, target);
  console.log(`wrote ${target}`);
}
