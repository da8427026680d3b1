#pragma once
// The principal's snapshot laid over the server's state. Caller holds the mutex.
#include <boost/json.hpp>

#include "lan/etat.hpp"

namespace korvel {

// Members that are missing or of another type are left as they were. The
// changes secondary devices made that the principal has not acknowledged are
// replayed over the new tables, so they stay visible until it has them.
// When `remplacees` is given, the tables replaced are moved there, for the
// caller to free once it has let go of the lock. The revision rises, and the
// history notes what changed, only when a device would see a difference;
// answers whether it did (the state file then has a revision to save).
bool appliquer_snapshot(WifiState& etat, boost::json::object snapshot, boost::json::object* remplacees = nullptr);

// Lays the pending changes, oldest first, over a copy of the tables.
void rejouer_mutations(boost::json::object& tables, const boost::json::array& mutations);

// Position of the first record of the list whose `id` is that text.
boost::json::array::iterator chercher_par_id(boost::json::array& liste, std::string_view id);

}  // namespace korvel
