#include <pthread.h>

#include "platform/fil.hpp"

namespace korvel::plateforme {

namespace {
struct Travail {
  const std::function<void()>& tache;
  bool reussi = false;
};

// An exception must not leave the thread (that would abort the process): it
// counts as a failure the caller handles.
void* lancer(void* p) {
  auto* travail = static_cast<Travail*>(p);
  try {
    travail->tache();
    travail->reussi = true;
  } catch (...) {
  }
  return nullptr;
}
}  // namespace

bool executer_sur_fil(const std::function<void()>& tache, std::size_t taille_pile) {
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  pthread_attr_setstacksize(&attr, taille_pile);
  pthread_t fil;
  Travail travail{tache};
  const int r = pthread_create(&fil, &attr, lancer, &travail);
  pthread_attr_destroy(&attr);
  if (r != 0) return false;
  return pthread_join(fil, nullptr) == 0 && travail.reussi;
}

}  // namespace korvel::plateforme
