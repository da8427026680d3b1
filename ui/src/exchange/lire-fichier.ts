// Reading a chosen file. FileReader: every web view has it, Blob.arrayBuffer
// not always.

/** A chosen file's bytes: large exchange files are read as bytes, never as one huge text. */
export function lireOctetsFichier(fichier: Blob): Promise<Uint8Array> {
  return new Promise((ok, echec) => {
    const lecteur = new FileReader();
    lecteur.onload = () => ok(new Uint8Array(lecteur.result as ArrayBuffer));
    lecteur.onerror = () => echec(lecteur.error ?? new Error('Lecture du fichier impossible.'));
    lecteur.readAsArrayBuffer(fichier);
  });
}
