/// <reference types="vitest/config" />
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { defineConfig, type Plugin } from 'vite';
import react from '@vitejs/plugin-react';

// Each language's text tables (the large bazi and ziwei dictionaries aside,
// which come on their own) form one chunk, fetched whole when the front end
// starts in that language or switches to it. English, the fallback language,
// is fetched like the others (see src/base/i18n/resources.ts).
const LANGUAGE_TABLE = /\/src\/locales\/([^/]+)\/(?!bazi\.|ziwei\.)[^/]+\.(?:json|ts)$/;

/**
 * The product web site's origin. The build's one setting for it is the CMake
 * cache variable KESTRANE_SITE_ORIGIN; the front end is built before CMake
 * runs, so it takes the value from the environment variable of the same name
 * or else the default written in CMakeLists.txt. The shell's packing step
 * checks that both builds used the same value.
 */
function siteOrigin(): string {
  const fromEnvironment = process.env.KESTRANE_SITE_ORIGIN?.trim();
  let value = fromEnvironment;
  if (!value) {
    const cmake = readFileSync(new URL('../CMakeLists.txt', import.meta.url), 'utf8');
    value = /set\(KESTRANE_SITE_ORIGIN\s+"(https?:[^"]*)"\s+CACHE/.exec(cmake)?.[1];
    if (value === undefined) throw new Error('CMakeLists.txt has no default for KESTRANE_SITE_ORIGIN');
  }
  const origin = value.replace(/\/+$/, '');
  if (!/^https?:\/\/[^/?#\s]+$/.test(origin)) {
    throw new Error(`KESTRANE_SITE_ORIGIN must be an origin such as https://www.example.com, not ${JSON.stringify(value)}`);
  }
  return origin;
}

const SITE_ORIGIN = siteOrigin();

/**
 * The typed command wrappers (src/base/commands/generated/commands.ts) are
 * written from the command table, tools/commands/commands.mjs, the file the
 * shell's own table comes from. Every build, dev server and test run writes
 * them first (the file changes only when the table does); the dev server
 * writes them again when the table is edited.
 */
const COMMAND_TABLE = fileURLToPath(new URL('../tools/commands/commands.mjs', import.meta.url));
function writeCommandWrappers(): void {
  execFileSync(
    process.execPath,
    [
      fileURLToPath(new URL('../tools/commands/generate.mjs', import.meta.url)),
      '--ts',
      fileURLToPath(new URL('./src/base/commands/generated/commands.ts', import.meta.url)),
    ],
    { stdio: 'inherit' },
  );
}
writeCommandWrappers();

function commandTable(): Plugin {
  return {
    name: 'kestrane-command-table',
    configureServer(server) {
      server.watcher.add(COMMAND_TABLE);
      server.watcher.on('change', (path) => {
        if (path !== COMMAND_TABLE) return;
        // A table the generator refuses keeps the wrappers last written; the
        // generator has said why on the console.
        try {
          writeCommandWrappers();
        } catch {
          server.config.logger.error('The command table was not written again (see above)');
        }
      });
    },
  };
}

// Records the site setting in the built page, where the shell's packing step
// compares it with its own.
function siteOriginMark(): Plugin {
  return {
    name: 'kestrane-site-origin',
    transformIndexHtml: () => [
      { tag: 'meta', attrs: { name: 'kestrane-site-origin', content: SITE_ORIGIN }, injectTo: 'head' },
    ],
  };
}

// The command channel (src/base/commands/core.ts) is a chunk of its own,
// loaded on the first command. The frame sends its first commands while the
// entry script runs, so the page fetches that chunk beside the entry instead
// of after it.
function preloadCommandChannel(): Plugin {
  return {
    name: 'kestrane-preload-command-channel',
    apply: 'build',
    transformIndexHtml: (_html, context) => {
      const chunk = Object.values(context.bundle ?? {}).find(
        (output) => output.type === 'chunk' && output.facadeModuleId?.endsWith('/src/base/commands/core.ts'),
      );
      if (!chunk) throw new Error('The command channel chunk (src/base/commands/core.ts) is missing from the build');
      return [{ tag: 'link', attrs: { rel: 'modulepreload', crossorigin: true, href: `/${chunk.fileName}` }, injectTo: 'head' }];
    },
  };
}

// The shell serves the build from its own origin; every asset path is
// absolute so the fallback to index.html for unknown routes keeps working.
export default defineConfig({
  plugins: [react(), siteOriginMark(), preloadCommandChannel(), commandTable()],
  base: '/',
  define: {
    __KESTRANE_SITE_ORIGIN__: JSON.stringify(SITE_ORIGIN),
  },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    target: 'es2022',
    // Scripts are hashed into the page's content security policy, so inline
    // data URLs for small assets would only make the policy harder to audit.
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
    chunkSizeWarningLimit: 4096,
    rolldownOptions: {
      output: {
        codeSplitting: {
          groups: [
            {
              test: LANGUAGE_TABLE,
              name: (id: string) => {
                const language = LANGUAGE_TABLE.exec(id)?.[1];
                return language === undefined ? null : `locale-${language}`;
              },
            },
          ],
        },
      },
    },
  },
  server: { port: 1430, strictPort: true },
  test: {
    environment: 'node',
    setupFiles: ['./vitest.setup.ts'],
    include: ['src/**/*.test.{ts,tsx}'],
    testTimeout: 20000,
    // A worker runs file after file (vitest.setup.ts gives each a clean
    // start): a fresh process and page for each file cost two thirds of the
    // run's processor time.
    isolate: false,
  },
});
