// The module screen on a record source held in memory: no IndexedDB at all,
// as a secondary device will run it.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { STRUCTURE_DEFAUT } from '../../core/structure';
import { MODULES } from '../../core/modules/liste-modules';
import type { Fiche } from '../../core/types-base';
import { SourceMemoire } from '../../core/source/source-memoire';
import { compterLecturesIdb, type CompteurLectures } from '../../core/source/compteur-lectures';
import { EcranModule } from './ecran-module';
import { pageDeTest } from './test-outils';

const module2 = MODULES[1];
const T = module2.table;

function cliente(id: string, nom: string, formation = false): Fiche {
  return {
    id, op_uuid: `op-${id}`, version_enregistrement: 1, cree_le: '2026-01-01T00:00:00.000Z',
    modifie_le: `2026-01-0${id.length}T00:00:00.000Z`, est_exemple: false, est_formation: formation,
    code_cliente: `CLI-${id}`, nom_cliente: nom, categorie_cliente: 'Dame — Sur mesure', telephone: '+242 06 000 00 00',
    tour_poitrine_taille: '90 / 70 / 100', epaule_manche_long: '40 / 60 / 110', statut: 'Nouvelle cliente',
  };
}

let idb: CompteurLectures;
let ouvertures: ReturnType<typeof vi.spyOn>;
pageDeTest();
beforeEach(() => {
  idb = compterLecturesIdb();
  ouvertures = vi.spyOn(indexedDB, 'open');
});
afterEach(() => {
  cleanup();
  idb.arreter();
  expect(ouvertures).not.toHaveBeenCalled();
  expect(idb.parTable(T)).toBe(0);
  ouvertures.mockRestore();
});

function rendre(source: SourceMemoire, formation = false) {
  const onDonneesChangees = vi.fn();
  render(
    <EcranModule
      module={module2} utilisateur="awa" role="proprietaire" devise="FCFA" structure={STRUCTURE_DEFAUT} formation={formation}
      source={source} onSale={vi.fn()} onSousVue={vi.fn()} onFormation={vi.fn()} onDonneesChangees={onDonneesChangees}
    />,
  );
  return { onDonneesChangees };
}

const saisir = (nom: RegExp, valeur: string) => fireEvent.change(screen.getByLabelText(nom), { target: { value: valeur } });

function remplirCliente(nom: string) {
  saisir(/^Nom cliente/, nom);
  saisir(/^Téléphone/, '+242 06 222 22 22');
  saisir(/^Poitrine/, '88 / 68 / 96');
  saisir(/^Épaules/, '38 / 58 / 105');
}

describe('écran de module sur une source en mémoire', () => {
  it('lit, crée, modifie, supprime et importe par la source seule', async () => {
    const source = new SourceMemoire({ [T]: [cliente('a', 'Awa'), cliente('bb', 'Bintou'), cliente('x', 'Exercice', true)] });
    const { onDonneesChangees } = rendre(source);
    expect(await screen.findByText('2 éléments')).toBeTruthy();

    fireEvent.click(screen.getByRole('button', { name: 'Ajouter Fiche cliente & mesures' }));
    remplirCliente('Clarisse');
    fireEvent.click(screen.getByRole('button', { name: 'Enregistrer' }));
    expect(await screen.findByText('3 éléments')).toBeTruthy();
    const creee = source.toutes(T).find((f) => f.nom_cliente === 'Clarisse')!;
    expect(creee).toMatchObject({ version_enregistrement: 1, est_formation: false, est_exemple: false });

    fireEvent.click(screen.getByRole('button', { name: 'Modifier Awa' }));
    saisir(/^Nom cliente/, 'Awa Mbemba');
    fireEvent.click(screen.getByRole('button', { name: 'Mettre à jour' }));
    expect(await screen.findByText('Modifications enregistrées.')).toBeTruthy();
    expect(source.toutes(T).find((f) => f.id === 'a')).toMatchObject({ nom_cliente: 'Awa Mbemba', version_enregistrement: 2 });

    fireEvent.click(screen.getByRole('checkbox', { name: 'Sélectionner Bintou' }));
    fireEvent.click(screen.getByRole('button', { name: 'Supprimer (1)' }));
    fireEvent.click(within(screen.getByRole('dialog')).getByRole('button', { name: 'Confirmer la suppression' }));
    expect(await screen.findByText('1 élément(s) supprimé(s) définitivement.')).toBeTruthy();
    expect(source.toutes(T).map((f) => f.id).sort()).toEqual(['a', creee.id, 'x'].sort());

    const csv = new File(
      [
        'Nom cliente / Enfant;Profil;Téléphone / WhatsApp;Poitrine / Taille / Bassin (cm);Épaules / Manches / Longueur (cm);Fidélité\n' +
          'Dorcas;Dame — Sur mesure;+242 06 111 11 11;90 / 70 / 98;39 / 59 / 104;Active\n',
      ],
      'clientes.csv',
      { type: 'text/csv' },
    );
    fireEvent.change(screen.getByLabelText('Importer CSV', { selector: 'input' }), { target: { files: [csv] } });
    fireEvent.click(await screen.findByRole('button', { name: 'Importer la ligne valide' }));
    expect(await screen.findByText(/^1 ligne\(s\) importée\(s\) depuis le fichier CSV\./)).toBeTruthy();
    expect(screen.getByText('3 éléments')).toBeTruthy();
    expect(onDonneesChangees).toHaveBeenCalledTimes(4);
    expect(await source.compter()).toMatchObject({ ok: true, comptages: { module2: 3 } });
  });

  it('montre les fiches d’exercice en formation, et suit un nouvel instantané', async () => {
    const source = new SourceMemoire({ [T]: [cliente('a', 'Awa'), cliente('x', 'Exercice', true)] });
    rendre(source, true);
    expect(await screen.findByText('1 élément')).toBeTruthy();
    expect(screen.getByText('Exercice')).toBeTruthy();
    source.remplacer(T, [cliente('x', 'Exercice', true), cliente('y', 'Autre exercice', true)]);
    expect(await screen.findByText('2 éléments')).toBeTruthy();
  });

  it('montre le message de la source quand elle refuse, et garde le formulaire', async () => {
    const source = new SourceMemoire();
    rendre(source);
    fireEvent.click(await screen.findByRole('button', { name: 'Créer le premier élément' }));
    remplirCliente('Clarisse');
    source.echec = "Enregistrement refusé par l'appareil maître.";
    fireEvent.click(screen.getByRole('button', { name: 'Enregistrer' }));
    expect(await screen.findByText("Enregistrement refusé par l'appareil maître.")).toBeTruthy();
    await waitFor(() => expect((screen.getByLabelText(/^Nom cliente/) as HTMLInputElement).value).toBe('Clarisse'));
    expect(source.toutes(T)).toEqual([]);
  });
});
