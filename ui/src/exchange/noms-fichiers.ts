// Names of the exchange files. "vst" is the product code in lower case.
const CODE_PRODUIT = 'vst';

export const TYPE_JSON = 'application/json';

export const nomFichierSauvegarde = (ms: number): string => `${CODE_PRODUIT}-sauvegarde-${ms}.korvel.json`;
export const nomFichierPaquet = (ms: number): string => `sync-${CODE_PRODUIT}-${ms}.json`;
