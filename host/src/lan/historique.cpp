/*
 * Records which records changed at which revision so that devices can be sent deltas. noter
 * appends to a journal bounded to journal_max entries, touches_depuis lists the distinct keys
 * changed after a revision, and couvre tells whether the journal still reaches back that far.
 * Until repartir sets a floor, nothing is noted and nothing is covered. chercher finds a record by
 * table and id through per-table indexes that are rebuilt whenever the revision changes.
 */
#include "lan/historique.hpp"

#include <algorithm>
#include <functional>
#include <unordered_set>

namespace korvel {

namespace {

struct HacheCle {
  std::size_t operator()(const CleEnregistrement& c) const {
    const std::size_t t = std::hash<std::string_view>{}(c.table);
    // Mixes both hashes so that one id in two tables usually hashes apart.
    return t ^ (std::hash<std::string_view>{}(c.id) + 0x9e3779b97f4a7c15ULL + (t << 6) + (t >> 2));
  }
};

}  // namespace

void HistoriqueRevisions::repartir(std::uint64_t revision) {
  journal_.clear();
  index_.clear();
  plancher_ = revision;
  structure_ = revision;
  tombstones_ = revision;
}

bool HistoriqueRevisions::couvre(std::uint64_t depuis, std::uint64_t revision) const {
  // Example: with the floor at 10, depuis 10 is covered and depuis 9 is not.
  return plancher_ && *plancher_ <= depuis && depuis <= revision;
}

void HistoriqueRevisions::noter(std::uint64_t revision, std::string_view table, std::string_view id) {
  if (!plancher_) return;
  journal_.push_back({revision, std::string(table), std::string(id)});
  // Example: dropping a change of revision 12 raises the floor to 12, so a device asking from 11
  // gets a full answer instead.
  while (journal_.size() > journal_max) {
    // Everything after the change dropped is still known.
    plancher_ = std::max(*plancher_, journal_.front().revision);
    journal_.pop_front();
  }
}

void HistoriqueRevisions::noter_structure(std::uint64_t revision) { structure_ = revision; }

void HistoriqueRevisions::noter_tombstones(std::uint64_t revision) { tombstones_ = revision; }

std::vector<CleEnregistrement> HistoriqueRevisions::touches_depuis(std::uint64_t depuis) const {
  // The binary search needs the journal in non-decreasing revision order, as noter appends it.
  auto debut = std::upper_bound(journal_.begin(), journal_.end(), depuis,
                                [](std::uint64_t r, const Changement& c) { return r < c.revision; });
  std::vector<CleEnregistrement> touches;
  std::unordered_set<CleEnregistrement, HacheCle> vus;
  for (auto it = debut; it != journal_.end(); ++it) {
    const CleEnregistrement cle{it->table, it->id};
    // Keys come out once each, in the order of their first change after `depuis`.
    if (vus.insert(cle).second) touches.push_back(cle);
  }
  return touches;
}

const boost::json::value* HistoriqueRevisions::chercher(const boost::json::object& tables, std::uint64_t revision,
                                                        std::string_view table, std::string_view id) {
  // The indexes point into the tables as they stood at one revision, so a new revision drops them.
  if (revision != revision_index_) {
    index_.clear();
    revision_index_ = revision;
  }
  auto trouve = index_.find(std::string(table));
  if (trouve == index_.end()) {
    Index index;
    if (const auto* liste = tables.if_contains(table); liste && liste->is_array()) {
      index.reserve(liste->get_array().size());
      for (const auto& r : liste->get_array()) {
        if (!r.is_object()) continue;
        const auto* v = r.get_object().if_contains("id");
        // When two records share an id, the first one in the list is the one found.
        if (v && v->is_string()) index.try_emplace(std::string_view(v->get_string()), &r);
      }
    }
    trouve = index_.emplace(std::string(table), std::move(index)).first;
  }
  const auto r = trouve->second.find(id);
  return r == trouve->second.end() ? nullptr : r->second;
}

}  // namespace korvel
