#pragma once
// Shared state of the LAN server, created at start-up and reachable from every
// command handler. One mutex guards the whole state.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <boost/json.hpp>

namespace korvel {

struct WifiState {
  std::string app_nom = "KORVEL";
  std::string app_version = "1.2.0";
  std::string identifiant_paquet = "com.korvel.app";
  boost::json::array comptes;
  boost::json::array invitations;
  boost::json::object structure;
  std::map<std::string, boost::json::array> tables;
  std::string ip = "127.0.0.1";
  std::uint16_t port = 47820;
  std::uint64_t revision = 0;
  bool donnees_modifiees = false;
  bool sessions_modifiees = false;
};

struct WifiRuntime {
  std::shared_ptr<std::atomic<bool>> en_marche = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<std::mutex> verrou = std::make_shared<std::mutex>();
  std::shared_ptr<WifiState> etat = std::make_shared<WifiState>();
};

}  // namespace korvel
