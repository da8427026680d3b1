// Printing an assembled document: a self-contained A4 HTML page (every text
// escaped) printed through a hidden frame with the web view's own dialog.
import type { DocumentAssemble, StyleCelluleDocument } from './document';
import { miseEnPage, motsCellule, type CelluleMiseEnPage, type MiseEnPage } from './mise-en-page';
import { orientationOuPortrait, profilPage, type Orientation } from './preferences-documents';
import { paddingDensite } from './preferences-tableau';

export interface ResultatImpression {
  ok: boolean;
  message: string;
}

export const MESSAGE_IMPRESSION = "Aperçu d'impression A4 envoyé vers l'imprimante.";
export const MESSAGE_FENETRE_IMPRESSION = "Fenêtre d'impression ouverte.";

const ENTITES: Record<string, string> = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' };
export const echapper = (v: unknown): string => String(v ?? '').replace(/[&<>"']/g, (c) => ENTITES[c]);

const styleTd = (s: StyleCelluleDocument) =>
  `text-align:${s.h};vertical-align:${s.v};padding:${paddingDensite(s.pad)}`;

function css(orientation: Orientation): string {
  const marge = profilPage(orientation).margeCssMm;
  const paysage = orientation === 'landscape';
  // The page number comes from the printer's own counter, in the page's
  // bottom margin; an engine that ignores margin boxes prints none rather
  // than a guessed one.
  return `@page{size:A4 ${orientation};margin:${marge}mm;@bottom-right{content:"Page " counter(page) " / " counter(pages);font:10.5px Inter,Arial,sans-serif;color:#5A6070}}
*{box-sizing:border-box;-webkit-print-color-adjust:exact;print-color-adjust:exact}
html,body{margin:0;background:#fff}
body{font-family:Inter,Arial,sans-serif;color:#111318}
.bande{height:5px;background:linear-gradient(90deg,#1D3F91 0 74%,#E8A808 74% 100%);margin-bottom:10px}
.entete{display:grid;grid-template-columns:1fr auto 1fr;gap:14px;align-items:center;padding-bottom:12px;border-bottom:2px solid #1D3F91;margin-bottom:16px}
.organisme{font-size:15px;font-weight:800;color:#1D3F91}
.organisme div+div{font-size:11.5px;font-weight:400;color:#475569}
.logo{max-height:54px;max-width:110px}
.meta{font-size:11.5px;color:#334155;text-align:right;white-space:pre-line}
h1{text-align:center;font-size:16px;margin:0 0 14px}
table{width:100%;border-collapse:collapse;border:1pt solid #64748B;table-layout:auto;font-size:${paysage ? 11 : 12}px}
thead{display:table-header-group}
tr{break-inside:avoid;page-break-inside:avoid}
th,td{overflow-wrap:normal;word-break:normal;hyphens:manual}
.insecable,.mot{white-space:nowrap}
th{background:#1D3F91;color:#fff;border:0.75pt solid #93A8D8;font-weight:700}
td{border:0.75pt solid #94A3B8}
tbody tr:nth-child(even) td{background:#F8FAFC}
tr.totaux td{background:#E4E7EC;font-weight:700}
.signature{width:270px;margin:24px 0 0 auto;text-align:center;font-size:12px;break-inside:avoid;page-break-inside:avoid}
.signature .fonction{font-weight:700}
.visuels{display:flex;justify-content:center;align-items:center;gap:12px;margin-top:6px}
.visuels .sig{max-height:66px;max-width:130px}
.visuels .cachet{max-height:76px;max-width:76px}
.importee{font-size:10px;font-style:italic;color:#64748B}
.manuscrit{font-size:11px;color:#64748B;margin:26px 0 34px}
.signataire{font-weight:800;color:#1D3F91}
.pied{display:flex;justify-content:space-between;margin-top:20px;padding-top:6px;border-top:1px solid #CBD5E1;font-size:10.5px;color:#5A6070;break-inside:avoid}`;
}

/** A cell's text: whole on one line when unbreakable, else words joined so lines end only at spaces. */
function texteCellule(c: CelluleMiseEnPage): string {
  if (c.insecable) return echapper(c.texte);
  return motsCellule(c.texte)
    .map((m) => (/[-‐/]/.test(m.trim()) ? `<span class="mot">${echapper(m.trimEnd())}</span>${echapper(m.slice(m.trimEnd().length))}` : echapper(m)))
    .join('');
}

function td(balise: 'td' | 'th', c: CelluleMiseEnPage, largeur?: number): string {
  const style = styleTd(c) + (largeur !== undefined ? `;width:${largeur}%` : '');
  return `<${balise}${c.insecable ? ' class="insecable"' : ''} style="${style}">${texteCellule(c)}</${balise}>`;
}

function tableau(m: MiseEnPage): string {
  if (m.entetes.length === 0) return '';
  const tete = m.entetes.map((c, i) => td('th', c, m.largeurs?.[i])).join('');
  const corps = m.lignes.map((ligne) => `<tr>${ligne.map((c) => td('td', c)).join('')}</tr>`).join('');
  const totaux = m.totaux ? `<tr class="totaux">${m.totaux.map((c) => td('td', c)).join('')}</tr>` : '';
  return `<table><thead><tr>${tete}</tr></thead><tbody>${corps}${totaux}</tbody></table>`;
}

function signature(m: MiseEnPage): string {
  const s = m.signature;
  if (!s) return '';
  const visuels =
    s.signature || s.cachet
      ? `<div class="visuels">${s.signature ? `<img class="sig" src="${echapper(s.signature)}" alt="Signature">` : ''}${
          s.cachet ? `<img class="cachet" src="${echapper(s.cachet)}" alt="Cachet">` : ''
        }</div><div class="importee">${s.mention}</div>`
      : `<div class="manuscrit">${s.mention}</div>`;
  return `<div class="signature"><div>${echapper(s.fait)}</div><div class="fonction">${echapper(s.fonction)}</div>${visuels}${
    s.signataire ? `<div class="signataire">${echapper(s.signataire)}</div>` : ''
  }</div>`;
}

export function pageImpression(doc: DocumentAssemble): string {
  const m = miseEnPage(doc);
  const niveaux = m.niveaux.map((l) => `<div>${echapper(l)}</div>`).join('');
  return `<!doctype html>
<html lang="fr"><head><meta charset="utf-8"><title>${echapper(m.titre)}</title><style>${css(m.orientation)}</style></head>
<body>
<div class="bande"></div>
<header class="entete"><div class="organisme"><div>${echapper(m.organisme)}</div>${niveaux}</div><div>${
    m.logo ? `<img class="logo" src="${echapper(m.logo)}" alt="Logo">` : ''
  }</div><div class="meta">${m.mentions.map(echapper).join('\n')}</div></header>
<h1>${echapper(m.titreAffiche)}</h1>
${tableau(m)}
${signature(m)}
<footer class="pied"><span></span><span><b>${m.format}</b></span></footer>
</body></html>`;
}

type CanalImpression = { postMessage: (m: unknown) => unknown };

/**
 * Tells the desktop window the orientation of the page it is about to print:
 * its engine ignores the page rule's size, so the paper is turned there.
 * Elsewhere (a browser) there is no such channel and nothing to do.
 */
function annoncerOrientation(orientation: Orientation): void {
  try {
    const canal = (window as unknown as { webkit?: { messageHandlers?: Record<string, CanalImpression | undefined> } }).webkit
      ?.messageHandlers?.korvelImpression;
    void canal?.postMessage({ orientation });
  } catch {
    // The page still prints, on the paper the dialog proposes.
  }
}

/** Prints an HTML page through a hidden frame, else through the window itself. */
export function imprimerPage(html: string, titre: string, orientation: Orientation = 'portrait'): ResultatImpression {
  let cadre: HTMLIFrameElement | null = null;
  const secours = (): ResultatImpression => {
    cadre?.remove();
    try {
      window.print();
    } catch {
      // No print dialog at all: the message still tells the user what was tried.
    }
    return { ok: true, message: MESSAGE_FENETRE_IMPRESSION };
  };
  // The frame takes the focus to print; it must come back to the control
  // that asked, or keys such as Escape would go to a frame about to vanish.
  const retour = document.activeElement instanceof HTMLElement ? document.activeElement : null;
  const rendreFocus = () => {
    const actif = document.activeElement;
    if (actif && actif !== document.body && actif !== cadre) return;
    if (retour?.isConnected && !retour.matches(':disabled')) retour.focus();
    else (retour?.closest<HTMLElement>('[role="dialog"]') ?? null)?.focus();
  };
  try {
    cadre = document.createElement('iframe');
    cadre.title = titre;
    cadre.dataset.orientation = orientation;
    cadre.setAttribute('aria-hidden', 'true');
    cadre.tabIndex = -1;
    cadre.style.cssText = 'position:fixed;right:0;bottom:0;width:0;height:0;border:0;visibility:hidden';
    document.body.appendChild(cadre);
    const doc = cadre.contentDocument;
    if (!doc) return secours();
    doc.open();
    doc.write(html);
    doc.close();
    const f = cadre;
    setTimeout(() => {
      try {
        const fenetre = f.contentWindow;
        if (!fenetre) throw new Error('cadre sans fenêtre');
        fenetre.focus();
        annoncerOrientation(orientation);
        fenetre.print();
      } catch {
        window.print();
      }
      rendreFocus();
      setTimeout(() => {
        f.remove();
        rendreFocus();
      }, 3000);
    }, 180);
    return { ok: true, message: MESSAGE_IMPRESSION };
  } catch {
    return secours();
  }
}

export function imprimerDocument(doc: DocumentAssemble): ResultatImpression {
  const orientation = orientationOuPortrait(doc.orientation);
  return imprimerPage(pageImpression({ ...doc, orientation }), doc.titre, orientation);
}
