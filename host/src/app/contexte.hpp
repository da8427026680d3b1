#pragma once
// Everything the shell needs to open the window: the embedded files and the
// command table. Built once at start-up, read-only afterwards.
#include "app/commandes.hpp"
#include "assets/ressources.hpp"

namespace korvel {

struct ContexteApplication {
  TableRessources ressources;
  TableCommandes commandes;
};

// Registers every host command implemented so far.
void enregistrer_commandes(TableCommandes& table);

ContexteApplication construire_contexte(TableRessources ressources);

}  // namespace korvel
