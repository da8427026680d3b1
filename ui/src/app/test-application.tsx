// Renders the real application for the frame and controller tests.
import { afterEach, beforeEach } from 'vitest';
import { cleanup, render, screen } from '@testing-library/react';
import { App } from './app';
import { CLE_SESSION } from '../access/session';
import type { BaseLocale } from '../core/base-locale';
import { Controleur } from './controleur/controleur';

// Generous: the whole suite shares two cores with other work.
export const ATTENTE = { timeout: 10_000 };

/**
 * Renders the application on the test database with the session already open
 * for account `a` (identifiant `awa`) as `role`, once the dashboard shows.
 * Every test of the file starts with empty storages and the default width.
 */
export function rendreurApplication(ctx: { readonly base: BaseLocale }) {
  beforeEach(() => {
    sessionStorage.clear();
    localStorage.clear();
  });
  afterEach(() => {
    cleanup();
    window.innerWidth = 1024;
  });
  return async (role: string, largeur = 1280): Promise<Controleur> => {
    window.innerWidth = largeur;
    await ctx.base.comptes.put({ id: 'a', identifiant: 'awa', nom_complet: 'Awa Mbemba', role, actif: true });
    sessionStorage.setItem(CLE_SESSION, 'a');
    const c = new Controleur(ctx.base);
    render(<App controleur={c} />);
    await screen.findByRole('heading', { level: 1, name: /^Tableau de bord — / }, ATTENTE);
    return c;
  };
}
