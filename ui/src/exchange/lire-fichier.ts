/** A chosen file's text (UTF-8). FileReader: every web view has it, Blob.text not always. */
export function lireTexteFichier(fichier: Blob): Promise<string> {
  return new Promise((ok, echec) => {
    const lecteur = new FileReader();
    lecteur.onload = () => ok(String(lecteur.result ?? ''));
    lecteur.onerror = () => echec(lecteur.error ?? new Error('Lecture du fichier impossible.'));
    lecteur.readAsText(fichier, 'utf-8');
  });
}
