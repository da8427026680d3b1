/*
 * Exercises the LAN server's session rules through the banc::ServeurLan fixture. Clients log in
 * with connecter and read a protected route with their bearer token, while commande calls on the
 * principal's side inspect, revoke or restart. Fixture state carries over from step to step, so
 * each test depends on call order: avancer moves the fake clock before a read, sous_verrou edits
 * WifiState directly under the server's lock, and fichier reads what was last persisted. Error
 * strings are compared verbatim, so any wording change in the server must be copied here. The last
 * two tests call the pruning and digest functions directly, with no fixture.
 */
#include "lan_banc.hpp"

#include <algorithm>

#include <fstream>
#include <iterator>

#include "lan/empreinte.hpp"
#include "lan/sessions.hpp"

namespace korvel {
namespace {

using banc::ServeurLan;

class LanSessions : public ServeurLan {
 protected:
  // Reads the persisted state file whole, in binary mode. If the file is absent, the failed stream
  // gives an empty iterator range, so the result is an empty string rather than an error.
  std::string fichier() {
    std::ifstream f(dossier_ / "wifi_state.json", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  }
  // Every read goes through the snapshot route, which requires a valid session, so its status and
  // error text reveal the state of that session.
  banc::Reponse lire(const std::string& jeton) { return get("/api/wifi/snapshot", jeton); }
};

TEST_F(LanSessions, Inactivite) {
  const auto jeton = connecter("oscar");
  avancer(300'000);
  EXPECT_EQ(lire(jeton).statut, 200);  // exactly 5 minutes idle: still active, and refreshed
  // The previous read refreshed the activity time, so another full five minutes is again within
  // the limit.
  avancer(300'000);
  EXPECT_EQ(lire(jeton).statut, 200);
  // At this point the principal's status view still lists the single session.
  EXPECT_EQ(commande("etat_serveur_wifi").at("sessions").as_array().size(), 1u);
  // One millisecond past five minutes. The status listing drops the session at once, before any
  // client touches it.
  avancer(300'001);
  EXPECT_TRUE(commande("etat_serveur_wifi").at("sessions").as_array().empty());
  // The session is gone from the listing, yet the server still recognises the token and explains
  // why it is refused.
  const auto r = lire(jeton);
  EXPECT_EQ(r.statut, 401);
  EXPECT_EQ(r.erreur(), "Session expirée après 5 minutes d'inactivité.");
  EXPECT_EQ(lire(jeton).erreur(), "Session révoquée par le Propriétaire.");  // revoked by the refusal
}

TEST_F(LanSessions, MessagesDeValidation) {
  // This session is never edited. The final read shows that the per-case logins and changes left
  // it alone.
  const auto jeton = connecter("oscar");
  // Each case takes a fresh session through one state change.
  const struct {
    const char* nom;
    std::function<void(boost::json::object& session, WifiState& etat)> changer;
    const char* erreur;
  } cas[] = {
      {"revoquee", [](auto& s, auto&) { s["revoquee"] = true; }, "Session révoquée par le Propriétaire."},
      {"24 heures", [](auto& s, auto&) { s["expire_le_ms"] = banc::debut_ms; }, "Session expirée (durée maximale de 24 heures atteinte)."},
      {"expiration illisible", [](auto& s, auto&) { s["expire_le_ms"] = "demain"; }, "Session expirée (durée maximale de 24 heures atteinte)."},
      {"activite absente", [](auto& s, auto&) { s.erase("derniere_activite_ms"); }, "Session expirée après 5 minutes d'inactivité."},
      {"compte disparu", [](auto& s, auto&) { s["compte_id"] = "c-parti"; }, "Compte collaborateur introuvable."},
      {"compte inactif", [](auto&, WifiState& e) { e.comptes[2].as_object()["actif"] = false; }, "Ce compte a été révoqué par le Propriétaire."},
  };
  for (const auto& c : cas) {
    // Each case gets a fresh login, so sessions.back() is exactly the session being changed.
    const auto j = connecter("oscar");
    sous_verrou([&](WifiState& e) { c.changer(e.sessions.back().as_object(), e); });
    const auto r = lire(j);
    EXPECT_EQ(r.statut, 401) << c.nom;
    EXPECT_EQ(r.erreur(), c.erreur) << c.nom;
    // Reactivates oscar's account, which sits at index 2 of the fixture's accounts. Without this,
    // the account left inactive by the "compte inactif" case would block later cases and the final
    // read.
    sous_verrou([&](WifiState& e) { e.comptes[2].as_object()["actif"] = true; });
  }
  // An empty token gets its own message, distinct from the message for an unknown token.
  EXPECT_EQ(lire("").erreur(), "Jeton de session manquant.");
  // A well-formed 64-character token that matches no session.
  EXPECT_EQ(lire(std::string(64, 'a')).erreur(), "Session inconnue ou expirée.");
  // The digest the principal sees is no bearer token.
  const auto empreinte = std::string(commande("etat_serveur_wifi").at("sessions").as_array()[0].at("token").as_string());
  // The listing exposes sha256_hexa of the bearer token. Presenting that digest as a token must
  // therefore fail.
  EXPECT_EQ(empreinte, sha256_hexa(jeton));
  EXPECT_EQ(lire(empreinte).erreur(), "Session inconnue ou expirée.");
  EXPECT_EQ(lire(jeton).statut, 200);
}

TEST_F(LanSessions, SnapshotSansLeCompte) {
  const auto oscar = connecter("oscar"), gina = connecter("gina");
  auto snapshot = banc::snapshot_type();
  auto& comptes = snapshot["comptes"].as_array();
  comptes.erase(comptes.begin() + 2);  // oscar is gone
  // The pushed snapshot lacks oscar's account, so oscar's session is refused on its next use while
  // gina's keeps working.
  commande("maj_snapshot_wifi", {{"snapshotJson", boost::json::serialize(snapshot)}});
  EXPECT_EQ(lire(oscar).erreur(), "Session révoquée par le Propriétaire.");
  EXPECT_EQ(lire(gina).statut, 200);

  comptes[1].as_object()["actif"] = false;  // gina revoked by the owner
  commande("maj_snapshot_wifi", {{"snapshotJson", boost::json::serialize(snapshot)}});
  EXPECT_EQ(lire(gina).erreur(), "Session révoquée par le Propriétaire.");
}

TEST_F(LanSessions, RevocationParLeProprietaire) {
  const auto jeton = connecter("oscar");
  // The principal identifies a session by the digest shown in its status listing.
  const auto statut = commande("etat_serveur_wifi").as_object();
  const auto reference = statut.at("sessions").as_array()[0].at("token");
  commande("revoquer_session_wifi", {{"token", reference}});
  EXPECT_EQ(lire(jeton).erreur(), "Session révoquée par le Propriétaire.");

  // The bearer token works as well; an empty or unknown one revokes nothing
  // but still rewrites the file.
  const auto autre = connecter("gina");
  // Deleting the file first lets the exists check below prove that even revocations that match
  // nothing persist the state.
  std::filesystem::remove(dossier_ / "wifi_state.json");
  commande("revoquer_session_wifi", {{"token", ""}});
  commande("revoquer_session_wifi", {{"token", "inconnu"}});
  EXPECT_TRUE(std::filesystem::exists(dossier_ / "wifi_state.json"));
  EXPECT_EQ(lire(autre).statut, 200);
  // Revoking by the raw bearer token works too.
  commande("revoquer_session_wifi", {{"token", autre}});
  EXPECT_EQ(lire(autre).statut, 401);
}

TEST_F(LanSessions, FichierEtatEtRedemarrage) {
  const auto jeton = connecter("oscar");
  const auto revoque = connecter("gina");
  // gina's logout leaves a revoked session behind, which the restart must discard.
  post("/api/wifi/logout", boost::json::object{}, revoque);
  // A mutation from a third account raises the revision to 2 and records op-1, so idempotence can
  // be checked after the restart.
  post("/api/wifi/mutate", {{"op_uuid", "op-1"}, {"type", "delete"}, {"table", "clientes_mesures"}, {"id", "x"}},
       connecter("patronne"));

  const auto texte = fichier();
  // Checks the exact start of the serialized file: applied op UUIDs, then revision, then sessions
  // whose token field holds a digest.
  EXPECT_EQ(texte.rfind(R"({"applied_op_uuids":["op-1"],"revision":2,"sessions":[{"token":")", 0), 0u) << texte;
  // Only digests reach the disk, and no temporary file is left behind.
  EXPECT_EQ(texte.find(jeton), std::string::npos);
  EXPECT_NE(texte.find(sha256_hexa(jeton)), std::string::npos);
  // Any entry without the .json extension would be a leftover temporary file from the write.
  for (const auto& e : std::filesystem::directory_iterator(dossier_))
    EXPECT_EQ(e.path().extension(), ".json") << e.path();
  // Owner-only on POSIX; on Windows the user's own data folder keeps others out.
  if (std::filesystem::path::preferred_separator == '/') {
    EXPECT_EQ(std::filesystem::status(dossier_ / "wifi_state.json").permissions() & std::filesystem::perms::others_read,
              std::filesystem::perms::none);
  }

  // The application restarts: a new runtime over the same folder.
  arreter_serveur(rt_);
  // A fresh WifiRuntime over the same folder, prepared by the fixture before the start command.
  rt_ = WifiRuntime();
  preparer(rt_);
  // One minute passes between runs, which is still under the five-minute idle limit, so oscar's
  // restored session stays valid.
  avancer(60'000);
  auto statut = demarrer_serveur(rt_, port_, boost::json::serialize(banc::snapshot_type()));
  ASSERT_TRUE(statut.ok()) << statut.erreur();
  // Later requests follow the port the new server reports.
  port_ = static_cast<std::uint16_t>(statut.valeur().at("port").to_number<int>());
  // Revoked sessions are dropped; the revision goes past any the last run
  // handed out, so no device takes its copy for this run's.
  EXPECT_EQ(statut.valeur().at("sessions").as_array().size(), 2u);
  // The file held revision 2, and the new run starts at 3.
  EXPECT_EQ(statut.valeur().at("revision"), 3);
  EXPECT_EQ(lire(revoque).erreur(), "Session inconnue ou expirée.");
  EXPECT_EQ(lire(jeton).statut, 200);
  // op-1 was restored from the file, so replaying it is answered as idempotent.
  EXPECT_EQ(post("/api/wifi/mutate", {{"op_uuid", "op-1"}, {"type", "delete"}, {"table", "clientes_mesures"}, {"id", "x"}},
                 connecter("patronne")).json().at("idempotent"), true);

  // Revoking by digest also works on sessions restored from disk.
  const auto reference = statut.valeur().at("sessions").as_array()[0].at("token");
  commande("revoquer_session_wifi", {{"token", reference}});
  EXPECT_EQ(lire(jeton).erreur(), "Session révoquée par le Propriétaire.");
}

TEST_F(LanSessions, UneSessionParAppareil) {
  const auto sessions = [&] { return commande("etat_serveur_wifi").at("sessions").as_array(); };
  std::vector<std::string> jetons;
  // Three logins from the same account and device identifier replace each other, leaving one
  // session.
  for (int i = 0; i < 3; ++i) jetons.push_back(connecter("oscar", {{"appareil_id", "tel-A"}}));
  ASSERT_EQ(sessions().size(), 1u);
  EXPECT_EQ(sessions()[0].at("appareil_id"), "tel-A");
  EXPECT_EQ(lire(jetons[2]).statut, 200);
  EXPECT_EQ(lire(jetons[0]).erreur(), "Session inconnue ou expirée.");  // gone, not merely revoked

  // Another device, or another account on the same device: a session of its own.
  connecter("oscar", {{"appareil_id", "tel-B"}});
  connecter("gina", {{"appareil_id", "tel-A"}});
  // 64 characters is still accepted as an identifier.
  connecter("oscar", {{"appareil_id", std::string(64, 'x')}});
  EXPECT_EQ(sessions().size(), 4u);
  // What is no identifier is ignored: each such login stands alone.
  for (const boost::json::value& id :
       {boost::json::value(""), boost::json::value("tel A"), boost::json::value(std::string(65, 'x')),
        boost::json::value("téléphone"), boost::json::value(12), boost::json::value("tel-A\n")})
    connecter("oscar", {{"appareil_id", id}});
  const auto toutes = sessions();
  // 4 identified sessions plus 6 logins with no identifier.
  EXPECT_EQ(toutes.size(), 10u);
  EXPECT_EQ(std::count_if(toutes.begin(), toutes.end(),
                          [](const auto& s) { return s.as_object().contains("appareil_id"); }),
            4);
  // Kept as the session's last member.
  EXPECT_EQ((toutes[0].as_object().end() - 1)->key(), "appareil_id");
}

TEST_F(LanSessions, DixSessionsParCompteEtPlafondDuFichier) {
  const auto gina = connecter("gina", {{"appareil_id", "g"}});
  std::vector<std::string> jetons;
  // Eleven devices for one account, one beyond the per-account limit of ten, so the first is
  // evicted.
  for (int i = 0; i < 11; ++i) jetons.push_back(connecter("oscar", {{"appareil_id", "tel-" + std::to_string(i)}}));
  // The oldest of the account went; another account's session did not.
  EXPECT_EQ(lire(jetons[0]).erreur(), "Session inconnue ou expirée.");
  for (int i = 1; i < 11; ++i) EXPECT_EQ(lire(jetons[i]).statut, 200) << i;
  EXPECT_EQ(lire(gina).statut, 200);
  const auto sauvees = [&] { return boost::json::parse(fichier()).at("sessions").as_array(); };
  // Ten oscar sessions plus gina's one reach the file.
  EXPECT_EQ(sauvees().size(), 11u);

  // The list is full: a login makes room before it adds its own, so the
  // file never holds more than the bound.
  sous_verrou([](WifiState& e) {
    // Pads the list up to sessions_max with sessions of an account that is not in the fixture.
    const boost::json::object autre{{"id", "c-autre"}, {"identifiant", "autre"}, {"actif", true}};
    while (e.sessions.size() < sessions_max)
      e.sessions.push_back(nouvelle_session(autre, "autre-" + std::to_string(e.sessions.size()), "", banc::debut_ms));
  });
  // The login must evict before it inserts; otherwise the saved list would be one over
  // sessions_max.
  const auto nouveau = connecter("lea");
  EXPECT_EQ(sauvees().size(), sessions_max);
  EXPECT_EQ(lire(nouveau).statut, 200);
}

TEST_F(LanSessions, RestaurationFiltree) {
  // Saved by an older run: revoked, expired, idle and garbage entries, too many operations.
  boost::json::array uuids;
  // 1500 valid UUIDs followed by one integer entry. Only the newest op_uuids_max strings should
  // survive the restore.
  for (int i = 0; i < 1500; ++i) uuids.emplace_back("op-" + std::to_string(i));
  uuids.emplace_back(12);
  // Builds a saved session entry whose token is the digest of the given text, as the file stores
  // it.
  const auto session = [&](const std::string& jeton, bool revoquee, std::uint64_t expire, std::uint64_t activite) {
    return boost::json::object{{"token", sha256_hexa(jeton)}, {"compte_id", "c-oscar"}, {"identifiant", "oscar"},
                               {"nom_complet", "Nom oscar"}, {"role", "operateur"}, {"device_label", "x"},
                               {"cree_le_ms", activite}, {"derniere_activite_ms", activite},
                               {"expire_le_ms", expire}, {"revoquee", revoquee}};
  };
  const auto t = banc::debut_ms;
  // "expire" ends exactly at t, "endormi" has been idle one millisecond past five minutes, and the
  // integer 7 is not a session at all.
  const boost::json::object contenu{
      {"applied_op_uuids", uuids},
      {"revision", 40},
      {"sessions", {session("bon", false, t + 1000, t), session("revoque", true, t + 1000, t),
                    session("expire", false, t, t), session("endormi", false, t + 1000, t - 300'001), 7}}};
  rt_.ecriture->attendre(rt_.ecriture->derniere_demande(), std::chrono::seconds(5));  // not written over
  std::filesystem::create_directories(dossier_);
  // Writes the file directly, so that the start command below restores from it.
  std::ofstream(dossier_ / "wifi_state.json") << boost::json::serialize(contenu);
  auto statut = commande("demarrer_serveur_wifi", {{"port", 0}, {"snapshotJson", "{}"}}).as_object();
  // One past the saved revision 40.
  EXPECT_EQ(statut.at("revision"), 41);
  sous_verrou([](WifiState& e) {
    EXPECT_EQ(e.sessions.size(), 2u);  // "bon" and "endormi"
    ASSERT_EQ(e.applied_op_uuids.size(), op_uuids_max);
    EXPECT_EQ(e.applied_op_uuids.back(), "op-1499");
  });
  EXPECT_EQ(lire("bon").statut, 200);
  // The idle session was restored, so its first read reports the idle reason rather than an
  // unknown session.
  EXPECT_EQ(lire("endormi").erreur(), "Session expirée après 5 minutes d'inactivité.");

  // Unreadable file: ignored.
  { std::ofstream(dossier_ / "wifi_state.json") << "{pas du json"; }
  EXPECT_EQ(commande("demarrer_serveur_wifi", {{"snapshotJson", "{}"}}).at("revision"), 41);  // nothing new
}

TEST(LanSessionsElagage, MortesOublieesEtNombreBorne) {
  constexpr std::uint64_t t = banc::debut_ms;
  const boost::json::object compte{{"id", "c"}, {"identifiant", "x"}, {"actif", true}};
  WifiState e;
  // Ten thousand sessions whose activity was two hours before t.
  for (int i = 0; i < 10'000; ++i) e.sessions.push_back(nouvelle_session(compte, "ancienne", "", t - 7'200'000));
  auto revoquee = nouvelle_session(compte, "revoquee", "", t - 600'000);
  revoquee["revoquee"] = true;
  e.sessions.push_back(revoquee);
  for (int i = 0; i < 10; ++i) e.sessions.push_back(nouvelle_session(compte, "active", "", t));
  // Pruning against time t.
  elaguer_sessions(e, t);
  // Dead for two hours: gone. Revoked ten minutes ago: its device still reads why.
  ASSERT_EQ(e.sessions.size(), 11u);
  EXPECT_EQ(e.sessions[0].at("token"), "revoquee");

  // 1200 recent sessions push the count past sessions_max. Pruning keeps the newest, so the
  // revoked session, now the oldest, is dropped.
  for (int i = 0; i < 1200; ++i)
    e.sessions.push_back(nouvelle_session(compte, "recente-" + std::to_string(i), "", t));
  elaguer_sessions(e, t);
  ASSERT_EQ(e.sessions.size(), sessions_max);
  EXPECT_EQ(e.sessions.back().at("token"), "recente-1199");
  EXPECT_TRUE(std::none_of(e.sessions.begin(), e.sessions.end(),
                           [](const auto& s) { return s.at("token") == "revoquee"; }));
}

TEST(LanEmpreinte, VecteursConnus) {
  EXPECT_EQ(sha256_hexa(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sha256_hexa("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // 56 bytes: the length no longer fits in the last block.
  EXPECT_EQ(sha256_hexa("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  // A million bytes exercises many blocks processed in sequence.
  EXPECT_EQ(sha256_hexa(std::string(1'000'000, 'a')),
            "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

}  // namespace
}  // namespace korvel
