// The unlocked session on the principal device: the session-storage key that
// survives a reload of the window (not a restart), and the inactivity lock.
import { useEffect, useRef } from 'react';
import type { CompteStocke } from '../core/types-base';
import { DELAI_VERROUILLAGE_MS } from './identifiants';
import { ecrireTexte, effacerCle, lireTexte } from '../platform/stockage-local';

export const CLE_SESSION = 'korvel-session-uid';
export const INTERVALLE_CONTROLE_MS = 15_000;

export const RAISON_DEMARRAGE = 'Saisissez votre code PIN à 6 chiffres pour accéder à vos données locales.';
export const RAISON_MANUELLE = 'Session verrouillée manuellement.';
export const RAISON_INACTIVITE = "Verrouillage automatique après 15 minutes d'inactivité.";
export const RAISON_ARRIERE_PLAN = 'Verrouillage automatique après 15 minutes en arrière-plan.';
export const SOUS_TITRE_VERROUILLAGE = 'Session verrouillée — Déverrouillage local par PIN';

// A secondary device ends its session with these instead.
export const RAISON_WIFI_INACTIVITE = "Session Wi-Fi expirée après 5 minutes d'inactivité.";
export const RAISON_WIFI_ARRIERE_PLAN = "Session Wi-Fi fermée après 5 minutes d'inactivité.";
export const RAISON_WIFI_DECONNEXION = "Vous avez été déconnecté de l'équipe.";

let derniereActivite = Date.now();

/** Time of the last pointer or key press (ms). */
export function derniereActiviteMs(): number {
  return derniereActivite;
}

export function marquerActivite(maintenant: number = Date.now()): void {
  derniereActivite = maintenant;
}

/** Account id kept for this window, or null. */
export function lireCleSession(): string | null {
  return lireTexte(CLE_SESSION, 'session');
}

/**
 * Remembers the unlocked account for this window and restarts the inactivity
 * count. A storage refusal only costs the PIN prompt after a reload.
 */
export function ouvrirSession(compte: Pick<CompteStocke, 'id'>): void {
  ecrireTexte(CLE_SESSION, compte.id, 'session');
  marquerActivite();
}

/** Forgets the unlocked account; returns the reason the lock screen shows. */
export function verrouillerSession(): string {
  effacerCle(CLE_SESSION, 'session');
  return RAISON_MANUELLE;
}

export interface RaisonsFin {
  inactivite: string;
  arrierePlan: string;
}

export const RAISONS_PRINCIPAL: RaisonsFin = { inactivite: RAISON_INACTIVITE, arrierePlan: RAISON_ARRIERE_PLAN };
export const RAISONS_WIFI: RaisonsFin = { inactivite: RAISON_WIFI_INACTIVITE, arrierePlan: RAISON_WIFI_ARRIERE_PLAN };

export interface OptionsInactivite {
  /** Installed only while a session is open and unlocked. */
  actif: boolean;
  /** DELAI_VERROUILLAGE_MS on the principal device, DELAI_SESSION_WIFI_MS on a secondary one. */
  delaiMs?: number;
  onVerrouiller: (raison: string) => void;
  raisons?: RaisonsFin;
}

/**
 * Ends the session after `delaiMs` without a pointer or key press (checked
 * every 15 s, so between the limit and 15 s later), or when the window comes
 * back after being hidden at least that long. Ends it once per activation,
 * whichever rule fires first.
 */
export function useVerrouillageInactivite({
  actif,
  delaiMs = DELAI_VERROUILLAGE_MS,
  onVerrouiller,
  raisons = RAISONS_PRINCIPAL,
}: OptionsInactivite): void {
  const rappel = useRef(onVerrouiller);
  rappel.current = onVerrouiller;
  const textes = useRef(raisons);
  textes.current = raisons;

  useEffect(() => {
    if (!actif) return;
    let termine = false;
    let cacheDepuis: number | null = null;
    marquerActivite();

    const terminer = (raison: string) => {
      if (termine) return;
      termine = true;
      rappel.current(raison);
    };
    const activite = () => marquerActivite();
    const controler = () => {
      if (Date.now() - derniereActivite >= delaiMs) terminer(textes.current.inactivite);
    };
    const visibilite = () => {
      if (document.visibilityState === 'hidden') {
        cacheDepuis = Date.now();
        return;
      }
      if (cacheDepuis !== null && Date.now() - cacheDepuis >= delaiMs) terminer(textes.current.arrierePlan);
      cacheDepuis = null;
    };

    // Capture phase: a component that stops propagation still counts as activity.
    window.addEventListener('pointerdown', activite, true);
    window.addEventListener('keydown', activite, true);
    document.addEventListener('visibilitychange', visibilite);
    const minuterie = setInterval(controler, INTERVALLE_CONTROLE_MS);
    return () => {
      termine = true;
      window.removeEventListener('pointerdown', activite, true);
      window.removeEventListener('keydown', activite, true);
      document.removeEventListener('visibilitychange', visibilite);
      clearInterval(minuterie);
    };
  }, [actif, delaiMs]);
}
