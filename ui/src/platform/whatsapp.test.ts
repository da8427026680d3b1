import { afterEach, describe, expect, it, vi } from 'vitest';
import { ouvrirWhatsApp } from './whatsapp';

type Global = { __KORVEL_HOST__?: unknown };

describe('ouvrirWhatsApp', () => {
  afterEach(() => {
    delete (globalThis as Global).__KORVEL_HOST__;
    vi.restoreAllMocks();
  });

  it('addresses the digits of the number, or nobody, never a fixed number', async () => {
    const open = vi.spyOn(window, 'open').mockReturnValue(null);
    const r = await ouvrirWhatsApp('*Atelier — Fiche*\n- Nom : Awa', '06 12-34.56');
    expect(r.url).toBe('https://wa.me/06123456?text=*Atelier%20%E2%80%94%20Fiche*%0A-%20Nom%20%3A%20Awa');
    expect(open).toHaveBeenCalledWith(r.url, '_blank', 'noopener,noreferrer');
    expect((await ouvrirWhatsApp('x', 'pas de numéro')).url).toBe('https://wa.me/?text=x');
    expect((await ouvrirWhatsApp('x')).url).toBe('https://wa.me/?text=x');
  });

  it('goes through the host and falls back to a window when the host refuses', async () => {
    const open = vi.spyOn(window, 'open').mockReturnValue(null);
    const invoke = vi.fn().mockResolvedValueOnce(null).mockRejectedValueOnce(new Error('refus'));
    (globalThis as Global).__KORVEL_HOST__ = { invoke };
    const r = await ouvrirWhatsApp('a', '+242 06');
    expect(invoke).toHaveBeenCalledWith('ouvrir_url_externe', { url: 'https://wa.me/24206?text=a' });
    expect(open).not.toHaveBeenCalled();
    expect(r.ok).toBe(true);
    await ouvrirWhatsApp('b');
    expect(open).toHaveBeenCalledTimes(1);
  });
});
