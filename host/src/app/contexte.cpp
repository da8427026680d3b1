#include "app/contexte.hpp"

#include "commands/fichiers_liens.hpp"
#include "lan/commandes_wifi.hpp"

namespace korvel {

void enregistrer_commandes(TableCommandes& table) {
  enregistrer_commandes_fichiers(table);
  enregistrer_commandes_wifi(table);
}

ContexteApplication construire_contexte(TableRessources ressources) {
  ContexteApplication contexte;
  contexte.ressources = ressources;
  definir_table_ressources(ressources);
  enregistrer_commandes(contexte.commandes);
  return contexte;
}

}  // namespace korvel
