#pragma once
// Everything the shell needs to open the window: the embedded files and the
// command table. Built once at start-up, read-only afterwards. The LAN
// runtime is handed to the commands that drive it and to no one else.
#include "app/commandes.hpp"
#include "assets/ressources.hpp"
#include "lan/etat.hpp"

namespace korvel {

struct ContexteApplication {
  TableRessources ressources;
  TableCommandes commandes;
};

// Registers every host command implemented so far.
void enregistrer_commandes(TableCommandes& table, const WifiRuntime& runtime);

ContexteApplication construire_contexte(TableRessources ressources, const WifiRuntime& runtime);

}  // namespace korvel
