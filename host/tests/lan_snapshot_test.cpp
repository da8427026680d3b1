/*
 * Tests how a snapshot pushed by the principal is merged into WifiState by appliquer_snapshot:
 * which members are replaced or ignored, when the revision rises, and what the revision history
 * records for deltas. Pending entries in e.mutations are replayed over incoming tables. The
 * comptes_modifies and invitations_modifiees flags keep the server's own edits until they are
 * pulled. Each test builds its own state or runtime. The last tests go through the command table
 * filled by enregistrer_commandes_wifi and compare JSON replies as exact strings.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/commandes.hpp"
#include "lan/commandes_wifi.hpp"
#include "lan/etat.hpp"
#include "lan/snapshot.hpp"

namespace korvel {
namespace {

// Parses a literal that must be a JSON object; as_object throws otherwise.
boost::json::object lire(const char* texte) { return boost::json::parse(texte).as_object(); }

TEST(LanSnapshot, MembresRemplacesOuIgnores) {
  WifiState e;
  // Members of the wrong kind are ignored and keep their defaults: a numeric app_version, or a
  // string for invitations. Tables given as an array leave the tables empty.
  appliquer_snapshot(e, lire(R"({"app_nom":"KORVEL Vestora","app_version":7,"structure":{"nomOrganisme":"A"},
                                 "comptes":[{"id":"c1"}],"invitations":"non","tombstones":[{"id":"t"}],"tables":[]})"));
  EXPECT_EQ(e.app_nom, "KORVEL Vestora");
  EXPECT_EQ(e.app_version, "1.2.0");  // not a text: kept
  // Absent from the snapshot, the package identifier keeps its default.
  EXPECT_EQ(e.identifiant_paquet, "com.korvel.app");
  EXPECT_EQ(boost::json::serialize(e.structure), R"({"nomOrganisme":"A"})");
  EXPECT_EQ(e.comptes.size(), 1u);
  EXPECT_TRUE(e.invitations.empty());
  EXPECT_EQ(e.tombstones.size(), 1u);
  EXPECT_TRUE(e.tables.empty());
  // This first application changed things, giving revision 1.
  EXPECT_EQ(e.revision, 1u);
  // An empty snapshot changes nothing: the call returns false and leaves the revision and the
  // accounts as they were.
  EXPECT_FALSE(appliquer_snapshot(e, {}));
  EXPECT_EQ(e.revision, 1u);
  EXPECT_EQ(e.comptes.size(), 1u);
}

// Each case changes one thing in a snapshot already applied: the revision
// rises only when a device would see it, and the history names the records.
TEST(LanSnapshot, RevisionSeulementQuandUnAppareilVoitUnChangement) {
  const auto base = lire(R"({"app_nom":"K","structure":{"devise":"FCFA"},"comptes":[{"id":"c1"}],"invitations":[],
    "tables":{"t":[{"id":"a","v":1},{"id":"b","v":1}],"u":[{"id":"x"}]},"tombstones":[]})");
  using Touches = std::vector<std::string>;
  const auto tables = [](boost::json::object& s) -> boost::json::object& { return s["tables"].as_object(); };
  const struct {
    const char* nom;
    std::function<void(boost::json::object&)> changer;
    bool monte;
    Touches touches;
    // monte is the expected return value. touches lists the records the history names, as
    // table/id. repart marks cases that restart the history, so a delta from before them is no
    // longer complete, and both the structure and tombstone revisions move.
    bool structure = false, tombstones = false, repart = false;
  } cas[] = {
      {"identique", [](auto&) {}, false, {}},
      {"ordre seul", [&](auto& s) { std::swap(tables(s)["t"].as_array()[0], tables(s)["t"].as_array()[1]); }, false, {}},
      {"membres dans un autre ordre", [&](auto& s) { tables(s)["t"].as_array()[0] = boost::json::object{{"v", 1}, {"id", "a"}}; }, false, {}},
      {"nombre de meme valeur", [&](auto& s) { tables(s)["t"].as_array()[0].as_object()["v"] = 1u; }, false, {}},
      {"nom", [](auto& s) { s["app_nom"] = "L"; }, true, {}},
      {"version", [](auto& s) { s["app_version"] = "2"; }, true, {}},
      {"paquet", [](auto& s) { s["identifiant_paquet"] = "p"; }, true, {}},
      {"structure", [](auto& s) { s["structure"].as_object()["devise"] = "EUR"; }, true, {}, true},
      {"comptes", [](auto& s) { s["comptes"].as_array()[0].as_object()["actif"] = true; }, true, {}},
      {"invitations", [](auto& s) { s["invitations"].as_array().push_back(boost::json::object{{"code", "1"}}); }, true, {}},
      {"tombstones", [](auto& s) { s["tombstones"].as_array().push_back(boost::json::object{{"id", "z"}}); }, true, {}, false, true},
      {"fiche modifiee", [&](auto& s) { tables(s)["t"].as_array()[1].as_object()["v"] = 2; }, true, {"t/b"}},
      {"fiche ajoutee", [&](auto& s) { tables(s)["u"].as_array().push_back(boost::json::object{{"id", "y"}}); }, true, {"u/y"}},
      {"fiche retiree", [&](auto& s) { tables(s)["t"].as_array().erase(tables(s)["t"].as_array().begin()); }, true, {"t/a"}},
      {"table retiree", [&](auto& s) { tables(s).erase("t"); }, true, {"t/a", "t/b"}},
      {"table nouvelle", [&](auto& s) { tables(s)["v"] = boost::json::array{boost::json::object{{"id", "n"}}}; }, true, {"v/n"}},
      {"table vide nouvelle", [&](auto& s) { tables(s)["v"] = boost::json::array(); }, true, {}},
      // What no id names can only go out whole: deltas start again.
      {"fiche sans id", [&](auto& s) { tables(s)["u"].as_array().push_back(boost::json::object{{"v", 1}}); }, true, {}, false, false, true},
      {"id en double", [&](auto& s) { tables(s)["u"].as_array().push_back(boost::json::object{{"id", "x"}, {"v", 2}}); }, true, {}, false, false, true},
      {"plus une liste", [&](auto& s) { tables(s)["u"] = "abime"; }, true, {}, false, false, true},
  };
  for (const auto& c : cas) {
    WifiState e;
    // Each case starts from a state with base already applied.
    ASSERT_TRUE(appliquer_snapshot(e, base));
    const auto avant = e.revision;
    auto snapshot = base;
    c.changer(snapshot);
    EXPECT_EQ(appliquer_snapshot(e, snapshot), c.monte) << c.nom;
    EXPECT_EQ(e.revision, avant + (c.monte ? 1 : 0)) << c.nom;
    auto& h = e.historique;
    // couvre(avant, now) tells whether the history can build a delta from avant. A restart of the
    // history breaks this.
    EXPECT_EQ(h.couvre(avant, e.revision), !c.repart) << c.nom;
    // A delta from the current revision is covered in every case, even after a restart.
    EXPECT_TRUE(h.couvre(e.revision, e.revision)) << c.nom;
    Touches touches;
    // Touched records are gathered as table/id and sorted, so the order of the history is not
    // checked.
    for (const auto& t : h.touches_depuis(avant)) touches.push_back(std::string(t.table) + "/" + std::string(t.id));
    std::sort(touches.begin(), touches.end());
    EXPECT_EQ(touches, c.touches) << c.nom;
    // The structure and tombstone revisions move past avant only when those members change or the
    // history restarts.
    EXPECT_EQ(h.revision_structure() > avant, c.structure || c.repart) << c.nom;
    EXPECT_EQ(h.revision_tombstones() > avant, c.tombstones || c.repart) << c.nom;
  }

  // A change the principal has not acknowledged is replayed over its older
  // copy: that copy again is no change.
  WifiState e;
  // One pending upsert that the principal has not yet acknowledged.
  e.mutations = boost::json::parse(R"([{"op_uuid":"1","type":"upsert","table":"t","record":{"id":"a","v":9}}])").as_array();
  appliquer_snapshot(e, base);
  // The replay already produced this content, so the second application finds no change and
  // returns false.
  EXPECT_FALSE(appliquer_snapshot(e, base));
}

TEST(LanSnapshot, HistoriqueBorne) {
  HistoriqueRevisions h;
  EXPECT_FALSE(h.couvre(0, 0));  // nothing applied yet in this process
  h.noter(1, "t", "avant");      // nor noted
  // repartir(5) restarts the history at revision 5, dropping the earlier note.
  h.repartir(5);
  // journal_max + 1 notes from revision 6 on. The first, id-0 at revision 6, is pushed out, so a
  // delta from 5 is incomplete but one from 6 is complete.
  for (std::size_t i = 0; i <= journal_max; ++i) h.noter(6 + i, "t", "id-" + std::to_string(i));
  const std::uint64_t derniere = 6 + journal_max;
  // The oldest change went: only from its revision on is a delta complete.
  EXPECT_FALSE(h.couvre(5, derniere));
  EXPECT_TRUE(h.couvre(6, derniere));
  // A start past the last revision is not covered.
  EXPECT_FALSE(h.couvre(derniere + 1, derniere));
  const auto touches = h.touches_depuis(6);
  ASSERT_EQ(touches.size(), journal_max);
  EXPECT_EQ(touches.front().id, "id-1");
  // touches_depuis(r) lists changes after r, so from derniere - 1 only the last note remains.
  EXPECT_EQ(h.touches_depuis(derniere - 1).size(), 1u);
}

TEST(LanSnapshot, ChangementsEnAttenteRejoues) {
  WifiState e;
  e.mutations = boost::json::parse(R"([
    {"op_uuid":"1","type":"upsert","table":"commandes_couture","record":{"id":"nouveau","v":1}},
    {"op_uuid":"2","type":"upsert","table":"commandes_couture","record":{"id":"a","v":2}},
    {"op_uuid":"3","type":"delete","table":"commandes_couture","id":"b"},
    {"op_uuid":"4","type":"upsert","table":"stock_mercerie","record":{"id":"s"}},
    {"op_uuid":"5","type":"upsert","table":"caisse_couture","record":{"id":"x"}},
    {"op_uuid":"6","type":"upsert","table":"commandes_couture"},
    {"op_uuid":"7","type":"delete","table":"","id":"a"},
    {"op_uuid":"8","type":"upsert","table":"commandes_couture","record":{"id":"nouveau","v":3}}
  ])")
                    .as_array();
  // The incoming table has duplicate ids. Op 2 replaces the first "a" in place, op 3 deletes both
  // "b" entries, and the second "a" stays. Op 5 (table not a list), op 6 (no record) and op 7
  // (empty table name) change nothing. Ops 1 and 8 both upsert "nouveau", which ends up appended
  // with v 3. The absent stock_mercerie table is created.
  appliquer_snapshot(e, lire(R"({"tables":{
    "commandes_couture":[{"id":"a","v":1},{"id":"b"},{"id":"a","v":"double"},{"id":"b"}],
    "caisse_couture":{"pas":"une liste"}}})"));
  EXPECT_EQ(boost::json::serialize(e.tables),
            R"({"commandes_couture":[{"id":"a","v":2},{"id":"a","v":"double"},{"id":"nouveau","v":3}],)"
            R"("caisse_couture":{"pas":"une liste"},"stock_mercerie":[{"id":"s"}]})");
}

TEST(LanSnapshot, ModificationsDuServeurProtegees) {
  WifiState e;
  e.comptes = boost::json::parse(R"([{"id":"c1","sel_hex":"nouveau","actif":true}])").as_array();
  e.invitations = boost::json::parse(R"([{"code":"1","statut":"consommee"}])").as_array();
  e.sessions = boost::json::parse(R"([{"token":"t","compte_id":"c1","revoquee":false}])").as_array();
  // These flags mark accounts and invitations as edited by the server since the last pull.
  e.comptes_modifies = e.invitations_modifiees = true;
  const auto snapshot =
      R"({"comptes":[{"id":"c1","sel_hex":"ancien","actif":true}],"invitations":[{"code":"1","statut":"active"}]})";
  // While flagged, the snapshot's older copies do not overwrite the server's.
  appliquer_snapshot(e, lire(snapshot));
  EXPECT_EQ(e.comptes[0].at("sel_hex"), "nouveau");
  EXPECT_EQ(e.invitations[0].at("statut"), "consommee");

  e.comptes_modifies = e.invitations_modifiees = false;  // pulled
  appliquer_snapshot(e, lire(snapshot));
  EXPECT_EQ(e.comptes[0].at("sel_hex"), "ancien");
  EXPECT_EQ(e.invitations[0].at("statut"), "active");
  // The snapshot carries no sessions, so the stored session is left as it was.
  EXPECT_EQ(e.sessions[0].at("revoquee"), false);
}

TEST(LanSnapshot, CommandeDeMiseAJour) {
  WifiRuntime rt;
  TableCommandes table;
  enregistrer_commandes_wifi(table, rt);
  // snapshotJson is JSON text inside a string argument, and the command parses it.
  auto r = table.executer("maj_snapshot_wifi", lire(R"({"snapshotJson":"{\"app_nom\":\"V\"}"})"));
  ASSERT_TRUE(r.ok());
  // The reply is itself serialized JSON text, compared byte for byte.
  EXPECT_EQ(r.valeur().as_string(), R"({"ok":true,"revision":1})");

  // Truncated JSON fails with a prefixed parse error and leaves the state from the previous call
  // intact.
  r = table.executer("maj_snapshot_wifi", lire(R"({"snapshotJson":"{\"app_nom\":"})"));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.erreur().rfind("Snapshot JSON invalide : ", 0), 0u) << r.erreur();
  EXPECT_EQ(rt.etat->revision, 1u);
  EXPECT_EQ(rt.etat->app_nom, "V");
  // A missing argument gets its own error.
  EXPECT_EQ(table.executer("maj_snapshot_wifi", {}).erreur(), "Argument manquant ou invalide : snapshotJson");

  // Nothing pending: an empty pull.
  r = table.executer("tirer_mutations_wifi", {});
  EXPECT_EQ(r.valeur().as_string(),
            R"({"mutations":[],"comptes_maj":null,"invitations_maj":null,"sessions":[],"revision":1})");
}

TEST(LanSnapshot, TablesRemplaceesRenduesEtModifiables) {
  WifiRuntime rt;
  TableCommandes table;
  enregistrer_commandes_wifi(table, rt);
  const auto maj = [&](const char* texte) {
    return table.executer("maj_snapshot_wifi", boost::json::object{{"snapshotJson", texte}});
  };
  ASSERT_TRUE(maj(R"({"comptes":[{"id":"c1"}],"structure":{"devise":"FCFA"},"tables":{"t":[{"id":"a","v":1}]}})").ok());
  // A change lands in tables that came from a snapshot, and stays until the next one.
  boost::json::object changement{{"type", "upsert"}, {"table", "t"}, {"record", {{"id", "b"}, {"v", 2}}}};
  // An upsert with a new id appends the record at the end of its table.
  rejouer_mutations(rt.etat->tables, boost::json::array{changement});
  EXPECT_EQ(boost::json::serialize(rt.etat->tables), R"({"t":[{"id":"a","v":1},{"id":"b","v":2}]})");
  // Only the tables keep the parser's memory: small members own theirs, so
  // they never hold a whole snapshot's worth of it alive.
  EXPECT_EQ(rt.etat->comptes.storage().get(), boost::json::storage_ptr().get());
  EXPECT_EQ(rt.etat->structure.storage().get(), boost::json::storage_ptr().get());

  // A snapshot holding only tables replaces the whole tables object and leaves the accounts as
  // they were.
  ASSERT_TRUE(maj(R"({"tables":{"u":[]}})").ok());
  EXPECT_EQ(boost::json::serialize(rt.etat->tables), R"({"u":[]})");
  EXPECT_EQ(boost::json::serialize(rt.etat->comptes), R"([{"id":"c1"}])");

  boost::json::object remplacees;
  // The optional third argument receives the tables that were replaced.
  appliquer_snapshot(*rt.etat, boost::json::object{{"tables", {{"v", boost::json::array()}}}}, &remplacees);
  EXPECT_EQ(boost::json::serialize(remplacees), R"({"u":[]})");
  EXPECT_EQ(boost::json::serialize(rt.etat->tables), R"({"v":[]})");
}

}  // namespace
}  // namespace korvel
