// One A4 sheet of the preview, drawn at its natural size in CSS pixels.
import { memo, type CSSProperties } from 'react';
import {
  alignementTotal,
  imagesDocument,
  lignesMentions,
  styleCorps,
  styleEntete,
  texteOu,
  type DocumentAssemble,
  type GenreDocument,
  type StyleCelluleDocument,
} from '../document';
import { formatA4, libelleOrientation, orientationOuPortrait } from '../preferences-documents';
import { paddingDensite } from '../preferences-tableau';
import { dimensionsFeuille, nombrePages, pageDocument } from './pagination';

const styleCellule = (s: StyleCelluleDocument): CSSProperties => ({
  textAlign: s.h,
  verticalAlign: s.v,
  padding: paddingDensite(s.pad),
});

export interface ProprietesFeuille {
  document: DocumentAssemble;
  genre: GenreDocument;
  page: number;
}

export const FeuilleA4 = memo(function FeuilleA4({ document: doc, genre, page }: ProprietesFeuille) {
  const orientation = orientationOuPortrait(doc.orientation);
  const { largeur, hauteur } = dimensionsFeuille(orientation);
  const { debut, lignes, derniere } = pageDocument(doc, page);
  const total = nombrePages(doc);
  const s = doc.structure;
  const images = imagesDocument(s);
  const n = doc.entetes.length;
  const estFiche = genre === 'fiche';
  const sousTitre =
    `Format ${libelleOrientation(orientation)} (${orientation === 'landscape' ? '297 × 210 mm' : '210 × 297 mm'})` +
    (n > 0 ? ` · ${n} colonnes` : '');
  const signataire = typeof s.signataireNom === 'string' && s.signataireNom.trim() !== ''
    ? [s.signataireTitre, s.signataireNom].filter((x) => x && x.trim()).join(' ')
    : '';

  return (
    <div
      className={`feuille-a4 feuille-${orientation}`}
      style={{ width: largeur, minHeight: hauteur }}
      data-page={page + 1}
    >
      <div className="feuille-bande" />
      <div className="feuille-entete">
        <div className="feuille-organisme">
          <div className="feuille-nom">{s.nomOrganisme}</div>
          {(Array.isArray(s.niveaux) ? s.niveaux : []).map((l, i) => (
            <div key={i} className="feuille-niveau">{l}</div>
          ))}
        </div>
        <div className="feuille-logo">{images.logo && <img src={images.logo} alt="Logo" />}</div>
        <div className="feuille-meta">
          {lignesMentions(s).map((l, i) => <div key={`m${i}`}>{l}</div>)}
          {doc.reference && <div>Réf. : {doc.reference}</div>}
          <div>Date : {doc.dateDocument}</div>
          <div>Format : {formatA4(orientation)}</div>
        </div>
      </div>
      <h2 className="feuille-titre">{doc.titre}</h2>
      <p className="feuille-sous-titre">{sousTitre}</p>
      {n > 0 && (
        <table className="feuille-tableau">
          <thead>
            <tr>
              {doc.entetes.map((t, c) => (
                <th key={c} scope="col" style={styleCellule(styleEntete(doc, c))}>{t}</th>
              ))}
            </tr>
          </thead>
          <tbody>
            {lignes.map((ligne, i) => (
              <tr key={debut + i}>
                {Array.from({ length: n }, (_, c) => (
                  <td
                    key={c}
                    className={estFiche && (c === 0 || c === 2) ? 'feuille-rubrique' : undefined}
                    style={styleCellule(styleCorps(doc, debut + i, c))}
                  >
                    {ligne[c] ?? ''}
                  </td>
                ))}
              </tr>
            ))}
            {derniere && doc.ligneTotaux && (
              <tr className="feuille-totaux">
                {Array.from({ length: n }, (_, c) => (
                  <td key={c} style={{ textAlign: alignementTotal(doc, c) }}>{doc.ligneTotaux?.[c] ?? ''}</td>
                ))}
              </tr>
            )}
          </tbody>
        </table>
      )}
      {derniere && doc.signable && (
        <div className="feuille-signature">
          <div className="feuille-fait">Fait à {texteOu(s.villeSignature, '________')}, le {doc.dateDocument}</div>
          <div className="feuille-fonction">{texteOu(s.signataireFonction, 'Le Responsable')}</div>
          {images.signature || images.cachet ? (
            <>
              <div className="feuille-visuels">
                {images.signature && <img className="feuille-sig" src={images.signature} alt="Signature" />}
                {images.cachet && <img className="feuille-cachet" src={images.cachet} alt="Cachet" />}
              </div>
              <div className="feuille-importee">Signature importée</div>
            </>
          ) : (
            <div className="feuille-manuscrit">Signature et cachet</div>
          )}
          {signataire && <div className="feuille-signataire">{signataire}</div>}
        </div>
      )}
      <div className="feuille-pied">
        <span>{s.nomOrganisme}</span>
        <b>{formatA4(orientation)} · Page {page + 1} / {total}</b>
      </div>
    </div>
  );
});
