#pragma once
// One connection of a secondary device: one request, one answer, then
// closed. Driven by the server's event loop, so an idle or trickling peer
// holds a few kilobytes and a timer, never a thread.
#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include <asio.hpp>

#include "lan/etat.hpp"
#include "lan/fichiers_statiques.hpp"
#include "lan/routes.hpp"

namespace korvel {

// Open connections, in all and per peer address.
struct CompteConnexions {
  std::mutex verrou;
  std::size_t actives = 0;
  std::map<std::string, std::size_t, std::less<>> par_adresse;
};

// What a connection keeps alive for as long as it runs, so that stopping
// the server or dropping the runtime never pulls anything from under it.
struct ServeurPartage {
  std::shared_ptr<std::mutex> verrou;
  std::shared_ptr<WifiState> etat;
  std::shared_ptr<const ReglagesServeur> reglages;
  std::shared_ptr<CacheSnapshot> cache;
  std::shared_ptr<CompteConnexions> compte;
  std::shared_ptr<EcritureEtat> ecriture;
  std::shared_ptr<CacheFichiers> fichiers;  // this run's interface files
  // Called once the connection has closed (the listener may accept again).
  std::function<void()> liberee;
  // The event loop of this run: its waits on the writer are forgotten
  // before it goes.
  const void* boucle = nullptr;
};

// Takes an accepted socket already counted for `adresse`: reads the request
// within its time limits, answers, closes. Never throws.
void servir_connexion(asio::ip::tcp::socket socket, std::string adresse, ServeurPartage partage);

}  // namespace korvel
