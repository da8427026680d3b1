#include "lan/serveur.hpp"

#include <asio.hpp>
#include <condition_variable>
#include <set>
#include <thread>

#include "lan/adresse_reseau.hpp"
#include "lan/connexion.hpp"
#include "lan/fichier_etat.hpp"
#include "lan/sessions.hpp"
#include "lan/snapshot.hpp"
#include "platform/erreurs.hpp"
#include "platform/reseau.hpp"

namespace korvel {

namespace {

using namespace std::chrono_literals;
using tcp = asio::ip::tcp;

constexpr auto pause_attente = 30ms;  // nothing to accept: the running flag is read this often
constexpr auto pause_erreur = 60ms;   // after any other accept error
constexpr auto attente_arret = 10s;   // shutdown: connections were cut, they end quickly

// Connection threads alive, and their sockets so a shutdown can cut them.
struct Connexions {
  std::mutex verrou;
  std::condition_variable changement;
  std::size_t actives = 0;
  std::set<tcp::socket::native_handle_type> ouvertes;
};

bool attendre_connexion(tcp::acceptor& ecoute) {
  return plateforme::attendre_socket(ecoute.native_handle(), true, pause_attente);
}

// A connection thread's own things, in one object the thread owns. Members
// go in reverse order, so the socket is destroyed while its I/O context still
// lives: on Windows, Asio's socket destructor locks the context's service even
// for a moved-from socket, which a socket passed by value to the thread leaves
// behind, destroyed after the last owner of the context.
struct TravailConnexion {
  ServeurPartage partage;
  std::shared_ptr<Connexions> connexions;
  tcp::socket socket;
};

// Runs on its own thread; the slot was taken by the listener.
void fil_connexion(TravailConnexion& travail) noexcept {
  auto& socket = travail.socket;
  auto& connexions = travail.connexions;
  const auto descripteur = socket.native_handle();
  try {
    std::lock_guard garde(connexions->verrou);
    connexions->ouvertes.insert(descripteur);
  } catch (...) {
    // Not registered: a shutdown waits for its time-out instead of cutting it.
  }
  servir_connexion(socket, travail.partage);
  {
    // Unregistered before the close, so a shutdown never cuts a reused descriptor.
    std::lock_guard garde(connexions->verrou);
    connexions->ouvertes.erase(descripteur);
    asio::error_code ec;
    socket.close(ec);
    connexions->actives -= 1;
  }
  connexions->changement.notify_all();
}

void lancer_connexion(tcp::socket& socket, const ServeurPartage& partage, const std::shared_ptr<Connexions>& connexions) {
  {
    std::lock_guard garde(connexions->verrou);
    connexions->actives += 1;
  }
  try {
    auto travail = std::make_unique<TravailConnexion>(TravailConnexion{partage, connexions, std::move(socket)});
    std::thread([travail = std::move(travail)] { fil_connexion(*travail); }).detach();
  } catch (...) {
    // No thread to be had: the peer gets a closed connection (the socket went
    // with the work), the slot is given back.
    std::lock_guard garde(connexions->verrou);
    connexions->actives -= 1;
    asio::error_code ec;
    socket.close(ec);
  }
}

void boucle_ecoute(std::unique_ptr<tcp::acceptor> ecoute, std::shared_ptr<std::atomic<bool>> en_marche,
                   ServeurPartage partage, std::shared_ptr<Connexions> connexions) noexcept {
  try {
    const std::size_t maximum = std::max<std::size_t>(1, partage.reglages->connexions_max);
    while (en_marche->load()) {
      {
        // At the bound, new peers wait in the backlog until a thread ends.
        std::unique_lock garde(connexions->verrou);
        if (connexions->actives >= maximum) {
          connexions->changement.wait_for(garde, pause_attente);
          continue;
        }
      }
      if (!attendre_connexion(*ecoute)) continue;
      tcp::socket socket(*partage.contexte);
      asio::error_code ec;
      ecoute->accept(socket, ec);
      if (ec == asio::error::would_block || ec == asio::error::try_again || ec == asio::error::interrupted) continue;
      if (ec) {
        std::this_thread::sleep_for(pause_erreur);
        continue;
      }
      plateforme::garder_pour_soi(socket.native_handle());
      lancer_connexion(socket, partage, connexions);
    }
  } catch (...) {
    // Only allocation can throw here; the flag goes down with the listener.
    en_marche->store(false);
  }
  asio::error_code ec;
  ecoute->close(ec);
  ecoute.reset();  // while `partage` still holds the acceptor's I/O context
}

}  // namespace

class CycleServeur {
 public:
  ~CycleServeur() {
    if (ecouteur.joinable()) {
      if (en_marche) en_marche->store(false);
      ecouteur.join();
    }
  }
  void attendre_ecouteur() {
    if (ecouteur.joinable()) ecouteur.join();
  }

  std::mutex verrou;  // one start or stop at a time; taken before the state's mutex
  std::thread ecouteur;
  std::shared_ptr<std::atomic<bool>> en_marche;
  std::shared_ptr<Connexions> connexions = std::make_shared<Connexions>();
  // Raised by the application's shutdown; the connections' waits look at it.
  std::shared_ptr<std::atomic<bool>> coupure = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<CacheSnapshot> cache = std::make_shared<CacheSnapshot>();
};

std::shared_ptr<CycleServeur> creer_cycle_serveur() { return std::make_shared<CycleServeur>(); }

std::vector<std::uint16_t> ports_a_essayer(std::uint16_t premier) {
  std::vector<std::uint16_t> ports;
  for (std::uint32_t p = premier; ports.size() < 10 && p < 65535; ++p) ports.push_back(static_cast<std::uint16_t>(p));
  return ports;
}

boost::json::object statut_serveur(const WifiState& etat, bool actif, std::uint64_t maintenant) {
  return boost::json::object{
      {"actif", actif},
      {"ip", etat.ip},
      {"port", etat.port},
      {"url_base", actif ? "http://" + etat.ip + ":" + std::to_string(etat.port) : std::string()},
      {"sessions", sessions_actives(etat, maintenant)},
      {"revision", etat.revision},
  };
}

Resultat<boost::json::object> demarrer_serveur(WifiRuntime& runtime, std::uint16_t port,
                                               std::string_view snapshot_json) {
  using R = Resultat<boost::json::object>;
  auto& cycle = *runtime.cycle;
  const auto& reglages = *runtime.reglages;
  std::lock_guard garde_cycle(cycle.verrou);

  boost::system::error_code erreur_json;
  boost::json::value snapshot = boost::json::parse(snapshot_json, erreur_json);
  if (!erreur_json) {
    std::lock_guard garde(*runtime.verrou);
    appliquer_snapshot(*runtime.etat,
                       snapshot.is_object() ? std::move(snapshot.get_object()) : boost::json::object());
    restaurer_etat_wifi(*runtime.etat, reglages, reglages.maintenant());
  }

  if (runtime.en_marche->load()) {
    std::lock_guard garde(*runtime.verrou);
    return R::succes(statut_serveur(*runtime.etat, true, reglages.maintenant()));
  }
  // A listener stopped a moment ago has to be gone first, or it would see the
  // flag rise again and keep accepting beside the new one.
  cycle.attendre_ecouteur();

  asio::error_code ec;
  const auto adresse = asio::ip::make_address(reglages.adresse_ecoute, ec);
  if (ec) return R::echec("Impossible d'ouvrir le port Wi-Fi local : " + plateforme::texte_erreur(ec));
  auto contexte = std::make_shared<asio::io_context>(1);
  auto ouvrir = [&](std::uint16_t p) -> std::unique_ptr<tcp::acceptor> {
    auto ecoute = std::make_unique<tcp::acceptor>(*contexte);
    ecoute->open(adresse.is_v6() ? tcp::v6() : tcp::v4(), ec);
    if (ec) return nullptr;
    plateforme::garder_pour_soi(ecoute->native_handle());
    plateforme::permettre_reprise_port(*ecoute);
    ecoute->bind({adresse, p}, ec);
    if (!ec) ecoute->listen(asio::socket_base::max_listen_connections, ec);
    if (ec) return nullptr;
    return ecoute;
  };

  std::unique_ptr<tcp::acceptor> ecoute;
  for (const auto p : ports_a_essayer(port == 0 ? reglages.port_par_defaut : port))
    if ((ecoute = ouvrir(p))) break;
  if (!ecoute) ecoute = ouvrir(0);
  if (!ecoute) return R::echec("Impossible d'ouvrir le port Wi-Fi local : " + plateforme::texte_erreur(ec));

  const auto locale = ecoute->local_endpoint(ec);
  if (ec) return R::echec("Adresse locale indisponible : " + plateforme::texte_erreur(ec));
  ecoute->non_blocking(true, ec);
  if (ec) return R::echec("Configuration socket impossible : " + plateforme::texte_erreur(ec));

  const std::string ip = adresse_locale(reglages.sondes);
  {
    std::lock_guard garde(*runtime.verrou);
    runtime.etat->ip = ip;
    runtime.etat->port = locale.port();
  }

  cycle.coupure->store(false);
  ServeurPartage partage{contexte, runtime.verrou, runtime.etat, runtime.reglages, cycle.cache, cycle.coupure};
  cycle.en_marche = runtime.en_marche;
  runtime.en_marche->store(true);
  try {
    cycle.ecouteur = std::thread(boucle_ecoute, std::move(ecoute), runtime.en_marche, partage, cycle.connexions);
  } catch (const std::exception& e) {
    runtime.en_marche->store(false);  // the acceptor closed with the failed move
    return R::echec(std::string("Impossible de démarrer le serveur Wi-Fi local : ") + e.what());
  }

  std::lock_guard garde(*runtime.verrou);
  return R::succes(statut_serveur(*runtime.etat, true, reglages.maintenant()));
}

void arreter_ecoute(WifiRuntime& runtime) { runtime.en_marche->store(false); }

void arreter_serveur(WifiRuntime& runtime) {
  runtime.en_marche->store(false);
  auto& cycle = *runtime.cycle;
  std::lock_guard garde_cycle(cycle.verrou);
  cycle.attendre_ecouteur();
  auto& connexions = *cycle.connexions;
  // Both: the cut ends a wait at once where the system wakes it (not on
  // Windows, whose poll sleeps through a shutdown), the flag within one
  // slice of a connection's wait everywhere.
  cycle.coupure->store(true);
  std::unique_lock garde(connexions.verrou);
  for (const auto descripteur : connexions.ouvertes) plateforme::couper_socket(descripteur);
  connexions.changement.wait_for(garde, attente_arret, [&] { return connexions.actives == 0; });
}

std::size_t connexions_en_cours(const WifiRuntime& runtime) {
  std::lock_guard garde(runtime.cycle->connexions->verrou);
  return runtime.cycle->connexions->actives;
}

}  // namespace korvel
