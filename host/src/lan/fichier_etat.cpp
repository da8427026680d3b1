/*
 * Builds, writes and reads back the part of the LAN state that is kept on disk.
 * contenu_fichier_etat picks the four saved members and texte_fichier_etat serialises them.
 * ecrire_fichier_etat puts that text on disk through the platform's atomic write, and
 * enregistrer_etat_wifi chains the two for callers without a writer thread. At start-up,
 * restaurer_etat_wifi parses the file, keeps the live sessions and reloads the operation
 * identifiers. From an earlier run's file it also replays the pending changes and moves the
 * revision past the saved one.
 */
#include "lan/fichier_etat.hpp"

#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "lan/file_mutations.hpp"
#include "lan/json_outils.hpp"
#include "lan/sessions.hpp"
#include "lan/snapshot.hpp"
#include "platform/fichier_atomique.hpp"

namespace korvel {

boost::json::object contenu_fichier_etat(const WifiState& etat) {
  boost::json::array uuids;
  for (const auto& u : etat.applied_op_uuids) uuids.emplace_back(u);
  return boost::json::object{
      {"applied_op_uuids", std::move(uuids)},
      {"revision", etat.revision},
      {"sessions", etat.sessions},
      {"mutations", etat.mutations},
  };
}

std::string texte_fichier_etat(const WifiState& etat) { return serialiser(contenu_fichier_etat(etat)); }

bool ecrire_fichier_etat(const std::filesystem::path& chemin, std::string_view texte) {
  // An empty path means persistence is off, so there is nothing that can fail.
  if (chemin.empty()) return true;
  try {
    std::error_code ec;
    // The folder is created first so a first run can save; its error code is not checked here.
    std::filesystem::create_directories(chemin.parent_path(), ec);
    return plateforme::ecrire_fichier_atomique(chemin, texte, true).ok();
  } catch (...) {
    return false;  // out of memory, say: the next try may do better
  }
}

bool enregistrer_etat_wifi(const WifiState& etat, const ReglagesServeur& reglages) {
  try {
    const auto chemin = reglages.fichier_etat();
    // The short-circuit builds no text at all when persistence is off.
    return chemin.empty() || ecrire_fichier_etat(chemin, texte_fichier_etat(etat));
  } catch (...) {
    return false;
  }
}

void restaurer_etat_wifi(WifiState& etat, const ReglagesServeur& reglages, std::uint64_t maintenant,
                         bool fichier_precedent) {
  try {
    const auto chemin = reglages.fichier_etat();
    if (chemin.empty()) return;
    std::ifstream f(chemin, std::ios::binary);
    if (!f) return;
    const std::string texte((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    boost::system::error_code ec;
    boost::json::value v = boost::json::parse(texte, ec);
    // Unparsable text, or anything but an object at the top, leaves the state untouched.
    if (ec || !v.is_object()) return;
    auto& contenu = v.get_object();

    if (auto* s = contenu.if_contains("sessions"); s && s->is_array()) {
      boost::json::array gardees;
      for (auto& session : s->get_array()) {
        if (!session.is_object()) continue;
        const auto& o = session.get_object();
        const auto expire = entier_non_signe_de(o, "expire_le_ms");
        // Only sessions that are not revoked and expire strictly after `maintenant` stay; an
        // expiry of 1000 with `maintenant` at 1000 is dropped, and so is a session with no expiry.
        if (!vrai_de(o, "revoquee") && expire && *expire > maintenant) gardees.push_back(std::move(session));
      }
      etat.sessions = std::move(gardees);
    }
    if (auto* u = contenu.if_contains("applied_op_uuids"); u && u->is_array()) {
      etat.applied_op_uuids.clear();
      for (const auto& e : u->get_array())
        if (e.is_string()) noter_op_uuid(etat, std::string(e.get_string()));
    }
    // This run's own file: memory is the newer copy of the rest (a revision
    // past memory's can only come from elsewhere, and is treated so).
    const auto sauvee = entier_non_signe_de(contenu, "revision");
    // Example: memory at revision 7 and this run's file saved at 5 returns here, because memory is
    // newer; a saved 9 goes on.
    if (!fichier_precedent && (!sauvee || *sauvee <= etat.revision)) return;
    bool rejouees = false;
    // Changes are queued only from an earlier run's file and only into an empty queue, so none is
    // queued twice.
    if (auto* m = contenu.if_contains("mutations"); fichier_precedent && m && m->is_array() && etat.mutations.empty()) {
      for (auto& mutation : m->get_array())
        if (mutation.is_object()) {
          // An earlier version's file may hold more than the bound: the
          // devices then wait until the principal has taken those.
          const auto octets = taille_json(mutation);
          mettre_en_file(etat, std::move(mutation.get_object()), octets);
        }
      rejouer_mutations(etat.tables, etat.mutations);
      rejouees = !etat.mutations.empty();
    }
    if ((sauvee && *sauvee >= etat.revision) || rejouees) {
      // Example: memory at 3 and saved 10 give 11, a revision the earlier run never handed out;
      // the history then covers nothing before 11.
      etat.revision = std::max(etat.revision, sauvee.value_or(0)) + 1;
      etat.historique.repartir(etat.revision);
    }
  } catch (...) {
    // Whatever the file holds, the server starts with what it has.
  }
}

}  // namespace korvel
