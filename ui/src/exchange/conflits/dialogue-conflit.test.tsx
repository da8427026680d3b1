import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { fiche } from '../test-donnees';
import { retirerConflit, type ChoixConflit, type Conflit, type ResultatResolution } from './conflit';
import { DialogueConflit } from './dialogue-conflit';

afterEach(cleanup);

const conflit = (id: string, source: Conflit['source'] = 'paquet', table = 'commandes_couture'): Conflit => ({
  table,
  id,
  local: fiche(id, { nom_cliente: 'Awa', montant_total: 25000, mesures: { tour: 88 }, note: null }, 3),
  distant: { ...fiche(id, { montant_total: 30000, nom_cliente: 'Awa', mesures: { tour: 88 }, couleur: 'bleu' }), version_enregistrement: undefined } as unknown as Conflit['distant'],
  source,
});

/** The shell's part: the pending list, shrinking by one at each successful resolution. */
function Coquille({ initiaux, resoudre }: { initiaux: Conflit[]; resoudre: (c: Conflit, choix: ChoixConflit) => Promise<ResultatResolution> }) {
  const [liste, setListe] = useState(initiaux);
  if (liste.length === 0) return <p>aucun conflit</p>;
  return (
    <DialogueConflit
      conflits={liste}
      onResoudre={async (c, choix) => {
        const r = await resoudre(c, choix);
        if (r.ok) setListe((l) => retirerConflit(l, c));
        return r;
      }}
      onFermer={() => setListe([])}
    />
  );
}

const titre = () => screen.getByRole('heading').textContent;

describe('DialogueConflit', () => {
  it('shows the first conflict field by field, counts down, and is disabled while a resolution runs', async () => {
    let finir!: (r: ResultatResolution) => void;
    const resoudre = vi.fn<(c: Conflit, choix: ChoixConflit) => Promise<ResultatResolution>>(() => new Promise((ok) => (finir = ok)));
    render(<Coquille initiaux={[conflit('0123456789abcdef'), conflit('b', 'wifi', 'table_inconnue'), conflit('c')]} resoudre={resoudre} />);

    expect(screen.getByRole('dialog', { name: 'Résolution de conflit de synchronisation' })).toBeTruthy();
    expect(titre()).toBe('Conflit de synchronisation (3 restants)');
    expect(screen.getByText(/^Module : Commandes tenues/).textContent).toBe('Module : Commandes tenues sur mesure, essayages et livraisons · Fiche 0123456789ab');
    expect(screen.getByText('Conflit paquet local (.json)')).toBeTruthy();
    expect(screen.getByText(/Cette fiche a été modifiée en parallèle sur deux appareils/)).toBeTruthy();
    const entetes = screen.getAllByRole('columnheader').map((c) => c.textContent);
    expect(entetes).toEqual(['Champ', 'Ma version locale (v3)', 'Version distante / Maître (v1)']);
    const lignes = screen.getAllByRole('row').slice(1).map((r) => [...r.children].map((c) => c.textContent));
    expect(lignes).toEqual([
      ['Cliente / Enfant', 'Awa', 'Awa'],
      ['Total commande (différent)', '25000', '30000'],
      ['mesures', '{"tour":88}', '{"tour":88}'],
      ['note', '—', '—'],
      ['couleur (différent)', '—', 'bleu'],
    ]);
    expect(document.querySelectorAll('tr.conflit-different')).toHaveLength(2);
    expect(document.activeElement?.textContent).toBe('Garder ma version locale');

    fireEvent.click(screen.getByRole('button', { name: 'Prendre la version distante' }));
    fireEvent.click(screen.getByRole('button', { name: 'Garder ma version locale' }));
    expect(resoudre).toHaveBeenCalledTimes(1);
    expect(resoudre.mock.calls[0][1]).toBe('distant');
    for (const nom of ['Prendre la version distante', 'Garder ma version locale', 'Reporter']) {
      expect((screen.getByRole('button', { name: nom }) as HTMLButtonElement).disabled).toBe(true);
    }
    await act(async () => finir({ ok: true, message: 'Conflit résolu sur 0123456789 (version distante appliquée).' }));
    expect(titre()).toBe('Conflit de synchronisation (2 restants)');
    expect(screen.getByText(/^Module : table_inconnue/)).toBeTruthy();
    expect(screen.getByText('Conflit Wi-Fi (HTTP 409)')).toBeTruthy();

    // A failure keeps the conflict first and enables the buttons again.
    fireEvent.click(screen.getByRole('button', { name: 'Garder ma version locale' }));
    await act(async () => finir({ ok: false, message: 'La version choisie n’a pas pu être enregistrée\u00a0: Stockage plein' }));
    expect(screen.getByRole('alert').textContent).toBe('La version choisie n’a pas pu être enregistrée\u00a0: Stockage plein');
    expect(titre()).toBe('Conflit de synchronisation (2 restants)');

    fireEvent.click(screen.getByRole('button', { name: 'Garder ma version locale' }));
    await act(async () => finir({ ok: true, message: '' }));
    expect(titre()).toBe('Conflit de synchronisation (1 restant)');
    expect(screen.getByRole('alert').textContent).toBe('');

    fireEvent.click(within(screen.getByRole('dialog')).getByRole('button', { name: 'Reporter' }));
    expect(screen.getByText('aucun conflit')).toBeTruthy();
  });

  it('Escape postpones like "Reporter"; a stray click beside the sheet does not', async () => {
    const onFermer = vi.fn();
    render(<DialogueConflit conflits={[conflit('a')]} onResoudre={vi.fn()} onFermer={onFermer} />);
    fireEvent.mouseDown(document.querySelector('.dialogue-fond')!);
    expect(onFermer).not.toHaveBeenCalled();
    fireEvent.keyDown(screen.getByRole('dialog'), { key: 'Escape' });
    await waitFor(() => expect(onFermer).toHaveBeenCalledTimes(1));
  });
});
