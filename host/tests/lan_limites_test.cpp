// What one device may cost the server: body sizes, JSON depth, PIN guesses.
#include "lan_banc.hpp"

#include "lan/api_donnees.hpp"
#include "lan/requete_http.hpp"
#include "lan/sessions.hpp"
#include "lan/tentatives.hpp"

namespace korvel {
namespace {

using banc::Client;
using banc::ServeurLan;

class LanLimites : public ServeurLan {};

std::string imbrique(int profondeur) {
  return std::string(static_cast<std::size_t>(profondeur), '[') + std::string(static_cast<std::size_t>(profondeur), ']');
}

TEST_F(LanLimites, CorpsBornesParRoute) {
  // A login padded to exactly the bound is read; one byte more is not.
  auto corps_de = [](std::size_t taille) {
    boost::json::object o{{"identifiant", "oscar"}, {"pin_hash_hex", "faux"}, {"bourrage", ""}};
    const auto base = boost::json::serialize(o).size();
    o["bourrage"] = std::string(taille - base, 'x');
    return boost::json::serialize(o);
  };
  auto poster_texte = [&](const std::string& chemin, const std::string& texte) {
    return brut("POST " + chemin + " HTTP/1.1\r\nContent-Length: " + std::to_string(texte.size()) + "\r\n\r\n" + texte);
  };
  EXPECT_EQ(poster_texte("/api/wifi/login", corps_de(corps_max_court)).statut, 401);
  for (const char* chemin : {"/api/wifi/login", "/api/wifi/rejoindre", "/api/wifi/logout"}) {
    const auto r = poster_texte(chemin, corps_de(corps_max_court + 1));
    EXPECT_EQ(r.statut, 413) << chemin;
    EXPECT_EQ(r.erreur(), "Requête trop volumineuse.") << chemin;
    EXPECT_NE(r.entetes.find("HTTP/1.1 413 Payload Too Large\r\n"), std::string::npos);
  }
  // Announced but never sent: refused from the head alone.
  const auto annonce = brut("POST /api/wifi/login HTTP/1.1\r\nContent-Length: 4194304\r\n\r\n");
  EXPECT_EQ(annonce.statut, 413);
  const auto sel = brut("GET /api/wifi/salt?identifiant=oscar HTTP/1.1\r\nContent-Length: 20000\r\n\r\n");
  EXPECT_EQ(sel.statut, 413);
  // A change keeps the large bound.
  const auto jeton = connecter("gina");
  boost::json::object record{{"id", "gros"}, {"observations", std::string(200'000, 'o')}};
  EXPECT_EQ(post("/api/wifi/mutate", {{"op_uuid", "g"}, {"type", "upsert"}, {"table", "commandes_couture"}, {"record", record}}, jeton).statut, 200);
}

TEST_F(LanLimites, FicheTropVolumineuseRefuseeSansRienChanger) {
  const auto jeton = connecter("gina");
  // A record whose JSON is exactly `taille` bytes, in a table the snapshot lacks.
  const auto changement = [](const std::string& op, std::size_t taille) {
    boost::json::object record{{"id", op}, {"notes", ""}};
    record["notes"] = std::string(taille - boost::json::serialize(record).size(), 'n');
    return boost::json::object{{"op_uuid", op}, {"type", "upsert"}, {"table", "stock_mercerie"}, {"record", record}};
  };
  const auto revision = sous_verrou([](WifiState& e) { return e.revision; });
  const struct {
    std::size_t taille;
    int statut;
    const char* erreur;
  } cas[] = {
      {300 * 1024, 413, "Fiche trop volumineuse (plus de 256 Kio) : réduisez les notes ou les pièces jointes."},
      {octets_fiche_max + 1, 413, "Fiche trop volumineuse (plus de 256 Kio) : réduisez les notes ou les pièces jointes."},
      // Past the body's own bound: refused from the head, unread.
      {corps_max, 413, "Requête trop volumineuse."},
  };
  for (const auto& c : cas) {
    const auto r = post("/api/wifi/mutate", changement("gros", c.taille), jeton);
    EXPECT_EQ(r.statut, c.statut) << c.taille;
    EXPECT_EQ(r.erreur(), c.erreur) << c.taille;
    EXPECT_NE(r.entetes.find("HTTP/1.1 413 Payload Too Large\r\n"), std::string::npos);
  }
  sous_verrou([&](WifiState& e) {
    EXPECT_EQ(e.revision, revision);
    EXPECT_FALSE(op_uuid_applique(e, "gros"));
    EXPECT_TRUE(e.mutations.empty());
    EXPECT_FALSE(e.tables.contains("stock_mercerie"));
  });
  // At the bound exactly, taken.
  EXPECT_EQ(post("/api/wifi/mutate", changement("juste", octets_fiche_max), jeton).statut, 200);
}

TEST_F(LanLimites, ImbricationTropProfondeRefusee) {
  const auto jeton = connecter("gina");
  const auto profond = R"({"op_uuid":"p","type":"upsert","table":"commandes_couture","record":{"id":"p","x":)" +
                       imbrique(200) + "}}";
  const auto r = brut("POST /api/wifi/mutate HTTP/1.1\r\nAuthorization: Bearer " + jeton +
                      "\r\nContent-Length: " + std::to_string(profond.size()) + "\r\n\r\n" + profond);
  EXPECT_EQ(r.statut, 400);
  EXPECT_EQ(r.erreur(), "Corps JSON trop imbriqué.");
  EXPECT_FALSE(sous_verrou([](WifiState& e) { return op_uuid_applique(e, "p"); }));
  // Ordinary depth passes.
  const auto raisonnable = R"({"op_uuid":"q","type":"upsert","table":"commandes_couture","record":{"id":"q","x":)" +
                           imbrique(8) + "}}";
  EXPECT_EQ(brut("POST /api/wifi/mutate HTTP/1.1\r\nAuthorization: Bearer " + jeton + "\r\nContent-Length: " +
                 std::to_string(raisonnable.size()) + "\r\n\r\n" + raisonnable)
                .statut,
            200);
}

TEST_F(LanLimites, DevinerUnPinEstRalentiPuisRefuse) {
  const auto essai = [&](const char* identifiant, const std::string& pin) {
    return post("/api/wifi/login", {{"identifiant", identifiant}, {"pin_hash_hex", pin}});
  };
  for (int i = 0; i < 5; ++i) EXPECT_EQ(essai("gina", "000000").erreur(), "Code PIN incorrect.") << i;
  // Refused before any comparison, the right PIN included.
  for (const char* pin : {"000001", "pin-gina"}) {
    const auto r = essai("gina", pin);
    EXPECT_EQ(r.statut, 429);
    EXPECT_EQ(r.erreur(), "Trop de tentatives. Réessayez dans 30 secondes.");
    EXPECT_NE(r.entetes.find("HTTP/1.1 429 Too Many Requests\r\n"), std::string::npos);
  }
  avancer(29'001);
  EXPECT_EQ(essai("gina", "pin-gina").erreur(), "Trop de tentatives. Réessayez dans 1 secondes.");
  avancer(999);
  EXPECT_EQ(essai("gina", "pin-gina").statut, 200);
  // The success cleared the identifier's count.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(essai("gina", "000000").statut, 401);

  // Each failure after the wait doubles it.
  for (int i = 0; i < 5; ++i) essai("oscar", "000000");
  avancer(30'000);
  EXPECT_EQ(essai("oscar", "000000").statut, 401);
  EXPECT_EQ(essai("oscar", "pin-oscar").erreur(), "Trop de tentatives. Réessayez dans 60 secondes.");

  // One address spraying identifiers is held back as well, whoever it names next.
  for (int i = 0; i < 20; ++i) essai(("inconnu" + std::to_string(i)).c_str(), "000000");
  EXPECT_EQ(essai("lea", "pin-lea").statut, 429);
}

TEST_F(LanLimites, DevinerUnCodeDInvitationEstRefuse) {
  // Each address below stands for another device on the Wi-Fi.
  const auto rejoindre = [&](const std::string& source, const std::string& code) {
    const auto texte = boost::json::serialize(boost::json::object{{"code", code}});
    Client c(port_, source.c_str());
    c.envoyer("POST /api/wifi/rejoindre HTTP/1.1\r\nContent-Length: " + std::to_string(texte.size()) + "\r\n\r\n" +
              texte);
    return banc::decouper(c.tout_lire());
  };
  const std::string bon = "333333";  // an invitation without expiry: the test's clock runs past 15 minutes
  int suivant = 900000;
  const auto faux = [&] { return std::to_string(suivant++); };

  // One address: five wrong codes, then even the right one waits; another
  // address is not held back by it.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(rejoindre("127.0.5.1", faux()).statut, 404) << i;
  auto r = rejoindre("127.0.5.1", bon);
  EXPECT_EQ(r.statut, 429);
  EXPECT_EQ(r.erreur(), "Trop de tentatives. Réessayez dans 30 secondes.");
  EXPECT_EQ(rejoindre("127.0.5.2", bon).statut, 200);
  avancer(LimiteurTentatives::oubli_codes_ms + 1);  // those five no longer count server-wide

  // One wrong code from each of 40 addresses: past 30 the server makes
  // everyone wait, a new address with the right code included.
  std::vector<int> statuts;
  for (int i = 1; i <= 40; ++i) statuts.push_back(rejoindre("127.0.6." + std::to_string(i), faux()).statut);
  EXPECT_EQ(std::count(statuts.begin(), statuts.begin() + 30, 404), 30);
  EXPECT_EQ(std::count(statuts.begin() + 30, statuts.end(), 429), 10);
  r = rejoindre("127.0.7.1", bon);
  EXPECT_EQ(r.statut, 429);
  EXPECT_EQ(r.erreur(), "Trop de tentatives. Réessayez dans 30 secondes.");

  // Once the wait is over, attempts are answered again; the next wrong code
  // doubles the wait, until ten quiet minutes clear the count.
  avancer(30'000);
  EXPECT_EQ(rejoindre("127.0.7.2", bon).statut, 200);
  EXPECT_EQ(rejoindre("127.0.7.3", faux()).statut, 404);
  EXPECT_EQ(rejoindre("127.0.7.4", bon).erreur(), "Trop de tentatives. Réessayez dans 60 secondes.");
  avancer(LimiteurTentatives::oubli_codes_ms + 1);
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(rejoindre("127.0.8." + std::to_string(i), faux()).statut, 404) << i;
  EXPECT_EQ(rejoindre("127.0.8.9", bon).statut, 200);
}

TEST(LanTentatives, MemoireBornee) {
  LimiteurTentatives limiteur;
  for (int i = 0; i < 100'000; ++i) {
    limiteur.echec("identifiant:" + std::to_string(i), 1000);
    limiteur.echec("connexion:10.0." + std::to_string(i / 256) + "." + std::to_string(i % 256), 1000);
  }
  EXPECT_LE(limiteur.taille(), 20'000u);
  // The most recent keys are still held to their count.
  for (int i = 0; i < 5; ++i) limiteur.echec("identifiant:99999", 2000);
  EXPECT_GT(limiteur.attente("identifiant:99999", 2000), 0u);
  EXPECT_EQ(limiteur.attente("identifiant:0", 2000), 0u);
}

}  // namespace
}  // namespace korvel
