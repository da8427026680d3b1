// Long work on the interface thread hands the page back between its slices,
// so the window keeps painting and answering the keyboard.

/** Yields to the event loop without the 4 ms clamp of nested timers. */
export function cederLaMain(): Promise<void> {
  if (typeof MessageChannel === 'undefined') return new Promise((ok) => setTimeout(ok, 0));
  return new Promise((ok) => {
    const canal = new MessageChannel();
    canal.port1.onmessage = () => {
      canal.port1.close();
      ok();
    };
    canal.port2.postMessage(null);
  });
}
