// French typography of the texts written in the source: every string, template
// and JSX text outside the tests is read with the TypeScript parser and put
// back together as the user sees it (a `${…}`, `+ x` or `{x}` becomes "{}").
// A text fails when it has an ordinary space before : ; ? ! or beside « »,
// three dots for an ellipsis, or a straight apostrophe between two letters.
// Only the texts listed at the end may keep them: texts whose wording is given
// and kept to the letter, and a few strings that are never shown.
import { readdirSync, readFileSync } from 'node:fs';
import { join, relative } from 'node:path';
import ts from 'typescript';
import { describe, expect, it } from 'vitest';

const SRC = join(__dirname, '..');

type Texte = { texte: string; ligne: number };

// Spaces at either end are kept: " : " between two values is a fault too.
const normaliser = (t: string) => t.replace(/[ \t\r\n]+/g, ' ');
const ENTITES: Record<string, string> = { nbsp: '\u00a0', apos: "'", quot: '"', amp: '&' };
// As JSX shows a text: lines trimmed where they break, blank lines dropped.
const texteJsx = (brut: string) => {
  const lignes = brut.split(/\r\n|\n|\r/);
  return lignes
    .map((l, i) => (i > 0 ? l.replace(/^[ \t]+/, '') : l))
    .map((l, i) => (i < lignes.length - 1 ? l.replace(/[ \t]+$/, '') : l))
    .filter(Boolean)
    .join(' ')
    .replace(
      /&(nbsp|apos|quot|amp|#x[0-9a-f]+|#\d+);/gi,
      (_, e: string) => ENTITES[e] ?? String.fromCodePoint(Number(e.replace('#', '0'))),
    );
};
const estChaine = (n: ts.Node): n is ts.StringLiteral | ts.NoSubstitutionTemplateLiteral =>
  ts.isStringLiteral(n) || ts.isNoSubstitutionTemplateLiteral(n);

/** The texts of one source file, each as it is shown. */
function textesDuSource(code: string, nom = 'x.tsx'): Texte[] {
  const sf = ts.createSourceFile(
    nom,
    code,
    ts.ScriptTarget.Latest,
    true,
    nom.endsWith('x') ? ts.ScriptKind.TSX : ts.ScriptKind.TS,
  );
  const sortie: Texte[] = [];
  const noter = (texte: string, n: ts.Node) => {
    const t = normaliser(texte);
    if (t.trim()) sortie.push({ texte: t, ligne: sf.getLineAndCharacterOfPosition(n.getStart(sf)).line + 1 });
  };
  // The pieces of `a + b + c`, when one of them is a string.
  const termes = (n: ts.Expression): ts.Expression[] =>
    ts.isBinaryExpression(n) && n.operatorToken.kind === ts.SyntaxKind.PlusToken ? [...termes(n.left), ...termes(n.right)] : [n];
  const trou = (n: ts.Node) => {
    visiter(n);
    return '{}';
  };

  function visiter(n: ts.Node): void {
    if (estChaine(n)) return noter(n.text, n);
    if (ts.isTemplateExpression(n)) {
      return noter(n.head.text + n.templateSpans.map((s) => trou(s.expression) + s.literal.text).join(''), n);
    }
    if (ts.isBinaryExpression(n) && n.operatorToken.kind === ts.SyntaxKind.PlusToken) {
      const t = termes(n);
      if (t.some(estChaine)) return noter(t.map((x) => (estChaine(x) ? x.text : trou(x))).join(''), n);
    }
    if (ts.isJsxElement(n) || ts.isJsxFragment(n)) {
      if (ts.isJsxElement(n)) ts.forEachChild(n.openingElement, visiter);
      const morceaux = n.children.map((c) => {
        if (ts.isJsxText(c)) return texteJsx(c.text);
        if (ts.isJsxExpression(c) && c.expression && estChaine(c.expression)) return c.expression.text;
        if (ts.isJsxExpression(c) && !c.expression) return '';
        return trou(c);
      });
      return noter(morceaux.join(''), n);
    }
    ts.forEachChild(n, visiter);
  }
  visiter(sf);
  // Values alone are no text; punctuation around them is (` : ${x}`).
  return sortie.filter((t) => /\S/.test(t.texte.replace(/\{\}/g, '')));
}

const FAUTES: ReadonlyArray<[RegExp, string]> = [
  [/ [:;?!]/, 'espace ordinaire avant : ; ? !'],
  [/« | »/, 'espace ordinaire dans « »'],
  [/\.\.\./, 'trois points au lieu de …'],
  [/\p{L}'\p{L}/u, 'apostrophe droite'],
];

const fautesDe = (texte: string) => FAUTES.filter(([motif]) => motif.test(texte)).map(([, nom]) => nom);

function fichiersSource(dossier: string): string[] {
  return readdirSync(dossier, { withFileTypes: true }).flatMap((e) => {
    const chemin = join(dossier, e.name);
    if (e.isDirectory()) return fichiersSource(chemin);
    return /\.tsx?$/.test(e.name) && !/\.test\.tsx?$/.test(e.name) && !/^test-/.test(e.name) ? [chemin] : [];
  });
}

describe('lecture des textes du source', () => {
  it.each<[string, string, string[]]>([
    ['chaîne', `const a = "Nom : Dupont";`, ['espace ordinaire avant : ; ? !']],
    ['gabarit', 'const a = `Supprimer ${nom} ?`;', ['espace ordinaire avant : ; ? !']],
    ['concaténation', `const a = 'Le champ « ' + nom + ' » est vide.';`, ['espace ordinaire dans « »']],
    ['JSX sur plusieurs lignes', 'const a = <p>\n  Acompte reçu\n  : <b>{m}</b>\n</p>;', ['espace ordinaire avant : ; ? !']],
    ['attribut', `const a = <b aria-label="Outils de l'aperçu" />;`, ['apostrophe droite']],
    ['points', `const a = 'Chargement...';`, ['trois points au lieu de …']],
    ['gabarit imbriqué', 'const a = `Échec${t ? ` : ${t}` : "."}`;', ['espace ordinaire avant : ; ? !']],
    ['insécable échappée', `const a = 'Nom\\u00a0: Dupont, l’atelier…';`, []],
    ['insécable en JSX', 'const a = <p>Acompte reçu&nbsp;: {m}</p>;', []],
    ['entité en JSX', 'const a = <p>Le code d&apos;invitation&#160;:</p>;', ['apostrophe droite']],
    ['JSX avec espace en expression', `const a = <p>Total{' '}: {m}</p>;`, ['espace ordinaire avant : ; ? !']],
  ])('%s', (_nom, code, attendu) => {
    expect(textesDuSource(code).flatMap((t) => fautesDe(t.texte))).toEqual(attendu);
  });

  it('garde les textes dans les expressions imbriquées', () => {
    const code = 'const a = <p title={`Fiche ${n}`}>{ok ? "Enregistré." : "Échec : " + e}</p>;';
    expect(textesDuSource(code).map((t) => t.texte)).toEqual(['Fiche {}', 'Enregistré.', 'Échec : {}']);
  });
});

describe('typographie des textes affichés', () => {
  it('met une espace insécable avant : ; ? ! et dans « », « … » et l’apostrophe courbe', () => {
    const admis = new Set(TEXTES_ADMIS);
    const fautes: string[] = [];
    const vus = new Set<string>();
    for (const fichier of fichiersSource(SRC)) {
      for (const { texte, ligne } of textesDuSource(readFileSync(fichier, 'utf8'), fichier)) {
        const f = fautesDe(texte);
        if (admis.has(texte.trim())) vus.add(texte.trim());
        else if (f.length) fautes.push(`${relative(SRC, fichier)}:${ligne}: ${f.join(', ')}: ${texte}`);
      }
    }
    expect(fautes).toEqual([]);
    // An entry that matches nothing any more would let a new text through later.
    expect([...admis].filter((t) => !vus.has(t))).toEqual([]);
  });
});

// Texts whose wording is given and kept exactly as written, then strings that
// are never shown as they stand. Each entry is a whole text as read above.
const TEXTES_ADMIS: readonly string[] = [
  '« + »',
  '(Recommandé : {})',
  '{} · {} · Session : {} ({})',
  "{} certifie que {} a complété et réussi avec succès l'ensemble des 5 modules de la formation officielle à l'utilisation de l'application métier {}.",
  "{} certifie que {} a réussi avec succès le module « {} » de la formation officielle à l'utilisation de {}, avec la note vérifiée de {}/20 (seuil requis : {}/20).",
  "{} certifie que {} a réussi l'intégralité des 5 modules de formation à l'utilisation de {}.",
  '{} certifie que {} a réussi le module « {} » de {} avec la note vérifiée de {}/20.',
  '{} Devise : {} ({})',
  "{}S'entraîner en mode formation",
  "*1. Rejoignez le Wi-Fi de l'équipe*",
  "*KORVEL | Invitation à rejoindre l'équipe*",
  '2 yards suffisent pour enfant 4 à 10 ans ; doublure coton doux incluse.',
  'Achetée au marché Total ; indispensable pour les robes dames et enfants.',
  "Action refusée par l'appareil maître.",
  "Ajuster l'alignement horizontal, vertical et les marges de chaque cellule du tableau",
  "Anomalie détectée à l'index {}.",
  "Aperçu d'impression A4 envoyé vers l'imprimante.",
  'Appareil « {} » déconnecté et révoqué immédiatement.',
  'Apprenant : {} · Progression : {} module(s) réussi(s) sur {} (seuil de réussite : {}/20).',
  'Assistance officielle KORVEL (WhatsApp) :',
  "Aucun code d'invitation correspondant trouvé sur cet appareil maître.",
  "Aucun collaborateur connecté pour le moment. Créez un collaborateur ci-dessous et partagez-lui son QR Code ou son lien d'invitation (15 min).",
  'Authentification sécurisée...',
  "Bon de commande sur mesure et fiche d'essayage couture A4",
  'Chargement de {}...',
  'Chargement des données locales...',
  "Choisissez l'orientation mémorisée (Portrait ou Paysage) pour vos impressions directes et fichiers PDF. Vous pouvez aussi la modifier à tout moment juste avant d'imprimer ou d'exporter.",
  "Cliquez sur {} sur n'importe quelle ligne pour consulter la fiche complète, modifier, partager sur WhatsApp, afficher l'{}, {} ou {}.",
  "Code d'invitation : *{}*",
  "Code d'invitation (15 min)",
  "Code d'invitation 15 minutes : {}",
  "Code d'invitation à 6 chiffres *",
  "Code d'invitation refusé par l'appareil maître.",
  'Collaborateur : {}',
  'Commande 2 tenues de bureau chaque trimestre ; préfère les tissus wax et lin.',
  "Comment utiliser l'application sur le terrain en cas de coupure ou de saisie papier ?",
  "Compte collaborateur introuvable sur l'appareil maître.",
  "Connectez votre appareil à {}. L'appareil maître doit être allumé et le partage local actif.",
  "Connexion refusée par l'appareil maître.",
  "Copier l'invitation",
  "Côte d'Ivoire",
  "Dans un espace d'entraînement isolé qui ne modifie jamais les données réelles",
  'Date : {}',
  'Délivré le : {}',
  "Déverrouiller l'application",
  "Échec d'enregistrement Windows : {}",
  "Échec de l'export PDF.",
  'Échec du téléchargement : {}',
  "Elles remplacent définitivement les données réelles de l'entreprise",
  "Enregistrer l'identité",
  "Enregistrer mes accès et ouvrir l'application",
  "Erreur de communication avec l'appareil maître sur le Wi-Fi local.",
  'Erreur export PDF : {}',
  'Erreur impression : {}',
  'Évaluation réussie pour « {} » : {}/20 ({}/5 bonnes réponses). Certificat officiel débloqué !',
  "Exercice guidé sur « {} » · Fiches d'entraînement créées : {} · Note : {}",
  "Fenêtre d'impression ouverte.",
  'Fichier « {} » téléchargé.',
  'Fichier enregistré dans : {}',
  'Fichier prêt à partager : {}',
  'Format : {}',
  'Format attendu : JJ/MM/AAAA (ex. 20/11/2026).',
  'Guide pas-à-pas disponible sans Internet · Assistance WhatsApp : {}',
  'Hors ligne : opération mise en attente de synchronisation.',
  'Hors ligne : opération mise en brouillon local et sera synchronisée au retour du Wi-Fi.',
  'Impossible de basculer le serveur Wi-Fi local : {}',
  "Impossible de joindre l'appareil maître sur le réseau Wi-Fi local.",
  "Impossible de lire ce fichier CSV. Vérifiez l'encodage UTF-8 et les colonnes.",
  "Imprimer une Fiche vierge depuis la liste puis reporter sans doublon dans l'application",
  "Initialisation de l'appareil maître",
  "Journal d'audit chaîné (SHA-256)",
  "Journal d'audit SHA-256",
  'Jupe crayon taille haute doublée + haut péplum manches bouffantes ; très satisfaite.',
  "L'année doit être comprise entre 1900 et 2100.",
  "L'identifiant Propriétaire est obligatoire.",
  "La date {} n'existe pas dans le calendrier.",
  'Le champ « {} » est obligatoire.',
  'Le champ « {} » ne peut pas être négatif.',
  "le réseau Wi-Fi de l'équipe",
  "Le serveur Wi-Fi local intégré s'exécute nativement sur l'application Windows (.exe) et Android (.apk). En aperçu navigateur, utilisez les paquets de synchronisation (.json) ou lancez l'application installée.",
  'Lequel de ces champs appartient au formulaire du module « {} » ?',
  "Lien d'invitation exact copié dans le presse-papiers.",
  'Lien exact : {}',
  "Message d'invitation",
  "Message d'invitation copié dans le presse-papiers.",
  "Modifier l'enregistrement",
  'Module : {}',
  'Note obtenue : {}/20 ({}/5). Le seuil requis est de {}/20 — relisez le guide et réessayez.',
  'Nouvelle invitation 15 minutes générée pour {} : code {}.',
  'Objet géré : {} · Document associé : {}.',
  'Orientation :',
  'Orientation des états récapitulatifs enregistrée :',
  'Orientation des fiches individuelles enregistrée :',
  'Orientation des fiches vierges enregistrée :',
  'Où sont enregistrées vos données saisies en mode formation ?',
  "Ouverture de la boîte d'impression A4 {}…",
  "Partage Wi-Fi local actif sur {}. Vos collaborateurs peuvent scanner le QR Code ou ouvrir le lien d'invitation.",
  "Passer l'évaluation (/20)",
  'Pilotez hors ligne votre atelier de couture sur mesure pour femmes et enfants : commandes de tenues et essayages, carnet de mesures clientes, catalogue modèles et tarifs, stocks tissus et mercerie, et caisse atelier.',
  'Portail officiel :',
  'Premier accès détecté : définissez votre nouveau mot de passe personnel et votre nouveau PIN à 6 chiffres ci-dessous.',
  "Prévoir 2 cm d'aisance aux emmanchures et ourlet généreux pour la croissance.",
  "Quel document officiel ce module permet-il d'éditer ?",
  'Quel objet métier principal gère le module « {} » ?',
  'Réf. : {}',
  "Rejoindre l'équipe",
  'Renseigner : {}',
  'Renseignez les champs obligatoires : {}.',
  "Répondez à l'ensemble des 5 questions avant de valider votre évaluation.",
  "Réseau Wi-Fi local de l'équipe",
  "Retour à l'écran précédent",
  'Retour au manuscrit activé : vos documents laissent un espace libre pour signature manuelle.',
  'Réussite : {}',
  'Rôle Lecteur : enregistrement refusé (lecture seule).',
  'Rôle Lecteur : import CSV refusé.',
  "Rôle Lecteur : la création d'enregistrements n'est pas autorisée.",
  "Rôle Lecteur : la modification n'est pas autorisée.",
  "S'entraîner sur ce formulaire",
  "Saisissez le code d'invitation à 6 chiffres fourni par le Propriétaire.",
  "Saisissez le code d'invitation à 6 chiffres.",
  "Saisissez le nom complet, l'identifiant, un mot de passe initial (6 caractères min.) et un PIN initial à 6 chiffres.",
  'Sauvegarde restaurée : {} module(s), {} fiche(s).',
  "Se connecter à l'équipe",
  'Sélectionner...',
  "Session Wi-Fi expirée après 5 minutes d'inactivité.",
  "Session Wi-Fi fermée après 5 minutes d'inactivité.",
  "Sur « Rejoindre l'équipe », saisissez le code d'invitation. Sur « Connexion collaborateur », utilisez votre identifiant *{}*, votre mot de passe et votre PIN personnel à six chiffres.",
  'Synchronisation : {} ajouté(s), {} mis à jour, {} supprimé(s), {} conflit(s) à arbitrer.',
  "Tissu fourni par l'atelier",
  "Toutes vos données sont enregistrées directement sur votre appareil. Aucune connexion Internet n'est requise pour saisir, rechercher, filtrer, imprimer ou exporter vos documents PDF et CSV.",
  'Un formulaire en cours comporte des modifications non enregistrées. Voulez-vous rester sur ce formulaire ou quitter sans enregistrer ?',
  "Un réglage d'imprimante système",
  "Valable jusqu'à *{}*, soit 15 minutes après sa génération.",
  "Valider l'invitation",
  "Valider le code d'invitation",
  'Vérification en cours...',
  'Vérification...',
  "Vérifier l'intégrité SHA-256",
  "Vérifier un code d'invitation (15 minutes)",
  "Verrouillage automatique après 15 minutes d'inactivité.",
  'Version publique :',
  "Votre rôle ne permet pas la suppression d'enregistrements.",
  "Voulez-vous supprimer définitivement {} ? Cette opération est enregistrée dans le journal d'audit SHA-256.",
  'Vous avez commencé à renseigner ce formulaire. Souhaitez-vous enregistrer avant de quitter ou abandonner vos modifications ?',
  "Vous avez été déconnecté de l'équipe.",
  "WhatsApp s'est ouvert avec votre message : appuyez sur Envoyer dans WhatsApp.",
  "Aujourd'hui",
  "Saisissez le code d'invitation à 6 chiffres (valable 15 minutes) communiqué par le Propriétaire de l'appareil maître.",
  // Accessible names that begin with a visible button text given above.
  "S'entraîner en mode formation — {}",
  "Passer l'évaluation (/20) — {}",
  // The default of a stored setting printed on documents, in its given form.
  'République du Congo Devise : FCFA (XAF)',
  // The record summary sent to WhatsApp: one given line per field.
  '- {} : {}',
  // Matched against the labels of a module, never shown.
  "Date d'expiration",
];
