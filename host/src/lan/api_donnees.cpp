/*
 * Serves the session-checked data routes: a device's snapshot, either full or as a delta since a
 * revision it names, and its mutations. Each accepted upsert or delete changes the tables in
 * WifiState, bumps the global revision, records the touched record in the history, queues the
 * change for the principal and asks for a save. The revision doubles as the snapshot's entity tag.
 * Mutations carry an op_uuid so a retried request is answered without being applied twice, and
 * each one is measured and checked against the queue's room before anything changes. Full
 * snapshots share one serialised tables-and-tombstones text per revision across devices.
 */
#include "lan/api_donnees.hpp"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "app/utilitaires.hpp"
#include "lan/api_comptes.hpp"
#include "lan/file_mutations.hpp"
#include "lan/json_outils.hpp"
#include "lan/parametres_url.hpp"
#include "lan/sessions.hpp"
#include "lan/snapshot.hpp"

namespace korvel {

namespace {

bool table_module(std::string_view table) {
  // Mutations may only target the names in tables_modules.
  return std::find(tables_modules.begin(), tables_modules.end(), table) != tables_modules.end();
}

// True when there was one.
bool retirer_tombstones(WifiState& etat, std::string_view table, std::string_view id) {
  auto& t = etat.tombstones;
  const auto avant = t.size();
  // Removes every tombstone for this table and id, not just the first one.
  t.erase(std::remove_if(t.begin(), t.end(),
                         [&](const boost::json::value& v) {
                           return v.is_object() && texte_de(v.get_object(), "table") == table &&
                                  texte_de(v.get_object(), "id") == id;
                         }),
          t.end());
  return t.size() != avant;
}

// The change and its size, measured once, before anything is changed: one
// that does not fit in the queue is refused whole.
struct Mutation {
  boost::json::object corps;
  std::size_t octets = 0;
};

Mutation mesurer(boost::json::object corps) {
  // A single serialisation measures the change; the same count is used for the room check and when
  // queuing.
  const auto octets = taille_json(corps);
  return {std::move(corps), octets};
}

// Accepted change: remembered for idempotence, queued for the principal,
// noted for the other devices' deltas, saved.
ReponseHttp accepter(ContexteApi& c, std::string op_uuid, Mutation mutation, boost::json::object reponse,
                     std::string_view table, std::string_view id, bool tombstones) {
  // The op_uuid is noted first so that a retry is recognised. The revision is bumped next, and
  // that new number is what the history and the answer carry.
  noter_op_uuid(c.etat, std::move(op_uuid));
  c.etat.revision += 1;
  c.etat.historique.noter(c.etat.revision, table, id);
  // Tombstones are noted in the history only when the change touched them, so deltas send them
  // only then.
  if (tombstones) c.etat.historique.noter_tombstones(c.etat.revision);
  mettre_en_file(c.etat, std::move(mutation.corps), mutation.octets);
  demander_ecriture(c);
  reponse["revision"] = c.etat.revision;
  return reponse_json(200, reponse);
}

ReponseHttp supprimer(ContexteApi& c, std::string_view table, std::string_view op_uuid, std::string_view auteur,
                      const std::string& horodatage) {
  const auto id = texte_de(c.corps, "id");
  if (id.empty()) return reponse_erreur(400, "Identifiant à supprimer manquant.");
  auto mutation =
      mesurer({{"op_uuid", op_uuid}, {"type", "delete"}, {"table", table}, {"id", id}, {"utilisateur", auteur}});
  // Room is checked before the table is touched, so a refused delete leaves records and tombstones
  // as they were.
  if (!place_dans_file(c.etat, mutation.octets, c.reglages.octets_mutations_max)) return reponse_occupe();
  if (auto* liste = c.etat.tables.if_contains(table); liste && liste->is_array()) {
    auto& l = liste->get_array();
    // Every record with this id is removed. An id that is not there still gets a tombstone and a
    // new revision.
    l.erase(std::remove_if(
                l.begin(), l.end(),
                [&](const boost::json::value& v) { return v.is_object() && texte_de(v.get_object(), "id") == id; }),
            l.end());
  }
  // Any old tombstone is replaced, which keeps one tombstone per table and id.
  retirer_tombstones(c.etat, table, id);
  c.etat.tombstones.emplace_back(
      boost::json::object{{"table", table}, {"id", id}, {"deleted_at", horodatage}, {"deleted_by", auteur}});
  return accepter(c, std::string(op_uuid), std::move(mutation), {{"ok", true}}, table, id, true);
}

ReponseHttp enregistrer(ContexteApi& c, std::string_view table, std::string_view op_uuid, std::string_view auteur,
                        const std::string& horodatage) {
  const auto* recu = c.corps.if_contains("record");
  if (!recu || !recu->is_object()) return reponse_erreur(400, "Enregistrement manquant.");
  // Measured as sent, before it is copied: the count stops past the bound.
  if (taille_json(*recu, octets_fiche_max) > octets_fiche_max)
    return reponse_erreur(413, "Fiche trop volumineuse (plus de 256 Kio) : réduisez les notes ou les pièces jointes.");
  // Copied only after the bounded measure has passed.
  boost::json::object record = recu->get_object();
  const std::string id(texte_de(record, "id"));
  if (id.empty()) return reponse_erreur(400, "Identifiant d'enregistrement manquant.");

  // Looked up without creating anything: the change may still not fit.
  auto* valeur = c.etat.tables.if_contains(table);
  auto* liste = (valeur && valeur->is_array()) ? &valeur->get_array() : nullptr;
  // Holds a default iterator when the table has no list; connu guards every use of it.
  const auto stocke = liste ? chercher_par_id(*liste, id) : boost::json::array::iterator();
  const bool connu = liste && stocke != liste->end();

  std::uint64_t version = 1;
  std::string cree_le = horodatage;
  if (connu) {
    const auto& actuel = stocke->get_object();
    // A stored record without a version counts as version 1.
    const std::uint64_t version_stockee = entier_non_signe_de(actuel, "version_enregistrement").value_or(1);
    const auto base = entier_non_signe_de(c.corps, "base_version");
    // A conflict arises when the device edited an older version and did not force. Example with
    // stored version 3: base 2 gives 409 with the current record; base 3 gives version 4; base 2
    // with force gives 4; base 5 gives 6; no base gives 4.
    if (base && !vrai_de(c.corps, "force") && *base < version_stockee)
      return reponse_json(409,
                          boost::json::object{{"ok", false},
                                              {"conflict", true},
                                              {"erreur", "Conflit de version : cette fiche a été modifiée ailleurs."},
                                              {"current", actuel},
                                              {"revision", c.etat.revision}});
    version = std::max(version_stockee, base.value_or(0)) + 1;
    // The stored record's creation time is kept; a new record takes this request's time.
    if (const auto* v = actuel.if_contains("cree_le"); v && v->is_string()) cree_le = std::string(v->get_string());
  }

  record["version_enregistrement"] = version;
  record["op_uuid"] = op_uuid;
  record["cree_le"] = cree_le;
  record["modifie_le"] = horodatage;
  // Always false on records written through this route, whatever the device sent.
  record["est_formation"] = false;
  auto mutation = mesurer(
      {{"op_uuid", op_uuid}, {"type", "upsert"}, {"table", table}, {"record", record}, {"utilisateur", auteur}});
  // Checked before the table is changed, so a full queue leaves the stored record untouched.
  if (!place_dans_file(c.etat, mutation.octets, c.reglages.octets_mutations_max)) return reponse_occupe();

  if (connu) {
    *stocke = record;
  } else {
    // The snapshot always carries lists; anything else under a module's
    // name holds no records and gives way to one.
    if (!liste) liste = &(c.etat.tables[table] = boost::json::array()).get_array();
    liste->push_back(record);
  }
  // Writing a record that was deleted revives it: its tombstone is removed.
  const bool tombstones = retirer_tombstones(c.etat, table, id);
  return accepter(c, std::string(op_uuid), std::move(mutation), {{"ok", true}, {"record", std::move(record)}}, table,
                  id, tombstones);
}

// The revision a device says it holds: decimal digits only.
std::optional<std::uint64_t> revision_lue(std::string_view texte) {
  // At most 20 characters, the length of the largest 64-bit value.
  if (texte.empty() || texte.size() > 20) return std::nullopt;
  std::uint64_t n = 0;
  for (const char chiffre : texte) {
    if (chiffre < '0' || chiffre > '9') return std::nullopt;
    const auto d = static_cast<std::uint64_t>(chiffre - '0');
    // Refuses before n * 10 + d would wrap: "18446744073709551615" is accepted, while
    // "18446744073709551616" fails at its last digit.
    if (n > (std::numeric_limits<std::uint64_t>::max() - d) / 10) return std::nullopt;
    n = n * 10 + d;
  }
  return n;
}

// Quotes and escapes the text as a JSON string, for ids and table names written into hand-built
// JSON.
std::string texte_json(std::string_view texte) { return boost::json::serialize(boost::json::string(texte)); }

// What changed since `depuis`, which the history covers: each record touched
// since, as it is now, or its id when it is gone; the structure and the
// tombstones only when they changed. Records are found through the
// history's index, so the answer costs what changed, not the tables' size.
ReponseHttp reponse_delta(ContexteApi& c, std::uint64_t depuis, const boost::json::object& compte) {
  auto& e = c.etat;
  auto& historique = e.historique;
  struct Table {
    std::string_view nom;
    std::string fiches;     // records, comma-separated
    std::string supprimes;  // ids, comma-separated
  };
  std::vector<Table> tables;
  for (const auto& cle : historique.touches_depuis(depuis)) {
    // Tables keep the order in which the history first names them; the search is linear over the
    // touched tables only.
    auto table = std::find_if(tables.begin(), tables.end(), [&](const Table& t) { return t.nom == cle.table; });
    if (table == tables.end()) table = tables.insert(tables.end(), Table{cle.table, {}, {}});
    // A null answer means the record is gone, so its id goes to the deleted list instead.
    const auto* fiche = historique.chercher(e.tables, e.revision, cle.table, cle.id);
    auto& liste = fiche ? table->fiches : table->supprimes;
    if (!liste.empty()) liste += ',';
    liste += fiche ? serialiser(*fiche) : texte_json(cle.id);
  }
  // Writes "name":[...] for each table whose chosen list is non-empty; the member pointer selects
  // fiches or supprimes.
  const auto membre = [&](std::string& corps, std::string Table::*liste) {
    bool premier = true;
    for (const auto& t : tables) {
      if ((t.*liste).empty()) continue;
      if (!premier) corps += ',';
      premier = false;
      corps += texte_json(t.nom);
      corps += ":[";
      corps += t.*liste;
      corps += ']';
    }
  };

  // Built as text so the record serialisations from the loop are pasted in without being parsed
  // again.
  std::string corps =
      "{\"ok\":true,\"revision\":" + std::to_string(e.revision) + ",\"depuis\":" + std::to_string(depuis);
  // The structure and the tombstones are included only when their last change is newer than
  // depuis.
  if (historique.revision_structure() > depuis) {
    corps += ",\"structure\":";
    corps += serialiser(e.structure);
  }
  corps += ",\"compte\":";
  corps += serialiser(vue_compte(compte));
  corps += ",\"tables\":{";
  membre(corps, &Table::fiches);
  corps += "},\"supprimes\":{";
  membre(corps, &Table::supprimes);
  corps += '}';
  if (historique.revision_tombstones() > depuis) {
    corps += ",\"tombstones\":";
    corps += serialiser(e.tombstones);
  }
  corps += '}';
  // No shared part or suffix: the whole delta is in the body.
  return {200, std::string(type_json), std::move(corps), {}, {}};
}

}  // namespace

ReponseHttp route_snapshot(ContexteApi& c) {
  const auto session = valider_session(c.etat, c.requete.jeton, c.maintenant);
  if (!session) return reponse_erreur(401, session.erreur());
  const auto& compte = session.valeur().compte;

  // The revision names the contents: a device that holds it gets nothing.
  std::string etiquette = "\"" + std::to_string(c.etat.revision) + "\"";
  // The tag is the quoted revision, for example "42"; a device presenting it gets 304 with no
  // body.
  if (etiquette_connue(c.requete.etiquettes, etiquette)) {
    ReponseHttp inchangee{304, std::string(type_json), {}, {}, {}};
    inchangee.etiquette = std::move(etiquette);
    return inchangee;
  }
  const auto depuis = revision_lue(parametre_requete(c.requete.requete, "depuis"));
  // A parsable depuis that the history still covers gets a delta; anything else falls through to
  // the full snapshot.
  if (depuis && c.etat.historique.couvre(*depuis, c.etat.revision)) {
    auto reponse = reponse_delta(c, *depuis, compte);
    reponse.etiquette = std::move(etiquette);
    return reponse;
  }

  std::shared_ptr<const std::string> donnees;
  // Reused only when it was built at the current revision; any accepted mutation bumps the
  // revision and so stops it from matching.
  if (c.cache && c.cache->donnees && c.cache->revision == c.etat.revision) donnees = c.cache->donnees;
  if (!donnees) {
    // The fragment starts in the middle of an object ("tables":...), so it fits between each
    // device's own prefix and the closing brace.
    auto texte = std::make_shared<std::string>("\"tables\":");
    *texte += boost::json::serialize(c.etat.tables);
    *texte += ",\"tombstones\":";
    *texte += boost::json::serialize(c.etat.tombstones);
    donnees = texte;
    // Stored for the next device that asks at this revision.
    if (c.cache) *c.cache = {c.etat.revision, donnees};
  }
  // Assembled around the shared part; the account view is each device's own.
  std::string corps = "{\"ok\":true,\"revision\":" + std::to_string(c.etat.revision) + ",\"structure\":";
  corps += serialiser(c.etat.structure);
  corps += ",\"compte\":";
  corps += serialiser(vue_compte(compte));
  corps += ',';
  // The tables go out from the shared buffer itself, outside the lock.
  ReponseHttp reponse{200, std::string(type_json), std::move(corps), std::move(donnees), "}"};
  reponse.etiquette = std::move(etiquette);
  return reponse;
}

ReponseHttp route_mutation(ContexteApi& c) {
  const auto session = valider_session(c.etat, c.requete.jeton, c.maintenant);
  if (!session) return reponse_erreur(401, session.erreur());
  const auto& compte = session.valeur().compte;
  const std::string_view role = texte_de(compte, "role");
  const std::string_view identifiant = texte_de(compte, "identifiant");
  // Changes are credited to "collab" when the account has no identifier.
  const std::string_view auteur = identifiant.empty() ? std::string_view("collab") : identifiant;
  const auto type = texte_de(c.corps, "type");

  // Only the roles that may write do; a missing or unknown role reads only.
  if (role != "proprietaire" && role != "gestionnaire" && role != "operateur")
    return reponse_erreur(403, "Rôle Lecteur : accès strictement en lecture seule.");
  // Operators may upsert but not delete.
  if (role == "operateur" && type == "delete")
    return reponse_erreur(403, "Rôle Opérateur : suppression réservée au Gestionnaire ou au Propriétaire.");

  const auto table = texte_de(c.corps, "table");
  const auto op_uuid = texte_de(c.corps, "op_uuid");
  if (table.empty() || op_uuid.empty())
    return reponse_erreur(400, "Paramètres de mutation incomplets (table/op_uuid).");
  if (!table_module(table)) return reponse_erreur(400, "Table de mutation inconnue ou non autorisée.");

  // Checked before the type is validated, so a retry is answered ok whatever type it carries.
  if (op_uuid_applique(c.etat, op_uuid)) {
    // A retry after a lost answer: "saved" only once the first try is.
    attendre_ecritures(c);
    // The revision returned is the current one, not the one the first try produced.
    return reponse_json(200, boost::json::object{{"ok", true}, {"idempotent", true}, {"revision", c.etat.revision}});
  }

  // One timestamp per request, shared by the record or tombstone and by its queued mutation.
  const std::string horodatage = horodatage_iso(c.maintenant);
  if (type == "delete") return supprimer(c, table, op_uuid, auteur, horodatage);
  if (type == "upsert") return enregistrer(c, table, op_uuid, auteur, horodatage);
  return reponse_erreur(400, "Type de mutation inconnu.");
}

}  // namespace korvel
