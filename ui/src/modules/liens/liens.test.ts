import { describe, expect, it } from 'vitest';
import { demandeEncaissement, offreEncaissement } from './offre-encaissement';
import { ficheCliente } from './liens-clientes';
import { filtrerSuggestions } from '../champs/suggestions';
import { suggestionsReferences } from './fiches-referencees';
import { module1 } from '../../core/modules/module1-commandes';
import type { Fiche } from '../../core/types-base';

describe("offre d'encaissement après un acompte", () => {
  const commande = (verse: unknown, mode = 'Wave') => ({ numero_commande: 'COM-1', nom_cliente: 'Mme Awa', montant_verse: verse, mode_paiement: mode });
  const cas: [string, ReturnType<typeof commande> | null, ReturnType<typeof commande>, number | null][] = [
    ['nouvelle commande avec acompte', null, commande(5000), 5000],
    ['nouvelle commande sans acompte', null, commande(0), null],
    ['acompte vide', null, commande(''), null],
    ['acompte augmenté', commande(5000), commande(8000), 3000],
    ['acompte inchangé', commande(5000), commande(5000), null],
    ['acompte diminué', commande(5000), commande(2000), null],
    ['ancien acompte absent', commande(undefined), commande('4000'), 4000],
  ];
  it.each(cas)('%s', (_nom, avant, apres, attendu) => {
    expect(offreEncaissement(avant, apres)?.montant ?? null).toBe(attendu);
  });

  it('préremplit la caisse : montant, mode, type et motif nommant la commande et la cliente', () => {
    const d = demandeEncaissement(offreEncaissement(commande(1000), commande(3500, 'Orange Money'))!);
    expect(d).toEqual({
      moduleId: 'module5',
      type: 'nouveau',
      valeurs: {
        type_operation: 'Acompte / Solde couture', libelle_operation: 'Acompte commande COM-1 — Mme Awa',
        montant_entree: 2500, montant_sortie: 0, mode_paiement: 'Orange Money',
      },
    });
    // A payment mode the cash book does not offer leaves its own default.
    const cheque = demandeEncaissement(offreEncaissement(null, commande(100, 'Chèque'))!);
    expect(cheque.type).toBe('nouveau');
    expect('valeurs' in cheque && cheque.valeurs).not.toHaveProperty('mode_paiement');
  });
});

describe('carnet des clientes', () => {
  const cliente = (nom: string, extra: Record<string, unknown> = {}) =>
    ({ id: nom, nom_cliente: nom, telephone: '+242 01', categorie_cliente: 'Dame — Sur mesure', est_exemple: false, ...extra }) as unknown as Fiche;

  it('retrouve la fiche quel que soit la casse, les espaces ou la forme des accents, la vraie avant l’exemple', () => {
    const liste = [cliente('Mme Éliane Bemba', { id: 'ex', est_exemple: true }), cliente('Mme E\u0301liane  Bemba', { id: 'vraie' })];
    expect(ficheCliente(liste, ' mme éliane bemba ')?.id).toBe('vraie');
    expect(ficheCliente(liste, 'Mme Eliane')).toBeUndefined();
    expect(ficheCliente(liste, '')).toBeUndefined();
  });

  it('propose les noms contenant la saisie, sans accents ni casse, jamais la valeur déjà tapée', () => {
    const toutes = suggestionsReferences(module1, { clientes_mesures: [cliente('Mme Awa Diallo'), cliente('Grâce Awa'), cliente('Mme Binta'), cliente('Mme Awa Diallo')] }).nom_cliente;
    expect(toutes.map((s) => s.valeur)).toEqual(['Grâce Awa', 'Mme Awa Diallo', 'Mme Binta']);
    expect(toutes[0].detail).toBe('+242 01 · Dame — Sur mesure');
    expect(filtrerSuggestions(toutes, 'AWA').map((s) => s.valeur)).toEqual(['Grâce Awa', 'Mme Awa Diallo']);
    expect(filtrerSuggestions(toutes, 'grace').map((s) => s.valeur)).toEqual(['Grâce Awa']);
    expect(filtrerSuggestions(toutes, 'mme awa diallo')).toEqual([]);
    expect(filtrerSuggestions(toutes, '  ')).toEqual([]);
    expect(filtrerSuggestions(Array.from({ length: 20 }, (_, i) => ({ valeur: `Awa ${i}` })), 'awa')).toHaveLength(8);
  });
});
