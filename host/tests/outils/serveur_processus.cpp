// A LAN server in a process of its own, for the tests that kill it:
//   korvel-essai-serveur <dossier d'état> <snapshot JSON>
// Listens on loopback, prints "PRET <port>" and serves until killed.
#include <unistd.h>

#include <cstdio>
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
  const auto statut = demarrer_serveur(runtime, 0, argv[2]);
  if (!statut) {
    std::fprintf(stderr, "%s\n", statut.erreur().c_str());
    return 1;
  }
  std::printf("PRET %d\n", static_cast<int>(statut.valeur().at("port").to_number<int>()));
  std::fflush(stdout);
  for (;;) ::pause();
}
