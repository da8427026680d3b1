// Minimal W3C WebDriver client for WebKitWebDriver, which drives the real
// application window (the web view inside korvel-vestora).
import { spawn, type ChildProcess } from 'node:child_process';
import { createServer } from 'node:net';
import { resolve } from 'node:path';

export const BINAIRE_APP = process.env.KORVEL_BINAIRE ?? resolve(__dirname, '..', '..', '..', 'build', 'korvel-vestora');

function portLibre(): Promise<number> {
  return new Promise((ok, ko) => {
    const s = createServer();
    s.once('error', ko);
    s.listen(0, '127.0.0.1', () => {
      const port = (s.address() as { port: number }).port;
      s.close(() => ok(port));
    });
  });
}

export class PiloteWebKit {
  private constructor(
    private readonly processus: ChildProcess,
    private readonly base: string,
  ) {}

  // The application inherits the driver's environment: tests give it their
  // own HOME so saved documents land in a temporary folder.
  static async demarrer(env: NodeJS.ProcessEnv = process.env): Promise<PiloteWebKit> {
    const port = await portLibre();
    const processus = spawn('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'], { stdio: 'ignore', env });
    const pilote = new PiloteWebKit(processus, `http://127.0.0.1:${port}`);
    for (let i = 0; i < 100; i++) {
      try {
        const r = await fetch(`${pilote.base}/status`);
        if (r.ok) return pilote;
      } catch {
        /* not listening yet */
      }
      await new Promise((ok) => setTimeout(ok, 100));
    }
    processus.kill();
    throw new Error('WebKitWebDriver ne répond pas');
  }

  async requete(methode: string, chemin: string, corps?: unknown): Promise<unknown> {
    const r = await fetch(`${this.base}${chemin}`, {
      method: methode,
      headers: { 'Content-Type': 'application/json' },
      body: corps === undefined ? undefined : JSON.stringify(corps),
    });
    const json = (await r.json()) as { value: unknown };
    if (!r.ok) throw new Error(`WebDriver ${methode} ${chemin}: ${JSON.stringify(json.value)}`);
    return json.value;
  }

  async ouvrirApplication(args: string[]): Promise<SessionApp> {
    const valeur = (await this.requete('POST', '/session', {
      capabilities: {
        alwaysMatch: {
          browserName: 'korvel-vestora',
          'webkitgtk:browserOptions': { binary: BINAIRE_APP, args: ['--automation', ...args] },
        },
      },
    })) as { sessionId: string };
    return new SessionApp(this, valeur.sessionId);
  }

  arreter(): void {
    this.processus.kill();
  }
}

export class SessionApp {
  constructor(
    private readonly pilote: PiloteWebKit,
    readonly id: string,
  ) {}

  executer<T>(script: string, ...args: unknown[]): Promise<T> {
    return this.pilote.requete('POST', `/session/${this.id}/execute/sync`, { script, args }) as Promise<T>;
  }

  // The script's last argument is the callback that settles the call.
  executerAsync<T>(script: string, ...args: unknown[]): Promise<T> {
    return this.pilote.requete('POST', `/session/${this.id}/execute/async`, { script, args }) as Promise<T>;
  }

  async attendre<T>(script: string, accepte: (v: T) => boolean, delaiMs = 20_000): Promise<T> {
    const fin = Date.now() + delaiMs;
    let derniere: T | undefined;
    while (Date.now() < fin) {
      derniere = await this.executer<T>(script);
      if (accepte(derniere)) return derniere;
      await new Promise((ok) => setTimeout(ok, 100));
    }
    throw new Error(`Condition non atteinte, dernière valeur : ${JSON.stringify(derniere)}`);
  }

  /** Types into the element the selector finds, key by key, as WebDriver sends a person's keystrokes. */
  async taper(selecteur: string, texte: string): Promise<void> {
    const element = (await this.pilote.requete('POST', `/session/${this.id}/element`, {
      using: 'css selector',
      value: selecteur,
    })) as Record<string, string>;
    const id = Object.values(element)[0];
    await this.pilote.requete('POST', `/session/${this.id}/element/${id}/value`, { text: texte });
  }

  async captureEcran(): Promise<Buffer> {
    const b64 = (await this.pilote.requete('GET', `/session/${this.id}/screenshot`)) as string;
    return Buffer.from(b64, 'base64');
  }

  async fermer(): Promise<void> {
    try {
      await this.pilote.requete('DELETE', `/session/${this.id}`);
    } catch {
      /* the window may already be gone */
    }
  }
}
