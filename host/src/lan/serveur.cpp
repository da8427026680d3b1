#include "lan/serveur.hpp"

#include <algorithm>
#include <asio.hpp>
#include <thread>

#include "lan/adresse_reseau.hpp"
#include "lan/connexion.hpp"
#include "lan/ecriture_etat.hpp"
#include "lan/fichier_etat.hpp"
#include "lan/sessions.hpp"
#include "lan/snapshot.hpp"
#include "platform/erreurs.hpp"
#include "platform/reseau.hpp"

namespace korvel {

namespace {

using namespace std::chrono_literals;
using tcp = asio::ip::tcp;

constexpr std::size_t fils_evenements = 2;  // the event loop's threads

// The listener of one run: accepts on its strand while the running flag is
// up, pauses at the connection bound, and closes when told to.
class Ecoute : public std::enable_shared_from_this<Ecoute> {
 public:
  Ecoute(asio::io_context& io, std::unique_ptr<tcp::acceptor> acceptor, std::shared_ptr<std::atomic<bool>> en_marche,
         ServeurPartage partage)
      : io_(io),
        brin_(asio::make_strand(io)),
        acceptor_(std::move(acceptor)),
        en_marche_(std::move(en_marche)),
        partage_(std::move(partage)) {}

  void demarrer() {
    partage_.liberee = [faible = weak_from_this()] {
      if (auto soi = faible.lock()) asio::post(soi->brin_, [soi] { soi->reprendre(); });
    };
    asio::post(brin_, [soi = shared_from_this()] { soi->accepter(); });
  }

  void fermer() {
    asio::post(brin_, [soi = shared_from_this()] {
      asio::error_code ec;
      soi->acceptor_->close(ec);
    });
  }

 private:
  void reprendre() {
    if (en_pause_) {
      en_pause_ = false;
      accepter();
    }
  }

  void accepter() {
    if (!en_marche_->load() || !acceptor_->is_open()) {
      asio::error_code ec;
      acceptor_->close(ec);
      return;
    }
    {
      std::lock_guard garde(partage_.compte->verrou);
      if (partage_.compte->actives >= std::max<std::size_t>(1, partage_.reglages->connexions_max)) {
        en_pause_ = true;  // peers wait in the backlog until a connection ends
        return;
      }
    }
    // Completed on the strand too, so closing, pausing and accepting never
    // run at the same time.
    // The peer's address comes with the socket: no lookup per connection.
    acceptor_->async_accept(
        asio::make_strand(io_), pair_,
        asio::bind_executor(brin_, [soi = shared_from_this()](const asio::error_code& ec, tcp::socket socket) {
          if (ec == asio::error::operation_aborted || !soi->acceptor_->is_open()) return;
          if (!ec) soi->admettre(std::move(socket));
          if (ec && ec != asio::error::would_block && ec != asio::error::try_again && ec != asio::error::interrupted) {
            // Out of descriptors, say: try again a little later.
            auto minuteur = std::make_shared<asio::steady_timer>(soi->brin_, 60ms);
            minuteur->async_wait([soi, minuteur](const asio::error_code&) { soi->accepter(); });
            return;
          }
          soi->accepter();
        }));
  }

  void admettre(tcp::socket socket) {
    plateforme::garder_pour_soi(socket.native_handle());
    std::string adresse = pair_.address().to_string();
    // One address cannot take every place; past its bound, closed with the socket.
    if (!partage_.compte->entrer(adresse, partage_.reglages->connexions_par_adresse)) return;
    servir_connexion(std::move(socket), std::move(adresse), partage_);
  }

  asio::io_context& io_;
  asio::strand<asio::io_context::executor_type> brin_;
  std::unique_ptr<tcp::acceptor> acceptor_;
  std::shared_ptr<std::atomic<bool>> en_marche_;
  ServeurPartage partage_;
  tcp::endpoint pair_;  // filled by the pending accept
  bool en_pause_ = false;
};

// One start-to-stop of the server: its event loop, the listener and the
// threads running the loop. Never moved: its teardown order is what keeps
// every socket, timer and strand from outliving the loop they belong to.
// The loop ends by itself once the listener is closed and every connection
// has ended.
class Execution {
 public:
  Execution() = default;
  Execution(const Execution&) = delete;
  Execution& operator=(const Execution&) = delete;

  // Stop, join, drop the listener, and only then the loop: destroying the
  // loop destroys the handlers it still holds (and the connections they
  // keep) while its services are all still there.
  ~Execution() {
    io.stop();
    joindre();
    // No answer of this loop is handed over by the writer any more.
    if (ecriture) ecriture->oublier(&io);
    ecoute.reset();
  }

  void joindre() {
    for (auto& f : fils)
      if (f.joinable()) f.join();
  }
  bool finie() const { return io.stopped(); }

  asio::io_context io{static_cast<int>(fils_evenements)};  // declared first: destroyed last
  std::shared_ptr<Ecoute> ecoute;
  std::shared_ptr<EcritureEtat> ecriture;
  std::vector<std::thread> fils;
};

}  // namespace

class CycleServeur {
 public:
  ~CycleServeur() { tout_arreter(); }

  // Cuts what is still open and waits for every thread.
  void tout_arreter() {
    if (en_marche) en_marche->store(false);
    // Each run stops, joins and then drops what its loop still held: each
    // connection closes its socket and gives its place back.
    executions.clear();
  }
  // Threads of runs that have ended are joined before a new run starts.
  void nettoyer() {
    for (auto it = executions.begin(); it != executions.end();) {
      if ((*it)->finie()) {
        it = executions.erase(it);
      } else {
        ++it;
      }
    }
  }

  std::mutex verrou;                                   // one start or stop at a time; taken before the state's mutex
  std::vector<std::unique_ptr<Execution>> executions;  // held by pointer: a run is never moved
  std::shared_ptr<std::atomic<bool>> en_marche;
  std::shared_ptr<CompteConnexions> compte = std::make_shared<CompteConnexions>();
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
    // The file is reread: what memory still has to write goes there first.
    auto& ecriture = *runtime.ecriture;
    (void)ecriture.attendre(ecriture.derniere_demande(), 5s);
    std::lock_guard garde(*runtime.verrou);
    // Until this run has asked for a write, the file is an earlier run's.
    const bool fichier_precedent = ecriture.derniere_demande() == 0;
    const auto revision = runtime.etat->revision;
    appliquer_snapshot(*runtime.etat, snapshot.is_object() ? std::move(snapshot.get_object()) : boost::json::object());
    // A change that came in meanwhile makes memory the newer copy.
    if (ecriture.ecrite(ecriture.derniere_demande()))
      restaurer_etat_wifi(*runtime.etat, reglages, reglages.maintenant(), fichier_precedent);
    if (runtime.etat->revision != revision) (void)ecriture.demander();
  }

  if (runtime.en_marche->load()) {
    std::lock_guard garde(*runtime.verrou);
    return R::succes(statut_serveur(*runtime.etat, true, reglages.maintenant()));
  }
  cycle.nettoyer();

  asio::error_code ec;
  const auto adresse = asio::ip::make_address(reglages.adresse_ecoute, ec);
  if (ec) return R::echec("Impossible d'ouvrir le port Wi-Fi local : " + plateforme::texte_erreur(ec));
  auto execution = std::make_unique<Execution>();
  auto& contexte = execution->io;
  auto ouvrir = [&](std::uint16_t p) -> std::unique_ptr<tcp::acceptor> {
    auto ecoute = std::make_unique<tcp::acceptor>(contexte);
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

  execution->ecriture = runtime.ecriture;
  // A new run reads the interface's files afresh.
  ServeurPartage partage{runtime.verrou,
                         runtime.etat,
                         runtime.reglages,
                         cycle.cache,
                         cycle.compte,
                         runtime.ecriture,
                         std::make_shared<CacheFichiers>(),
                         {},
                         &contexte};
  cycle.en_marche = runtime.en_marche;
  runtime.en_marche->store(true);
  try {
    execution->ecoute = std::make_shared<Ecoute>(contexte, std::move(ecoute), runtime.en_marche, partage);
    execution->ecoute->demarrer();
    for (std::size_t i = 0; i < fils_evenements; ++i)
      execution->fils.emplace_back([&contexte]() noexcept {
        try {
          contexte.run();
        } catch (...) {
          // Handlers catch their own failures; nothing may leave the thread.
        }
      });
  } catch (const std::exception& e) {
    runtime.en_marche->store(false);
    execution.reset();  // stops and joins what had started
    return R::echec(std::string("Impossible de démarrer le serveur Wi-Fi local : ") + e.what());
  }
  cycle.executions.push_back(std::move(execution));

  std::lock_guard garde(*runtime.verrou);
  return R::succes(statut_serveur(*runtime.etat, true, reglages.maintenant()));
}

void arreter_ecoute(WifiRuntime& runtime) {
  runtime.en_marche->store(false);
  auto& cycle = *runtime.cycle;
  std::lock_guard garde_cycle(cycle.verrou);
  // Requests being served run to their end; the loop then ends by itself.
  for (auto& e : cycle.executions)
    if (e->ecoute) e->ecoute->fermer();
}

void arreter_serveur(WifiRuntime& runtime) {
  runtime.en_marche->store(false);
  auto& cycle = *runtime.cycle;
  std::lock_guard garde_cycle(cycle.verrou);
  cycle.tout_arreter();
}

std::size_t connexions_en_cours(const WifiRuntime& runtime) {
  std::lock_guard garde(runtime.cycle->compte->verrou);
  return runtime.cycle->compte->actives;
}

std::size_t boucles_en_cours(WifiRuntime& runtime) {
  auto& cycle = *runtime.cycle;
  std::lock_guard garde_cycle(cycle.verrou);
  return static_cast<std::size_t>(
      std::count_if(cycle.executions.begin(), cycle.executions.end(), [](const auto& e) { return !e->finie(); }));
}

}  // namespace korvel
