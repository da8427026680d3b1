/*
 * Starts "/bin/sleep 60" with posix_spawn, recording whether the spawn succeeded and the child's
 * pid; the destructor kills and reaps only a child that started.
 */
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include "outils/enfant.hpp"

extern char** environ;

namespace korvel::essai {

// posix_spawn passes on every descriptor not marked close-on-exec.
ProgrammeEnfant::ProgrammeEnfant() {
  char programme[] = "/bin/sleep";
  char duree[] = "60";
  char* argv[] = {programme, duree, nullptr};
  pid_t pid = 0;
  lance_ = posix_spawn(&pid, programme, nullptr, nullptr, argv, environ) == 0;
  identifiant_ = pid;
}

ProgrammeEnfant::~ProgrammeEnfant() {
  // Waiting after SIGKILL reaps the child, so no zombie is left behind in the test process.
  if (!lance_) return;
  ::kill(static_cast<pid_t>(identifiant_), SIGKILL);
  int statut = 0;
  ::waitpid(static_cast<pid_t>(identifiant_), &statut, 0);
}

}  // namespace korvel::essai
