#include "app/contexte.hpp"

namespace korvel {

void enregistrer_commandes(TableCommandes& table) {
  // Each subsystem adds its commands here as it lands.
  (void)table;
}

ContexteApplication construire_contexte(TableRessources ressources) {
  ContexteApplication contexte;
  contexte.ressources = ressources;
  definir_table_ressources(ressources);
  enregistrer_commandes(contexte.commandes);
  return contexte;
}

}  // namespace korvel
