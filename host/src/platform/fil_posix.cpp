#include <pthread.h>

#include "platform/fil.hpp"

namespace korvel::plateforme {

namespace {
void* lancer(void* p) {
  (*static_cast<const std::function<void()>*>(p))();
  return nullptr;
}
}  // namespace

bool executer_sur_fil(const std::function<void()>& tache, std::size_t taille_pile) {
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  pthread_attr_setstacksize(&attr, taille_pile);
  pthread_t fil;
  const int r = pthread_create(&fil, &attr, lancer, const_cast<std::function<void()>*>(&tache));
  pthread_attr_destroy(&attr);
  if (r != 0) return false;
  return pthread_join(fil, nullptr) == 0;
}

}  // namespace korvel::plateforme
