// Icon from public/icones/, painted in the current text colour through a CSS
// mask so it follows the theme. Decorative: the control around it carries the
// accessible name.
import type { CSSProperties } from 'react';

export type NomIcone =
  | 'accueil' | 'aide' | 'ajouter' | 'alerte' | 'annuler' | 'apercu' | 'archive' | 'balance' | 'banque'
  | 'billet' | 'bouton-plus' | 'cadenas' | 'calendrier' | 'camion' | 'carte' | 'categorie' | 'certificat'
  | 'check' | 'chevron-bas' | 'chevron-droite' | 'chevron-gauche' | 'cle' | 'client' | 'cloche' | 'code-qr'
  | 'colis' | 'compte' | 'copier' | 'corbeille' | 'crayon' | 'dashboard' | 'deconnexion' | 'diplome'
  | 'document' | 'dossier' | 'entrepot' | 'equipe' | 'exporter' | 'facture' | 'fermer' | 'filtre'
  | 'formation' | 'horloge' | 'importer' | 'imprimer' | 'info' | 'inventaire' | 'journal' | 'liste' | 'menu'
  | 'mode-clair' | 'mode-sombre' | 'paiement' | 'parametres' | 'partage' | 'recherche';

export function Icone({ nom, taille = 20, className }: { nom: NomIcone | string; taille?: number; className?: string }) {
  // Absolute address: a url() inside a custom property resolves against the
  // stylesheet that uses it (assets/), not against the page.
  const style = {
    '--icone': `url("${new URL(`icones/${nom}.svg`, document.baseURI).href}")`,
    width: taille,
    height: taille,
  } as CSSProperties;
  return <span className={className ? `icone ${className}` : 'icone'} style={style} aria-hidden="true" />;
}
