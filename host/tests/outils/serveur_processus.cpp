// A LAN server in a process of its own, for the tests that kill it:
//   korvel-essai-serveur <dossier d'état> <snapshot JSON | @fichier du snapshot>
// Listens on loopback, prints "PRET <port>" and serves until killed. The
// benchmark gives a large snapshot as a file (too long for one argument);
// each line "@fichier" on its standard input is then pushed as the owner's
// window pushes a snapshot (maj_snapshot_wifi), answered "REVISION <n>".
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "app/commandes.hpp"
#include "lan/commandes_wifi.hpp"
#include "lan/serveur.hpp"

int main(int argc, char** argv) {
  using namespace korvel;
  if (argc != 3) return 2;
  WifiRuntime runtime;
  auto& r = *runtime.reglages;
  r.adresse_ecoute = "127.0.0.1";
  r.sondes = {};
  r.dossier_etat = [dossier = std::filesystem::path(argv[1])] { return dossier; };
  std::string snapshot = argv[2];
  if (snapshot.starts_with('@')) {
    std::ifstream f(snapshot.substr(1), std::ios::binary);
    snapshot.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
  const auto statut = demarrer_serveur(runtime, 0, snapshot);
  if (!statut) {
    std::fprintf(stderr, "%s\n", statut.erreur().c_str());
    return 1;
  }
  std::printf("PRET %d\n", static_cast<int>(statut.valeur().at("port").to_number<int>()));
  std::fflush(stdout);
  TableCommandes commandes;
  enregistrer_commandes_wifi(commandes, runtime);
  std::string ligne;
  while (std::getline(std::cin, ligne)) {
    if (!ligne.starts_with('@')) continue;
    std::ifstream f(ligne.substr(1), std::ios::binary);
    const std::string texte((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    const auto r = commandes.executer("maj_snapshot_wifi", boost::json::object{{"snapshotJson", texte}});
    std::printf("REVISION %s\n", r.ok() ? boost::json::serialize(r.valeur()).c_str() : r.erreur().c_str());
    std::fflush(stdout);
  }
  // Without input (a test, a closed pipe) it serves until killed.
  for (;;) ::pause();
}
