#pragma once
// Throttling of sign-in and join attempts, per identifier and per address:
// after a few failures each new try waits, the wait doubling up to a bound.
// Kept in memory and bounded: the least recently seen keys go first.
#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>

namespace korvel {

class LimiteurTentatives {
 public:
  // Failures of one identifier, or wrong invitation codes from one address,
  // before any wait.
  static constexpr std::uint32_t echecs_libres = 5;
  // One address may be a tablet the whole workshop signs in on: more room
  // for sign-ins, still far from what guessing needs.
  static constexpr std::uint32_t echecs_libres_adresse = 20;
  static constexpr std::uint64_t premiere_attente_ms = 30'000;
  static constexpr std::uint64_t attente_max_ms = 900'000;    // 15 minutes
  static constexpr std::uint64_t oubli_ms = 3'600'000;        // a quiet hour clears the count
  // Wrong invitation codes across every address: a Wi-Fi lets anyone take
  // many addresses, so the server counts them all together too.
  static constexpr std::uint32_t codes_faux_libres = 30;
  static constexpr std::uint64_t oubli_codes_ms = 600'000;  // ten quiet minutes clear that count

  explicit LimiteurTentatives(std::size_t capacite = 20'000) : capacite_(capacite) {}

  // Milliseconds before the key may try again; 0 when it may now.
  std::uint64_t attente(std::string_view cle, std::uint64_t maintenant) const;
  // `oubli`: quiet time after which the key's failures no longer count.
  void echec(std::string_view cle, std::uint64_t maintenant, std::uint32_t libres = echecs_libres,
             std::uint64_t oubli = oubli_ms);
  void succes(std::string_view cle);
  std::size_t taille() const { return entrees_.size(); }

 private:
  struct Entree {
    std::uint32_t echecs = 0;
    std::uint64_t dernier_ms = 0;
    std::uint64_t libre_a_ms = 0;
    std::list<std::string>::iterator position;
  };
  std::unordered_map<std::string, Entree> entrees_;
  std::list<std::string> recents_;  // most recent first
  std::size_t capacite_;
};

// "Trop de tentatives. Réessayez dans <n> secondes." with n rounded up.
std::string message_trop_de_tentatives(std::uint64_t attente_ms);

}  // namespace korvel
