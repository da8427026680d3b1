import { afterEach, describe, expect, it, vi } from 'vitest';
import { baseDeTest } from '../../core/test-outils';
import { fiche } from '../../exchange/test-donnees';
import type { Conflit } from '../../exchange/conflits/conflit';
import { depotConflitsBase, depotConflitsNavigateur } from '../../exchange/conflits/depot-conflits';
import { Controleur } from './controleur';
import {
  ajouterConflitsEnAttente,
  chargerConflits,
  definirDependancesEchanges,
  executerSauvegarde,
  ouvrirConflits,
  ouvrirSauvegarde,
  paquetTermine,
  reporterConflits,
  resoudre,
  sauvegardeOccupee,
  sauvegardeTerminee,
} from './etat-echanges';

const ctx = baseDeTest();
afterEach(() => localStorage.clear());
const acces = { ouvrirSession: () => undefined, verrouillerSession: () => undefined };

const conflit = (id: string): Conflit => ({
  table: 'clientes_mesures',
  id,
  local: fiche(id, { nom_cliente: 'Locale' }),
  distant: fiche(id, { nom_cliente: 'Distante' }),
  source: 'paquet',
});

describe('état des échanges dans le contrôleur', () => {
  it('the back action leaves a busy backup dialog open, closes an idle one, then closes the conflict dialog', () => {
    const c = new Controleur(ctx.base, acces);
    ouvrirSauvegarde(c, { mode: 'restauration', fichier: new Uint8Array([1, 2]) });
    paquetTermine(c, { ok: true, message: 'Importé.', conflits: [conflit('a'), conflit('b')] });
    sauvegardeOccupee(c, true);
    c.traiterRetour();
    expect(c.etat.dialogueSauvegarde?.mode).toBe('restauration');
    sauvegardeOccupee(c, false);
    c.traiterRetour();
    expect(c.etat.dialogueSauvegarde).toBeNull();
    expect(c.etat.dialogueConflits).toBe(true);
    c.traiterRetour();
    expect(c.etat.dialogueConflits).toBe(false);
    expect(c.etat.conflits).toHaveLength(2);
    expect(c.etat.messageEquipe).toEqual({ texte: 'Importé.', erreur: false });
  });

  it.each(['principal', 'téléphone'] as const)(
    '%s: pending conflicts outlive "Reporter" and a restart; the same one met again is kept once, with its latest version',
    async (appareil) => {
      const depot = () => (appareil === 'principal' ? depotConflitsBase(ctx.base) : depotConflitsNavigateur());
      const c = new Controleur(ctx.base, acces);
      definirDependancesEchanges(c, { conflits: depot() });
      const [a, b] = [conflit('a'), conflit('b')];
      expect(await ajouterConflitsEnAttente(c, [a, b])).toBe(true);
      expect(await ajouterConflitsEnAttente(c, [{ ...a, local: fiche('a', { nom_cliente: 'Plus récente' }) }])).toBe(true);
      reporterConflits(c);
      expect(c.etat.dialogueConflits).toBe(false);

      const relance = new Controleur(ctx.base, acces);
      definirDependancesEchanges(relance, { conflits: depot() });
      if (appareil === 'principal') await relance.demarrer(null);
      else await chargerConflits(relance);
      expect(relance.etat.conflits.map((x) => `${x.id}:${x.local.nom_cliente}`)).toEqual(['a:Plus récente', 'b:Locale']);
      expect(relance.etat.dialogueConflits).toBe(false);
      ouvrirConflits(relance);
      expect(relance.etat.dialogueConflits).toBe(true);
    },
  );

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

  it('a settled conflict leaves the kept list only once its result is written; a failed one stays first with no message', async () => {
    const c = new Controleur(ctx.base, acces);
    const placerFicheArbitree = vi.fn().mockRejectedValueOnce(new Error('disque plein')).mockResolvedValue(undefined);
    const depot = depotConflitsBase(ctx.base);
    definirDependancesEchanges(c, { acces: { placerFicheArbitree } as never, conflits: depot });
    const [a, b] = [conflit('a'), conflit('b')];
    await ajouterConflitsEnAttente(c, [a, b]);
    const prendre = { type: 'champs', choix: { nom_cliente: 'distant' } } as const;
    expect((await resoudre(c, a, prendre)).ok).toBe(false);
    expect(c.etat.conflits).toEqual([a, b]);
    expect(await depot.lire()).toEqual([a, b]);
    expect(c.etat.messageEquipe.texte).toBe('');
    const r = await resoudre(c, a, prendre);
    expect(r.ok).toBe(true);
    expect(c.etat.conflits).toEqual([b]);
    expect(await depot.lire()).toEqual([b]);
    expect(c.etat).toMatchObject({ dialogueConflits: true, messageEquipe: { texte: r.message, erreur: false } });
    expect(placerFicheArbitree.mock.calls[1][1]).toMatchObject({ nom_cliente: 'Distante', version_enregistrement: 2 });
    await resoudre(c, b, { type: 'abandon' });
    expect(c.etat).toMatchObject({ conflits: [], dialogueConflits: false });
    expect(placerFicheArbitree.mock.calls[2][3]).toBe('CONFLIT_RESOLU_ABANDON');
  });
});
