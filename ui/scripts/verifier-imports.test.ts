import { afterAll, describe, expect, it } from 'vitest';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
// @ts-expect-error plain Node script without type declarations
import { refus, verifier } from './verifier-imports.mjs';

describe('sens des imports', () => {
  it.each([
    ['app/cadre/x.tsx', 'modules/ecran-module/y.tsx', true],
    ['modules/a.ts', 'core/b.ts', true],
    ['core/a.ts', 'platform/b.ts', true],
    ['ui/a.tsx', 'platform/b.ts', true],
    ['modules/csv/a.ts', 'modules/champs/b.ts', true],
    ['modules/a.ts', 'documents/b.ts', true],
    ['main.tsx', 'app/app.tsx', true],
    ['core/a.ts', 'modules/b.ts', false],
    ['core/a.ts', 'ui/b.tsx', false],
    ['platform/a.ts', 'ui/b.tsx', false],
    ['exchange/a.tsx', 'app/controleur/contexte.tsx', false],
    ['documents/a.ts', 'modules/b.ts', false],
    ['access/a.ts', 'exchange/b.ts', false],
    ['nouveau/a.ts', 'core/b.ts', false],
  ])('%s → %s : permis %s', (de, vers, permis) => {
    expect(refus(de, vers) === null).toBe(permis);
  });

  const racine = mkdtempSync(join(tmpdir(), 'imports-'));
  afterAll(() => rmSync(racine, { recursive: true, force: true }));
  const ecrire = (chemin: string, texte: string) => {
    mkdirSync(dirname(join(racine, chemin)), { recursive: true });
    writeFileSync(join(racine, chemin), texte);
  };

  it('signale chaque import à rebours, type seul ou sur plusieurs lignes, et React dans core/', () => {
    ecrire('app/app.tsx', "import { a } from '../core/a';\n");
    ecrire(
      'core/a.ts',
      "import type { Etat } from '../app/app';\nimport {\n  b,\n} from '../modules/b';\nimport { useState } from 'react';\n",
    );
    ecrire('modules/b.ts', "import './b.css';\nimport { c } from '../platform/c';\n");
    ecrire('modules/b.css', '');
    ecrire('platform/c.ts', 'export const c = 1;\n');
    expect(verifier(racine)).toEqual([
      'src/core/a.ts:1 imports src/app/app.tsx: nothing imports the shell (app/)',
      // Reported at the line that names the path.
      'src/core/a.ts:4 imports src/modules/b.ts: core/ sits below modules/',
      'src/core/a.ts:5 imports react: core/ stays free of React',
    ]);
  });
});
