/*
 * Tests `/api/wifi/mutate` and the commands that pull and acknowledge the queued changes. The
 * `LanMutations` fixture logs in as gina in `SetUp`. Helpers build upsert bodies, read stored
 * records and tombstones under the state lock, and compare the queue's running byte count with the
 * sum of `taille_json` over its entries. The tests cover refusals that change nothing, version
 * conflicts and forced writes, repeated op_uuids, tombstones, queue retention until
 * acknowledgement across restarts, the bounded op_uuid list, racing writers and the queue's byte
 * bound.
 */
#include "lan_banc.hpp"

#include <fstream>
#include <set>
#include <thread>

#include "lan/json_outils.hpp"
#include "lan/reponse_http.hpp"
#include "lan/routes.hpp"
#include "lan/sessions.hpp"

namespace korvel {
namespace {

using banc::ServeurLan;

class LanMutations : public ServeurLan {
 protected:
  void SetUp() override {
    // Login needs the server that the base `SetUp` starts, so it comes after it.
    ServeurLan::SetUp();
    gina_ = connecter("gina");
  }
  // An empty token means gina's, so `muter` cannot send a request with no token at all.
  banc::Reponse muter(boost::json::object corps, const std::string& jeton = "") {
    return post("/api/wifi/mutate", corps, jeton.empty() ? gina_ : jeton);
  }
  // The keys in `extra` overwrite the defaults: passing "record" replaces the whole record, and
  // "table" the target table.
  boost::json::object upsert(std::string op, std::string id, boost::json::object extra = {}) {
    boost::json::object m{{"op_uuid", op}, {"type", "upsert"}, {"table", "commandes_couture"},
                          {"record", {{"id", id}, {"numero_commande", "N-" + op}}}};
    for (auto& [k, v] : extra) m[k] = v;
    return m;
  }
  // Returns null when no record has that id. `at` throws if the table itself is absent.
  boost::json::value enregistrement(const std::string& id) {
    return sous_verrou([&](WifiState& e) -> boost::json::value {
      for (const auto& r : e.tables.at("commandes_couture").as_array())
        if (r.at("id").as_string() == id) return r;
      return nullptr;
    });
  }
  // Counts tombstones with that id in every table, not only commandes_couture.
  std::size_t tombstones(const std::string& id) {
    return sous_verrou([&](WifiState& e) {
      std::size_t n = 0;
      for (const auto& t : e.tombstones) n += t.at("id").as_string() == id;
      return n;
    });
  }
  // A change whose record's notes weigh `octets`.
  boost::json::object lourd(const std::string& op, std::size_t octets) {
    return upsert(op, "id-" + op, {{"record", {{"id", "id-" + op}, {"notes", std::string(octets, 'n')}}}});
  }
  // The bound is set under the same lock that guards the state.
  void borner_file(std::size_t octets) {
    std::lock_guard garde(*rt_.verrou);
    rt_.reglages->octets_mutations_max = octets;
  }
  // The queue's size as counted along the way is what it weighs.
  void verifier_compte_file() {
    sous_verrou([](WifiState& e) {
      std::size_t octets = 0;
      for (const auto& m : e.mutations) octets += taille_json(m);
      EXPECT_EQ(e.octets_mutations, octets);
    });
  }
  std::string gina_;
};

// Each row names a role or a malformed body, with the expected status and message. lea and sam may
// not write, oscar may not delete, protected tables are refused, and missing fields each get their
// own message.
TEST_F(LanMutations, Refus) {
  const auto oscar = connecter("oscar"), lea = connecter("lea"), sam = connecter("sam");
  const boost::json::object suppression{{"op_uuid", "d1"}, {"type", "delete"}, {"table", "commandes_couture"}, {"id", "cmd-2"}};
  const struct {
    const char* nom;
    boost::json::object corps;
    std::string jeton;
    int statut;
    const char* erreur;
  } cas[] = {
      {"lecteur ecrit", upsert("o1", "n1"), lea, 403, "Rôle Lecteur : accès strictement en lecture seule."},
      {"lecteur supprime", suppression, lea, 403, "Rôle Lecteur : accès strictement en lecture seule."},
      {"sans role", upsert("o1", "n1"), sam, 403, "Rôle Lecteur : accès strictement en lecture seule."},
      {"operateur supprime", suppression, oscar, 403, "Rôle Opérateur : suppression réservée au Gestionnaire ou au Propriétaire."},
      {"sans table", {{"op_uuid", "o1"}, {"type", "upsert"}}, gina_, 400, "Paramètres de mutation incomplets (table/op_uuid)."},
      {"sans op_uuid", {{"table", "commandes_couture"}, {"type", "upsert"}}, gina_, 400, "Paramètres de mutation incomplets (table/op_uuid)."},
      {"table comptes", {{"op_uuid", "o1"}, {"type", "upsert"}, {"table", "comptes"}, {"record", {{"id", "c-proprio"}, {"role", "lecteur"}}}}, gina_, 400, "Table de mutation inconnue ou non autorisée."},
      {"table parametres", {{"op_uuid", "o1"}, {"type", "delete"}, {"table", "parametres"}, {"id", "structure"}}, gina_, 400, "Table de mutation inconnue ou non autorisée."},
      {"type inconnu", {{"op_uuid", "o1"}, {"type", "patch"}, {"table", "commandes_couture"}}, gina_, 400, "Type de mutation inconnu."},
      {"suppression sans id", {{"op_uuid", "o1"}, {"type", "delete"}, {"table", "commandes_couture"}}, gina_, 400, "Identifiant à supprimer manquant."},
      {"sans record", {{"op_uuid", "o1"}, {"type", "upsert"}, {"table", "commandes_couture"}, {"record", "x"}}, gina_, 400, "Enregistrement manquant."},
      {"record sans id", {{"op_uuid", "o1"}, {"type", "upsert"}, {"table", "commandes_couture"}, {"record", {{"id", 4}}}}, gina_, 400, "Identifiant d'enregistrement manquant."},
      {"jeton inconnu", upsert("o1", "n1"), "zzz", 401, "Session inconnue ou expirée."},
  };
  // The revision is taken before the refusals so the test can show afterwards that none of them
  // moved it.
  const auto revision = sous_verrou([](WifiState& e) { return e.revision; });
  for (const auto& c : cas) {
    const auto r = muter(c.corps, c.jeton);
    EXPECT_EQ(r.statut, c.statut) << c.nom;
    EXPECT_EQ(r.erreur(), c.erreur) << c.nom;
  }
  // Refused requests change nothing.
  sous_verrou([&](WifiState& e) {
    EXPECT_EQ(e.revision, revision);
    EXPECT_TRUE(e.mutations.empty());
    EXPECT_TRUE(e.applied_op_uuids.empty());
    EXPECT_FALSE(e.tables.contains("comptes"));
  });
  EXPECT_EQ(muter(upsert("o2", "n2"), oscar).statut, 200);  // an operator may write

  // "12abc" counts as 0: the body is not read and the request is an empty object.
  const auto texte = boost::json::serialize(upsert("o3", "n3"));
  // An invalid length reads as 0, so the body that follows is never parsed and the route sees an
  // empty object.
  const auto r = brut("POST /api/wifi/mutate HTTP/1.1\r\nAuthorization: Bearer " + gina_ +
                      "\r\nContent-Length: 12abc\r\n\r\n" + texte);
  EXPECT_EQ(r.statut, 400);
  EXPECT_EQ(r.erreur(), "Paramètres de mutation incomplets (table/op_uuid).");
}

TEST_F(LanMutations, VersionsEtConflits) {
  const char* base = "2026-01-01T00:00:00.000Z";
  // Stored version 3; base 2 is behind.
  auto r = muter(upsert("a", "cmd-1", {{"base_version", 2}}));
  EXPECT_EQ(r.statut, 409);
  const auto o = r.json();
  EXPECT_EQ(o.at("conflict"), true);
  EXPECT_EQ(o.at("erreur"), "Conflit de version : cette fiche a été modifiée ailleurs.");
  EXPECT_EQ(o.at("current").at("numero_commande"), "C-001");
  EXPECT_EQ(o.at("revision"), 1);

  // `force` skips the check: 3 becomes 4.
  r = muter(upsert("b", "cmd-1", {{"base_version", 2}, {"force", true}}));
  EXPECT_EQ(r.statut, 200);
  EXPECT_EQ(r.json().at("record").at("version_enregistrement"), 4);
  EXPECT_EQ(r.json().at("revision"), 2);

  // Stored 4 against base 7 gives 8, one past the larger of the two.
  r = muter(upsert("c", "cmd-1", {{"base_version", 7}}));
  const auto record = r.json().at("record").as_object();
  EXPECT_EQ(record.at("version_enregistrement"), 8);
  // Creation time kept, the rest stamped by the server.
  EXPECT_EQ(record.at("cree_le"), "2025-12-01T10:00:00.000Z");
  EXPECT_EQ(record.at("modifie_le"), base);
  EXPECT_EQ(record.at("op_uuid"), "c");
  EXPECT_EQ(record.at("est_formation"), false);
  EXPECT_EQ(enregistrement("cmd-1"), record);

  // Without base_version or with a string, no check; missing version counts as 1.
  r = muter(upsert("d", "cmd-2", {{"base_version", "0"}}));
  EXPECT_EQ(r.json().at("record").at("version_enregistrement"), 2);

  // A record the server does not have starts at 1 whatever the base, and its
  // tombstone goes.
  ASSERT_EQ(tombstones("cmd-9"), 1u);
  r = muter(upsert("e", "cmd-9", {{"base_version", 5}}));
  EXPECT_EQ(r.json().at("record").at("version_enregistrement"), 1);
  EXPECT_EQ(r.json().at("record").at("cree_le"), base);
  EXPECT_EQ(tombstones("cmd-9"), 0u);

  // A table that is missing is created; one that holds no list is replaced.
  EXPECT_EQ(post("/api/wifi/mutate", upsert("f", "m1", {{"table", "stock_mercerie"}}), gina_).statut, 200);
  // A table value that is not a list is replaced by a list holding the new record.
  sous_verrou([](WifiState& e) { e.tables["caisse_couture"] = "abime"; });
  EXPECT_EQ(muter(upsert("g", "p1", {{"table", "caisse_couture"}})).statut, 200);
  sous_verrou([](WifiState& e) {
    EXPECT_EQ(e.tables.at("stock_mercerie").as_array().size(), 1u);
    EXPECT_EQ(e.tables.at("caisse_couture").as_array().size(), 1u);
  });
}

TEST_F(LanMutations, IdempotenceSuppressionEtTirage) {
  // The first change takes the revision from 1 to 2. Sending the same op_uuid again only reports
  // that revision and leaves the record as first written.
  EXPECT_EQ(muter(upsert("u1", "n1")).json().at("revision"), 2);
  const auto encore = muter(upsert("u1", "n1-autre"));
  EXPECT_EQ(encore.corps, R"({"ok":true,"idempotent":true,"revision":2})");
  EXPECT_EQ(enregistrement("n1").at("numero_commande"), "N-u1");

  // The clock moves 1 ms so `deleted_at` ends in .001Z.
  avancer(1);
  const auto r = muter({{"op_uuid", "s1"}, {"type", "delete"}, {"table", "commandes_couture"}, {"id", "cmd-2"}});
  EXPECT_EQ(r.corps, R"({"ok":true,"revision":3})");
  EXPECT_TRUE(enregistrement("cmd-2").is_null());
  sous_verrou([](WifiState& e) {
    EXPECT_EQ(boost::json::serialize(e.tombstones.back()),
              R"({"table":"commandes_couture","id":"cmd-2","deleted_at":"2026-01-01T00:00:00.001Z","deleted_by":"gina"})");
  });
  // Deleting again leaves one tombstone; a record the table lacks is fine.
  muter({{"op_uuid", "s2"}, {"type", "delete"}, {"table", "commandes_couture"}, {"id", "cmd-2"}});
  EXPECT_EQ(tombstones("cmd-2"), 1u);

  // Three changes are queued (u1, s1, s2), each tagged with the user. Three changes after revision
  // 1 give revision 4.
  const auto pull = commande("tirer_mutations_wifi").as_object();
  const auto& mutations = pull.at("mutations").as_array();
  ASSERT_EQ(mutations.size(), 3u);
  EXPECT_EQ(mutations[0].at("type"), "upsert");
  EXPECT_EQ(mutations[0].at("utilisateur"), "gina");
  EXPECT_EQ(mutations[0].at("record").at("version_enregistrement"), 1);
  EXPECT_EQ(boost::json::serialize(mutations[1]),
            R"({"op_uuid":"s1","type":"delete","table":"commandes_couture","id":"cmd-2","utilisateur":"gina"})");
  EXPECT_EQ(pull.at("revision"), 4);
  EXPECT_EQ(pull.at("sessions").as_array().size(), 1u);
}

TEST_F(LanMutations, GardeesJusquALAcquittement) {
  for (const char* op : {"a1", "a2", "a3"}) ASSERT_EQ(muter(upsert(op, std::string("n-") + op)).statut, 200);
  using Ops = std::vector<std::string>;
  const auto tirees = [&] {
    Ops ops;
    const auto tirage = commande("tirer_mutations_wifi");
    for (const auto& m : tirage.at("mutations").as_array())
      ops.emplace_back(m.at("op_uuid").as_string());
    return ops;
  };
  const auto acquitter = [&](boost::json::array uuids) {
    return commande("acquitter_mutations_wifi", {{"opUuids", std::move(uuids)}});
  };
  // A page closed before its own write got them: the next pull hands them over again.
  EXPECT_EQ(tirees(), (Ops{"a1", "a2", "a3"}));
  EXPECT_EQ(tirees(), (Ops{"a1", "a2", "a3"}));

  // Unknown ids are ignored, and `restantes` counts what is still queued.
  EXPECT_EQ(acquitter({"a2", "inconnu"}), (boost::json::object{{"ok", true}, {"restantes", 2}}));
  EXPECT_EQ(tirees(), (Ops{"a1", "a3"}));
  EXPECT_EQ(acquitter({"inconnu", "a2"}).at("restantes"), 2);  // unknown or already gone: nothing changes
  EXPECT_EQ(acquitter({}).at("restantes"), 2);
  // The command is called directly so the test can send arguments that are missing, not a list, or
  // holding a non-string.
  TableCommandes table;
  enregistrer_commandes_wifi(table, rt_);
  for (const auto& args : {boost::json::object{}, boost::json::object{{"opUuids", "a1"}},
                           boost::json::object{{"opUuids", {"a1", 3}}}})
    EXPECT_EQ(table.executer("acquitter_mutations_wifi", args).erreur(), "Argument manquant ou invalide : opUuids");
  EXPECT_EQ(tirees(), (Ops{"a1", "a3"}));

  // The acknowledged change has left the file: after a restart only the
  // others come back, once each, and devices still see them.
  relancer();
  EXPECT_EQ(tirees(), (Ops{"a1", "a3"}));
  // After the restart, the acknowledged change's record is gone and an unacknowledged one is still
  // there.
  EXPECT_TRUE(enregistrement("n-a2").is_null());
  EXPECT_FALSE(enregistrement("n-a3").is_null());
  EXPECT_EQ(acquitter({"a1", "a3"}).at("restantes"), 0);
  relancer();
  EXPECT_EQ(tirees(), Ops{});
}

TEST_F(LanMutations, SnapshotSuitChaqueChangement) {
  const auto tables = [&] { return get("/api/wifi/snapshot", gina_).json().at("tables").at("commandes_couture").as_array(); };
  EXPECT_EQ(tables().size(), 2u);
  EXPECT_EQ(tables().size(), 2u);  // served again from the same revision
  muter(upsert("v1", "n1"));
  EXPECT_EQ(tables().size(), 3u);
  muter({{"op_uuid", "v2"}, {"type", "delete"}, {"table", "commandes_couture"}, {"id", "cmd-1"}});
  EXPECT_EQ(tables().size(), 2u);
  const auto r = get("/api/wifi/snapshot", gina_).json();
  EXPECT_EQ(r.at("tombstones").as_array().back().at("id"), "cmd-1");
  EXPECT_EQ(r.at("compte").at("pin_hash_hex"), "");
  // The principal's new snapshot has an empty commandes_couture. Still-queued changes are laid
  // over it: n1 is added back and the deletion of cmd-1 is applied, leaving one record.
  commande("maj_snapshot_wifi", {{"snapshotJson", R"({"tables":{"commandes_couture":[]}})"}});
  // The principal has not pulled yet: its snapshot is overlaid with the pending changes.
  EXPECT_EQ(boost::json::serialize(tables()).find("cmd-1"), std::string::npos);
  EXPECT_EQ(tables().size(), 1u);
}

TEST_F(LanMutations, OperationsRetenuesBornees) {
  // Direct calls, their saves left to the writer thread to coalesce: a
  // thousand connections and disk syncs would only slow the test down.
  const auto texte = [](int i, const char* type) {
    return boost::json::serialize(boost::json::object{
        {"op_uuid", "op-" + std::to_string(i)}, {"type", type}, {"table", "clientes_mesures"},
        {"id", "x" + std::to_string(i)}, {"record", {{"id", "x" + std::to_string(i)}}}});
  };
  // 1010 changes, alternating upsert and delete, are sent through `repondre` on this thread. The
  // retained ids run from op-10 to op-1009, so the ten oldest were dropped.
  for (int i = 0; i < 1010; ++i) {
    RequeteHttp q{"POST", "/api/wifi/mutate", "", gina_, 0, texte(i, i % 2 ? "delete" : "upsert"), false, ""};
    ASSERT_EQ(repondre(q, *rt_.verrou, *rt_.etat, *rt_.reglages, nullptr, rt_.ecriture.get()).statut, 200) << i;
  }
  sous_verrou([](WifiState& e) {
    ASSERT_EQ(e.applied_op_uuids.size(), op_uuids_max);
    EXPECT_EQ(e.applied_op_uuids.front(), "op-10");
    EXPECT_EQ(e.applied_op_uuids.back(), "op-1009");
  });
}

TEST_F(LanMutations, TrenteDeuxClientsMemeVersion) {
  // Everyone edits cmd-1 (version 3) from version 3: exactly one wins.
  std::vector<int> statuts(32);
  std::vector<std::thread> clients;
  for (int i = 0; i < 32; ++i)
    clients.emplace_back([&, i] {
      statuts[i] = muter(upsert("course-" + std::to_string(i), "cmd-1", {{"base_version", 3}})).statut;
    });
  for (auto& c : clients) c.join();
  EXPECT_EQ(std::count(statuts.begin(), statuts.end(), 200), 1);
  EXPECT_EQ(std::count(statuts.begin(), statuts.end(), 409), 31);

  // The winner's change is stored, queued once and counted once.
  const auto stocke = enregistrement("cmd-1");
  EXPECT_EQ(stocke.at("version_enregistrement"), 4);
  const auto pull = commande("tirer_mutations_wifi").as_object();
  ASSERT_EQ(pull.at("mutations").as_array().size(), 1u);
  EXPECT_EQ(pull.at("mutations").as_array()[0].at("record"), stocke);
  EXPECT_EQ(pull.at("revision"), 2);
  // Acknowledging here means the next round's pull counts only new changes.
  commande("acquitter_mutations_wifi", {{"opUuids", {stocke.at("op_uuid")}}});

  // 32 different records from 32 clients: none is lost.
  clients.clear();
  for (int i = 0; i < 32; ++i)
    clients.emplace_back([&, i] { statuts[i] = muter(upsert("neuf-" + std::to_string(i), "neuf-" + std::to_string(i))).statut; });
  for (auto& c : clients) c.join();
  EXPECT_EQ(std::count(statuts.begin(), statuts.end(), 200), 32);
  EXPECT_EQ(commande("tirer_mutations_wifi").as_object().at("mutations").as_array().size(), 32u);
  for (int i = 0; i < 32; ++i) EXPECT_FALSE(enregistrement("neuf-" + std::to_string(i)).is_null()) << i;
}

TEST_F(LanMutations, FileBorneeEnOctets) {
  // Each `lourd` change weighs a little over 10 000 bytes. Six fit in 65 536, and a seventh would
  // not, so it gets 503.
  borner_file(64 * 1024);
  int acceptees = 0;
  banc::Reponse r;
  while ((r = muter(lourd("p" + std::to_string(acceptees), 10'000))).statut == 200) ++acceptees;
  EXPECT_EQ(acceptees, 6);
  EXPECT_EQ(r.statut, 503);
  EXPECT_EQ(r.erreur(), message_occupe);
  EXPECT_NE(r.entetes.find("HTTP/1.1 503 Service Unavailable\r\n"), std::string::npos);
  verifier_compte_file();

  // At its bound exactly, even the smallest change waits, and is refused
  // whole, deletions too: nothing applied, nothing promised.
  const auto pleine = sous_verrou([](WifiState& e) { return e.octets_mutations; });
  // With the bound equal to the current total, any addition, however small, is refused.
  borner_file(pleine);
  const auto refus = upsert("de-trop", "cmd-1", {{"base_version", 3}});
  const auto suppression = boost::json::object{{"op_uuid", "sup"}, {"type", "delete"}, {"table", "commandes_couture"}, {"id", "cmd-2"}};
  const auto avant = sous_verrou([](WifiState& e) { return std::pair(e.revision, e.mutations.size()); });
  EXPECT_EQ(muter(refus).statut, 503);
  EXPECT_EQ(muter(suppression).statut, 503);
  sous_verrou([&](WifiState& e) {
    EXPECT_EQ(std::pair(e.revision, e.mutations.size()), avant);
    EXPECT_FALSE(op_uuid_applique(e, "de-trop"));
    EXPECT_FALSE(op_uuid_applique(e, "sup"));
  });
  EXPECT_EQ(enregistrement("cmd-1").at("version_enregistrement"), 3);
  EXPECT_FALSE(enregistrement("cmd-2").is_null());
  // A change already taken is still acknowledged when sent again.
  EXPECT_EQ(muter(lourd("p0", 10'000)).json().at("idempotent"), true);

  // The count comes back with the file after a restart.
  relancer();
  // The bound is set again after the restart before the count is checked.
  borner_file(pleine);
  verifier_compte_file();
  EXPECT_EQ(muter(refus).statut, 503);

  // An acknowledged pull makes room; the device's retry goes through.
  const auto tirees = commande("tirer_mutations_wifi").at("mutations").as_array();
  ASSERT_EQ(tirees.size(), 6u);
  // Acknowledging p0 and p1 frees about 20 000 bytes, so the queued edit and the deletion now fit.
  commande("acquitter_mutations_wifi", {{"opUuids", {"p0", "p1"}}});
  verifier_compte_file();
  EXPECT_EQ(muter(refus).statut, 200);
  EXPECT_EQ(muter(suppression).statut, 200);
  verifier_compte_file();
}

TEST_F(LanMutations, GrosChangementsEnParallele) {
  // A disk slower than every read time-out, and a queue that fills halfway.
  arreter_serveur(rt_);
  // Each state write sleeps 300 ms, longer than the 200 ms read time-out, and the queue is bounded
  // at 1 MiB.
  rt_.reglages->delai_lecture = std::chrono::milliseconds(200);
  rt_.reglages->avant_ecriture_etat = [](std::string_view) { std::this_thread::sleep_for(std::chrono::milliseconds(300)); };
  rt_.reglages->octets_mutations_max = 1 << 20;
  const auto statut = demarrer_serveur(rt_, port_, boost::json::serialize(banc::snapshot_type()));
  ASSERT_TRUE(statut.ok()) << statut.erreur();
  port_ = static_cast<std::uint16_t>(statut.valeur().at("port").to_number<int>());
  gina_ = connecter("gina");

  const struct {
    std::size_t octets;
    std::set<int> statuts;
  } tailles[] = {
      {1'000, {200, 503}}, {64'000, {200, 503}}, {200'000, {200, 503}}, {300'000, {413}},
  };
  constexpr int envois = 6;
  std::vector<int> statuts(std::size(tailles) * envois);
  std::vector<std::thread> fils;
  for (std::size_t t = 0; t < std::size(tailles); ++t)
    fils.emplace_back([&, t] {
      for (int i = 0; i < envois; ++i)
        statuts[t * envois + i] = muter(lourd("t" + std::to_string(t) + "-" + std::to_string(i), tailles[t].octets)).statut;
    });
  for (auto& f : fils) f.join();

  std::set<std::string> sur_disque;
  {
    // The state file is read straight from disk to see what was saved.
    std::ifstream f(dossier_ / "wifi_state.json", std::ios::binary);
    const auto fichier = boost::json::parse(std::string(std::istreambuf_iterator<char>(f), {}));
    for (const auto& m : fichier.at("mutations").as_array()) sur_disque.emplace(m.at("op_uuid").as_string());
  }
  std::set<std::string> tirees;
  const auto tirage = commande("tirer_mutations_wifi");
  for (const auto& m : tirage.at("mutations").as_array()) tirees.emplace(m.at("op_uuid").as_string());
  int acceptees = 0, occupees = 0;
  for (std::size_t t = 0; t < std::size(tailles); ++t)
    for (int i = 0; i < envois; ++i) {
      const auto op = "t" + std::to_string(t) + "-" + std::to_string(i);
      const int statut = statuts[t * envois + i];
      // Every connection answered, and a 200 only for a change kept and saved.
      EXPECT_TRUE(tailles[t].statuts.contains(statut)) << op << " : " << statut;
      // A 200 must match exactly the changes found both in the pull and in the saved file.
      EXPECT_EQ(statut == 200, tirees.contains(op)) << op;
      EXPECT_EQ(statut == 200, sur_disque.contains(op)) << op;
      acceptees += statut == 200;
      occupees += statut == 503;
    }
  EXPECT_GT(acceptees, 0);
  EXPECT_GT(occupees, 0);
  verifier_compte_file();
  // The running count never passes the 1 MiB bound.
  EXPECT_LE(sous_verrou([](WifiState& e) { return e.octets_mutations; }), std::size_t{1} << 20);
}

}  // namespace
}  // namespace korvel
