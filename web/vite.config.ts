/// <reference types="vitest/config" />
import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';

// Each language's text tables (the large bazi and ziwei dictionaries aside,
// which come on their own) form one chunk, fetched whole when the front end
// starts in that language or switches to it.
const LANGUAGE_TABLE = /\/src\/locales\/([^/]+)\/(?!bazi\.|ziwei\.)[^/]+\.(?:json|ts)$/;

// The shell serves the build from its own origin; every asset path is
// absolute so the fallback to index.html for unknown routes keeps working.
export default defineConfig({
  plugins: [react()],
  base: '/',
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
  },
});
