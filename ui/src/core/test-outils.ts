import { afterEach, beforeEach } from 'vitest';
import { BaseLocale } from './base-locale';
import { nouvelUuid } from '../platform/aleatoire';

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
