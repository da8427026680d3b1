// A change a device was told is saved survives the server being killed.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>

#include "lan_banc.hpp"

// Declared here so posix_spawn can hand this process's own environment to the server it starts.
extern char** environ;

namespace korvel {
namespace {

using banc::Client;

// The server in a process of its own, killed with SIGKILL on request.
class ProcessusServeur {
 public:
  // Starts the server program named by KORVEL_ESSAI_SERVEUR with the state folder and the snapshot
  // as its two arguments, its standard output sent into a pipe, then blocks until the child prints
  // "PRET <port>" or closes that output. If the pipe, the spawn or the read fails, port_ stays 0,
  // which the test checks before going on.
  ProcessusServeur(const std::filesystem::path& dossier, const std::string& snapshot) {
    int tube[2];
    if (::pipe(tube) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, the write end becomes stdout and the read end is closed, so only the parent
    // reads the pipe.
    posix_spawn_file_actions_adddup2(&actions, tube[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, tube[0]);
    std::string programme = KORVEL_ESSAI_SERVEUR, d = dossier.string(), s = snapshot;
    char* argv[] = {programme.data(), d.data(), s.data(), nullptr};
    // A failed spawn leaves pid_ at -1, so tuer does nothing.
    if (posix_spawn(&pid_, programme.c_str(), &actions, nullptr, argv, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(tube[1]);
    // The parent's write end is already closed here; otherwise fscanf would never see end of file
    // if the child exited without printing.
    FILE* sortie = ::fdopen(tube[0], "r");
    int port = 0;
    if (sortie && std::fscanf(sortie, "PRET %d", &port) == 1) port_ = static_cast<std::uint16_t>(port);
    // fclose also closes tube[0], which fdopen took over.
    if (sortie) std::fclose(sortie);
  }
  ~ProcessusServeur() { tuer(); }
  // SIGKILL leaves the server no chance to write anything more. waitpid waits until the child is
  // really gone before the folder is reused, and resetting pid_ turns the destructor's second call
  // into a no-op.
  void tuer() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int statut = 0;
    ::waitpid(pid_, &statut, 0);
    pid_ = -1;
  }
  std::uint16_t port() const { return port_; }

 private:
  pid_t pid_ = -1;
  std::uint16_t port_ = 0;
};

// One request per fresh connection: the JSON body is serialized once so that Content-Length
// matches it, and the bearer header is added only when a token is given; the reply is read until
// the server closes, then split into status, headers and body.
banc::Reponse poster(std::uint16_t port, const std::string& chemin, const boost::json::value& corps,
                     const std::string& jeton = "") {
  const auto texte = boost::json::serialize(corps);
  Client c(port);
  c.envoyer("POST " + chemin + " HTTP/1.1\r\nHost: x\r\n" +
            (jeton.empty() ? "" : "Authorization: Bearer " + jeton + "\r\n") +
            "Content-Length: " + std::to_string(texte.size()) + "\r\n\r\n" + texte);
  return banc::decouper(c.tout_lire());
}

// Pulls as the principal application does, through a fresh command table bound to rt; the
// command's value is a JSON string, which is parsed into an object.
boost::json::object tirer(WifiRuntime& rt) {
  TableCommandes table;
  enregistrer_commandes_wifi(table, rt);
  const auto r = table.executer("tirer_mutations_wifi", {});
  EXPECT_TRUE(r.ok());
  return boost::json::parse(r.valeur().as_string()).as_object();
}

TEST(LanReprise, ChangementsAcquittesGardesJusquAuTirageAcquitteApresUnKill) {
  // The process id keeps concurrent runs apart, and the folder is emptied first so leftovers from
  // an earlier run cannot pass for saved state.
  const auto dossier = std::filesystem::temp_directory_path() / ("korvel-reprise-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dossier);
  const auto snapshot = boost::json::serialize(banc::snapshot_type());

  // i % 7 == 6 makes i = 6, 13, 20, 27, 34 and 41 deletes, so 36 of the 42 changes are upserts.
  constexpr int changements = 42;
  {
    ProcessusServeur serveur(dossier, snapshot);
    ASSERT_NE(serveur.port(), 0);
    const auto login = poster(serveur.port(), "/api/wifi/login", {{"identifiant", "gina"}, {"pin_hash_hex", "pin-gina"}});
    ASSERT_EQ(login.statut, 200) << login.corps;
    const std::string jeton(login.json().at("token").as_string());
    for (int i = 0; i < changements; ++i) {
      const boost::json::object mutation{
          {"op_uuid", "op-" + std::to_string(i)},
          {"type", i % 7 == 6 ? "delete" : "upsert"},
          {"table", "commandes_couture"},
          {"id", "cmd-" + std::to_string(i)},
          {"record", {{"id", "cmd-" + std::to_string(i)}, {"numero_commande", "C-" + std::to_string(i)}}}};
      // Each 200 is the acknowledgement the device receives, so each change must already be
      // durable when it arrives.
      ASSERT_EQ(poster(serveur.port(), "/api/wifi/mutate", mutation, jeton).statut, 200) << i;
    }
    serveur.tuer();  // no chance to save anything more
  }

  // The application starts again over the same folder.
  {
    WifiRuntime rt;
    rt.reglages->adresse_ecoute = "127.0.0.1";
    rt.reglages->sondes = {};
    // The same folder as the killed process, so its saved state is what gets reloaded.
    rt.reglages->dossier_etat = [dossier] { return dossier; };
    ASSERT_TRUE(demarrer_serveur(rt, 0, snapshot).ok());
    {
      // Devices see the changes before the principal has pulled them.
      std::lock_guard garde(*rt.verrou);
      // etat is read under rt.verrou. cmd-40 is an upsert (40 % 7 == 5), so it must be in the
      // table.
      const auto& commandes = rt.etat->tables.at("commandes_couture").as_array();
      EXPECT_NE(std::find_if(commandes.begin(), commandes.end(),
                             [](const auto& r) { return r.at("id") == "cmd-40"; }),
                commandes.end());
    }
    const auto premier = tirer(rt);
    const auto& mutations = premier.at("mutations").as_array();
    // All 42 changes come back, deletes included, in the order they were posted.
    ASSERT_EQ(mutations.size(), static_cast<std::size_t>(changements));
    boost::json::array acquittees;
    for (int i = 0; i < changements; ++i) {
      EXPECT_EQ(mutations[i].at("op_uuid").as_string(), "op-" + std::to_string(i));
      acquittees.push_back(mutations[i].at("op_uuid"));
    }
    TableCommandes table;
    enregistrer_commandes_wifi(table, rt);
    // Acknowledges every op_uuid the pull returned; the next pull must then be empty.
    EXPECT_TRUE(table.executer("acquitter_mutations_wifi", {{"opUuids", acquittees}}).ok());
    EXPECT_TRUE(tirer(rt).at("mutations").as_array().empty());
    arreter_serveur(rt);
  }
  {
    // Acknowledged means gone for good, restart or not.
    WifiRuntime rt;
    rt.reglages->adresse_ecoute = "127.0.0.1";
    rt.reglages->sondes = {};
    rt.reglages->dossier_etat = [dossier] { return dossier; };
    // A third start over the same folder shows that the acknowledgement itself was saved.
    ASSERT_TRUE(demarrer_serveur(rt, 0, snapshot).ok());
    EXPECT_TRUE(tirer(rt).at("mutations").as_array().empty());
    arreter_serveur(rt);
  }
  std::filesystem::remove_all(dossier);
}

}  // namespace
}  // namespace korvel
