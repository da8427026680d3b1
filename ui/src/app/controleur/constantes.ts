// The application's fixed identity, used by the header, documents, backups and
// the LAN snapshot.
export const APPLICATION = Object.freeze({
  nom: 'KORVEL Vestora',
  finalite:
    'Pilotez hors ligne votre atelier de couture sur mesure pour femmes et enfants : commandes de tenues et essayages, carnet de mesures clientes, catalogue modèles et tarifs, stocks tissus et mercerie, et caisse atelier.',
  identifiantPaquet: 'com.korvel.vestora',
  codeProduit: 'VST',
  version: '1.0.1',
});

export const TEXTE_CHARGEMENT = `Chargement de ${APPLICATION.nom}...`;
