import { describe, expect, it, vi } from 'vitest';
import { executerAes, traiterDemandeAes, type DemandeAes, type MessageTravailleurAes } from './primitives-aes';
import { executerAesHorsFil } from './travailleur-aes';

const demande = (sens: DemandeAes['sens'], donnees: Uint8Array, phrase = 'phrase du banc'): DemandeAes => ({
  sens,
  phrase,
  sel: new Uint8Array(16).fill(7),
  iv: new Uint8Array(12).fill(9),
  iterations: 1000,
  donnees,
});

/**
 * A worker that runs the worker's own handler in this thread, with the
 * structured copies a real one makes. `comportement` fakes the ways a real
 * worker fails: a script that does not load, a worker without Web Crypto.
 */
function travailleurFactice(comportement: 'normal' | 'erreur' | 'indisponible' = 'normal') {
  const cree = vi.fn();
  const creer = () => {
    cree();
    const w = {
      onmessage: null as ((e: MessageEvent<MessageTravailleurAes>) => void) | null,
      onerror: null as ((e: ErrorEvent) => void) | null,
      terminate: vi.fn(),
      postMessage(d: DemandeAes) {
        const copie = structuredClone(d);
        const repondre = (m: MessageTravailleurAes) =>
          setTimeout(() => w.onmessage?.({ data: structuredClone(m) } as MessageEvent<MessageTravailleurAes>));
        if (comportement === 'erreur') setTimeout(() => w.onerror?.(new Event('error') as ErrorEvent));
        else if (comportement === 'indisponible') repondre({ type: 'indisponible' });
        else void traiterDemandeAes(copie, repondre);
      },
    };
    return w as unknown as Worker;
  };
  return { creer, cree };
}

describe('encryption off the interface thread', () => {
  const clair = new TextEncoder().encode('{"commandes_couture":[{"id":"c1","nom":"Awa"}]}');

  it.each(['normal', 'erreur', 'indisponible'] as const)(
    'gives the same bytes as the page itself, worker %s',
    async (comportement) => {
      const attendu = await executerAes(demande('chiffrer', clair));
      const { creer, cree } = travailleurFactice(comportement);
      const cleDerivee = vi.fn();
      const chiffre = await executerAesHorsFil(demande('chiffrer', clair), { creer, cleDerivee });
      expect(cree).toHaveBeenCalledOnce();
      expect([...chiffre]).toEqual([...attendu]);
      expect(cleDerivee).toHaveBeenCalled();
      expect([...(await executerAesHorsFil(demande('dechiffrer', chiffre), { creer }))]).toEqual([...clair]);
    },
  );

  it('reports a wrong passphrase as Web Crypto does, without retrying on the page', async () => {
    const chiffre = await executerAes(demande('chiffrer', clair));
    const { creer, cree } = travailleurFactice();
    await expect(executerAesHorsFil(demande('dechiffrer', chiffre, 'autre phrase'), { creer })).rejects.toMatchObject({
      name: 'OperationError',
    });
    expect(cree).toHaveBeenCalledOnce();
  });
});
