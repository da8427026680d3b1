// A device that already holds revision r is answered "unchanged" (304) or
// only what changed since r, through the same snapshot route.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "lan/api_comptes.hpp"
#include "lan_banc.hpp"

namespace korvel {
namespace {

using banc::ServeurLan;

// Fixture whose tests edit a local copy of the type snapshot, republish it as the principal would,
// and read the snapshot route as gina.
class LanRevisions : public ServeurLan {
 protected:
  // A session for gina is opened before every test; snapshot_ starts from the type snapshot and is
  // changed by the cases.
  void SetUp() override {
    ServeurLan::SetUp();
    gina_ = connecter("gina");
    snapshot_ = banc::snapshot_type();
  }
  // requete is appended to the path, for example "?depuis=3"; the If-None-Match header is sent
  // only when etiquettes is non-empty.
  banc::Reponse lire(const std::string& requete = "", const std::string& etiquettes = "") {
    return brut("GET /api/wifi/snapshot" + requete + " HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + gina_ + "\r\n" +
                (etiquettes.empty() ? "" : "If-None-Match: " + etiquettes + "\r\n") + "\r\n");
  }
  // Reads the server's revision while holding the state lock.
  std::uint64_t revision() {
    return sous_verrou([](WifiState& e) { return e.revision; });
  }
  // Publishes the whole of snapshot_ as the principal's new copy, through the maj_snapshot_wifi
  // command.
  void publier() { commande("maj_snapshot_wifi", {{"snapshotJson", boost::json::serialize(snapshot_)}}); }
  // Returns a reference into snapshot_, so edits made through it take effect at the next publier.
  boost::json::array& commandes() { return snapshot_["tables"].as_object()["commandes_couture"].as_array(); }
  // Posts a device mutation with gina's token; anything but 200 fails the test.
  void muter(boost::json::object corps) {
    const auto r = post("/api/wifi/mutate", corps, gina_);
    ASSERT_EQ(r.statut, 200) << r.corps;
  }
  // ++op_ gives every mutation a new op_uuid, "op-1", "op-2" and so on.
  void enregistrer(const char* table, const char* id, const char* valeur = "v") {
    muter({{"op_uuid", std::string("op-") + std::to_string(++op_)},
           {"type", "upsert"},
           {"table", table},
           {"record", {{"id", id}, {"valeur", valeur}}}});
  }
  void supprimer(const char* table, const char* id) {
    muter({{"op_uuid", std::string("op-") + std::to_string(++op_)}, {"type", "delete"}, {"table", table}, {"id", id}});
  }

  std::string gina_;
  boost::json::object snapshot_;
  int op_ = 0;
};

// "table:id,id table:id" — the ids of a delta's tables or removals, in order.
std::string ids(const boost::json::value& membre) {
  std::string texte;
  for (const auto& [table, liste] : membre.as_object()) {
    if (!texte.empty()) texte += ' ';
    texte += std::string(table) + ':';
    bool premier = true;
    for (const auto& v : liste.as_array()) {
      if (!premier) texte += ',';
      premier = false;
      // Removal lists hold bare ids and table lists hold records; for example {"t":["a","b"]}
      // gives "t:a,b".
      texte += std::string(v.is_string() ? v.as_string() : v.at("id").as_string());
    }
  }
  return texte;
}

// Each case acts once; the test then checks whether the revision rose and what a delta since the
// previous revision carries.
TEST_F(LanRevisions, DeltaDepuisLaRevisionTenue) {
  const struct {
    const char* nom;
    std::function<void()> agir;
    bool monte;
    const char* tables;
    const char* supprimes;
    // Most cases carry neither member, so both default to false.
    bool structure = false, tombstones = false;
  } cas[] = {
      {"republie tel quel", [&] { publier(); }, false, "", ""},
      {"modifiee par le principal",
       [&] {
         // The expected delta lists cmd-1 as changed and nothing as removed.
         commandes()[0].as_object()["numero_commande"] = "C-001-bis";
         publier();
       },
       true, "commandes_couture:cmd-1", ""},
      {"retiree par le principal",
       [&] {
         // Dropping the second record is expected to show up as cmd-2 among the removals.
         commandes().erase(commandes().begin() + 1);
         publier();
       },
       true, "", "commandes_couture:cmd-2"},
      {"structure",
       [&] {
         snapshot_["structure"].as_object()["devise"] = "EUR";
         publier();
       },
       true, "", "", true},
      {"enregistree par un appareil", [&] { enregistrer("clientes_mesures", "m1"); }, true, "clientes_mesures:m1", ""},
      {"supprimee par un appareil", [&] { supprimer("commandes_couture", "cmd-1"); }, true, "",
       "commandes_couture:cmd-1", false, true},
      {"modifiee puis supprimee",
       [&] {
         // Changed and then deleted within one step: only the removal and the tombstones reach the
         // delta.
         enregistrer("clientes_mesures", "m1", "autre");
         supprimer("clientes_mesures", "m1");
       },
       true, "", "clientes_mesures:m1", false, true},
      {"supprimee puis recreee",
       [&] {
         // Deleted and then recreated: m1 is back among the records and not among the removals,
         // but the tombstones still come with the delta.
         supprimer("clientes_mesures", "m1");
         enregistrer("clientes_mesures", "m1", "revenue");
         enregistrer("stock_mercerie", "s1");
       },
       true, "clientes_mesures:m1 stock_mercerie:s1", "", false, true},
      // The principal's copy still lacks the devices' changes: replayed over
      // it, the records are the same; only its tombstones are its own.
      {"republie sans les changements en attente", [&] { publier(); }, true, "", "", false, true},
  };
  for (const auto& c : cas) {
    const auto avant = revision();
    // The ETag the device holds is the old revision in quotes, for example "\"5\"" when avant is
    // 5.
    const auto etiquette = "\"" + std::to_string(avant) + "\"";
    c.agir();
    const auto apres = revision();
    EXPECT_EQ(apres > avant, c.monte) << c.nom;

    // When the revision did not move, the old ETag still matches and the server must answer 304.
    const auto r = lire("?depuis=" + std::to_string(avant), etiquette);
    // Every answer, 304 included, carries the current revision as its ETag.
    const auto nouvelle = "ETag: \"" + std::to_string(apres) + "\"\r\n";
    EXPECT_NE(r.entetes.find(nouvelle), std::string::npos) << c.nom << r.entetes;
    if (!c.monte) {
      EXPECT_EQ(r.statut, 304) << c.nom;
      // rfind with position 0 checks that the headers begin with this exact status line.
      EXPECT_EQ(r.entetes.rfind("HTTP/1.1 304 Not Modified\r\n", 0), 0u) << c.nom;
      EXPECT_EQ(r.corps, "") << c.nom;
      continue;
    }
    ASSERT_EQ(r.statut, 200) << c.nom;
    const auto delta = r.json();
    EXPECT_EQ(delta.at("revision"), apres) << c.nom;
    EXPECT_EQ(delta.at("depuis"), avant) << c.nom;
    EXPECT_EQ(ids(delta.at("tables")), c.tables) << c.nom;
    EXPECT_EQ(ids(delta.at("supprimes")), c.supprimes) << c.nom;
    EXPECT_EQ(delta.contains("structure"), c.structure) << c.nom;
    EXPECT_EQ(delta.contains("tombstones"), c.tombstones) << c.nom;
    EXPECT_EQ(delta.at("compte").at("identifiant"), "gina") << c.nom;

    // What the delta carries is what the whole snapshot holds now.
    const auto tout = lire().json();
    // Every record in the delta must also appear, unchanged, in the full snapshot read just after.
    for (const auto& [table, liste] : delta.at("tables").as_object())
      for (const auto& fiche : liste.as_array()) {
        const auto& complete = tout.at("tables").at(table).as_array();
        EXPECT_NE(std::find(complete.begin(), complete.end(), fiche), complete.end()) << c.nom << " " << table;
      }
    if (c.structure) EXPECT_EQ(delta.at("structure"), tout.at("structure")) << c.nom;
    if (c.tombstones) EXPECT_EQ(delta.at("tombstones"), tout.at("tombstones")) << c.nom;
    // Holding the new revision, the device now gets nothing.
    EXPECT_EQ(lire("?depuis=" + std::to_string(apres), "\"" + std::to_string(apres) + "\"").statut, 304) << c.nom;
  }
}

TEST_F(LanRevisions, SnapshotEntierSinonEtEtiquettes) {
  // A snapshot holding only structure; the revision is expected to reach 2 after it.
  commande("maj_snapshot_wifi", {{"snapshotJson", R"({"structure":{"devise":"XOF"}})"}});
  const auto rev = revision();
  ASSERT_EQ(rev, 2u);

  // No question asked: the answer of old, with only the ETag added.
  const auto attendu = sous_verrou([](WifiState& e) {
    return boost::json::serialize(boost::json::object{{"ok", true},
                                                      {"revision", e.revision},
                                                      {"structure", e.structure},
                                                      {"compte", vue_compte(e.comptes[1].as_object())},
                                                      {"tables", e.tables},
                                                      {"tombstones", e.tombstones}});
  });
  const auto tout = lire();
  // The exact header block, including Cache-Control: no-store and the ETag.
  EXPECT_EQ(tout.entetes, "HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: " +
                              std::to_string(attendu.size()) +
                              "\r\nCache-Control: no-store\r\nETag: \"2\"\r\nConnection: close\r\n");
  EXPECT_EQ(tout.corps, attendu);

  // A matching ETag in the If-None-Match list, weak or strong, gives 304 even with depuis present.
  // Unquoted values, "*" and "22" do not match "2". A depuis value that is not a plain number, is
  // ahead of the server or is too old gives the full snapshot. A delta also needs a valid depuis
  // and no matching ETag.
  const struct {
    const char* requete;
    const char* etiquettes;
    int statut;
    bool delta;
  } cas[] = {
      {"", "\"2\"", 304, false},
      {"", "W/\"2\"", 304, false},
      {"", "\"1\", W/\"2\"", 304, false},
      {"?depuis=0", "\"7\",\"2\"", 304, false},
      {"", "\"1\"", 200, false},
      {"", "2", 200, false},
      {"", "*", 200, false},
      {"", "\"22\"", 200, false},
      {"?depuis=1", "", 200, true},
      {"?a=b&depuis=2", "\"1\"", 200, true},
      {"?depuis=", "", 200, false},
      {"?depuis=abc", "", 200, false},
      {"?depuis=-1", "", 200, false},
      {"?depuis=+1", "", 200, false},
      {"?depuis=1x", "", 200, false},
      {"?depuis=3", "", 200, false},  // ahead of the server
      {"?depuis=99999999999999999999999", "", 200, false},
      {"?depuis=0", "", 200, false},  // before this run's first snapshot
  };
  for (const auto& c : cas) {
    const auto r = lire(c.requete, c.etiquettes);
    EXPECT_EQ(r.statut, c.statut) << c.requete << " " << c.etiquettes;
    // Whatever the answer, its ETag is the current revision.
    EXPECT_NE(r.entetes.find("ETag: \"2\"\r\n"), std::string::npos) << c.requete << " " << c.etiquettes;
    if (r.statut == 200) EXPECT_EQ(r.json().contains("depuis"), c.delta) << c.requete << " " << c.etiquettes;
    // Answers that are not deltas must equal the full body exactly.
    if (r.statut == 200 && !c.delta) EXPECT_EQ(r.corps, attendu) << c.requete << " " << c.etiquettes;
  }
  // Without a valid session the ETag is no pass.
  const auto refus = brut("GET /api/wifi/snapshot HTTP/1.1\r\nIf-None-Match: \"2\"\r\n\r\n");
  // A matching ETag without a token is still refused with 401.
  EXPECT_EQ(refus.statut, 401);

  // A restart: the history starts again past every revision of the last
  // run, so what devices held then gets the whole snapshot once.
  relancer();
  // Gina logs in again after the restart before the route is read.
  gina_ = connecter("gina");
  const auto nouvelle = revision();
  EXPECT_GT(nouvelle, rev);
  // Both an old revision and the last one of the previous run now get the full snapshot, with no
  // depuis member.
  for (const auto depuis : {rev - 1, rev}) {
    EXPECT_EQ(lire("", "\"" + std::to_string(depuis) + "\"").statut, 200) << depuis;
    EXPECT_FALSE(lire("?depuis=" + std::to_string(depuis)).json().contains("depuis")) << depuis;
  }
  // The new revision asks for a delta and gets one, and it echoes its depuis.
  EXPECT_EQ(lire("?depuis=" + std::to_string(nouvelle)).json().at("depuis"), nouvelle);
}

TEST_F(LanRevisions, UneCommandeChangeeParmiVingtMille) {
  // Twenty thousand more records, so a full snapshot is large.
  auto& liste = commandes();
  for (int i = 0; i < 20'000; ++i)
    liste.push_back(boost::json::object{{"id", "g-" + std::to_string(i)},
                                        {"numero_commande", "G-" + std::to_string(i)},
                                        {"nom_cliente", "Cliente " + std::to_string(i)}});
  publier();
  const auto avant = revision();
  // The middle record, index size/2, is the only one changed.
  auto& changee = liste[liste.size() / 2].as_object();
  changee["nom_cliente"] = "Cliente renommee";
  publier();
  // One publish with one change moves the revision by exactly one.
  ASSERT_EQ(revision(), avant + 1);

  const auto tout = lire();
  const auto delta = lire("?depuis=" + std::to_string(avant));
  EXPECT_EQ(ids(delta.json().at("tables")), "commandes_couture:" + std::string(changee.at("id").as_string()));
  // The delta must be under a thousandth of the full snapshot's size.
  EXPECT_LT(delta.corps.size() * 1000, tout.corps.size()) << delta.corps.size() << " / " << tout.corps.size();
}

}  // namespace
}  // namespace korvel
