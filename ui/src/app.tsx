// Application root. The controller mounts its screens here; until it has
// decided which screen to show, the loading text stands.
export function App() {
  return (
    <main className="chargement" aria-busy="true">
      <p>Chargement de KORVEL Vestora...</p>
    </main>
  );
}
