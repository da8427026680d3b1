#pragma once
// wifi_state.json: the sessions, the applied operation identifiers, the
// revision counter and the changes the principal has not acknowledged, the only
// part of the LAN state that survives a restart. A change is acknowledged to
// its device only once it is in this file, so a crash cannot lose it.
// Reading and building the text: caller holds the mutex; the writing itself
// happens outside it (see lan/ecriture_etat.hpp).
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include <boost/json.hpp>

#include "lan/etat.hpp"

namespace korvel {

boost::json::object contenu_fichier_etat(const WifiState& etat);

// The file's text for the state as it is now.
std::string texte_fichier_etat(const WifiState& etat);

// Writes a temporary file beside the real one, flushes it to disk, then
// renames it over, so a crash leaves either the old file or the new one.
// False when the disk refused it (the caller tries again); an empty path
// saves nothing and succeeds.
bool ecrire_fichier_etat(const std::filesystem::path& chemin, std::string_view texte);

// Both at once, for a caller without a writer thread. Caller holds the mutex.
bool enregistrer_etat_wifi(const WifiState& etat, const ReglagesServeur& reglages);

// Brings back the unexpired, unrevoked sessions, the operation identifiers
// and a revision at least as high as the saved one. From a file an earlier
// run wrote (`fichier_precedent`), also the pending changes (replayed over
// the tables) when memory holds none, and the revision goes past the saved
// one, with the history starting there: that run may have handed out those
// revisions with other contents. A missing or unreadable file changes nothing.
void restaurer_etat_wifi(WifiState& etat, const ReglagesServeur& reglages, std::uint64_t maintenant,
                         bool fichier_precedent = true);

}  // namespace korvel
