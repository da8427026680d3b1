import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { fiche } from '../test-donnees';
import { retirerConflit, type Arbitrage, type Conflit, type ResultatResolution } from './conflit';
import { DialogueConflit } from './dialogue-conflit';

afterEach(cleanup);

const ID = 'f3861645-e1f0-4c1e-9a55-2b7d0c1f9e10';
const commande = (champs: Record<string, unknown>, version: number) =>
  fiche(ID, { numero_commande: 'CMD-VST-003', nom_cliente: 'Awa Diop', observations: 'Doublure', ...champs }, version);

/** A package conflict: no base, so every differing field is asked. */
const paquet = (): Conflit => ({
  table: 'commandes_couture',
  id: ID,
  local: commande({ prix_unitaire: 15000, statut: 'En couture' }, 3),
  distant: commande({ prix_unitaire: 18000, statut: 'Prête pour essayage', tissu_fourni: 'Tissu apporté par cliente' }, 4),
  source: 'paquet',
  paquet_genere_le: '2026-12-14T10:00:00.000Z',
});

/** A phone's conflict: the base tells what each side changed. */
const wifi = (): Conflit => ({
  table: 'commandes_couture',
  id: ID,
  base: commande({ prix_unitaire: 15000, statut: 'Mesures prises / Coupe', date_livraison: '04/12/2026' }, 2),
  local: commande({ prix_unitaire: 16000, statut: 'En couture', date_livraison: '04/12/2026' }, 2),
  distant: commande({ prix_unitaire: 17000, statut: 'Mesures prises / Coupe', date_livraison: '2026-12-09' }, 5),
  source: 'wifi',
});

type Resoudre = (c: Conflit, a: Arbitrage) => Promise<ResultatResolution>;

/** The shell's part: the pending list, shrinking by one at each successful resolution. */
function Coquille({ initiaux, resoudre }: { initiaux: Conflit[]; resoudre: Resoudre }) {
  const [liste, setListe] = useState(initiaux);
  if (liste.length === 0) return <p>aucun conflit</p>;
  return (
    <DialogueConflit
      conflits={liste}
      devise="FCFA"
      onResoudre={async (c, a) => {
        const r = await resoudre(c, a);
        if (r.ok) setListe((l) => retirerConflit(l, c));
        return r;
      }}
      onFermer={() => undefined}
    />
  );
}

const dialogue = () => screen.getByRole('dialog', { name: 'Résolution de conflit de synchronisation' });
const radios = (champ: string) => within(screen.getByRole('group', { name: champ })).getAllByRole('radio') as HTMLInputElement[];
const bouton = (nom: string) => screen.getByRole('button', { name: nom }) as HTMLButtonElement;

describe('DialogueConflit', () => {
  it('names the record and its sides in words, asks only the fields that differ, and is settled by keyboard', async () => {
    const user = userEvent.setup();
    let finir!: (r: ResultatResolution) => void;
    const resoudre = vi.fn<Resoudre>(() => new Promise((ok) => (finir = ok)));
    render(<Coquille initiaux={[paquet(), { ...paquet(), id: 'b', local: fiche('b', { nom_cliente: 'Bintou' }), distant: fiche('b', { nom_cliente: 'Binta' }, 2) }]} resoudre={resoudre} />);

    const texte = dialogue().textContent ?? '';
    expect(screen.getByRole('heading', { level: 2 }).textContent).toBe('Conflit de synchronisation (2 restants)');
    expect(screen.getByText('Commande couture CMD-VST-003 · Awa Diop')).toBeTruthy();
    expect(screen.getByText('Paquet du 14/12/2026')).toBeTruthy();
    expect(texte).toContain('Ma version (cet appareil)version 3');
    expect(texte).toContain('Version dans le paquet du 14/12/2026version 4');
    for (const interdit of ['f3861645', 'HTTP', '409', '15000', 'Observations', 'Détails modèle']) expect(texte).not.toContain(interdit);
    expect(screen.getAllByRole('group').map((g) => g.querySelector('legend')?.textContent)).toEqual([
      'Prix façon / tenue',
      'Avancement atelier',
      'Origine tissu',
    ]);
    expect(radios('Prix façon / tenue').map((r) => r.labels?.[0].textContent)).toEqual([
      'Ma version (cet appareil)15\u202f000\u00a0FCFA',
      'Version dans le paquet du 14/12/202618\u202f000\u00a0FCFA',
    ]);
    expect(radios('Origine tissu').map((r) => r.labels?.[0].textContent?.endsWith('(vide)'))).toEqual([true, false]);

    // The keyboard starts on the first choice; Space picks it, Tab goes on.
    expect(document.activeElement).toBe(radios('Prix façon / tenue')[0]);
    await user.keyboard(' ');
    expect(radios('Prix façon / tenue')[0].checked).toBe(true);
    await user.tab();
    expect(document.activeElement).toBe(radios('Avancement atelier')[0]);
    await user.keyboard('{ArrowDown}');
    expect(radios('Avancement atelier')[1].checked).toBe(true);
    await user.tab({ shift: true });
    expect(document.activeElement).toBe(radios('Prix façon / tenue')[0]);
    await user.click(bouton('Enregistrer le résultat'));
    expect(screen.getByRole('alert').textContent).toBe('Choisissez une valeur pour\u00a0: Origine tissu.');
    expect(document.activeElement).toBe(radios('Origine tissu')[0]);
    expect(resoudre).not.toHaveBeenCalled();

    await user.click(bouton('Tout prendre'));
    expect(radios('Prix façon / tenue')[1].checked).toBe(true);
    await user.click(radios('Prix façon / tenue')[0]);
    bouton('Enregistrer le résultat').focus();
    await user.keyboard('{Enter}');
    expect(resoudre).toHaveBeenCalledTimes(1);
    expect(resoudre.mock.calls[0][1]).toEqual({
      type: 'champs',
      choix: { prix_unitaire: 'local', statut: 'distant', tissu_fourni: 'distant' },
    });
    for (const nom of ['Enregistrer le résultat', 'Abandonner ma modification', 'Reporter', 'Tout garder', 'Tout prendre']) {
      expect(bouton(nom).disabled).toBe(true);
    }

    // A failure keeps the conflict first, with its choices, and enables the controls again.
    await act(async () => finir({ ok: false, message: 'Le résultat n’a pas pu être enregistré\u00a0: Stockage plein' }));
    expect(screen.getByRole('alert').textContent).toBe('Le résultat n’a pas pu être enregistré\u00a0: Stockage plein');
    expect(radios('Prix façon / tenue')[0].checked).toBe(true);
    expect(bouton('Enregistrer le résultat').disabled).toBe(false);

    await user.click(bouton('Enregistrer le résultat'));
    await act(async () => finir({ ok: true, message: '' }));
    expect(screen.getByRole('heading', { level: 2 }).textContent).toBe('Conflit de synchronisation (1 restant)');
    expect(screen.getByRole('alert').textContent).toBe('');
    expect(radios('Cliente / Enfant').some((r) => r.checked)).toBe(false);
    // One field to choose: no "all" shortcuts.
    expect(screen.queryByRole('button', { name: 'Tout garder' })).toBeNull();
  });

  it("merges what one side changed without asking and shows it; the phone's version is the one after its base", () => {
    render(<DialogueConflit conflits={[wifi()]} devise="FCFA" onResoudre={vi.fn()} onFermer={vi.fn()} />);
    expect(screen.getByText('Appareil principal (Wi-Fi)')).toBeTruthy();
    const texte = dialogue().textContent ?? '';
    expect(texte).toContain('Ma version (téléphone)version 3');
    expect(texte).toContain('Version de l’appareil principalversion 5');
    expect(screen.getAllByRole('listitem').map((li) => li.textContent)).toEqual([
      'Fusionné automatiquement\u00a0: Avancement atelier (modifié sur le téléphone) — En couture',
      'Fusionné automatiquement\u00a0: Date essayage / livraison (modifié sur l’appareil principal) — 09/12/2026',
    ]);
    expect(screen.getAllByRole('group').map((g) => g.querySelector('legend')?.textContent)).toEqual(['Prix façon / tenue']);
    expect(radios('Prix façon / tenue').map((r) => r.labels?.[0].textContent)).toEqual([
      'Ma version (téléphone)16\u202f000\u00a0FCFA',
      'Version de l’appareil principal17\u202f000\u00a0FCFA',
    ]);
  });

  it("drops this device's change only after an in-page confirmation", async () => {
    const user = userEvent.setup();
    const onResoudre = vi.fn(async () => ({ ok: true, message: '' }));
    render(<DialogueConflit conflits={[wifi()]} devise="FCFA" onResoudre={onResoudre} onFermer={vi.fn()} />);

    await user.click(bouton('Abandonner ma modification'));
    const confirmation = screen.getByRole('dialog', { name: 'Abandonner ma modification' });
    expect(confirmation.textContent).toContain('Votre modification de cette fiche sera écartée');
    expect(document.activeElement?.textContent).toBe('Annuler');
    await user.keyboard('{Escape}');
    expect(screen.queryByRole('dialog', { name: 'Abandonner ma modification' })).toBeNull();
    expect(onResoudre).not.toHaveBeenCalled();

    await user.click(bouton('Abandonner ma modification'));
    await user.tab();
    await user.keyboard('{Enter}');
    expect(onResoudre).toHaveBeenCalledWith(expect.objectContaining({ id: ID }), { type: 'abandon' });
  });

  it('Escape and "Reporter" close it; a stray click beside the sheet does not', async () => {
    const user = userEvent.setup();
    const onFermer = vi.fn();
    render(<DialogueConflit conflits={[paquet()]} devise="FCFA" onResoudre={vi.fn()} onFermer={onFermer} />);
    fireEvent.mouseDown(document.querySelector('.dialogue-fond')!);
    expect(onFermer).not.toHaveBeenCalled();
    await user.keyboard('{Escape}');
    await user.click(bouton('Reporter'));
    expect(onFermer).toHaveBeenCalledTimes(2);
  });
});
