import { afterEach, beforeEach } from 'vitest';
import { BaseLocale } from './base-locale';
import type { Fiche } from './types-base';
import { nouvelUuid } from '../platform/aleatoire';

/** A record as the store keeps it (version 1, dated 1 January 2026), with `champs` on top. */
export const ficheDeTest = (id: string, champs: Record<string, unknown> = {}): Fiche => ({
  id,
  op_uuid: `op-${id}`,
  version_enregistrement: 1,
  cree_le: '2026-01-01T00:00:00.000Z',
  modifie_le: '2026-01-01T00:00:00.000Z',
  est_exemple: false,
  est_formation: false,
  ...champs,
});

/** A fresh database per test, deleted afterwards. */
export function baseDeTest(): { readonly base: BaseLocale } {
  const ctx = {} as { base: BaseLocale };
  beforeEach(async () => {
    ctx.base = new BaseLocale(`test-${nouvelUuid()}`);
    await ctx.base.open();
  });
  afterEach(async () => {
    await ctx.base.delete();
  });
  return ctx;
}
