// Logo, signature and stamp printed on documents: import, switch, thumbnail.
import { useId, useRef, useState } from 'react';
import { useControleur, useEtat } from '../controleur/contexte';
import { definirMessageParametres, enregistrerStructure } from './operations-parametres';
import type { Structure } from '../../core/structure';
import { lireImage } from './images';

type Drapeau = 'afficherLogo' | 'apposerSignature' | 'apposerCachet';
type Image = 'logoDataUrl' | 'signatureDataUrl' | 'cachetDataUrl';

const VISUELS: { image: Image; drapeau: Drapeau; importer: string; case: string; apercu: string }[] = [
  { image: 'logoDataUrl', drapeau: 'afficherLogo', importer: 'Importer mon logo', case: 'Afficher mon logo sur les PDF', apercu: 'Aperçu logo' },
  { image: 'signatureDataUrl', drapeau: 'apposerSignature', importer: 'Importer ma signature', case: 'Apposer ma signature', apercu: 'Aperçu signature' },
  { image: 'cachetDataUrl', drapeau: 'apposerCachet', importer: 'Importer mon cachet', case: 'Apposer mon cachet', apercu: 'Aperçu cachet' },
];

const MESSAGE_IMPORT = 'Visuel importé et activé pour vos documents A4.';
const MESSAGE_MANUSCRIT = 'Retour au manuscrit activé : vos documents laissent un espace libre pour signature manuelle.';

function LigneVisuel({ v }: { v: (typeof VISUELS)[number] }) {
  const c = useControleur();
  const { structure } = useEtat();
  const fichier = useRef<HTMLInputElement>(null);
  const id = useId();
  const [lecture, setLecture] = useState(false);

  const importer = async (f: File | undefined) => {
    if (!f) return;
    setLecture(true);
    const r = await lireImage(f);
    setLecture(false);
    if (fichier.current) fichier.current.value = '';
    if (!r.ok) {
      definirMessageParametres(c, { texte: r.message, erreur: true });
      return;
    }
    const suivante: Structure = { ...c.etat.structure, [v.image]: r.dataUrl, [v.drapeau]: true };
    await enregistrerStructure(c, suivante, MESSAGE_IMPORT);
  };

  return (
    <div className="ligne-visuel">
      <button type="button" className="bouton" disabled={lecture} aria-busy={lecture} onClick={() => fichier.current?.click()}>
        {v.importer}
      </button>
      <input
        ref={fichier}
        type="file"
        accept="image/png,image/jpeg,image/webp"
        hidden
        tabIndex={-1}
        aria-label={v.importer}
        onChange={(e) => void importer(e.target.files?.[0])}
      />
      <label className="case-visuel" htmlFor={`${id}-case`}>
        <input
          id={`${id}-case`}
          type="checkbox"
          checked={structure[v.drapeau]}
          onChange={(e) => void enregistrerStructure(c, { ...c.etat.structure, [v.drapeau]: e.target.checked })}
        />
        {v.case}
      </label>
      {structure[v.image] && <img className="miniature-visuel" src={structure[v.image]} alt={v.apercu} />}
    </div>
  );
}

export function BlocVisuels() {
  const c = useControleur();
  const id = useId();
  return (
    <section className="bloc-parametres" id="parametres-visuels" aria-labelledby={`${id}-titre`}>
      <h2 id={`${id}-titre`}>Logo, signature et cachet client sur vos documents A4 (UNI-17)</h2>
      {VISUELS.map((v) => (
        <LigneVisuel key={v.image} v={v} />
      ))}
      <button
        type="button"
        className="bouton"
        onClick={() =>
          void enregistrerStructure(c, { ...c.etat.structure, apposerSignature: false, apposerCachet: false }, MESSAGE_MANUSCRIT)
        }
      >
        Retour au manuscrit
      </button>
    </section>
  );
}
