#pragma once
// What changed at which revision, so that a device already holding revision
// r is sent only what changed since (see route_snapshot). Memory only: it
// starts with the first snapshot of the process, so after a restart every
// device gets the whole snapshot once. Callers hold the state's mutex.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <boost/json.hpp>

namespace korvel {

// Record changes remembered at most; past it the oldest go and deltas from
// before them are no longer answered.
inline constexpr std::size_t journal_max = 50'000;

struct CleEnregistrement {
  std::string_view table;
  std::string_view id;
  bool operator==(const CleEnregistrement&) const = default;
};

class HistoriqueRevisions {
 public:
  // Forgets every change: only revision `revision` and later are answered.
  void repartir(std::uint64_t revision);
  bool demarre() const { return plancher_.has_value(); }
  // True when the changes since `depuis` up to `revision` are all known.
  bool couvre(std::uint64_t depuis, std::uint64_t revision) const;

  // A record added, changed or removed at `revision` (the latest one).
  void noter(std::uint64_t revision, std::string_view table, std::string_view id);
  void noter_structure(std::uint64_t revision);
  void noter_tombstones(std::uint64_t revision);
  std::uint64_t revision_structure() const { return structure_; }
  std::uint64_t revision_tombstones() const { return tombstones_; }

  // The records touched after `depuis`, each once, in the order of their
  // first change. The views live until the next change is noted.
  std::vector<CleEnregistrement> touches_depuis(std::uint64_t depuis) const;

  // The record of that table with that id in `tables` (the first one), or
  // null. Looked up in an index built once per table and revision: every
  // change to the state's tables raises the revision.
  const boost::json::value* chercher(const boost::json::object& tables, std::uint64_t revision, std::string_view table,
                                     std::string_view id);

 private:
  struct Changement {
    std::uint64_t revision;
    std::string table;
    std::string id;
  };
  using Index = std::unordered_map<std::string_view, const boost::json::value*>;

  std::deque<Changement> journal_;  // by revision, oldest first
  std::optional<std::uint64_t> plancher_;
  std::uint64_t structure_ = 0;
  std::uint64_t tombstones_ = 0;
  std::unordered_map<std::string, Index> index_;
  std::uint64_t revision_index_ = 0;
};

}  // namespace korvel
