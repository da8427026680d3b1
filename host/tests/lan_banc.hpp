/*
 * Provides a LAN server fixture for tests. Each test gets a server on loopback at a free port,
 * seeded with a snapshot of accounts, invitations and tables. It also gets a clock held in a
 * shared atomic that only the test moves, its own temporary data folder, and two compressed
 * embedded files. Requests go through a raw TCP client, and decouper splits the full reply into
 * status, headers and body. SetUp waits until the writer thread has saved the first revision, and
 * TearDown waits again before deleting the folder. relancer restarts the server over the same
 * folder and port.
 */
#pragma once
// Test bench for the LAN server: a server on 127.0.0.1 with its own clock,
// data folder and interface files, a seeded snapshot, and a raw HTTP client.
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <boost/json.hpp>

#include "app/commandes.hpp"
#include "assets/ressources.hpp"
#include "lan/commandes_wifi.hpp"
#include "lan/ecriture_etat.hpp"
#include "lan/etat.hpp"
#include "lan/serveur.hpp"
#include "client_tcp.hpp"
#include "compression_test_outils.hpp"

namespace korvel::banc {

// 2026-01-01T00:00:00.000Z
inline constexpr std::uint64_t debut_ms = 1'767'225'600'000;

using essai::compresser;

using essai::Client;

// statut stays 0 when decouper cannot recognise a reply, so a status comparison fails rather than
// throwing.
struct Reponse {
  int statut = 0;
  std::string entetes;  // status line and headers, CR LF kept
  std::string corps;
  // A parse error or a top-level value that is not an object gives an empty object, so callers can
  // use at and if_contains without checking first; for example, a body of [1] gives {}.
  boost::json::object json() const {
    boost::system::error_code ec;
    auto v = boost::json::parse(corps, ec);
    return (!ec && v.is_object()) ? v.get_object() : boost::json::object{};
  }
  // An empty string comes back both when "erreur" is absent and when it is not a string, so a
  // successful reply compares equal to "".
  std::string erreur() const {
    const auto o = json();
    const auto* e = o.if_contains("erreur");
    return e && e->is_string() ? std::string(e->get_string()) : std::string();
  }
};

// A reply is split only if it starts with exactly "HTTP/1.1 " and has a blank line; otherwise the
// default Reponse comes back. For "HTTP/1.1 404 Not Found\r\n...\r\n\r\n{}", the status is the
// three characters at offset 9, giving 404.
inline Reponse decouper(const std::string& brut) {
  Reponse r;
  const auto fin = brut.find("\r\n\r\n");
  if (brut.rfind("HTTP/1.1 ", 0) != 0 || fin == std::string::npos) return r;
  r.statut = std::stoi(brut.substr(9, 3));
  // fin + 2 keeps the CR LF ending the last header line, and the body starts after the four-byte
  // separator.
  r.entetes = brut.substr(0, fin + 2);
  r.corps = brut.substr(fin + 4);
  return r;
}

using essai::port_libre;

// The salt and PIN hash are the identifier prefixed with "sel-" and "pin-", which is exactly what
// connecter sends back. A null role leaves the "role" key out entirely.
inline boost::json::object compte(std::string id, std::string identifiant, const char* role, bool actif = true) {
  boost::json::object c{{"id", id},
                        {"identifiant", identifiant},
                        {"nom_complet", "Nom " + identifiant},
                        {"sel_hex", "sel-" + identifiant},
                        {"pin_hash_hex", "pin-" + identifiant},
                        {"actif", actif}};
  if (role) c["role"] = role;
  return c;
}

// Accounts of every kind, two invitations and a few orders.
inline boost::json::object snapshot_type() {
  // One account has a password hash and the first-access flag set. Another has a mixed-case
  // identifier containing spaces.
  auto paul = compte("c-paul", "Paul", "operateur");
  paul["mot_de_passe_hash_hex"] = "mdp-paul";
  paul["premier_acces"] = true;
  auto nord = compte("c-nord", "Atelier Nord X", "gestionnaire");
  nord["mot_de_passe_hash_hex"] = "mdp-nord";
  // The invitations cover these cases: an active one valid 900000 ms past the starting clock, and
  // one for a revoked account. There is a reserved one whose collaborator id matches no account
  // but whose identifier matches one in another case, and one that expired a millisecond before
  // the starting clock. Finally, there is a consumed one and one naming an absent account.
  return boost::json::object{
      {"app_nom", "KORVEL Vestora"},
      {"app_version", "1.0.1"},
      {"identifiant_paquet", "com.korvel.vestora"},
      {"structure", {{"nomOrganisme", "Atelier Awa"}, {"devise", "FCFA"}}},
      {"comptes",
       {compte("c-proprio", "patronne", "proprietaire"), compte("c-gina", "gina", "gestionnaire"),
        compte("c-oscar", "oscar", "operateur"), compte("c-lea", "lea", "lecteur"), compte("c-sam", "sam", nullptr),
        compte("c-ines", "ines", "operateur", false), paul, nord}},
      {"invitations",
       {{{"code", "111111"}, {"collaborateur_id", "c-oscar"}, {"identifiant", "oscar"}, {"expire_le_ms", debut_ms + 900'000}, {"statut", "active"}},
        {{"code", "222222"}, {"collaborateur_id", "c-ines"}, {"identifiant", "ines"}, {"expire_le_ms", debut_ms + 900'000}, {"statut", "active"}},
        {{"code", "333333"}, {"collaborateur_id", "c-x"}, {"identifiant", "OSCAR"}, {"expire_le_ms", 0}, {"statut", "reservee"}},
        {{"code", "444444"}, {"collaborateur_id", "c-oscar"}, {"identifiant", "oscar"}, {"expire_le_ms", debut_ms - 1}, {"statut", "active"}},
        {{"code", "555555"}, {"collaborateur_id", "c-oscar"}, {"identifiant", "oscar"}, {"statut", "consommee"}},
        {{"code", "666666"}, {"collaborateur_id", "c-absent"}, {"identifiant", "absent"}, {"statut", "active"}}}},
      {"tables",
       {{"commandes_couture",
         {{{"id", "cmd-1"}, {"numero_commande", "C-001"}, {"version_enregistrement", 3}, {"cree_le", "2025-12-01T10:00:00.000Z"}},
          {{"id", "cmd-2"}, {"numero_commande", "C-002"}}}},
        {"clientes_mesures", boost::json::array{}}}},
      {"tombstones", {{{"table", "commandes_couture"}, {"id", "cmd-9"}, {"deleted_at", "x"}, {"deleted_by", "y"}}}},
  };
}

// This page is served compressed; its uncompressed size travels alongside it in entrees_.
inline const std::string page_index =
    "<!doctype html><html lang=\"fr\"><head><meta charset=\"utf-8\"><title>KORVEL</title></head>"
    "<body><div id=\"root\"></div></body></html>";

// A running server on loopback; each test gets its own data folder.
class ServeurLan : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder name joins the process id and the test name, so concurrent test processes and
    // tests do not share state files.
    dossier_ = std::filesystem::temp_directory_path() /
               ("korvel-lan-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Anything left by an earlier run is removed before the server reads the folder.
    std::filesystem::remove_all(dossier_);
    preparer(rt_);
    auto statut = demarrer_serveur(rt_, port_libre(), boost::json::serialize(snapshot_type()));
    ASSERT_TRUE(statut.ok()) << statut.erreur();
    port_ = static_cast<std::uint16_t>(statut.valeur().at("port").to_number<int>());
    // The first snapshot's revision is being saved: done before a test
    // changes the settings the writer's thread reads.
    rt_.ecriture->attendre(rt_.ecriture->derniere_demande(), std::chrono::seconds(5));
  }
  void TearDown() override {
    arreter_serveur(rt_);
    // The state file's last write may still be under way: Windows refuses to
    // delete a folder holding an open file.
    if (rt_.ecriture) rt_.ecriture->attendre(rt_.ecriture->derniere_demande(), std::chrono::seconds(5));
    std::filesystem::remove_all(dossier_);
  }

  // Loopback only, short time-outs, the test's clock, folder and files.
  void preparer(WifiRuntime& rt) {
    auto& r = *rt.reglages;
    // The lambda holds a copy of the shared_ptr, so the clock outlives any change to the fixture,
    // and avancer moves it for every reader.
    r.horloge = [t = temps_] { return t->load(); };
    r.delai_lecture = std::chrono::milliseconds(2000);
    r.delai_requete = std::chrono::milliseconds(5000);
    r.adresse_ecoute = "127.0.0.1";
    r.sondes = {};
    r.dossier_etat = [d = dossier_] { return d; };
    // entrees_ points into the bytes of index_ and script_, so these must not change while the
    // server can still read files.
    index_ = compresser(page_index);
    script_ = compresser("console.log(1)");
    // The last field is the uncompressed size: 14 is the length of "console.log(1)".
    entrees_ = {
        {"/assets/app.js", reinterpret_cast<const unsigned char*>(script_.data()), script_.size(), 14},
        {"/index.html", reinterpret_cast<const unsigned char*>(index_.data()), index_.size(), page_index.size()},
    };
    // The lambda captures this, so the fixture must outlive the runtime's use of lire_fichier. The
    // fallback path is a subfolder the bench never creates.
    r.lire_fichier = [this](std::string_view chemin) {
      return lire_ressource(entrees_, chemin, dossier_ / "aucun-secours");
    };
  }

  // The application starts again over the same folder: a new runtime, the
  // same snapshot, the same port.
  void relancer() {
    arreter_serveur(rt_);
    // The old runtime is stopped first. The new runtime starts with fresh settings, so preparer
    // has to apply them again.
    rt_ = WifiRuntime();
    preparer(rt_);
    auto statut = demarrer_serveur(rt_, port_, boost::json::serialize(snapshot_type()));
    ASSERT_TRUE(statut.ok()) << statut.erreur();
    port_ = static_cast<std::uint16_t>(statut.valeur().at("port").to_number<int>());
    rt_.ecriture->attendre(rt_.ecriture->derniere_demande(), std::chrono::seconds(5));
  }

  // Each request opens its own connection, and whatever is read back is split as one reply.
  Reponse brut(std::string_view requete) {
    Client c(port_);
    EXPECT_TRUE(c.connecte());
    c.envoyer(requete);
    return decouper(c.tout_lire());
  }
  // The Authorization header is added only for a non-empty token, so "" exercises the anonymous
  // path.
  Reponse get(const std::string& chemin, const std::string& jeton = "") {
    return brut("GET " + chemin + " HTTP/1.1\r\nHost: x\r\n" +
                (jeton.empty() ? "" : "Authorization: Bearer " + jeton + "\r\n") + "\r\n");
  }
  Reponse post(const std::string& chemin, const boost::json::value& corps, const std::string& jeton = "") {
    const auto texte = boost::json::serialize(corps);
    // Content-Length counts the bytes of the serialized text, which is also exactly what is
    // appended.
    return brut("POST " + chemin + " HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n" +
                (jeton.empty() ? "" : "Authorization: Bearer " + jeton + "\r\n") +
                "Content-Length: " + std::to_string(texte.size()) + "\r\n\r\n" + texte);
  }
  // Signs in one of the seeded accounts whose PIN is "pin-<identifiant>".
  std::string connecter(const std::string& identifiant, boost::json::object extra = {}) {
    boost::json::object corps{{"identifiant", identifiant}, {"pin_hash_hex", "pin-" + identifiant}};
    // Keys in extra overwrite same-named keys, such as pin_hash_hex.
    for (auto& [k, v] : extra) corps[k] = v;
    const auto r = post("/api/wifi/login", corps);
    EXPECT_EQ(r.statut, 200) << r.corps;
    const auto o = r.json();
    // Returns an empty token when the login fails, after the failed expectation has been recorded.
    return o.contains("token") ? std::string(o.at("token").as_string()) : std::string();
  }
  // Runs a host command; the JSON text it answers, parsed (null when it answers nothing).
  boost::json::value commande(const char* nom, boost::json::object args = {}) {
    // A fresh command table is registered against the fixture's runtime on each call, so commands
    // act on the running server's state.
    TableCommandes table;
    enregistrer_commandes_wifi(table, rt_);
    auto r = table.executer(nom, args);
    EXPECT_TRUE(r.ok()) << nom << " : " << r.erreur();
    // Returns null on failure or when the value is not a string. A string that is not valid JSON
    // makes parse throw.
    if (!r.ok() || !r.valeur().is_string()) return nullptr;
    return boost::json::parse(r.valeur().get_string());
  }
  template <class F>
  auto sous_verrou(F f) {
    // Holds the runtime's mutex for as long as f runs, and returns f's result.
    std::lock_guard garde(*rt_.verrou);
    return f(*rt_.etat);
  }
  // This is an atomic add, and the server's clock lambda sees it at its next read.
  void avancer(std::uint64_t ms) { temps_->fetch_add(ms); }

  std::shared_ptr<std::atomic<std::uint64_t>> temps_ = std::make_shared<std::atomic<std::uint64_t>>(debut_ms);
  std::filesystem::path dossier_;
  std::string index_, script_;
  std::vector<EntreeRessource> entrees_;
  WifiRuntime rt_;
  std::uint16_t port_ = 0;
};

}  // namespace korvel::banc
