// Automatic form layout: rows of proportional widths on wide screens, full or
// half columns on phones.
import type { DefinitionChamp } from '../../core/modules/types';
import { presentationChamp } from './presentation';

export type ColonneTelephone = 'full' | 'half';
export type ProfilChamp = 'pleine_largeur' | 'compact' | 'modere' | 'genereux' | 'etendu';

export interface PlacementChamp {
  cle: string;
  profil: ProfilChamp;
  poidsBase: number;
  pourcentage: number;
  ligneIndex: number;
}

/** Phone column of each field, in field order: two neighbours that may share a row become halves. */
export function colonnesTelephone(champs: readonly DefinitionChamp[], devise = 'FCFA'): ColonneTelephone[] {
  const partage = champs.map((c) => presentationChamp(c, devise).compatibleDemiColonne);
  const resultat: ColonneTelephone[] = champs.map(() => 'full');
  let enAttente = -1;
  partage.forEach((peut, i) => {
    if (!peut) {
      enAttente = -1;
      return;
    }
    if (enAttente < 0) enAttente = i;
    else {
      resultat[enAttente] = 'half';
      resultat[i] = 'half';
      enAttente = -1;
    }
  });
  return resultat;
}

const re = (s: string) => new RegExp(s, 'i');
const PLEINE = re('observations?|commentaires?|remarques?|notes?long|description_?long|protocole|programme_?detail|consignes|bibliographie');
const COMPACT_EXACT = re(
  '^(age|coefficient|coef|credits?(_ects|_valides)?|seuil|seuil_alerte|seuil_mini|nb_.*|nombre_.*|quantite|quantite_stock|qte|effectif|effectif_presents|nouveaux_visiteurs|taille_foyer|duree|duree_jours|duree_minutes|heures|heures_prevues|temps_compose|note|note_obtenue|note_visee|taux|pourcent|pourcentage|rang|etage|places|chambres|pax|score|code_postal|cp)$',
);
const MOT_AGE = /(?<![\p{L}\p{N}])[aâ]ge(?![\p{L}\p{N}])/iu;
const NON_COMPACT_NOMBRE = re('kilometr|compteur|annee|surface|superficie|montant|prix|cout|valeur|budget|solde|reste|verse|attendu|salaire|loyer|taxe');
const CODE = re('^(code|ref|reference|numero|num|matricule)(_|$)');
const PERSONNE = re(
  'nom_complet|nom_prenom|client_nom|patient_nom|conducteur_nom|nom_patient|nom_client|nom_fidele|nom_organisme|nom_structure|signataire_nom|chauffeur|beneficiaire|employe|salarie|fidele|responsable|prescripteur|enseignant|designation|intitule|libelle|motif|sujet|theme|objet|formation|matiere|medicament|article|prestation|evenement|email|courriel',
);
const LIEU = re(
  'adresse|rue|avenue|boulevard|voie|lieu|emplacement|etablissement|universite|centre|organisme|prestataire|fournisseur|grossiste|bailleur|compagnie|hotel|destination|consulat|departement|ministere|classe_therapeutique|categorie|rubrique|poste|volet|bloc|service|guichet|chapitre|procedure|itineraire|trajet|bien|logement|immeuble|fonction|signataire_fonction|mutuelle|entite',
);
const MODERE = re(
  'ville|commune|localite|quartier|cellule|pays|zone|telephone|tel|whatsapp|date|statut|etat|mode_|sens|type_|session|serie|niveau|salle|amphi|rayon|creneau|plaque|immatriculation|lot|code|ref|reference|numero|num|matricule|civilite|sexe|genre|pin|identifiant|kilometr|surface|superficie',
);
const LIBELLE_MODERE = /ville|commune|localit[ée]|t[ée]l[ée]phone/i;

/** Width profile and base weight of a field, by the first rule that applies. */
export function profilChamp(champ: DefinitionChamp): { profil: ProfilChamp; poidsBase: number } {
  const cle = champ.cle;
  const libelle = champ.libelle ?? '';
  const t = champ.type;
  if (t === 'textarea' || PLEINE.test(cle)) return { profil: 'pleine_largeur', poidsBase: 100 };
  if (COMPACT_EXACT.test(cle) || MOT_AGE.test(libelle)) return { profil: 'compact', poidsBase: 10 };
  if ((t === 'entier' || t === 'decimal') && !NON_COMPACT_NOMBRE.test(cle)) return { profil: 'compact', poidsBase: 10 };
  if (t === 'date' || t === 'montant' || t === 'calcule' || t === 'statut' || t === 'booleen') {
    return { profil: 'modere', poidsBase: 20 };
  }
  if (CODE.test(cle)) return { profil: 'modere', poidsBase: 20 };
  if (t === 'select') {
    const plusLongue = Math.max(0, ...(champ.options ?? []).map((o) => o.length));
    return plusLongue > 24 || LIEU.test(cle) ? { profil: 'genereux', poidsBase: 30 } : { profil: 'modere', poidsBase: 20 };
  }
  if (PERSONNE.test(cle) || /nom complet/i.test(libelle)) return { profil: 'etendu', poidsBase: 40 };
  if (LIEU.test(cle) || /adresse/i.test(libelle)) return { profil: 'genereux', poidsBase: 30 };
  if (MODERE.test(cle) || LIBELLE_MODERE.test(libelle)) return { profil: 'modere', poidsBase: 20 };
  if (champ.court) return { profil: 'modere', poidsBase: 20 };
  return { profil: 'genereux', poidsBase: 30 };
}

/** Shares of a row (summing to 100) from the fields' weights. */
export function repartitionPourcentages(poids: readonly number[]): number[] {
  const n = poids.length;
  if (n === 0) return [];
  if (n === 1) return [100];
  const somme = poids.reduce((a, b) => a + b, 0);
  if (somme === 100) return [...poids];
  const parts = poids.map((p) => (somme > 0 ? (p / somme) * 100 : 100 / n));
  const valeurs = parts.map((p) => Math.max(10, Math.floor(p)));
  let reste = 100 - valeurs.reduce((a, b) => a + b, 0);
  if (reste > 0) {
    const ordre = parts
      .map((p, i) => ({ i, fraction: p - Math.floor(p), poids: poids[i] }))
      .sort((a, b) => b.fraction - a.fraction || b.poids - a.poids || a.i - b.i);
    for (let k = 0; reste > 0; k = (k + 1) % n, reste--) valeurs[ordre[k].i]++;
  } else if (reste < 0) {
    for (let tour = 0; tour < 4 && reste < 0; tour++) {
      const ordre = valeurs.map((v, i) => ({ v, i })).sort((a, b) => b.v - a.v || a.i - b.i);
      for (const { i } of ordre) {
        if (reste === 0) break;
        if (valeurs[i] > 10) {
          valeurs[i]--;
          reste++;
        }
      }
    }
  }
  return valeurs;
}

/** Row and share of each field on wide screens, in field order. */
export function placementsChamps(champs: readonly DefinitionChamp[]): PlacementChamp[] {
  const profils = champs.map((c) => ({ cle: c.cle, ...profilChamp(c) }));
  type Entree = (typeof profils)[number];
  const lignes: Entree[][] = [];
  let courante: Entree[] = [];
  const poidsDe = (l: Entree[]) => l.reduce((s, e) => s + e.poidsBase, 0);
  for (const p of profils) {
    if (p.poidsBase === 100) {
      if (courante.length) lignes.push(courante);
      lignes.push([p]);
      courante = [];
    } else if (courante.length && (poidsDe(courante) + p.poidsBase > 100 || courante.length >= 4)) {
      lignes.push(courante);
      courante = [p];
    } else courante.push(p);
  }
  if (courante.length) lignes.push(courante);

  // A lone narrow field joins the previous row, or borrows that row's last field.
  for (let i = 1; i < lignes.length; i++) {
    const ligne = lignes[i];
    const precedente = lignes[i - 1];
    if (ligne.length !== 1 || ligne[0].poidsBase > 30 || precedente[0]?.poidsBase === 100) continue;
    if (precedente.length < 4 && poidsDe(precedente) + ligne[0].poidsBase <= 115) {
      precedente.push(ligne[0]);
      lignes.splice(i, 1);
      i--;
    } else if (precedente.length >= 2) {
      ligne.unshift(precedente.pop()!);
    }
  }

  const parCle = new Map<string, PlacementChamp>();
  lignes.forEach((ligne, index) => {
    const pourcentages = repartitionPourcentages(ligne.map((e) => e.poidsBase));
    ligne.forEach((e, k) => parCle.set(e.cle, { ...e, pourcentage: pourcentages[k], ligneIndex: index }));
  });
  return profils.map((p) => parCle.get(p.cle)!);
}
