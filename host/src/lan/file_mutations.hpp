#pragma once
// The changes accepted from devices that the principal has not acknowledged
// (WifiState::mutations), with their serialised size kept beside them, so
// the queue's bound is checked without serialising it again. Caller holds
// the state's mutex.
#include <cstddef>
#include <string_view>
#include <unordered_set>

#include <boost/json.hpp>

#include "lan/etat.hpp"

namespace korvel {

// Whether a change of `octets` still fits under `borne`.
bool place_dans_file(const WifiState& etat, std::size_t octets, std::size_t borne);
// `octets` is taille_json(mutation).
void mettre_en_file(WifiState& etat, boost::json::object mutation, std::size_t octets);
// Removes the changes with one of these op_uuids; answers how many went.
std::size_t retirer_de_file(WifiState& etat, const std::unordered_set<std::string_view>& op_uuids);

}  // namespace korvel
