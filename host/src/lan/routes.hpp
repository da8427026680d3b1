#pragma once
// What the server answers to one request: the API routes under /api/wifi/,
// the interface's files, and the refusals.
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

#include <boost/json.hpp>

#include "lan/etat.hpp"
#include "lan/reponse_http.hpp"
#include "lan/requete_http.hpp"

namespace korvel {

// The tables and tombstones of the snapshot route, serialised once per
// revision: every change to them raises the revision, and devices poll far
// more often than the principal publishes. Guarded by the state's mutex.
struct CacheSnapshot {
  std::uint64_t revision = 0;
  std::shared_ptr<const std::string> donnees;  // "tables":…,"tombstones":…
};

// What an API handler works on; the state's mutex is held for its whole run.
struct ContexteApi {
  const RequeteHttp& requete;
  const boost::json::object& corps;  // the body as JSON, empty when it is not an object
  WifiState& etat;
  const ReglagesServeur& reglages;
  std::uint64_t maintenant;
  CacheSnapshot* cache;                 // may be null: serialised every time
  EcritureEtat* ecriture;               // may be null: the file is written at once, under the lock
  std::uint64_t ecriture_attendue = 0;  // set by demander_ecriture
};

// The handler changed what wifi_state.json holds: its answer goes once that
// is on disk.
void demander_ecriture(ContexteApi& c);
// The answer goes once every change asked for so far is on disk.
void attendre_ecritures(ContexteApi& c);

using TraitementApi = ReponseHttp (*)(ContexteApi&);

struct RouteApi {
  std::string_view methode;
  std::string_view chemin;
  bool lit_json;  // body parsed before the lock is taken
  TraitementApi traiter;
};

std::span<const RouteApi> routes_api();

class CacheFichiers;

ReponseHttp repondre(const RequeteHttp& requete, std::mutex& verrou, WifiState& etat, const ReglagesServeur& reglages,
                     CacheSnapshot* cache = nullptr, EcritureEtat* ecriture = nullptr,
                     CacheFichiers* fichiers = nullptr);

}  // namespace korvel
