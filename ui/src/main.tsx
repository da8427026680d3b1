import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import './styles.css';
import { App } from './app/app';
import { lireTheme } from './ui/theme';

// The device theme before the first paint, so a dark workshop never flashes white.
document.documentElement.dataset.theme = lireTheme();

const racine = document.getElementById('root');
if (racine) {
  createRoot(racine).render(
    <StrictMode>
      <App />
    </StrictMode>,
  );
}
