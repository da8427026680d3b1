import { act, fireEvent, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DELAI_SESSION_WIFI_MS } from './identifiants';
import {
  CLE_SESSION,
  RAISONS_WIFI,
  RAISON_ARRIERE_PLAN,
  RAISON_INACTIVITE,
  RAISON_MANUELLE,
  lireCleSession,
  ouvrirSession,
  useVerrouillageInactivite,
  verrouillerSession,
} from './session';

const MIN = 60_000;

describe('session key', () => {
  it('is written on opening and removed on locking', () => {
    ouvrirSession({ id: 'compte-1' });
    expect(sessionStorage.getItem(CLE_SESSION)).toBe('compte-1');
    expect(lireCleSession()).toBe('compte-1');
    expect(verrouillerSession()).toBe(RAISON_MANUELLE);
    expect(sessionStorage.getItem(CLE_SESSION)).toBeNull();
  });
});

describe('useVerrouillageInactivite', () => {
  let visibilite: DocumentVisibilityState = 'visible';
  const montrer = (etat: DocumentVisibilityState) => {
    visibilite = etat;
    act(() => {
      document.dispatchEvent(new Event('visibilitychange'));
    });
  };
  const avancer = (ms: number) => act(() => vi.advanceTimersByTime(ms));

  beforeEach(() => {
    vi.useFakeTimers();
    visibilite = 'visible';
    vi.spyOn(document, 'visibilityState', 'get').mockImplementation(() => visibilite);
  });
  afterEach(() => {
    vi.useRealTimers();
    vi.restoreAllMocks();
  });

  const monter = (options: Partial<Parameters<typeof useVerrouillageInactivite>[0]> = {}) => {
    const onVerrouiller = vi.fn();
    const rendu = renderHook((p: { actif: boolean }) => useVerrouillageInactivite({ onVerrouiller, ...options, ...p }), {
      initialProps: { actif: true },
    });
    return { onVerrouiller, rendu };
  };

  it('does not lock after 14 min 50 s, locks by 15 min 15 s with the inactivity reason', () => {
    const { onVerrouiller } = monter();
    avancer(14 * MIN + 50_000);
    expect(onVerrouiller).not.toHaveBeenCalled();
    avancer(25_000);
    expect(onVerrouiller).toHaveBeenCalledExactlyOnceWith(RAISON_INACTIVITE);
    avancer(30 * MIN);
    expect(onVerrouiller).toHaveBeenCalledTimes(1);
  });

  it('counts key and pointer presses as activity, not pointer movement', () => {
    const { onVerrouiller } = monter();
    avancer(10 * MIN);
    fireEvent.keyDown(document.body, { key: 'a' });
    avancer(10 * MIN);
    fireEvent.pointerDown(document.body);
    avancer(10 * MIN);
    fireEvent.pointerMove(document.body);
    expect(onVerrouiller).not.toHaveBeenCalled();
    avancer(5 * MIN + 15_000);
    expect(onVerrouiller).toHaveBeenCalledWith(RAISON_INACTIVITE);
  });

  it('locks on return after 15 min or more in the background', () => {
    const { onVerrouiller } = monter();
    montrer('hidden');
    // Background timers may be throttled: the return alone must lock.
    vi.setSystemTime(Date.now() + 16 * MIN);
    montrer('visible');
    expect(onVerrouiller).toHaveBeenCalledExactlyOnceWith(RAISON_ARRIERE_PLAN);
  });

  it('keeps the inactivity reason when the periodic check locked first while hidden', () => {
    const { onVerrouiller } = monter();
    montrer('hidden');
    avancer(16 * MIN);
    montrer('visible');
    expect(onVerrouiller).toHaveBeenCalledExactlyOnceWith(RAISON_INACTIVITE);
  });

  it('does not lock after 10 min hidden right after a key press', () => {
    const { onVerrouiller } = monter();
    avancer(5 * MIN);
    fireEvent.keyDown(window, { key: 'Enter' });
    montrer('hidden');
    avancer(10 * MIN);
    montrer('visible');
    avancer(4 * MIN);
    expect(onVerrouiller).not.toHaveBeenCalled();
  });

  it('stops when inactive and restarts the count when active again', () => {
    const { onVerrouiller, rendu } = monter();
    avancer(10 * MIN);
    rendu.rerender({ actif: false });
    avancer(60 * MIN);
    expect(onVerrouiller).not.toHaveBeenCalled();
    rendu.rerender({ actif: true });
    avancer(14 * MIN + 50_000);
    expect(onVerrouiller).not.toHaveBeenCalled();
  });

  it('uses the Wi-Fi limit and reasons on a secondary device', () => {
    const { onVerrouiller } = monter({ delaiMs: DELAI_SESSION_WIFI_MS, raisons: RAISONS_WIFI });
    avancer(4 * MIN + 50_000);
    expect(onVerrouiller).not.toHaveBeenCalled();
    avancer(15_000);
    expect(onVerrouiller).toHaveBeenCalledWith("Session Wi-Fi expirée après 5 minutes d'inactivité.");
  });
});
