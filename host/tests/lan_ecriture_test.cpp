// The state file is written by its own thread, outside the server's lock:
// bursts are coalesced, always in order, and a change is acknowledged only
// once the file holding it is on disk.
#include "lan_banc.hpp"

#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>

#include "lan/ecriture_etat.hpp"

namespace korvel {
namespace {

using banc::ServeurLan;
using namespace std::chrono_literals;

class LanEcriture : public ServeurLan {
 protected:
  boost::json::object upsert(const std::string& op) {
    return {{"op_uuid", op},
            {"type", "upsert"},
            {"table", "commandes_couture"},
            {"record", {{"id", "id-" + op}, {"numero_commande", "N-" + op}}}};
  }
  // The applied operations the file on disk holds right now. On Windows the
  // file cannot be opened for the instant another write replaces it: a file
  // that cannot be read is read again, a file read without the change is not.
  std::vector<std::string> ops_sur_disque(const std::filesystem::path& fichier) {
    boost::json::value v;
    for (int essai = 0; essai < 50; ++essai) {
      std::ifstream f(fichier, std::ios::binary);
      const std::string texte((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
      boost::system::error_code ec;
      v = boost::json::parse(texte, ec);
      if (f && !ec) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::vector<std::string> ops;
    if (!v.is_object() || !v.as_object().contains("applied_op_uuids")) return ops;
    for (const auto& u : v.at("applied_op_uuids").as_array()) ops.emplace_back(u.as_string());
    return ops;
  }
  static bool contient(const std::vector<std::string>& ops, const std::string& op) {
    return std::find(ops.begin(), ops.end(), op) != ops.end();
  }
};

TEST_F(LanEcriture, RafaleEcriteEnPeuDeFoisEtDansLOrdre) {
  // A disk slower than the burst: the first write of it lasts until every
  // change has been accepted in memory. Every text written is noted.
  constexpr int appareils = 24;
  // Long enough time-outs for the first answers to wait for the last change.
  arreter_serveur(rt_);
  rt_.reglages->delai_lecture = 20s;
  rt_.reglages->delai_requete = 30s;
  const auto statut = demarrer_serveur(rt_, port_, boost::json::serialize(banc::snapshot_type()));
  ASSERT_TRUE(statut.ok()) << statut.erreur();
  port_ = static_cast<std::uint16_t>(statut.valeur().at("port").to_number<int>());
  std::mutex verrou;
  std::vector<std::uint64_t> revisions;
  std::atomic<std::uint64_t> retenir_jusqu_a{0};
  rt_.reglages->avant_ecriture_etat = [&](std::string_view texte) {
    {
      std::lock_guard garde(verrou);
      revisions.push_back(boost::json::parse(texte).at("revision").to_number<std::uint64_t>());
    }
    for (int i = 0; i < 1000 && rt_.ecriture->derniere_demande() < retenir_jusqu_a; ++i)
      std::this_thread::sleep_for(10ms);
  };
  const auto jeton = connecter("gina");
  const auto avant = rt_.ecriture->ecritures();
  retenir_jusqu_a = rt_.ecriture->derniere_demande() + appareils;

  std::atomic<int> acquittes{0}, acquittes_sans_fichier{0};
  std::vector<std::thread> fils;
  for (int i = 0; i < appareils; ++i)
    fils.emplace_back([&, i] {
      const auto op = "rafale-" + std::to_string(i);
      if (post("/api/wifi/mutate", upsert(op), jeton).statut != 200) return;
      acquittes += 1;
      // Whatever the order, the 200 comes after the file holding the change.
      if (!contient(ops_sur_disque(dossier_ / "wifi_state.json"), op)) acquittes_sans_fichier += 1;
    });
  for (auto& f : fils) f.join();

  EXPECT_EQ(acquittes, appareils);
  EXPECT_EQ(acquittes_sans_fichier, 0);
  const auto ecritures = rt_.ecriture->ecritures() - avant;
  EXPECT_GE(ecritures, 1u);
  EXPECT_LE(ecritures, 3u) << "bursts are coalesced";
  std::lock_guard garde(verrou);
  EXPECT_TRUE(std::is_sorted(revisions.begin(), revisions.end())) << "an older state never follows a newer one";
  EXPECT_EQ(revisions.back(), sous_verrou([](WifiState& e) { return e.revision; }));
  const auto sur_disque = ops_sur_disque(dossier_ / "wifi_state.json");
  for (int i = 0; i < appareils; ++i) EXPECT_TRUE(contient(sur_disque, "rafale-" + std::to_string(i))) << i;
}

TEST_F(LanEcriture, UnDisqueLentNeRetientPasLesAutresAppareils) {
  // Read time-outs far shorter than the disk's stall: the change waits for
  // the disk on its own budget, and is still answered.
  arreter_serveur(rt_);
  rt_.reglages->delai_lecture = 200ms;
  rt_.reglages->delai_requete = 400ms;
  const auto statut_serveur = demarrer_serveur(rt_, port_, boost::json::serialize(banc::snapshot_type()));
  ASSERT_TRUE(statut_serveur.ok()) << statut_serveur.erreur();
  port_ = static_cast<std::uint16_t>(statut_serveur.valeur().at("port").to_number<int>());
  rt_.ecriture->attendre(rt_.ecriture->derniere_demande(), 5s);
  std::mutex verrou;
  std::condition_variable signal;
  bool libere = false, en_ecriture = false;
  std::atomic<bool> bloquer{false};
  // Set while the writer's thread waits (the bench saw its first write
  // through); armed once signed in.
  rt_.reglages->avant_ecriture_etat = [&](std::string_view) {
    if (!bloquer) return;
    std::unique_lock garde(verrou);
    en_ecriture = true;
    signal.notify_all();
    signal.wait_for(garde, 10s, [&] { return libere; });
  };

  const auto jeton = connecter("gina");
  bloquer = true;
  std::atomic<int> statut{-1};
  std::thread changement([&] { statut = post("/api/wifi/mutate", upsert("lent"), jeton).statut; });
  {
    std::unique_lock garde(verrou);
    ASSERT_TRUE(signal.wait_for(garde, 10s, [&] { return en_ecriture; }));
  }
  // The disk is stuck mid-write: reads and sign-ins still answer, and the
  // change is not acknowledged yet.
  EXPECT_EQ(get("/api/wifi/snapshot", jeton).statut, 200);
  EXPECT_EQ(get("/api/wifi/info").statut, 200);
  std::this_thread::sleep_for(600ms);  // past every time-out of the connection but the disk's
  EXPECT_EQ(statut, -1);
  {
    std::lock_guard garde(verrou);
    libere = true;
  }
  signal.notify_all();
  changement.join();
  EXPECT_EQ(statut, 200);
}

TEST_F(LanEcriture, UnDisqueQuiRefuseNAcquitteRien) {
  const auto obstacle = dossier_ / "etat";
  rt_.reglages->dossier_etat = [obstacle] { return obstacle; };
  const auto jeton = connecter("gina");
  // The state folder's place is then taken by a file: every write fails.
  std::filesystem::remove_all(obstacle);
  std::ofstream(obstacle) << "x";

  // Past the disk's budget, "try again" rather than a 200 for an unsaved
  // change or silence; nothing in it says the change was taken.
  rt_.reglages->delai_disque = 500ms;
  const auto occupe = post("/api/wifi/mutate", upsert("refus"), jeton);
  EXPECT_EQ(occupe.statut, 503);
  EXPECT_EQ(
      occupe.corps,
      R"({"ok":false,"erreur":"Le poste principal est occupé à enregistrer les changements : réessayez dans un instant."})");
  EXPECT_NE(occupe.entetes.find("HTTP/1.1 503 Service Unavailable\r\n"), std::string::npos);

  std::filesystem::remove(obstacle);  // room again: the writer's next try succeeds
  banc::Reponse r;
  for (int essai = 0; essai < 20 && r.statut != 200; ++essai) r = post("/api/wifi/mutate", upsert("refus"), jeton);
  EXPECT_EQ(r.statut, 200);
  EXPECT_EQ(r.json().at("idempotent"), true);
  EXPECT_TRUE(contient(ops_sur_disque(obstacle / "wifi_state.json"), "refus"));
}

}  // namespace
}  // namespace korvel
