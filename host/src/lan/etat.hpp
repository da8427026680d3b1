#pragma once
// Shared state of the LAN server, created at start-up and reachable from every
// command handler. One mutex guards the whole state.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/json.hpp>

#include "assets/ressources.hpp"
#include "lan/historique.hpp"
#include "lan/tentatives.hpp"

namespace korvel {

// Members in the order the state is described to the principal's interface.
struct WifiState {
  std::string app_nom = "KORVEL";
  std::string app_version = "1.2.0";
  std::string identifiant_paquet = "com.korvel.app";
  boost::json::array comptes;
  boost::json::array invitations;
  boost::json::array tombstones;
  boost::json::array sessions;
  boost::json::array mutations;               // accepted from secondary devices, not yet acknowledged
  std::size_t octets_mutations = 0;           // their serialised size, kept with them (lan/file_mutations)
  std::vector<std::string> applied_op_uuids;  // oldest first, at most op_uuids_max
  std::string ip = "127.0.0.1";
  boost::json::value structure = boost::json::object();
  boost::json::object tables;  // table name -> list of records, in the snapshot's order
  std::uint64_t revision = 0;
  std::uint16_t port = 47820;
  bool comptes_modifies = false;
  bool invitations_modifiees = false;
  // Failed sign-ins and joins; memory only, a restart forgets them.
  LimiteurTentatives tentatives;
  // Wrong invitation codes from every address together, apart so that no
  // flood of other keys can push that count out.
  LimiteurTentatives codes_invitation{1};
  // What changed at which revision, for the devices' deltas; memory only.
  HistoriqueRevisions historique;
};

// How the server runs. The defaults are the product's; tests shorten the
// time-outs, listen on loopback and bring their own clock and files.
struct ReglagesServeur {
  std::function<std::uint64_t()> horloge;         // ms since 1970 UTC; maintenant_ms when empty
  std::chrono::milliseconds delai_lecture{5000};  // each read and each write of a connection
  // Whole request, so a peer trickling one byte every few seconds still lets go.
  std::chrono::milliseconds delai_requete{30000};
  // The request head, so idle peers give their place back quickly.
  std::chrono::milliseconds delai_entete{10000};
  // How long an answer waits for its change to reach the disk before it says
  // "try again" (503): within the devices' own 30 s deadline.
  std::chrono::milliseconds delai_disque{15000};
  // Open connections at once; at the bound new peers wait in the backlog.
  std::size_t connexions_max = 1024;
  // Open connections of one address: more are closed at once.
  std::size_t connexions_par_adresse = 32;
  // Serialised bytes of the changes the principal has not acknowledged yet.
  // Past it devices are told to try again (503) and keep their change: the
  // state file, rewritten whole at each change, stays a few seconds' write,
  // and the principal's pull a few seconds' read.
  std::size_t octets_mutations_max = std::size_t{16} << 20;
  std::string adresse_ecoute = "0.0.0.0";
  std::uint16_t port_par_defaut = 47820;
  std::vector<std::string> sondes = {"192.168.1.1", "192.168.0.1", "192.168.137.1", "192.168.43.1",
                                     "10.0.0.1",    "172.16.0.1",  "8.8.8.8"};
  // Folder of wifi_state.json; dossier_donnees_app() when empty. A function
  // returning an empty path turns persistence off.
  std::function<std::filesystem::path()> dossier_etat;
  // The interface's files; lire_ressource of the embedded table when empty.
  std::function<std::optional<Ressource>(std::string_view)> lire_fichier;
  // Sees each state-file text just before it is written (tests slow the disk
  // down with it).
  std::function<void(std::string_view)> avant_ecriture_etat;

  std::uint64_t maintenant() const;
  std::filesystem::path fichier_etat() const;  // empty: nothing is persisted
  std::optional<Ressource> fichier(std::string_view chemin) const;
};

// Listener thread and live connections of the server; see lan/serveur.cpp.
class CycleServeur;
std::shared_ptr<CycleServeur> creer_cycle_serveur();
// The state file's writer thread; see lan/ecriture_etat.hpp.
class EcritureEtat;
std::shared_ptr<EcritureEtat> creer_ecriture_etat(std::shared_ptr<std::mutex> verrou, std::shared_ptr<WifiState> etat,
                                                  std::shared_ptr<const ReglagesServeur> reglages);

struct WifiRuntime {
  std::shared_ptr<std::atomic<bool>> en_marche = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<std::mutex> verrou = std::make_shared<std::mutex>();
  std::shared_ptr<WifiState> etat = std::make_shared<WifiState>();
  std::shared_ptr<ReglagesServeur> reglages = std::make_shared<ReglagesServeur>();
  std::shared_ptr<CycleServeur> cycle = creer_cycle_serveur();
  std::shared_ptr<EcritureEtat> ecriture = creer_ecriture_etat(verrou, etat, reglages);
};

}  // namespace korvel
