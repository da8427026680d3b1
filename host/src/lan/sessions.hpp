#pragma once
// Sessions of secondary devices: who is signed in, for how long, and the
// checks every authenticated request goes through. Callers hold the mutex.
//
// A session's `token` member holds the SHA-256 digest of the bearer token,
// never the token itself: the token exists only in the login answer and on
// the device, so neither the state file nor the principal's status can be
// replayed on the network.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <boost/json.hpp>

#include "app/resultat.hpp"
#include "lan/etat.hpp"

namespace korvel {

inline constexpr std::uint64_t duree_session_ms = 86'400'000;
inline constexpr std::uint64_t inactivite_max_ms = 300'000;
inline constexpr std::size_t op_uuids_max = 1000;
// Sessions kept at most, and how long a dead one (revoked, expired or idle)
// stays listed so its device still reads why it was refused.
inline constexpr std::size_t sessions_max = 1000;
inline constexpr std::uint64_t oubli_session_ms = 3'600'000;
// Sessions of one account at most, so no account can push out another's.
inline constexpr std::size_t sessions_par_compte_max = 10;

bool session_active(const boost::json::object& session, std::uint64_t maintenant);
boost::json::array sessions_actives(const WifiState& etat, std::uint64_t maintenant);

struct SessionValidee {
  std::size_t index;
  boost::json::object compte;  // a copy of the account that signed in
};
// Every refusal is a 401 with the message.
Resultat<SessionValidee> valider_session(WifiState& etat, std::string_view jeton, std::uint64_t maintenant);

// New session for a login; `empreinte` is sha256_hexa of the token handed out.
// `appareil_id`, the device's own identifier, is kept as the last member
// when there is one.
boost::json::object nouvelle_session(const boost::json::object& compte, std::string_view empreinte,
                                     std::string_view device_label, std::uint64_t maintenant,
                                     std::string_view appareil_id = {});

// Revokes the sessions of a bearer token (logout).
void revoquer_par_jeton(WifiState& etat, std::string_view jeton);
// Revokes from the principal, which knows sessions by their `token` member
// (the digest); the bearer token itself is accepted too. Empty never matches.
void revoquer_par_reference(WifiState& etat, std::string_view reference);
// Sessions whose account is gone from the accounts or is not active.
void revoquer_sans_compte_actif(WifiState& etat);

// Drops the sessions dead for more than oubli_session_ms, then the oldest
// ones past `garder` (dead ones first), so logins cannot grow the list,
// the state file and each write of it without bound.
void elaguer_sessions(WifiState& etat, std::uint64_t maintenant, std::size_t garder = sessions_max);

// Before a login of that account adds its session: the account's older
// sessions from the same device go (a device signs in again, it does not
// pile up sessions), then its oldest past sessions_par_compte_max - 1, then
// the list is pruned to sessions_max - 1. An empty `appareil_id` matches none.
void faire_place_session(WifiState& etat, std::string_view compte_id, std::string_view appareil_id,
                         std::uint64_t maintenant);

// Remembers an applied operation, keeping only the most recent ones.
void noter_op_uuid(WifiState& etat, std::string op_uuid);
bool op_uuid_applique(const WifiState& etat, std::string_view op_uuid);

}  // namespace korvel
