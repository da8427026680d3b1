/*
 * Counts failures per key in a hash map and keeps the keys in a list, most recent first. Each
 * entry holds an iterator into that list, so touching a key moves it to the front in constant
 * time, and a new key past capacity evicts the back one. echec raises the count and sets the
 * release time, attente reads it, and succes forgets the key.
 */
#include "lan/tentatives.hpp"

#include <algorithm>

namespace korvel {

std::uint64_t LimiteurTentatives::attente(std::string_view cle, std::uint64_t maintenant) const {
  const auto it = entrees_.find(std::string(cle));
  if (it == entrees_.end() || it->second.libre_a_ms <= maintenant) return 0;
  return it->second.libre_a_ms - maintenant;
}

void LimiteurTentatives::echec(std::string_view cle, std::uint64_t maintenant, std::uint32_t libres,
                               std::uint64_t oubli) {
  auto [it, nouvelle] = entrees_.try_emplace(std::string(cle));
  auto& e = it->second;
  if (nouvelle) {
    recents_.push_front(it->first);
    e.position = recents_.begin();
    // The new key is already at the front, so the back is the least recently seen key.
    if (entrees_.size() > capacite_) {
      entrees_.erase(recents_.back());
      recents_.pop_back();
    }
  } else {
    recents_.splice(recents_.begin(), recents_, e.position);
    // A quiet period longer than `oubli` resets the count before this failure is added.
    if (maintenant > e.dernier_ms + oubli) e.echecs = 0;
  }
  e.echecs += 1;
  e.dernier_ms = maintenant;
  if (e.echecs >= libres) {
    // With 5 free failures, the 5th waits 30 000 ms and the 6th waits 60 000 ms. The 10th would
    // wait 960 000 ms and is capped at 900 000. The limit of 20 doublings keeps the shift from
    // overflowing.
    const auto doublements = std::min<std::uint32_t>(e.echecs - libres, 20);
    e.libre_a_ms = maintenant + std::min(attente_max_ms, premiere_attente_ms << doublements);
  }
}

void LimiteurTentatives::succes(std::string_view cle) {
  const auto it = entrees_.find(std::string(cle));
  if (it == entrees_.end()) return;
  recents_.erase(it->second.position);
  entrees_.erase(it);
}

std::string message_trop_de_tentatives(std::uint64_t attente_ms) {
  // Rounds up, so 1 ms gives "1 secondes" and 30 000 ms gives 30.
  const auto secondes = (attente_ms + 999) / 1000;
  return "Trop de tentatives. Réessayez dans " + std::to_string(secondes) + " secondes.";
}

}  // namespace korvel
