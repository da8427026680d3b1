#include "lan_banc.hpp"

#ifndef _WIN32
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "lan/adresse_reseau.hpp"
#include "lan/reponse_http.hpp"
#include "outils/enfant.hpp"

namespace korvel {
namespace {

using banc::Client;
using banc::ServeurLan;
using namespace std::chrono_literals;

// Polls a condition for up to 10 s; the answer, not the time, is what is tested.
template <class F>
bool finit_par(F condition) {
  for (int i = 0; i < 1000; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(10ms);
  }
  return condition();
}

// A listening socket held by "another program" (no address reuse, which on
// Windows would let two programs share the port).
struct Occupant {
  explicit Occupant(std::uint16_t port) {
    asio::error_code ec;
    ecoute.open(asio::ip::tcp::v4(), ec);
    if (!ec) ecoute.bind({asio::ip::address_v4::loopback(), port}, ec);
    if (!ec) ecoute.listen(1, ec);
    ok = !ec;
  }
  asio::io_context contexte;
  asio::ip::tcp::acceptor ecoute{contexte};
  bool ok = false;
};

TEST(LanServeurSansReseau, StatutAvantDemarrage) {
  WifiRuntime rt;
  TableCommandes table;
  enregistrer_commandes_wifi(table, rt);
  EXPECT_EQ(table.executer("etat_serveur_wifi", {}).valeur().as_string(),
            R"({"actif":false,"ip":"127.0.0.1","port":47820,"url_base":"","sessions":[],"revision":0})");
  EXPECT_EQ(table.executer("demarrer_serveur_wifi", {{"port", 70000}}).erreur(), "Argument manquant ou invalide : port");
  EXPECT_EQ(table.executer("revoquer_session_wifi", {}).erreur(), "Argument manquant ou invalide : token");
  EXPECT_FALSE(rt.en_marche->load());
}

TEST(LanServeurSansReseau, PortsEtAdresses) {
  using P = std::vector<std::uint16_t>;
  EXPECT_EQ(ports_a_essayer(47820), (P{47820, 47821, 47822, 47823, 47824, 47825, 47826, 47827, 47828, 47829}));
  EXPECT_EQ(ports_a_essayer(65530), (P{65530, 65531, 65532, 65533, 65534}));
  EXPECT_EQ(ports_a_essayer(65535), P{});

  const struct {
    const char* ip;
    bool annoncable;
  } cas[] = {{"192.168.1.20", true}, {"10.0.0.5", true},    {"172.16.3.4", true},   {"0.0.0.0", false},
             {"127.0.0.1", false},   {"127.8.9.1", false},  {"169.254.10.1", false}, {"169.253.1.1", true},
             {"::1", false},         {"fe80::1", false},    {"pas une ip", false}};
  for (const auto& c : cas) EXPECT_EQ(adresse_annoncable(c.ip), c.annoncable) << c.ip;
  // Loopback probes only here: the fallback is what is checked.
  EXPECT_EQ(adresse_locale({"127.0.0.1", "n'importe quoi"}), "127.0.0.1");
  EXPECT_EQ(adresse_locale({}), "127.0.0.1");
}
class LanServeur : public ServeurLan {
 protected:
  Resultat<boost::json::object> redemarrer(std::uint16_t port, std::string_view snapshot = "{}") {
    auto r = demarrer_serveur(rt_, port, snapshot);
    if (r.ok()) port_ = static_cast<std::uint16_t>(r.valeur().at("port").to_number<int>());
    return r;
  }

  // A restarted server with long time-outs holding one silent connection.
  void connexion_muette(std::unique_ptr<Client>& muet) {
    arreter_serveur(rt_);
    rt_.reglages->delai_lecture = 60s;
    rt_.reglages->delai_requete = 60s;
    ASSERT_TRUE(redemarrer(port_).ok());
    muet = std::make_unique<Client>(port_);
    ASSERT_TRUE(finit_par([&] { return connexions_en_cours(rt_) == 1; }));
  }
};

TEST_F(LanServeur, PortParDefautEtSuivant) {
  arreter_serveur(rt_);
  // Two free ports in a row stand in for 47820 and 47821.
  std::uint16_t defaut = 0;
  for (int essai = 0; essai < 20 && !defaut; ++essai) {
    const auto p = banc::port_libre();
    if (p < 65534 && Occupant(p).ok && Occupant(p + 1).ok) defaut = p;
  }
  ASSERT_NE(defaut, 0);
  rt_.reglages->port_par_defaut = defaut;

  auto r = redemarrer(0);
  ASSERT_TRUE(r.ok()) << r.erreur();
  EXPECT_EQ(port_, defaut);
  const auto url = r.valeur().at("url_base");
  EXPECT_EQ(url.as_string(), "http://127.0.0.1:" + std::to_string(defaut));
  EXPECT_EQ(r.valeur().at("actif"), true);

  // Starting again refreshes: same address, the snapshot applied, the file reread.
  const auto revision = r.valeur().at("revision").to_number<int>();
  rt_.ecriture->attendre(rt_.ecriture->derniere_demande(), 5s);  // not written over
  std::filesystem::create_directories(dossier_);
  std::ofstream(dossier_ / "wifi_state.json")
      << R"({"revision":0,"sessions":[{"token":"t","compte_id":"c-oscar","expire_le_ms":)" << banc::debut_ms + 5000
      << R"(,"derniere_activite_ms":)" << banc::debut_ms << "}]}";
  r = redemarrer(0, R"({"app_nom":"Autre"})");
  EXPECT_EQ(r.valeur().at("url_base"), url);
  EXPECT_EQ(r.valeur().at("revision"), revision + 1);
  EXPECT_EQ(r.valeur().at("sessions").as_array().size(), 1u);
  // An unreadable snapshot changes nothing and is no error.
  r = redemarrer(0, "{pas du json");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.valeur().at("revision"), revision + 1);

  arreter_serveur(rt_);
  Occupant autre_programme(defaut);
  ASSERT_TRUE(autre_programme.ok);
  r = redemarrer(0);
  ASSERT_TRUE(r.ok()) << r.erreur();
  EXPECT_EQ(port_, defaut + 1);
}

TEST_F(LanServeur, ArretPuisRedemarrage) {
  EXPECT_EQ(get("/api/wifi/info").statut, 200);
  commande("arreter_serveur_wifi");
  const auto statut = commande("etat_serveur_wifi").as_object();
  EXPECT_EQ(statut.at("actif"), false);
  EXPECT_EQ(statut.at("url_base"), "");
  // The listener lets go of the port within a poll pause.
  EXPECT_TRUE(finit_par([&] { return !Client(port_).connecte(); }));

  // Right away again: one listener, answering.
  const auto avant = port_;
  auto r = redemarrer(avant);
  ASSERT_TRUE(r.ok()) << r.erreur();
  EXPECT_GE(port_, avant);
  EXPECT_EQ(get("/api/wifi/info").statut, 200);
  commande("arreter_serveur_wifi");
  r = redemarrer(port_);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(get("/api/wifi/info").statut, 200);
}

TEST_F(LanServeur, RequetesMalFormees) {
  // A head cut into several writes is put back together.
  {
    Client c(port_);
    for (const char* morceau : {"GET /api/wifi/", "info HTTP/1.1\r", "\nHost: x\r\n\r", "\n"}) {
      c.envoyer(morceau);
      std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(banc::decouper(c.tout_lire()).statut, 200);
  }
  // 65 536 bytes and still no empty line: closed without a word.
  {
    Client c(port_);
    c.envoyer("GET / HTTP/1.1\r\nX: " + std::string(65536 - 19, 'a'));
    EXPECT_EQ(c.tout_lire(), "");
  }
  // No target, or the peer hangs up early: no answer either.
  for (const char* requete : {"GARBAGE\r\n\r\n", "\r\n\r\n", "GET / HTTP/1.1\r\n", ""}) {
    Client c(port_);
    c.envoyer(requete);
    c.fermer_ecriture();
    EXPECT_EQ(c.tout_lire(), "") << requete;
  }
  EXPECT_EQ(get("/api/wifi/info").statut, 200);
}

TEST_F(LanServeur, AucuneExceptionNeRetientLeVerrou) {
  auto panne = std::make_shared<std::atomic<bool>>(true);
  rt_.reglages->horloge = [panne, t = temps_] {
    if (panne->exchange(false)) throw std::runtime_error("horloge");
    return t->load();
  };
  // Told to try again, not left without an answer.
  const auto r = get("/api/wifi/info");
  EXPECT_EQ(r.statut, 503);
  EXPECT_EQ(r.erreur(), message_occupe);
  EXPECT_NE(r.entetes.find("HTTP/1.1 503 Service Unavailable\r\n"), std::string::npos);
  EXPECT_EQ(get("/api/wifi/info").statut, 200);
  EXPECT_EQ(commande("etat_serveur_wifi").at("actif"), true);
}

TEST_F(LanServeur, Afflux) {
  arreter_serveur(rt_);
  rt_.reglages->connexions_max = 4;
  rt_.reglages->delai_entete = 1000ms;
  rt_.reglages->delai_lecture = 300ms;
  rt_.reglages->delai_requete = 1000ms;
  ASSERT_TRUE(redemarrer(port_).ok());

  std::vector<std::unique_ptr<Client>> muets;
  for (int i = 0; i < 16; ++i) muets.push_back(std::make_unique<Client>(port_));
  std::atomic<std::size_t> maximum = 0;
  std::atomic<bool> fini = false;
  std::thread observateur([&] {
    while (!fini) {
      maximum = std::max<std::size_t>(maximum, connexions_en_cours(rt_));
      std::this_thread::sleep_for(2ms);
    }
  });

  // A peer trickling a byte at a time, each within the read time-out, is
  // still let go once the request time-out is over.
  bool coupe = false;
  {
    Client lent(port_);
    lent.envoyer("GET / HTTP/1.1\r\n");
    for (int i = 0; i < 100 && !coupe; ++i) {
      std::this_thread::sleep_for(100ms);
      coupe = !lent.envoyer("X");  // fails once the server has closed
    }
  }
  EXPECT_TRUE(coupe);

  // Once the idle peers have timed out, a real request is served.
  EXPECT_EQ(get("/api/wifi/info").statut, 200);
  fini = true;
  observateur.join();
  EXPECT_LE(maximum.load(), 4u);
  EXPECT_GE(maximum.load(), 1u);
}

// Idle and trickling peers hold no thread: a normal request is still answered.
TEST_F(LanServeur, PairsInactifsEtLentsNeBloquentPersonne) {
  arreter_serveur(rt_);
  // Time-outs longer than it takes to open the 564 connections, so none is let
  // go before the last one is open: under wine, on a loaded machine, opening
  // them took about 30 s, and the first idle peers met the 5 s read time-out.
  rt_.reglages->delai_lecture = 90s;
  rt_.reglages->delai_requete = 120s;
  rt_.reglages->delai_entete = 120s;
  ASSERT_TRUE(redemarrer(port_).ok());

  std::vector<std::unique_ptr<Client>> inactifs, lents;
  for (int i = 0; i < 500; ++i) {
    const auto source = "127.0.1." + std::to_string(1 + i % 20);
    inactifs.push_back(std::make_unique<Client>(port_, source.c_str()));
  }
  for (int i = 0; i < 64; ++i) {
    const auto source = "127.0.2." + std::to_string(1 + i % 4);
    lents.push_back(std::make_unique<Client>(port_, source.c_str()));
    lents.back()->envoyer("GET / HTTP/1.1\r\n");
  }
  ASSERT_TRUE(finit_par([&] { return connexions_en_cours(rt_) == 564; }));
  for (int tour = 0; tour < 5; ++tour) {
    for (auto& l : lents) l->envoyer("X");
    const auto r = get("/api/wifi/info");
    EXPECT_EQ(r.statut, 200) << tour;
  }
  EXPECT_GE(connexions_en_cours(rt_), 564u);  // none of them was let go to make room
}

TEST_F(LanServeur, UneAdresseNePrendPasToutesLesPlaces) {
  std::vector<std::unique_ptr<Client>> clients;
  for (int i = 0; i < 40; ++i) clients.push_back(std::make_unique<Client>(port_, "127.0.3.1"));
  ASSERT_TRUE(finit_par([&] {
    return std::count_if(clients.begin(), clients.end(), [](auto& c) { return c->ferme_par_le_serveur(); }) == 8;
  }));
  EXPECT_EQ(connexions_en_cours(rt_), 32u);
  EXPECT_EQ(get("/api/wifi/info").statut, 200);  // another address still gets in
}

// One request on its own connection, read up to the end its Content-Length
// announces and no further, as load testers do: they go on at once, without
// waiting for the server's close. The status, 0 when refused; the socket
// stays open while `garder` holds it.
int requete_sans_attendre_la_fermeture(std::uint16_t port, const char* source, std::string_view requete,
                                       std::unique_ptr<asio::ip::tcp::socket>* garder = nullptr) {
  static asio::io_context contexte;  // blocking calls only: never run
  auto socket = std::make_unique<asio::ip::tcp::socket>(contexte);
  asio::error_code ec;
  socket->open(asio::ip::tcp::v4(), ec);
  if (!ec) socket->bind({asio::ip::make_address_v4(source), 0}, ec);
  if (!ec) socket->connect({asio::ip::address_v4::loopback(), port}, ec);
  if (!ec) asio::write(*socket, asio::buffer(requete.data(), requete.size()), ec);
  std::string recu;
  std::array<char, 4096> bloc;
  while (!ec) {
    recu.append(bloc.data(), socket->read_some(asio::buffer(bloc), ec));
    const auto fin = recu.find("\r\n\r\n");
    const auto champ = recu.find("Content-Length: ");
    if (fin == std::string::npos || champ == std::string::npos) continue;
    if (recu.size() < fin + 4 + std::stoul(recu.substr(champ + 16))) continue;
    if (garder) *garder = std::move(socket);
    return banc::decouper(recu).statut;
  }
  return 0;
}

// 32 devices behind one address (a load tester, say), each opening a
// connection per request and asking again the moment its answer is in: an
// answered connection gives its place back before it is closed, so none is
// refused, even while 32 earlier ones, which sent a trailing CRLF, are
// still being drained. A 33rd connection open at once is still refused.
TEST_F(LanServeur, TrenteDeuxConnexionsParRequeteDUneAdresse) {
  arreter_serveur(rt_);
  rt_.reglages->delai_lecture = 60s;  // the drained ones last the whole test
  rt_.reglages->delai_requete = 60s;
  ASSERT_TRUE(redemarrer(port_).ok());
  constexpr int clients = 32, tours = 20;
  const char* adresse = "127.0.4.1";
  const std::string requete = "GET /api/wifi/info HTTP/1.1\r\nHost: x\r\n\r\n";

  std::vector<std::unique_ptr<asio::ip::tcp::socket>> en_vidage(clients);
  for (auto& s : en_vidage) ASSERT_EQ(requete_sans_attendre_la_fermeture(port_, adresse, requete + "\r\n", &s), 200);
  std::atomic<int> servies{0};
  std::vector<std::thread> fils;
  for (int i = 0; i < clients; ++i)
    fils.emplace_back([&] {
      for (int tour = 0; tour < tours; ++tour)
        servies += requete_sans_attendre_la_fermeture(port_, adresse, requete) == 200;
    });
  for (auto& f : fils) f.join();
  EXPECT_EQ(servies, clients * tours);

  std::vector<std::unique_ptr<Client>> ouvertes;
  for (int i = 0; i < clients; ++i) ouvertes.push_back(std::make_unique<Client>(port_, adresse));
  ASSERT_TRUE(finit_par([&] { return connexions_en_cours(rt_) == 2 * clients; }));
  Client de_trop(port_, adresse);
  EXPECT_TRUE(finit_par([&] { return de_trop.ferme_par_le_serveur(); }));
  for (auto& c : ouvertes) EXPECT_FALSE(c->ferme_par_le_serveur());
  EXPECT_EQ(get("/api/wifi/info").statut, 200);  // another address still gets in
}

#ifdef _WIN32
// Windows: Asio's sockets are inheritable, and a viewer started with handle
// inheritance (as the command interpreter and many viewers are) kept the
// port after the application closed. The behaviour itself is checked.
TEST_F(LanServeur, ProgrammesOuvertsNHeritentPasDesSockets) {
  std::unique_ptr<Client> muet;
  ASSERT_NO_FATAL_FAILURE(connexion_muette(muet));
  // Started while a connection is open, like a viewer opened from the
  // application; it outlives the server.
  essai::ProgrammeEnfant enfant;
  ASSERT_TRUE(enfant.lance());
  arreter_serveur(rt_);
  // Neither the listener nor the connection lives on in the child: the port
  // is free and the peer sees its connection end.
  EXPECT_FALSE(Client(port_).connecte());
  EXPECT_TRUE(finit_par([&] { return muet->ferme_par_le_serveur(); }));
}
#else
// Descriptors of this process's sockets whose local port is this one.
std::vector<int> sockets_du_port(std::uint16_t port) {
  std::vector<int> trouves;
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
    const int fd = std::stoi(e.path().filename().string());
    sockaddr_in a{};
    socklen_t n = sizeof a;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n) == 0 && a.sin_family == AF_INET &&
        ntohs(a.sin_port) == port)
      trouves.push_back(fd);
  }
  return trouves;
}

// Linux: a started program inherits every descriptor not marked
// close-on-exec; the mark on the server's sockets is what is checked.
TEST_F(LanServeur, ProgrammesOuvertsNHeritentPasDesSockets) {
  std::unique_ptr<Client> muet;
  ASSERT_NO_FATAL_FAILURE(connexion_muette(muet));
  // The listener and the accepted connection both carry the server's port.
  const auto fds = sockets_du_port(port_);
  EXPECT_EQ(fds.size(), 2u);
  for (const int fd : fds) EXPECT_TRUE(::fcntl(fd, F_GETFD) & FD_CLOEXEC) << fd;
}
#endif

TEST_F(LanServeur, ArretDeLApplicationCoupeLesConnexions) {
  std::unique_ptr<Client> muet;
  ASSERT_NO_FATAL_FAILURE(connexion_muette(muet));
  arreter_serveur(rt_);
  EXPECT_EQ(connexions_en_cours(rt_), 0u);
  EXPECT_EQ(muet->tout_lire(), "");
  EXPECT_FALSE(rt_.en_marche->load());
  arreter_serveur(rt_);  // twice is harmless
}

}  // namespace
}  // namespace korvel
