// Opens a WhatsApp click-to-chat link carrying a prepared message. Without a
// recipient the link leaves the choice of contact to WhatsApp: a record's data
// is never sent to a number the user did not pick.

import { hotePresent, invoquerHote } from './hote';

export const ADRESSE_WHATSAPP = 'https://wa.me/';
export const MESSAGE_WHATSAPP_OUVERT = "WhatsApp s'est ouvert avec votre message : appuyez sur Envoyer dans WhatsApp.";

export interface ResultatWhatsApp {
  ok: boolean;
  url: string;
  message: string;
}

export function lienWhatsApp(texte: string, numero?: unknown): string {
  const chiffres = typeof numero === 'string' || typeof numero === 'number' ? String(numero).replace(/\D/g, '') : '';
  return `${ADRESSE_WHATSAPP}${chiffres}?text=${encodeURIComponent(texte)}`;
}

export async function ouvrirWhatsApp(texte: string, numero?: unknown): Promise<ResultatWhatsApp> {
  const url = lienWhatsApp(texte, numero);
  let ouvert = false;
  if (hotePresent()) {
    try {
      await invoquerHote('ouvrir_url_externe', { url });
      ouvert = true;
    } catch {
      // The host refused or could not start the opener: fall back to a window.
    }
  }
  if (!ouvert) window.open(url, '_blank', 'noopener,noreferrer');
  return { ok: true, url, message: MESSAGE_WHATSAPP_OUVERT };
}
