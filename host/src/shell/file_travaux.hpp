#pragma once
// A few worker threads for host commands, so a slow command never blocks the
// window. Joined on destruction: no thread outlives the shell.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace korvel {

class FileTravaux {
 public:
  explicit FileTravaux(std::size_t nombre);
  ~FileTravaux();
  FileTravaux(const FileTravaux&) = delete;
  FileTravaux& operator=(const FileTravaux&) = delete;

  void soumettre(std::function<void()> tache);

 private:
  void boucle();
  std::mutex verrou_;
  std::condition_variable signal_;
  std::deque<std::function<void()>> taches_;
  bool arret_ = false;
  std::vector<std::thread> fils_;
};

}  // namespace korvel
