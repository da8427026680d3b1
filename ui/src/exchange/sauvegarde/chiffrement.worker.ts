// The backup's key derivation and AES-GCM off the interface thread: on a file
// of a hundred megabytes they are tasks of a second or more, and the window
// would stop painting and answering the keyboard meanwhile.
import { traiterDemandeAes, type DemandeAes, type MessageTravailleurAes } from './primitives-aes';

const portee = self as unknown as {
  onmessage: ((e: MessageEvent<DemandeAes>) => void) | null;
  postMessage: (m: MessageTravailleurAes, transfert?: Transferable[]) => void;
};

portee.onmessage = (e) => {
  void traiterDemandeAes(e.data, (m) =>
    // The result is handed over, not copied.
    portee.postMessage(m, m.type === 'fin' ? [m.resultat.buffer as ArrayBuffer] : []),
  );
};
