/*
 * Tests the account endpoints over HTTP: the info page, salt lookup, joining with an invitation
 * code, refused sign-ins, sign-in with a first-access credential change, and sign-out. Each test
 * checks exact statuses and JSON text, then reads the server state under its lock to see what
 * changed. The expected answers depend on the bench's seeded snapshot. The tirer_mutations_wifi
 * and maj_snapshot_wifi commands show how LAN changes reach the principal and how they survive a
 * fresh snapshot.
 */
#include "lan_banc.hpp"

namespace korvel {
namespace {

using banc::ServeurLan;

class LanComptes : public ServeurLan {
 protected:
  // Finds an invitation by exact code under the server's lock, and returns "" when none matches.
  std::string statut_invitation(const std::string& code) {
    return sous_verrou([&](WifiState& e) {
      for (const auto& i : e.invitations)
        if (i.at("code").as_string() == code) return std::string(i.at("statut").as_string());
      return std::string();
    });
  }
};

TEST_F(LanComptes, Info) {
  auto r = get("/api/wifi/info");
  EXPECT_EQ(r.statut, 200);
  // The body is compared as text, so key order and the first snapshot's revision of 1 are part of
  // the check.
  EXPECT_EQ(r.corps, R"({"mode_principal":true,"app_nom":"KORVEL Vestora","app_version":"1.0.1","structure_nom":"Atelier Awa","revision":1})");
  // A non-string organisation name makes the answer fall back to a default name.
  sous_verrou([](WifiState& e) { e.structure = boost::json::object{{"nomOrganisme", 12}}; });
  EXPECT_EQ(get("/api/wifi/info").json().at("structure_nom"), "Mon Entreprise");
}

TEST_F(LanComptes, Sel) {
  // Per the cases, %20 and + both decode to a space. With a repeated identifiant the first one is
  // used, trimmed and matched regardless of case. A malformed escape or an empty identifier is
  // answered like an unknown one, and a revoked account gets 403.
  const struct {
    const char* requete;
    int statut;
    const char* corps;
  } cas[] = {
      {"identifiant=Atelier%20Nord+X", 200, R"({"ok":true,"sel_hex":"sel-Atelier Nord X","a_mot_de_passe":true,"premier_acces":false})"},
      {"x=1&identifiant=%20GINA%20&identifiant=lea", 200, R"({"ok":true,"sel_hex":"sel-gina","a_mot_de_passe":false,"premier_acces":false})"},
      {"identifiant=paul", 200, R"({"ok":true,"sel_hex":"sel-Paul","a_mot_de_passe":true,"premier_acces":true})"},
      {"identifiant=inconnu", 404, R"({"ok":false,"erreur":"Identifiant collaborateur introuvable sur l'appareil maître."})"},
      {"identifiant=", 404, R"({"ok":false,"erreur":"Identifiant collaborateur introuvable sur l'appareil maître."})"},
      {"identifiant=%ZZ%C3", 404, R"({"ok":false,"erreur":"Identifiant collaborateur introuvable sur l'appareil maître."})"},
      {"identifiant=ines", 403, R"({"ok":false,"erreur":"Ce compte a été révoqué par le Propriétaire."})"},
  };
  for (const auto& c : cas) {
    const auto r = get(std::string("/api/wifi/salt?") + c.requete);
    EXPECT_EQ(r.statut, c.statut) << c.requete;
    EXPECT_EQ(r.corps, c.corps) << c.requete;
  }
  // With no query string at all, the answer is the same 404.
  EXPECT_EQ(get("/api/wifi/salt").statut, 404);
}

TEST_F(LanComptes, Rejoindre) {
  // Per the refusals, an empty code is not found, and a consumed or expired invitation gives 400.
  // A missing account gives 404, and a revoked account gives 403.
  const struct {
    const char* code;
    int statut;
    const char* erreur;
  } refus[] = {
      {"999999", 404, "Code d'invitation introuvable sur l'appareil maître."},
      {"", 404, "Code d'invitation introuvable sur l'appareil maître."},
      {"555555", 400, "Cette invitation a déjà été utilisée."},
      {"444444", 400, "Cette invitation de 15 minutes a expiré. Demandez-en une nouvelle au propriétaire."},
      {"666666", 404, "Compte collaborateur associé introuvable."},
      {"222222", 403, "Ce compte collaborateur a été révoqué."},
  };
  for (const auto& c : refus) {
    const auto r = post("/api/wifi/rejoindre", {{"code", c.code}});
    EXPECT_EQ(r.statut, c.statut) << c.code;
    EXPECT_EQ(r.erreur(), c.erreur) << c.code;
  }
  // The expired invitation is rewritten to "expiree" as a side effect of the refusal, while the
  // revoked account's invitation stays active.
  EXPECT_EQ(statut_invitation("444444"), "expiree");
  EXPECT_EQ(statut_invitation("222222"), "active");  // refused without a change

  // Accepted, trimmed, and still accepted the second time (not consumed yet);
  // the account is also found by identifier when the id is stale.
  for (const char* code : {" 111111 ", "111111", "333333"}) {
    // Invitation 333333 is accepted even though its collaborator id is stale, its identifier is
    // upper case and its expire_le_ms is 0. It resolves to the same account as 111111.
    const auto r = post("/api/wifi/rejoindre", {{"code", code}});
    EXPECT_EQ(r.statut, 200) << code;
    EXPECT_EQ(r.corps,
              R"({"ok":true,"identifiant":"oscar","nom_complet":"Nom oscar","role":"operateur","premier_acces":false,"a_mot_de_passe":false,"sel_hex":"sel-oscar"})");
  }
  // Joining only reserves the invitation; a later login consumes it.
  EXPECT_EQ(statut_invitation("111111"), "reservee");
  // The principal gets the invitation states at its next pull.
  const auto pull = commande("tirer_mutations_wifi").as_object();
  ASSERT_TRUE(pull.at("invitations_maj").is_array());
  EXPECT_TRUE(commande("tirer_mutations_wifi").as_object().at("invitations_maj").is_null());

  // A login with the code consumes it; joining with it again is refused.
  connecter("oscar", {{"code_invite", " 111111"}});
  // The login sent code_invite with a leading space; it was trimmed, and it consumed the
  // invitation.
  EXPECT_EQ(post("/api/wifi/rejoindre", {{"code", "111111"}}).erreur(), "Cette invitation a déjà été utilisée.");
}

TEST_F(LanComptes, ConnexionRefusee) {
  // Per the cases, an empty body reads as an unknown identifier, and the PIN must match exactly,
  // so a longer, empty or non-string one fails. An account with a password needs both the PIN and
  // the password. First access is refused with 400 when nouveau_mdp_hash_hex is missing, even with
  // correct credentials.
  const struct {
    const char* nom;
    boost::json::object corps;
    int statut;
    const char* erreur;
  } cas[] = {
      {"inconnu", {{"identifiant", "zoe"}, {"pin_hash_hex", "pin-zoe"}}, 401, "Identifiant introuvable sur l'appareil maître."},
      {"vide", {}, 401, "Identifiant introuvable sur l'appareil maître."},
      {"revoque", {{"identifiant", "ines"}, {"pin_hash_hex", "pin-ines"}}, 403, "Ce compte collaborateur a été révoqué par le Propriétaire."},
      {"pin faux", {{"identifiant", "gina"}, {"pin_hash_hex", "pin-gino"}}, 401, "Code PIN incorrect."},
      {"pin plus long", {{"identifiant", "gina"}, {"pin_hash_hex", "pin-gina0"}}, 401, "Code PIN incorrect."},
      {"pin vide", {{"identifiant", "gina"}, {"pin_hash_hex", ""}}, 401, "Code PIN incorrect."},
      {"pin non texte", {{"identifiant", "gina"}, {"pin_hash_hex", 12}}, 401, "Code PIN incorrect."},
      {"mot de passe faux", {{"identifiant", " Atelier NORD x "}, {"pin_hash_hex", "pin-Atelier Nord X"}, {"mot_de_passe_hash_hex", "mdp-sud"}}, 401, "Code PIN ou mot de passe incorrect."},
      {"mot de passe absent", {{"identifiant", "atelier nord x"}, {"pin_hash_hex", "pin-Atelier Nord X"}}, 401, "Code PIN ou mot de passe incorrect."},
      {"pin faux mot de passe bon", {{"identifiant", "atelier nord x"}, {"pin_hash_hex", "pin-X"}, {"mot_de_passe_hash_hex", "mdp-nord"}}, 401, "Code PIN ou mot de passe incorrect."},
      {"premier acces sans nouveaux", {{"identifiant", "paul"}, {"pin_hash_hex", "pin-Paul"}, {"mot_de_passe_hash_hex", "mdp-paul"}, {"nouveau_sel_hex", "s2"}, {"nouveau_pin_hash_hex", "p2"}}, 400,
       "Premier accès : vous devez définir votre nouveau mot de passe personnel (6+ caractères) et votre nouveau PIN à 6 chiffres."},
  };
  for (const auto& c : cas) {
    const auto r = post("/api/wifi/login", c.corps);
    EXPECT_EQ(r.statut, c.statut) << c.nom;
    EXPECT_EQ(r.erreur(), c.erreur) << c.nom;
  }
  // None of the refused attempts left a session behind.
  EXPECT_TRUE(sous_verrou([](WifiState& e) { return e.sessions.empty(); }));
  // A body that is not JSON reads as an empty object.
  EXPECT_EQ(brut("POST /api/wifi/login HTTP/1.1\r\nContent-Length: 5\r\n\r\n{oops").erreur(),
            "Identifiant introuvable sur l'appareil maître.");
}

TEST_F(LanComptes, ConnexionEtPremierAcces) {
  // An account without a password accepts any value.
  const auto r = post("/api/wifi/login", {{"identifiant", "GINA"}, {"pin_hash_hex", "pin-gina"}, {"mot_de_passe_hash_hex", "peu importe"},
                                          {"device_label", std::string(78, 'a') + "\xC3\xA9\xC3\xA9xyz"}});
  ASSERT_EQ(r.statut, 200);
  const auto o = r.json();
  // The token has 64 characters.
  EXPECT_EQ(o.at("token").as_string().size(), 64u);
  // The returned account has its secrets blanked: the salt, PIN and password hashes serialize as
  // empty strings.
  EXPECT_EQ(boost::json::serialize(o.at("compte")),
            R"({"id":"c-gina","identifiant":"gina","nom_complet":"Nom gina","sel_hex":"","pin_hash_hex":"","actif":true,"role":"gestionnaire","mot_de_passe_hash_hex":""})");
  EXPECT_EQ(o.at("structure").at("nomOrganisme"), "Atelier Awa");
  const auto session = sous_verrou([](WifiState& e) { return e.sessions.at(0).as_object(); });
  // 78 'a' plus two two-byte é make 80 characters, kept as 82 bytes, and "xyz" is dropped.
  EXPECT_EQ(session.at("device_label").as_string(), std::string(78, 'a') + "\xC3\xA9\xC3\xA9");  // 80 characters, not bytes
  // The session lasts 86,400,000 ms past the current clock.
  EXPECT_EQ(session.at("expire_le_ms").to_number<std::uint64_t>(), banc::debut_ms + 86'400'000);
  connecter("sam");  // no role on the account: the session shows "operateur"
  EXPECT_EQ(sous_verrou([](WifiState& e) { return e.sessions.back().at("role"); }), "operateur");

  // First access with the new credentials: stored, flagged for the principal,
  // and kept when a snapshot still carries the old ones.
  const auto jeton = connecter("Paul", {{"mot_de_passe_hash_hex", "mdp-paul"}, {"nouveau_sel_hex", "sel2"},
                                        {"nouveau_pin_hash_hex", "pin2"}, {"nouveau_mdp_hash_hex", "mdp2"}});
  EXPECT_FALSE(jeton.empty());
  // The salt lookup now shows the new salt, with first access cleared.
  EXPECT_EQ(get("/api/wifi/salt?identifiant=paul").corps, R"({"ok":true,"sel_hex":"sel2","a_mot_de_passe":true,"premier_acces":false})");
  // A snapshot still carrying the old credentials does not overwrite the change until the
  // principal has pulled it.
  commande("maj_snapshot_wifi", {{"snapshotJson", boost::json::serialize(banc::snapshot_type())}});
  EXPECT_EQ(get("/api/wifi/salt?identifiant=paul").json().at("sel_hex"), "sel2");
  // The pull carries the account with its new PIN hash and cleared flag.
  const auto pull = commande("tirer_mutations_wifi").as_object();
  bool trouve = false;
  for (const auto& c : pull.at("comptes_maj").as_array())
    if (c.at("id") == "c-paul") {
      trouve = true;
      EXPECT_EQ(c.at("pin_hash_hex"), "pin2");
      EXPECT_EQ(c.at("premier_acces"), false);
    }
  EXPECT_TRUE(trouve);
  // Once pulled, the account change is not handed over again.
  EXPECT_TRUE(commande("tirer_mutations_wifi").as_object().at("comptes_maj").is_null());
  // Once pulled, the next snapshot is the reference again.
  commande("maj_snapshot_wifi", {{"snapshotJson", boost::json::serialize(banc::snapshot_type())}});
  // After the pull, the snapshot is the reference again, so the old salt returns.
  EXPECT_EQ(get("/api/wifi/salt?identifiant=paul").json().at("sel_hex"), "sel-Paul");
}

TEST_F(LanComptes, Deconnexion) {
  const auto jeton = connecter("oscar");
  EXPECT_EQ(get("/api/wifi/snapshot", jeton).statut, 200);
  // Without a token, or with another one, nothing is revoked.
  EXPECT_EQ(post("/api/wifi/logout", boost::json::object{}).corps, R"({"ok":true})");
  EXPECT_EQ(post("/api/wifi/logout", boost::json::object{}, "autre").statut, 200);
  EXPECT_EQ(get("/api/wifi/snapshot", jeton).statut, 200);

  // Signing out with the session's own token revokes it, and the next authenticated request gets
  // 401.
  EXPECT_EQ(post("/api/wifi/logout", boost::json::object{}, jeton).corps, R"({"ok":true})");
  const auto r = get("/api/wifi/snapshot", jeton);
  EXPECT_EQ(r.statut, 401);
  EXPECT_EQ(r.erreur(), "Session révoquée par le Propriétaire.");
}

}  // namespace
}  // namespace korvel
