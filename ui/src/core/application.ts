// The application's fixed identity, used by the header, the access cards,
// documents, certificates, backups, exchange file names and the LAN snapshot,
// and the key-derivation cost shared by account hashes and backups.
export const APPLICATION = Object.freeze({
  nom: 'KORVEL Vestora',
  finalite:
    'Pilotez hors ligne votre atelier de couture sur mesure pour femmes et enfants : commandes de tenues et essayages, carnet de mesures clientes, catalogue modèles et tarifs, stocks tissus et mercerie, et caisse atelier.',
  identifiantPaquet: 'com.korvel.vestora',
  codeProduit: 'VST',
  version: '1.0.1',
});

/** The product code as exchange file names and generated device names carry it ("vst"). */
export const CODE_PRODUIT_FICHIERS = APPLICATION.codeProduit.toLowerCase();

/** PBKDF2-HMAC-SHA-256 iterations of the account hashes and of backup encryption. */
export const ITERATIONS_PBKDF2 = 600_000;
