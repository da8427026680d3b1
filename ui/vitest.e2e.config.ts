import { defineConfig } from 'vitest/config';

// Browser tests: Chromium through playwright-core against the built interface,
// and the real application window driven by WebKitWebDriver under Xvfb.
export default defineConfig({
  test: {
    environment: 'node',
    include: ['e2e/**/*.e2e.ts'],
    testTimeout: 60_000,
    hookTimeout: 60_000,
    fileParallelism: false,
  },
});
