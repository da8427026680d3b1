// KORVEL Vestora: start-up only. Creates the LAN state, builds the
// application context on a roomy helper thread, then hands the main thread to
// the window's event loop.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/configuration.hpp"
#include "app/contexte.hpp"
#include "lan/etat.hpp"
#include "lan/serveur.hpp"
#include "platform/arguments.hpp"
#include "platform/chemins.hpp"
#include "platform/fil.hpp"
#include "shell/shell.hpp"

namespace korvel {
TableRessources table_embarquee();
}

int main(int argc, char** argv) {
  using namespace korvel;

  // Shared LAN state first: the LAN commands hold it, and the server ends with the window.
  WifiRuntime runtime;

  OptionsShell options;
  const std::vector<std::string> arguments = plateforme::arguments_programme(argc, argv);
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view a = arguments[i];
    if (a == "--dev") {
      options.developpement = true;
    } else if (a == "--mesurer-affichage") {
      options.mesurer_affichage = true;
    } else if (a == "--automation") {
      options.automatisation = true;
    } else if (a == "--donnees" && i + 1 < arguments.size()) {
      plateforme::definir_dossier_donnees_app(plateforme::chemin_depuis_utf8(arguments[++i]));
    } else if (a.rfind("--donnees=", 0) == 0) {
      plateforme::definir_dossier_donnees_app(plateforme::chemin_depuis_utf8(a.substr(10)));
    }
  }
  options.dossier_donnees = plateforme::dossier_donnees_app();

  std::optional<ContexteApplication> contexte;
  const bool construit = plateforme::executer_sur_fil(
      [&] { contexte.emplace(construire_contexte(table_embarquee(), runtime)); }, 8u * 1024u * 1024u);
  if (!construit || !contexte) return EXIT_FAILURE;

  const bool demarre = lancer_shell(argc, argv, *contexte, options);
  // The window is closed: the LAN server goes with it.
  arreter_serveur(runtime);
  if (!demarre) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(configuration::message_echec_demarrage.size()),
                 configuration::message_echec_demarrage.data());
    return EXIT_FAILURE;
  }
  return EXIT_SUCCESS;
}
