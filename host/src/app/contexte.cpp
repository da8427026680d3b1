/*
 * Builds the start-up context: keeps the embedded resource table, hands it to
 * definir_table_ressources, then registers the file and link commands and the Wi-Fi commands bound
 * to the runtime.
 */
#include "app/contexte.hpp"

#include "commands/fichiers_liens.hpp"
#include "lan/commandes_wifi.hpp"

namespace korvel {

void enregistrer_commandes(TableCommandes& table, const WifiRuntime& runtime) {
  enregistrer_commandes_fichiers(table);
  enregistrer_commandes_wifi(table, runtime);
}

ContexteApplication construire_contexte(TableRessources ressources, const WifiRuntime& runtime) {
  ContexteApplication contexte;
  contexte.ressources = ressources;
  definir_table_ressources(ressources);
  enregistrer_commandes(contexte.commandes, runtime);
  return contexte;
}

}  // namespace korvel
