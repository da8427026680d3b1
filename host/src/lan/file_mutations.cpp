/*
 * Keeps WifiState::mutations and its running byte count in step: the check compares against the
 * bound, queueing adds the given size, and removal subtracts the sizes of what leaves.
 */
#include "lan/file_mutations.hpp"

#include <algorithm>

#include "lan/json_outils.hpp"

namespace korvel {

bool place_dans_file(const WifiState& etat, std::size_t octets, std::size_t borne) {
  // Subtracting only after checking octets <= borne means the sum can never overflow; example:
  // borne 16, octets 10, queue at 7 gives 7 > 6, refused.
  return octets <= borne && etat.octets_mutations <= borne - octets;
}

void mettre_en_file(WifiState& etat, boost::json::object mutation, std::size_t octets) {
  etat.mutations.emplace_back(std::move(mutation));
  etat.octets_mutations += octets;
}

std::size_t retirer_de_file(WifiState& etat, const std::unordered_set<std::string_view>& op_uuids) {
  auto& m = etat.mutations;
  std::size_t liberes = 0;
  // Only what leaves is measured: a few changes, where the queue may hold megabytes.
  const auto fin = std::remove_if(m.begin(), m.end(), [&](const boost::json::value& v) {
    if (!v.is_object() || !op_uuids.contains(texte_de(v.get_object(), "op_uuid"))) return false;
    liberes += taille_json(v);
    return true;
  });
  const auto retirees = static_cast<std::size_t>(m.end() - fin);
  m.erase(fin, m.end());
  // Clamped so the count cannot wrap below zero, and it is reset when the queue empties.
  etat.octets_mutations -= std::min(etat.octets_mutations, liberes);
  if (m.empty()) etat.octets_mutations = 0;
  return retirees;
}

}  // namespace korvel
