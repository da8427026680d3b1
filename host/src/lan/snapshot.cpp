#include "lan/snapshot.hpp"

#include <algorithm>
#include <memory>

#include "lan/json_outils.hpp"
#include "lan/sessions.hpp"

namespace korvel {

namespace {

bool a_pour_id(const boost::json::value& element, std::string_view id) {
  if (!element.is_object()) return false;
  const auto* v = element.get_object().if_contains("id");
  return v && v->is_string() && v->get_string() == id;
}

void remplacer_texte(std::string& cible, const boost::json::object& snapshot, std::string_view cle) {
  const auto* v = snapshot.if_contains(cle);
  if (v && v->is_string()) cible = std::string(v->get_string());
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

void appliquer_snapshot(WifiState& etat, boost::json::object snapshot, boost::json::object* remplacees) {
  remplacer_texte(etat.app_nom, snapshot, "app_nom");
  remplacer_texte(etat.app_version, snapshot, "app_version");
  remplacer_texte(etat.identifiant_paquet, snapshot, "identifiant_paquet");

  if (auto* v = snapshot.if_contains("structure"); v && v->is_object()) etat.structure = std::move(*v);

  // While the server holds changes the principal has not pulled (new
  // credentials, invitation states), its older copy must not overwrite them.
  if (auto* v = snapshot.if_contains("comptes"); v && v->is_array() && !etat.comptes_modifies) {
    etat.comptes = std::move(v->get_array());
    revoquer_sans_compte_actif(etat);
  }
  if (auto* v = snapshot.if_contains("invitations"); v && v->is_array() && !etat.invitations_modifiees)
    etat.invitations = std::move(v->get_array());

  if (auto* v = snapshot.if_contains("tables"); v && v->is_object()) {
    boost::json::object tables = std::move(v->get_object());
    rejouer_mutations(tables, etat.mutations);
    // Taken over with the memory it lives in (an arena of its own when the
    // caller parsed it so): assigning would copy it into the old one's.
    if (remplacees) {
      std::destroy_at(remplacees);
      std::construct_at(remplacees, std::move(etat.tables));
    }
    std::destroy_at(&etat.tables);
    std::construct_at(&etat.tables, std::move(tables));
  }

  if (auto* v = snapshot.if_contains("tombstones"); v && v->is_array()) etat.tombstones = std::move(v->get_array());

  etat.revision += 1;
}

}  // namespace korvel
