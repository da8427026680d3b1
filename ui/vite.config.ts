import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';

// The built interface goes to ../dist, which the host embeds; relative paths
// so the same files work from the host's scheme and from the LAN server.
export default defineConfig({
  base: './',
  plugins: [react()],
  build: {
    outDir: '../dist',
    emptyOutDir: true,
    assetsDir: 'assets',
    target: 'es2022',
    chunkSizeWarningLimit: 2000,
  },
  // The PDF worker loads its engine as the page does, in chunks on first use.
  worker: { format: 'es' },
  server: { host: '127.0.0.1', port: 5173, strictPort: true },
});
