#pragma once
// Writes wifi_state.json on a thread of its own, outside the state's mutex,
// so a login or a change never waits for another device's disk write.
//
// A request that changes the saved state asks for a write and gets a number.
// Writes are coalesced (one write carries every change asked for before it
// took the state) and made one after the other, so the file never goes back
// to an older state. Whoever must not answer before its change is on disk
// waits for its number.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "lan/etat.hpp"

namespace korvel {

class EcritureEtat {
 public:
  EcritureEtat(std::shared_ptr<std::mutex> verrou, std::shared_ptr<WifiState> etat,
               std::shared_ptr<const ReglagesServeur> reglages);
  // One last try for what is still asked for, then the thread ends.
  ~EcritureEtat();
  EcritureEtat(const EcritureEtat&) = delete;
  EcritureEtat& operator=(const EcritureEtat&) = delete;

  // Caller holds the state's mutex and has just changed what is saved: the
  // number of the write that will carry the change.
  std::uint64_t demander();
  // The number of the latest change asked for (0: none yet).
  std::uint64_t derniere_demande() const;
  bool ecrite(std::uint64_t numero) const;

  // Blocks until that write is on disk, at most `delai`; false if it is not.
  bool attendre(std::uint64_t numero, std::chrono::milliseconds delai);

  // When the write is already on disk, answers false and keeps nothing.
  // Otherwise keeps `suite` and calls it once, from the writer's thread, when
  // it is; `suite` must only hand work over (a post), never block. `boucle`
  // groups the waits of one event loop, to be forgotten before it goes.
  bool quand_ecrite(std::uint64_t numero, const void* boucle, std::function<void()> suite);
  // Drops the waits of that loop; none of them is running when it returns.
  void oublier(const void* boucle);

  // Files written so far (tests and benchmarks watch the coalescing).
  std::uint64_t ecritures() const;

  struct Noyau;

 private:
  std::shared_ptr<Noyau> noyau_;
  std::thread fil_;
};

}  // namespace korvel
