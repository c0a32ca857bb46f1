#!/usr/bin/env node
// The build's last step (npm run build, after vite build): draws the frame's
// first screen in each of the seven languages, as a Linux host and as any
// other draws it, with React's server renderer (src/app/firstScreen/render.tsx,
// built for Node into a scratch folder) and writes the page's first-screen
// script (src/app/firstScreen/draw.ts, with the fourteen screens in it) into
// dist/assets, loaded by index.html right after the root, before the entry
// module. The page, with the script's name, is written whole or not at all.
//
// The bench's start-up figures this saves, on a shared 8-core machine under
// Xvfb: the first screen painted 250–350 ms after the page starts loading,
// where the front end's own first frame came at 520–700 ms.
import { createHash } from 'node:crypto';
import { readFileSync, readdirSync, renameSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { build } from 'vite';

const web = fileURLToPath(new URL('..', import.meta.url));
const dist = join(web, 'dist');
const scratch = join(web, 'node_modules', '.cache', 'first-screen');
const ROOT = '<div id="root"></div>';

rmSync(scratch, { recursive: true, force: true });
await build({
  root: web,
  configFile: join(web, 'vite.config.ts'),
  mode: 'production',
  logLevel: 'warn',
  build: {
    ssr: 'src/app/firstScreen/render.tsx',
    outDir: scratch,
    emptyOutDir: true,
    copyPublicDir: false,
    // One file for Node: the page's chunk layout means nothing here.
    rolldownOptions: { output: { codeSplitting: false } },
  },
});
const { renderFirstScreens } = await import(pathToFileURL(join(scratch, 'render.js')).href);
const screens = await renderFirstScreens();
for (const [key, markup] of Object.entries(screens)) {
  if (!markup.includes('navigation-rail')) throw new Error(`first-screen: the "${key}" screen has no navigation rail`);
}

// Each language's text chunk (vite.config.ts names them locale-<language>),
// which the script asks for once the screen is on show, with the small
// modules through which the entry imports each of its tables (one a table,
// each naming its value in the chunk): asked for only by the entry, they
// would be a second round of fetches after the entry has run.
const languageChunks = {};
const assets = readdirSync(join(dist, 'assets')).sort();
for (const file of assets) {
  const match = /^locale-(.+)-[\w-]{8}\.js$/.exec(file);
  if (!match) continue;
  if (match[1] in languageChunks) throw new Error(`first-screen: two text chunks for ${match[1]}`);
  languageChunks[match[1]] = [`/assets/${file}`];
}
const TABLE_MODULE = /^export\{[\w$]+ as default\}from"\.\/(locale-(.+)-[\w-]{8}\.js)";\s*$/;
for (const file of assets) {
  if (!file.endsWith('.js') || file.startsWith('locale-')) continue;
  const match = TABLE_MODULE.exec(readFileSync(join(dist, 'assets', file), 'utf8'));
  if (!match) continue;
  const chunks = languageChunks[match[2]];
  if (!chunks || chunks[0] !== `/assets/${match[1]}`) throw new Error(`first-screen: ${file} names an unknown text chunk`);
  chunks.push(`/assets/${file}`);
}
for (const key of Object.keys(screens)) {
  const language = key.split(' ')[0];
  if (!(language in languageChunks)) throw new Error(`first-screen: no text chunk for ${language} in dist/assets`);
  // The tables of the chunk (src/base/i18n/resources.ts leaves bazi and ziwei out).
  const tables = readdirSync(join(web, 'src', 'locales', language)).filter(
    (file) => /\.(?:json|ts)$/.test(file) && !file.endsWith('.test.ts') && !/^(?:bazi|ziwei)\./.test(file),
  );
  const modules = languageChunks[language].length - 1;
  if (modules !== 0 && modules !== tables.length) {
    throw new Error(`first-screen: ${modules} table modules for the ${tables.length} tables of ${language}`);
  }
}

const drawn = await build({
  root: web,
  configFile: false,
  logLevel: 'warn',
  define: { __FIRST_SCREENS__: JSON.stringify(screens), __LANGUAGE_CHUNKS__: JSON.stringify(languageChunks) },
  build: {
    write: false,
    target: 'es2022',
    minify: true,
    lib: { entry: join(web, 'src/app/firstScreen/draw.ts'), formats: ['iife'], name: 'kestraneFirstScreen' },
  },
});
const output = (Array.isArray(drawn) ? drawn[0] : drawn).output.find((file) => file.type === 'chunk');
if (!output) throw new Error('first-screen: the script was not built');
const name = `assets/first-screen-${createHash('sha256').update(output.code).digest('hex').slice(0, 8)}.js`;
writeFileSync(join(dist, name), output.code);

// The entry module and its preloads move from the head to after the first
// screen's script: the page's modules are fetched and compiled once the
// parser has put the first screen in place, instead of holding it up (the
// entry runs after parsing either way).
const page = readFileSync(join(dist, 'index.html'), 'utf8');
if (page.split(ROOT).length !== 2) throw new Error(`first-screen: dist/index.html has no single ${ROOT}`);
const MODULE_TAG = /^\s*<(?:script type="module"[^>]*><\/script>|link rel="modulepreload"[^>]*>)\s*$/;
const lines = page.split('\n');
const moduleTags = lines.filter((line) => MODULE_TAG.test(line)).map((line) => `    ${line.trim()}`);
if (!moduleTags.some((line) => line.includes('type="module"'))) throw new Error('first-screen: dist/index.html has no entry module');
const written = lines
  .filter((line) => !MODULE_TAG.test(line))
  .join('\n')
  .replace(ROOT, [ROOT, `    <script src="/${name}"></script>`, ...moduleTags].join('\n'));
writeFileSync(join(dist, 'index.html.tmp'), written);
renameSync(join(dist, 'index.html.tmp'), join(dist, 'index.html'));
rmSync(scratch, { recursive: true, force: true });
console.log(`first-screen: ${Object.keys(screens).length} screens (languages by kind of host), ${name} (${(output.code.length / 1024).toFixed(1)} KiB)`);
