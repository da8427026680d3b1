#pragma once
// The host commands with which the principal's interface drives the LAN server.
#include "app/commandes.hpp"
#include "lan/etat.hpp"

namespace korvel {

// demarrer_serveur_wifi, arreter_serveur_wifi, etat_serveur_wifi,
// maj_snapshot_wifi, tirer_mutations_wifi, acquitter_mutations_wifi,
// revoquer_session_wifi.
void enregistrer_commandes_wifi(TableCommandes& table, const WifiRuntime& runtime);

}  // namespace korvel
