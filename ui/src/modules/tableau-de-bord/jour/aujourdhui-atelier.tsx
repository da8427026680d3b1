// "Aujourd'hui à l'atelier": what is due, what is owed, what the cash holds and
// what to buy, under the dashboard's counts. Each block says what to do when
// it has nothing to show.
import { useEffect, useRef, useState } from 'react';
import type { SourceFiches } from '../../../core/source/source';
import type { Structure } from '../../../core/structure';
import { formaterMontantEcran } from '../../../core/montants';
import { exporterPdf } from '../../../documents/pdf/export-pdf';
import { ouvrirWhatsApp } from '../../../platform/whatsapp';
import { LigneMessage } from '../../../ui/ligne-message';
import { ficheCliente } from '../../liens/liens-clientes';
import { calculerJour, estComplet, TABLES_JOUR, type EtatJour } from './calcul-jour';
import { documentPointDuJour, nomFichierPointDuJour } from './point-du-jour';
import { texteEcart, type LigneEcheance } from './selection-jour';
import { TEXTES_JOUR as T } from './textes-jour';
import { texteRappel } from './rappel';
import './jour.css';

export interface ProprietesAujourdhui {
  source: SourceFiches;
  structure: Structure;
  /** Opens an order's sheet in the orders module. */
  ouvrirCommande: (id: string) => void;
  ouvrirModule: (moduleId: string) => void;
}

/** Lines shown before "Afficher tout": the list stays short on a phone. */
const LIGNES_VISIBLES = 8;

const Exemple = ({ oui }: { oui: boolean }) => (oui ? <span className="badge-exemple">EXEMPLE</span> : null);

export function AujourdhuiAtelier({ source, structure, ouvrirCommande, ouvrirModule }: ProprietesAujourdhui) {
  const [etat, setEtat] = useState<EtatJour | null>(null);
  const [message, setMessage] = useState<{ texte: string; erreur: boolean } | null>(null);
  const [toutVoir, setToutVoir] = useState(false);
  const [export_, setExport] = useState(false);
  const tour = useRef(0);
  const m = (v: number) => formaterMontantEcran(v, structure.devise);

  useEffect(() => {
    const calculer = () => {
      const t = ++tour.current;
      void calculerJour(source, (e) => t === tour.current && setEtat(e), new Date(), () => t !== tour.current);
    };
    calculer();
    const tables: string[] = Object.values(TABLES_JOUR);
    const desabonner = source.abonner((table) => tables.includes(table) && calculer());
    return () => {
      tour.current++;
      desabonner();
    };
  }, [source]);

  const exporter = async () => {
    if (!etat || !estComplet(etat)) return;
    setExport(true);
    try {
      const point = { date: etat.date, echeances: etat.echeances, recouvrement: etat.recouvrement, caisse: etat.caisse, stock: etat.stock };
      const r = await exporterPdf(documentPointDuJour(point, structure), nomFichierPointDuJour(etat.date), false);
      setMessage({ texte: r.ok ? r.message || 'Export PDF terminé (Portrait).' : r.message || "Échec de l'export PDF.", erreur: !r.ok });
    } catch (e) {
      setMessage({ texte: `Erreur export PDF : ${e instanceof Error ? e.message : String(e)}`, erreur: true });
    } finally {
      setExport(false);
    }
  };

  const rappeler = async (l: LigneEcheance) => {
    const cliente = ficheCliente(etat?.clientes ?? [], l.cliente);
    const numero = typeof cliente?.telephone === 'string' ? cliente.telephone : undefined;
    const r = await ouvrirWhatsApp(texteRappel(l, structure.nomOrganisme), numero);
    setMessage({
      texte: numero ? r.message : `${r.message} Aucun numéro trouvé dans les fiches clientes\u00a0: choisissez le contact dans WhatsApp.`,
      erreur: false,
    });
  };

  const pret = etat !== null && estComplet(etat);
  const echeances = etat?.echeances;
  const visibles = echeances && (toutVoir ? echeances : echeances.slice(0, LIGNES_VISIBLES));

  return (
    <section className="jour" aria-labelledby="titre-jour">
      <div className="jour-entete">
        <h2 id="titre-jour" className="tdb-sous-titre">
          {T.titre} <span className="jour-date">· {etat?.date ?? ''}</span>
        </h2>
        <button type="button" className="bouton" disabled={!pret || export_} aria-busy={export_} onClick={() => void exporter()}>
          {export_ ? 'Préparation du PDF…' : 'Point du jour (PDF A4)'}
        </button>
      </div>
      <LigneMessage message={message?.texte ?? etat?.erreur ?? ''} erreur={message ? message.erreur : !!etat?.erreur} onFermer={() => setMessage(null)} />
      <div className="jour-blocs">
        <article className="jour-bloc jour-bloc-large" aria-labelledby="jour-echeances" aria-busy={!echeances}>
          <h3 id="jour-echeances">{T.echeances}</h3>
          {!echeances ? (
            <p className="jour-attente">Calcul en cours…</p>
          ) : echeances.length === 0 ? (
            <div className="jour-vide">
              <p>{T.aucuneEcheance}</p>
              <p className="jour-conseil">{T.conseilEcheance}</p>
            </div>
          ) : (
            <>
              <ul className="jour-liste">
                {visibles!.map((l) => (
                  <li key={l.id} className={`jour-echeance jour-${l.echeance}`}>
                    {/* Named by what it shows, starting with the order number. */}
                    <button type="button" className="jour-ouvrir" onClick={() => ouvrirCommande(l.id)}>
                      <span className="jour-ligne-haut">
                        <strong>{l.numero}</strong> <Exemple oui={l.exemple} />{' '}
                        <span className={l.ecart < 0 ? 'jour-ecart jour-ecart-retard' : 'jour-ecart'}>{texteEcart(l.ecart)}</span>
                      </span>{' '}
                      <span className="jour-ligne-bas">
                        <span>{l.cliente}</span> · <span>{l.modele}</span> · <span>{l.date}</span>
                      </span>{' '}
                      <span className="jour-reste">{l.reste > 0 ? `Reste ${m(l.reste)}` : 'Soldée'}</span>
                    </button>
                    <button type="button" className="bouton bouton-discret jour-rappel" onClick={() => void rappeler(l)}>
                      Rappeler la cliente
                    </button>
                  </li>
                ))}
              </ul>
              {echeances.length > LIGNES_VISIBLES && (
                <button type="button" className="bouton bouton-discret" aria-expanded={toutVoir} onClick={() => setToutVoir((v) => !v)}>
                  {toutVoir ? 'Réduire la liste' : `Afficher les ${echeances.length - LIGNES_VISIBLES} autres`}
                </button>
              )}
            </>
          )}
        </article>

        <article className="jour-bloc" aria-labelledby="jour-recouvrement" aria-busy={!etat?.recouvrement}>
          <h3 id="jour-recouvrement">
            {T.recouvrement}
            {etat?.recouvrement?.exemples && <span className="jour-note"> (exemples)</span>}
          </h3>
          {!etat?.recouvrement ? (
            <p className="jour-attente">Calcul en cours…</p>
          ) : (
            <>
              <p className="jour-montant" data-testid="jour-total-recouvrement">{m(etat.recouvrement.total)}</p>
              {etat.recouvrement.debitrices.length === 0 ? (
                <p className="jour-vide">{etat.recouvrement.commandes === 0 ? T.aucuneCommande : T.aucuneDette}</p>
              ) : (
                <ol className="jour-debitrices">
                  {etat.recouvrement.debitrices.map((d) => (
                    <li key={d.cliente}>
                      <span>{d.cliente}</span>
                      <strong>{m(d.montant)}</strong>
                    </li>
                  ))}
                </ol>
              )}
            </>
          )}
        </article>

        <article className="jour-bloc" aria-labelledby="jour-caisse" aria-busy={!etat?.caisse}>
          <h3 id="jour-caisse">
            {T.caisse}
            {etat?.caisse?.exemples && <span className="jour-note"> (exemples)</span>}
          </h3>
          {!etat?.caisse ? (
            <p className="jour-attente">Calcul en cours…</p>
          ) : (
            <>
              <dl className="jour-caisse">
                {([[T.caisseJour, etat.caisse.jour], [T.caisseMois, etat.caisse.mois], [T.caisseTout, etat.caisse.tout]] as const).map(([libelle, s]) => (
                  <div key={libelle}>
                    <dt>{libelle}</dt>
                    <dd>
                      <strong className={s.solde < 0 ? 'jour-negatif' : undefined}>{m(s.solde)}</strong>
                      <span className="jour-detail">
                        Entrées {m(s.entrees)} · Sorties {m(s.sorties)}
                      </span>
                    </dd>
                  </div>
                ))}
              </dl>
              {etat.caisse.tout.entrees === 0 && etat.caisse.tout.sorties === 0 && (
                <div className="jour-vide">
                  <p>{T.aucuneCaisse}</p>
                  <button type="button" className="bouton bouton-discret" onClick={() => ouvrirModule('module5')}>
                    Ouvrir la caisse
                  </button>
                </div>
              )}
            </>
          )}
        </article>

        <article className="jour-bloc" aria-labelledby="jour-stock" aria-busy={!etat?.stock}>
          <h3 id="jour-stock">{T.stock}</h3>
          {!etat?.stock ? (
            <p className="jour-attente">Calcul en cours…</p>
          ) : etat.stock.length === 0 ? (
            <p className="jour-vide">{T.aucunStock}</p>
          ) : (
            <ul className="jour-liste jour-stock">
              {etat.stock.slice(0, toutVoir ? undefined : LIGNES_VISIBLES).map((a) => (
                <li key={a.id}>
                  <span className="jour-ligne-haut">
                    <strong>{a.designation}</strong> <Exemple oui={a.exemple} />
                    <span className="jour-ecart jour-ecart-retard">
                      {a.stock} / seuil {a.seuil}
                    </span>
                  </span>
                  <span className="jour-ligne-bas">{[a.famille, a.fournisseur].filter(Boolean).join(' · ')}</span>
                </li>
              ))}
            </ul>
          )}
        </article>
      </div>
    </section>
  );
}
