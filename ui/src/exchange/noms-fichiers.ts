// Names of the exchange files, with the product code in lower case.
import { CODE_PRODUIT_FICHIERS as CODE_PRODUIT } from '../core/application';

export const TYPE_JSON = 'application/json';

export const nomFichierSauvegarde = (ms: number): string => `${CODE_PRODUIT}-sauvegarde-${ms}.korvel.json`;
export const nomFichierPaquet = (ms: number): string => `sync-${CODE_PRODUIT}-${ms}.json`;
