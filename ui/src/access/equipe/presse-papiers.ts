// Clipboard writes can be refused (no permission, a page that is not a secure
// context, an old web view): the caller then selects the text on screen so the
// user can copy it by hand, and says so instead of claiming it was copied.

export async function copierTexte(texte: string): Promise<boolean> {
  const pressePapiers = typeof navigator === 'undefined' ? undefined : navigator.clipboard;
  if (typeof pressePapiers?.writeText !== 'function') return false;
  try {
    await pressePapiers.writeText(texte);
    return true;
  } catch {
    return false;
  }
}

/** Focuses the element and selects its whole text, ready for Ctrl+C or a long press. */
export function selectionnerTexte(element: HTMLElement | null): void {
  if (!element) return;
  element.focus({ preventScroll: false });
  const selection = window.getSelection();
  if (!selection) return;
  selection.removeAllRanges();
  const plage = document.createRange();
  plage.selectNodeContents(element);
  selection.addRange(plage);
}
