#pragma once
// wifi_state.json: the sessions, the applied operation identifiers, the
// revision counter and the changes not yet pulled by the principal, the only
// part of the LAN state that survives a restart. A change is acknowledged to
// its device only once it is in this file, so a crash cannot lose it.
// Caller holds the mutex.
#include <cstdint>
#include <filesystem>

#include <boost/json.hpp>

#include "lan/etat.hpp"

namespace korvel {

boost::json::object contenu_fichier_etat(const WifiState& etat);

// Writes a temporary file beside the real one, then renames it over, so a
// crash leaves either the old file or the new one. Errors are ignored: the
// next write tries again.
void enregistrer_etat_wifi(const WifiState& etat, const ReglagesServeur& reglages);

// Brings back the unexpired, unrevoked sessions, the operation identifiers,
// a revision at least as high as the saved one, and the pending changes
// (replayed over the tables) when memory holds none. A missing or unreadable
// file changes nothing.
void restaurer_etat_wifi(WifiState& etat, const ReglagesServeur& reglages, std::uint64_t maintenant);

}  // namespace korvel
