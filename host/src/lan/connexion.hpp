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
#include <string_view>

#include <asio.hpp>

#include "lan/etat.hpp"
#include "lan/fichiers_statiques.hpp"
#include "lan/routes.hpp"

namespace korvel {

// Open connections, in all and per peer address. Per address, those still
// to be answered and those answered but draining what the peer sent beyond
// its request are counted apart: a connection gives its place back the
// moment its answer is written, so a device asking again at once is not
// refused by its own answered connections, and draining ones have a bound
// of their own.
struct CompteConnexions {
  enum class Place { a_servir, en_vidage, aucune };
  struct Adresse {
    std::size_t a_servir = 0;
    std::size_t en_vidage = 0;
  };

  // Counts a new connection, unless its address already has `par_adresse_max`
  // to be served.
  bool entrer(const std::string& adresse, std::size_t par_adresse_max);
  // Its answer is written. It may drain the peer's extra bytes (true) while
  // the address has fewer than `par_adresse_max` doing so; otherwise it
  // closes at once.
  bool repondue(std::string_view adresse, bool vidage, std::size_t par_adresse_max);
  // The connection is gone, holding `place`.
  void sortir(std::string_view adresse, Place place);

  std::mutex verrou;
  std::size_t actives = 0;  // open sockets, answered or not
  std::map<std::string, Adresse, std::less<>> par_adresse;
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
