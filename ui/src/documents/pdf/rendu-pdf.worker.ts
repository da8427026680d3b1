// Renders PDF files away from the page, whose screen stays live meanwhile.
import { repondre, type DemandeRendu } from './rendu-pdf';

const portee = self as unknown as {
  addEventListener(type: 'message', f: (e: MessageEvent<DemandeRendu>) => void): void;
  postMessage(message: unknown): void;
};

portee.addEventListener('message', (e) => {
  void repondre(e.data).then((r) => portee.postMessage(r));
});
