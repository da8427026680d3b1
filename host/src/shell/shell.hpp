#pragma once
// The application shell: one window holding the system web view, the
// embedded interface served to it, and the bridge to the host commands.
#include <filesystem>
#include <string>

#include "app/contexte.hpp"

namespace korvel {

struct OptionsShell {
  bool developpement = false;  // load the Vite server instead of the embedded files
  bool automatisation = false;  // let WebKitWebDriver drive the window
  std::filesystem::path dossier_donnees;  // web view storage lives under it
  // Benchmark aid: print the epoch time (ms) of the page's first paint on
  // standard output, then close.
  bool mesurer_affichage = false;
};

// Runs until the window closes. Returns false when the shell could not start
// (no display, for example).
bool lancer_shell(int& argc, char**& argv, const ContexteApplication& contexte, const OptionsShell& options);

}  // namespace korvel
