// A connection that outlives its server: the last thread out must not touch
// what is already gone.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "client_tcp.hpp"
#include "lan/etat.hpp"
#include "lan/serveur.hpp"

namespace korvel {
namespace {

using namespace std::chrono_literals;
using essai::attendre_que;
using essai::Client;

// Time-outs far longer than the test: only the peer leaving ends the
// connection.
void preparer(WifiRuntime& rt) {
  auto& r = *rt.reglages;
  r.adresse_ecoute = "127.0.0.1";
  r.sondes = {};
  r.dossier_etat = [] { return std::filesystem::path(); };
  r.delai_lecture = 60s;
  r.delai_requete = 120s;
}

std::uint16_t demarrer(WifiRuntime& rt) {
  auto statut = demarrer_serveur(rt, essai::port_libre(), "{}");
  EXPECT_TRUE(statut.ok()) << statut.erreur();
  return statut.ok() ? static_cast<std::uint16_t>(statut.valeur().at("port").to_number<int>()) : 0;
}

// A peer that sent the start of a request and then nothing.
std::unique_ptr<Client> peer_muet(WifiRuntime& rt, std::uint16_t port) {
  auto c = std::make_unique<Client>(port);
  EXPECT_TRUE(c->connecte());
  c->envoyer("GET /api/wifi/info HTTP/1.1\r\n");
  EXPECT_TRUE(attendre_que([&] { return connexions_en_cours(rt) == 1; }));
  return c;
}

TEST(LanArret, UneConnexionQuiSurvitAuServeurSeFermeSansDommage) {
  std::weak_ptr<ReglagesServeur> suivi;
  std::unique_ptr<Client> muet;
  {
    WifiRuntime rt;
    preparer(rt);
    suivi = rt.reglages;
    muet = peer_muet(rt, demarrer(rt));
    arreter_ecoute(rt);  // stops accepting; the connection goes on
  }
  // The runtime is gone: the stop cut the connection and dropped the server's
  // last references.
  muet.reset();
  ASSERT_TRUE(attendre_que([&] { return suivi.expired(); }));
  // Its socket must have been destroyed before the I/O context it belongs
  // to; a socket destroyed after it crashes the process on Windows.
  std::this_thread::sleep_for(300ms);
}

// A stopped run that ends while a newer one still has a connection is
// dropped at the next start: its listener (strand, acceptor) must go before
// its loop, whatever runs remain around it.
TEST(LanArret, UneBoucleFinieEstRetireeSansToucherAuxAutres) {
  WifiRuntime rt;
  preparer(rt);
  auto premier = peer_muet(rt, demarrer(rt));
  arreter_ecoute(rt);
  const auto port = demarrer(rt);  // the first run still holds its peer
  auto second = std::make_unique<Client>(port);
  second->envoyer("GET /api/wifi/info HTTP/1.1\r\n");
  ASSERT_TRUE(attendre_que([&] { return connexions_en_cours(rt) == 2; }));
  arreter_ecoute(rt);
  ASSERT_EQ(boucles_en_cours(rt), 2u);

  premier.reset();  // the first run ends; the second goes on
  ASSERT_TRUE(attendre_que([&] { return boucles_en_cours(rt) == 1; }));
  {
    Client c(demarrer(rt));
    c.envoyer("GET /api/wifi/info HTTP/1.1\r\n\r\n");
    EXPECT_NE(c.tout_lire().find("200 OK"), std::string::npos);
  }
  second.reset();
  EXPECT_TRUE(attendre_que([&] { return connexions_en_cours(rt) == 0; }));
  arreter_serveur(rt);
  EXPECT_EQ(boucles_en_cours(rt), 0u);
}

}  // namespace
}  // namespace korvel
