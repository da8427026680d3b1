// Serves the built interface (../dist) on a loopback port for browser tests.
import { createServer, type Server } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize, resolve } from 'node:path';
import type { AddressInfo } from 'node:net';

const TYPES: Record<string, string> = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'application/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.json': 'application/json; charset=utf-8',
  '.woff2': 'font/woff2',
};

export const DOSSIER_DIST = resolve(__dirname, '..', '..', '..', 'dist');

export async function servirDist(dossier = DOSSIER_DIST): Promise<{ url: string; fermer: () => Promise<void> }> {
  const serveur: Server = createServer(async (req, res) => {
    const chemin = decodeURIComponent(new URL(req.url ?? '/', 'http://x').pathname);
    const relatif = normalize(chemin === '/' ? '/index.html' : chemin);
    if (relatif.includes('..')) {
      res.writeHead(404).end();
      return;
    }
    try {
      const contenu = await readFile(join(dossier, relatif));
      res.writeHead(200, { 'Content-Type': TYPES[extname(relatif)] ?? 'application/octet-stream' }).end(contenu);
    } catch {
      res.writeHead(404).end();
    }
  });
  await new Promise<void>((ok) => serveur.listen(0, '127.0.0.1', ok));
  const { port } = serveur.address() as AddressInfo;
  return {
    url: `http://127.0.0.1:${port}/`,
    fermer: () => new Promise<void>((ok) => serveur.close(() => ok())),
  };
}
