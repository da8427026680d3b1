#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "platform/ouvreur.hpp"

extern char** environ;

namespace korvel::plateforme {

Resultat<Rien> ouvrir_avec_application_par_defaut(const std::string& cible) {
  std::string programme = "xdg-open";
  char* argv[] = {programme.data(), const_cast<char*>(cible.c_str()), nullptr};
  pid_t pid = 0;
  const int r = posix_spawnp(&pid, programme.c_str(), nullptr, nullptr, argv, environ);
  if (r != 0) return Resultat<Rien>::echec(std::strerror(r));
  // Reap the opener when it ends so it never lingers as a zombie.
  std::thread([pid] {
    int statut = 0;
    while (waitpid(pid, &statut, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return Resultat<Rien>::succes({});
}

}  // namespace korvel::plateforme
