// Lint of the interface: the recommended JavaScript, TypeScript and React hooks
// rules. Formatting is Prettier's business (npm run format), not ESLint's.
import js from '@eslint/js';
import tseslint from 'typescript-eslint';
import reactHooks from 'eslint-plugin-react-hooks';

const globaux = (noms) => Object.fromEntries(noms.map((nom) => [nom, 'readonly']));

export default tseslint.config(
  { ignores: ['node_modules/', 'public/', 'dist/'] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  reactHooks.configs.flat.recommended,
  {
    rules: {
      // Same rule as the compiler's noUnusedLocals: `_`-names and the siblings
      // of a rest pattern (`const { a: _a, ...reste } = x`) are left on purpose.
      '@typescript-eslint/no-unused-vars': [
        'error',
        { argsIgnorePattern: '^_', varsIgnorePattern: '^_', caughtErrors: 'none', ignoreRestSiblings: true },
      ],
      // Screens keep their latest callbacks in a ref written during render and
      // read only in effects and handlers, so effects need not re-subscribe.
      'react-hooks/refs': 'off',
      // Kept visible: the preview, the orientation block, the first-run
      // assistant and the linked-records hook still reset their state in
      // effects; an error once they reset during render instead.
      'react-hooks/set-state-in-effect': 'warn',
    },
  },
  {
    // Tests read into the shapes of third-party definitions (pdfmake, workers).
    files: ['**/*.test.{ts,tsx}'],
    rules: { '@typescript-eslint/no-explicit-any': 'off' },
  },
  {
    // Node scripts and benchmark drivers; the drivers also run code in the page.
    files: ['**/*.{js,mjs}'],
    languageOptions: {
      globals: globaux([
        'process',
        'console',
        'URL',
        'Buffer',
        'setTimeout',
        'clearTimeout',
        'setInterval',
        'clearInterval',
        'performance',
        'fetch',
        'window',
        'document',
        'indexedDB',
        'sessionStorage',
        'localStorage',
        'MutationObserver',
      ]),
    },
  },
);
