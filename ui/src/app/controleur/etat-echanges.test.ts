import { describe, expect, it, vi } from 'vitest';
import { baseDeTest } from '../../core/test-outils';
import { fiche } from '../../exchange/test-donnees';
import type { Conflit } from '../../exchange/conflits/conflit';
import { Controleur } from './controleur';
import {
  definirDependancesEchanges,
  executerSauvegarde,
  ouvrirSauvegarde,
  paquetTermine,
  resoudre,
  sauvegardeOccupee,
  sauvegardeTerminee,
} from './etat-echanges';

const ctx = baseDeTest();
const acces = { ouvrirSession: () => undefined, verrouillerSession: () => undefined };

const conflit = (id: string): Conflit => ({
  table: 'clientes_mesures',
  id,
  local: fiche(id, { nom_cliente: 'Locale' }),
  distant: fiche(id, { nom_cliente: 'Distante' }),
  source: 'paquet',
});

describe('état des échanges dans le contrôleur', () => {
  it('the back action leaves a busy backup dialog open, closes an idle one, then empties the conflict queue', () => {
    const c = new Controleur(ctx.base, acces);
    ouvrirSauvegarde(c, { mode: 'restauration', fichier: new Uint8Array([1, 2]) });
    paquetTermine(c, { ok: true, message: 'Importé.', conflits: [conflit('a'), conflit('b')] });
    sauvegardeOccupee(c, true);
    c.traiterRetour();
    expect(c.etat.dialogueSauvegarde?.mode).toBe('restauration');
    sauvegardeOccupee(c, false);
    c.traiterRetour();
    expect(c.etat.dialogueSauvegarde).toBeNull();
    expect(c.etat.conflits).toHaveLength(2);
    c.traiterRetour();
    expect(c.etat.conflits).toEqual([]);
    expect(c.etat.messageEquipe).toEqual({ texte: 'Importé.', erreur: false });
  });

  it('a restore hands the chosen bytes to the restore, and its end merges the settings and shows the message', async () => {
    const c = new Controleur(ctx.base, acces);
    const restaurerDonnees = vi.fn();
    definirDependancesEchanges(c, { acces: { restaurerDonnees } as never });
    ouvrirSauvegarde(c, { mode: 'restauration', fichier: new TextEncoder().encode('pas du JSON') });
    expect(await executerSauvegarde(c, 'phrase secrète', () => undefined)).toEqual({
      fermer: false,
      erreur: 'Phrase secrète incorrecte ou fichier de sauvegarde invalide.',
    });
    expect(restaurerDonnees).not.toHaveBeenCalled();

    sauvegardeTerminee(c, {
      fermer: true,
      ok: true,
      message: 'Sauvegarde restaurée.',
      structure: { nomEntreprise: 'Atelier Ndaku', paysCode: 'SN' },
    });
    expect(c.etat.dialogueSauvegarde).toBeNull();
    expect(c.etat.structure).toMatchObject({ nomEntreprise: 'Atelier Ndaku', paysCode: 'SN' });
    expect(c.etat.telephoneInvitation).toBe('+221 ');
    expect(c.etat.messageParametres).toEqual({ texte: 'Sauvegarde restaurée.', erreur: false });
    sauvegardeTerminee(c, { fermer: true, ok: false, message: 'Échec.' });
    expect(c.etat.messageParametres).toEqual({ texte: 'Échec.', erreur: true });
  });

  it('a settled conflict leaves the queue; a failed one stays first with no message', async () => {
    const c = new Controleur(ctx.base, acces);
    const placerFicheArbitree = vi.fn().mockRejectedValueOnce(new Error('disque plein')).mockResolvedValue(undefined);
    definirDependancesEchanges(c, { acces: { placerFicheArbitree } as never });
    const [a, b] = [conflit('a'), conflit('b')];
    paquetTermine(c, { ok: true, message: '', conflits: [a, b] });
    expect((await resoudre(c, a, 'local')).ok).toBe(false);
    expect(c.etat.conflits).toEqual([a, b]);
    const r = await resoudre(c, a, 'distant');
    expect(r.ok).toBe(true);
    expect(c.etat.conflits).toEqual([b]);
    expect(c.etat.messageEquipe).toEqual({ texte: r.message, erreur: false });
    expect(placerFicheArbitree.mock.calls[1][1]).toMatchObject({ nom_cliente: 'Distante', version_enregistrement: 2 });
  });
});
