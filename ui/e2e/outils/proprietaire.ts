// Opens the built interface unlocked: an owner account written straight into
// the page's IndexedDB, as the assistant would leave it, and its session.
import type { Page } from 'playwright-core';

export const NOM_BASE = 'korvel_com_korvel_vestora';

/**
 * Writes the owner and `fiches` (records by table) in one transaction; the
 * database must already exist. Runs in the page, so it stays self-contained:
 * the real window gets it as source text through WebDriver.
 */
export function ecrireProprietaire({ nom, fiches }: { nom: string; fiches: Record<string, object[]> }): Promise<void> {
  return new Promise<void>((ok, ko) => {
    const ouverture = indexedDB.open(nom);
    ouverture.onerror = () => ko(ouverture.error);
    ouverture.onsuccess = () => {
      const db = ouverture.result;
      const tx = db.transaction(['comptes', ...Object.keys(fiches)], 'readwrite');
      tx.objectStore('comptes').put({ id: 'e2e-proprio', identifiant: 'awa', nom_complet: 'Awa Mbemba', role: 'proprietaire', actif: true });
      for (const [table, lignes] of Object.entries(fiches)) for (const f of lignes) tx.objectStore(table).put(f);
      tx.oncomplete = () => {
        db.close();
        sessionStorage.setItem('korvel-session-uid', 'e2e-proprio');
        ok();
      };
      tx.onerror = () => ko(tx.error);
    };
  });
}

/** `ecrireProprietaire` in a Chromium page; the caller reloads the page to be let in. */
export async function entrerEnProprietaire(page: Page, fiches: Record<string, object[]> = {}): Promise<void> {
  await page.evaluate(ecrireProprietaire, { nom: NOM_BASE, fiches });
}
