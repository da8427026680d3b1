/*
 * A fixed pool of threads takes tasks from one queue guarded by a mutex. Destruction sets the stop
 * flag, wakes every thread and joins each one after the queue drains.
 */
#include "shell/file_travaux.hpp"

namespace korvel {

FileTravaux::FileTravaux(std::size_t nombre) {
  for (std::size_t i = 0; i < nombre; ++i) fils_.emplace_back([this] { boucle(); });
}

FileTravaux::~FileTravaux() {
  {
    std::lock_guard garde(verrou_);
    arret_ = true;
  }
  signal_.notify_all();
  for (auto& f : fils_) f.join();
}

void FileTravaux::soumettre(std::function<void()> tache) {
  {
    std::lock_guard garde(verrou_);
    taches_.push_back(std::move(tache));
  }
  signal_.notify_one();
}

void FileTravaux::boucle() {
  for (;;) {
    std::function<void()> tache;
    {
      std::unique_lock garde(verrou_);
      signal_.wait(garde, [this] { return arret_ || !taches_.empty(); });
      if (taches_.empty()) return;  // stopping and nothing left to run
      tache = std::move(taches_.front());
      taches_.pop_front();
    }
    // The task runs outside the lock, so other workers can take tasks and soumettre is not blocked
    // meanwhile.
    tache();
  }
}

}  // namespace korvel
