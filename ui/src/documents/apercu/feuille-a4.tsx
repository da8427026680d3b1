// One A4 sheet of the preview, drawn at its natural size in CSS pixels, from
// the same laid-out document as the printed page and the PDF.
import { memo, useMemo, type CSSProperties } from 'react';
import type { DocumentAssemble, GenreDocument } from '../document';
import { miseEnPage, motsCellule, textePagination, type CelluleMiseEnPage } from '../mise-en-page';
import { paddingDensite } from '../preferences-tableau';
import { dimensionsFeuille, nombrePages, pageDocument } from './pagination';

const styleCellule = (s: CelluleMiseEnPage): CSSProperties => ({
  textAlign: s.h,
  verticalAlign: s.v,
  padding: paddingDensite(s.pad),
});

/** Lines end only at spaces: a word with a hyphen or a slash is kept whole. */
function Texte({ cellule }: { cellule: CelluleMiseEnPage }) {
  if (cellule.insecable || !/[-‐/]/.test(cellule.texte)) return <>{cellule.texte}</>;
  return (
    <>
      {motsCellule(cellule.texte).map((m, i) => {
        const mot = m.trimEnd();
        return /[-‐/]/.test(mot) ? (
          <span key={i}>
            <span className="feuille-mot">{mot}</span>
            {m.slice(mot.length)}
          </span>
        ) : (
          m
        );
      })}
    </>
  );
}

const classe = (c: CelluleMiseEnPage, autre?: string) =>
  [c.insecable ? 'feuille-insecable' : '', autre ?? ''].filter(Boolean).join(' ') || undefined;

export interface ProprietesFeuille {
  document: DocumentAssemble;
  genre: GenreDocument;
  page: number;
}

export const FeuilleA4 = memo(function FeuilleA4({ document: doc, genre, page }: ProprietesFeuille) {
  const m = useMemo(() => miseEnPage(doc), [doc]);
  const { largeur, hauteur } = dimensionsFeuille(m.orientation);
  const p = pageDocument(doc, page);
  const { debut, derniere } = p;
  const lignes = m.lignes.slice(debut, debut + p.lignes.length);
  const total = nombrePages(doc);
  const estFiche = genre === 'fiche';

  return (
    <div
      className={`feuille-a4 feuille-${m.orientation}`}
      style={{ width: largeur, minHeight: hauteur }}
      data-page={page + 1}
    >
      <div className="feuille-bande" />
      <div className="feuille-entete">
        <div className="feuille-organisme">
          <div className="feuille-nom">{m.organisme}</div>
          {m.niveaux.map((l, i) => (
            <div key={i} className="feuille-niveau">{l}</div>
          ))}
        </div>
        <div className="feuille-logo">{m.logo && <img src={m.logo} alt="Logo" />}</div>
        <div className="feuille-meta">
          {m.mentions.map((l, i) => <div key={`m${i}`}>{l}</div>)}
          <div>{m.apercu.ligneFormat}</div>
        </div>
      </div>
      <h2 className="feuille-titre">{m.titreAffiche}</h2>
      <p className="feuille-sous-titre">{m.apercu.sousTitre}</p>
      {m.entetes.length > 0 && (
        <table className="feuille-tableau">
          <thead>
            <tr>
              {m.entetes.map((c, i) => (
                <th
                  key={i}
                  scope="col"
                  className={classe(c)}
                  style={{ ...styleCellule(c), width: m.largeurs ? `${m.largeurs[i]}%` : undefined }}
                >
                  <Texte cellule={c} />
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            {lignes.map((ligne, i) => (
              <tr key={debut + i}>
                {ligne.map((c, j) => (
                  <td key={j} className={classe(c, estFiche && (j === 0 || j === 2) ? 'feuille-rubrique' : undefined)} style={styleCellule(c)}>
                    <Texte cellule={c} />
                  </td>
                ))}
              </tr>
            ))}
            {derniere && m.totaux && (
              <tr className="feuille-totaux">
                {m.totaux.map((c, j) => (
                  <td key={j} className={classe(c)} style={styleCellule(c)}>
                    <Texte cellule={c} />
                  </td>
                ))}
              </tr>
            )}
          </tbody>
        </table>
      )}
      {derniere && m.signature && (
        <div className="feuille-signature">
          <div className="feuille-fait">{m.signature.fait}</div>
          <div className="feuille-fonction">{m.signature.fonction}</div>
          {m.signature.signature || m.signature.cachet ? (
            <>
              <div className="feuille-visuels">
                {m.signature.signature && <img className="feuille-sig" src={m.signature.signature} alt="Signature" />}
                {m.signature.cachet && <img className="feuille-cachet" src={m.signature.cachet} alt="Cachet" />}
              </div>
              <div className="feuille-importee">{m.signature.mention}</div>
            </>
          ) : (
            <div className="feuille-manuscrit">{m.signature.mention}</div>
          )}
          {m.signature.signataire && <div className="feuille-signataire">{m.signature.signataire}</div>}
        </div>
      )}
      <div className="feuille-pied">
        <span />
        <b>
          {m.format} · {textePagination(page + 1, total)}
        </b>
      </div>
    </div>
  );
});
