// A LAN server in a process of its own, for the tests that kill it:
//   korvel-essai-serveur <dossier d'état> <snapshot JSON | @fichier du snapshot>
// Listens on loopback, prints "PRET <port>" and serves until killed. The
// benchmark gives a large snapshot as a file (too long for one argument).
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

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
  for (;;) ::pause();
}
