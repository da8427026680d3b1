import { beforeEach, vi } from 'vitest';
import { oublierEtatsVues } from './etat-liste';

/** Before each test of the module screen: nothing kept in storage or in the views, a wide window, scrolls recorded. */
export function pageDeTest(): void {
  beforeEach(() => {
    localStorage.clear();
    oublierEtatsVues();
    window.innerWidth = 1280;
    window.scrollTo = vi.fn() as unknown as typeof window.scrollTo;
  });
}
