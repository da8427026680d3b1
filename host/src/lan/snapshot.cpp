#include "lan/snapshot.hpp"

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "lan/json_outils.hpp"
#include "lan/sessions.hpp"

namespace korvel {

namespace {

bool a_pour_id(const boost::json::value& element, std::string_view id) {
  if (!element.is_object()) return false;
  const auto* v = element.get_object().if_contains("id");
  return v && v->is_string() && v->get_string() == id;
}

bool remplacer_texte(std::string& cible, const boost::json::object& snapshot, std::string_view cle) {
  const auto* v = snapshot.if_contains(cle);
  if (!v || !v->is_string() || v->get_string() == cible) return false;
  cible = std::string(v->get_string());
  return true;
}

const boost::json::string* id_de(const boost::json::value& record) {
  if (!record.is_object()) return nullptr;
  const auto* v = record.get_object().if_contains("id");
  return v && v->is_string() ? &v->get_string() : nullptr;
}

// Deep equality as boost::json has it, walked side by side while both sides
// list their members in the same order (one producer serialised both), which
// saves looking each member up: boost's own comparison only past a key
// that differs.
bool egales(const boost::json::value& a, const boost::json::value& b) {
  if (a.is_object() && b.is_object()) {
    const auto& x = a.get_object();
    const auto& y = b.get_object();
    if (x.size() != y.size()) return false;
    auto j = y.begin();
    for (auto i = x.begin(); i != x.end(); ++i, ++j) {
      if (i->key() != j->key()) return x == y;
      // Keys are unique: the same key with another value is another object.
      if (!egales(i->value(), j->value())) return false;
    }
    return true;
  }
  if (a.is_array() && b.is_array()) {
    const auto& x = a.get_array();
    const auto& y = b.get_array();
    return x.size() == y.size() && std::equal(x.begin(), x.end(), y.begin(), egales);
  }
  return a == b;
}

// What a snapshot changed in the tables: the records by id, and whether
// anything changed that no id names (a list turned into something else,
// records without an id or repeating one), which only the whole snapshot
// can carry.
struct DifferenceTables {
  std::vector<std::pair<std::string, std::string>> touches;  // table, id
  bool sans_id = false;
  bool noms = false;  // a table came or went (its records, if any, are in `touches`)
  bool vide() const { return touches.empty() && !sans_id && !noms; }
};

// By id through a hash index of the old list: linear in the records, the
// principal's ten megabytes included. Order alone is not a change.
void comparer_liste(std::string_view table, const boost::json::array& ancienne, const boost::json::array& nouvelle,
                    DifferenceTables& d) {
  std::unordered_map<std::string_view, const boost::json::value*> avant;
  avant.reserve(ancienne.size());
  boost::json::array autres_avant, autres_apres;  // what no id reaches, in order
  for (const auto& r : ancienne) {
    const auto* id = id_de(r);
    if (!id || !avant.try_emplace(std::string_view(*id), &r).second) autres_avant.push_back(r);
  }
  std::unordered_set<std::string_view> vus;
  vus.reserve(nouvelle.size());
  for (const auto& r : nouvelle) {
    const auto* id = id_de(r);
    if (!id || !vus.insert(std::string_view(*id)).second) {
      autres_apres.push_back(r);
      continue;
    }
    const auto trouve = avant.find(std::string_view(*id));
    if (trouve == avant.end() || !egales(*trouve->second, r)) d.touches.emplace_back(table, *id);
  }
  for (const auto& r : ancienne) {
    const auto* id = id_de(r);
    if (id && avant.at(std::string_view(*id)) == &r && !vus.contains(std::string_view(*id)))
      d.touches.emplace_back(table, *id);
  }
  if (autres_avant != autres_apres) d.sans_id = true;
}

DifferenceTables comparer_tables(const boost::json::object& anciennes, const boost::json::object& nouvelles) {
  static const boost::json::array aucune;
  const auto liste = [](const boost::json::value* v) -> const boost::json::array* {
    return !v ? &aucune : v->is_array() ? &v->get_array() : nullptr;
  };
  DifferenceTables d;
  const auto comparer = [&](std::string_view table, const boost::json::value* avant, const boost::json::value* apres) {
    const auto* a = liste(avant);
    const auto* b = liste(apres);
    if (!avant || !apres) d.noms = true;
    if (a && b)
      comparer_liste(table, *a, *b, d);
    else if (!avant || !apres || *avant != *apres)
      d.sans_id = true;
  };
  for (const auto& [nom, apres] : nouvelles) comparer(nom, anciennes.if_contains(nom), &apres);
  for (const auto& [nom, avant] : anciennes)
    if (!nouvelles.contains(nom)) comparer(nom, &avant, nullptr);
  return d;
}

// Replaces `cible` by `source` together with the memory it lives in (an
// arena of its own when the caller parsed it so): assigning would copy it.
void remplacer_avec_memoire(boost::json::object& cible, boost::json::object&& source) {
  std::destroy_at(&cible);
  std::construct_at(&cible, std::move(source));
}

void rejouer(boost::json::object& tables, const boost::json::object& mutation) {
  const auto table = texte_de(mutation, "table");
  if (table.empty()) return;
  auto& valeur = tables[table];
  if (valeur.is_null()) valeur = boost::json::array();
  if (!valeur.is_array()) return;
  auto& liste = valeur.get_array();

  const auto type = texte_de(mutation, "type");
  if (type == "upsert") {
    const auto* record = mutation.if_contains("record");
    if (!record || !record->is_object()) return;
    const auto id = texte_de(record->get_object(), "id");
    const auto trouve = chercher_par_id(liste, id);
    if (trouve != liste.end())
      *trouve = *record;
    else
      liste.push_back(*record);
  } else if (type == "delete") {
    const auto id = texte_de(mutation, "id");
    liste.erase(std::remove_if(liste.begin(), liste.end(), [&](const auto& e) { return a_pour_id(e, id); }),
                liste.end());
  }
}

}  // namespace

void rejouer_mutations(boost::json::object& tables, const boost::json::array& mutations) {
  for (const auto& m : mutations)
    if (m.is_object()) rejouer(tables, m.get_object());
}

boost::json::array::iterator chercher_par_id(boost::json::array& liste, std::string_view id) {
  return std::find_if(liste.begin(), liste.end(), [&](const auto& e) { return a_pour_id(e, id); });
}

bool appliquer_snapshot(WifiState& etat, boost::json::object snapshot, boost::json::object* remplacees) {
  // Only what a device can see counts: a principal publishing the same data
  // again leaves the revision, the devices' caches and their deltas alone.
  bool change = false;
  change |= remplacer_texte(etat.app_nom, snapshot, "app_nom");
  change |= remplacer_texte(etat.app_version, snapshot, "app_version");
  change |= remplacer_texte(etat.identifiant_paquet, snapshot, "identifiant_paquet");

  bool structure = false;
  if (auto* v = snapshot.if_contains("structure"); v && v->is_object() && *v != etat.structure) {
    etat.structure = std::move(*v);
    structure = true;
  }

  // While the server holds changes the principal has not pulled (new
  // credentials, invitation states), its older copy must not overwrite them.
  if (auto* v = snapshot.if_contains("comptes"); v && v->is_array() && !etat.comptes_modifies) {
    if (v->get_array() != etat.comptes) {
      etat.comptes = std::move(v->get_array());
      change = true;
    }
    revoquer_sans_compte_actif(etat);
  }
  if (auto* v = snapshot.if_contains("invitations");
      v && v->is_array() && !etat.invitations_modifiees && v->get_array() != etat.invitations) {
    etat.invitations = std::move(v->get_array());
    change = true;
  }

  DifferenceTables tables_changees;
  if (auto* v = snapshot.if_contains("tables"); v && v->is_object()) {
    boost::json::object tables = std::move(v->get_object());
    rejouer_mutations(tables, etat.mutations);
    tables_changees = comparer_tables(etat.tables, tables);
    // Unchanged, the tables devices are served (and indexed) stay; the new
    // copy goes to the caller to free all the same.
    if (tables_changees.vide()) {
      if (remplacees) remplacer_avec_memoire(*remplacees, std::move(tables));
    } else {
      if (remplacees) remplacer_avec_memoire(*remplacees, std::move(etat.tables));
      remplacer_avec_memoire(etat.tables, std::move(tables));
    }
  }

  bool tombstones = false;
  if (auto* v = snapshot.if_contains("tombstones"); v && v->is_array() && v->get_array() != etat.tombstones) {
    etat.tombstones = std::move(v->get_array());
    tombstones = true;
  }

  auto& historique = etat.historique;
  if (!change && !structure && !tombstones && tables_changees.vide()) {
    if (!historique.demarre()) historique.repartir(etat.revision);
    return false;
  }
  etat.revision += 1;
  if (!historique.demarre() || tables_changees.sans_id) {
    historique.repartir(etat.revision);
    return true;
  }
  for (const auto& [table, id] : tables_changees.touches) historique.noter(etat.revision, table, id);
  if (structure) historique.noter_structure(etat.revision);
  if (tombstones) historique.noter_tombstones(etat.revision);
  return true;
}

}  // namespace korvel
