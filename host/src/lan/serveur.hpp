#pragma once
// Life of the LAN server: binding, the listener and the connections on one
// event loop per run, and stopping.
#include <cstdint>
#include <string_view>
#include <vector>

#include <boost/json.hpp>

#include "app/resultat.hpp"
#include "lan/etat.hpp"

namespace korvel {

// The requested port and the following ones, ten at most, 65 535 excluded.
std::vector<std::uint16_t> ports_a_essayer(std::uint16_t premier);

// {actif, ip, port, url_base, sessions, revision}. Caller holds the mutex.
boost::json::object statut_serveur(const WifiState& etat, bool actif, std::uint64_t maintenant);

// Applies the snapshot when it is valid JSON (and then reloads the state
// file), and starts listening unless the server already runs. Port 0 means
// the default port. Answers the status.
Resultat<boost::json::object> demarrer_serveur(WifiRuntime& runtime, std::uint16_t port,
                                               std::string_view snapshot_json);

// Stops accepting within one poll pause and returns at once; requests being
// served run to their end.
void arreter_ecoute(WifiRuntime& runtime);

// For the application's shutdown: stops accepting, cuts the open connections
// and waits until the listener and every connection thread have ended.
void arreter_serveur(WifiRuntime& runtime);

// Connections open now (tests watch the bound).
std::size_t connexions_en_cours(const WifiRuntime& runtime);

// Runs whose event loop still turns: a stopped listener's run lasts until
// its last connection ends (tests watch a stop).
std::size_t boucles_en_cours(WifiRuntime& runtime);

}  // namespace korvel
