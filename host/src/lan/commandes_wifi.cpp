#include "lan/commandes_wifi.hpp"

#include <algorithm>
#include <limits>
#include <string_view>
#include <unordered_set>

#include "app/reserve_blocs.hpp"
#include "lan/ecriture_etat.hpp"
#include "lan/etat.hpp"
#include "lan/file_mutations.hpp"
#include "lan/json_outils.hpp"
#include "lan/serveur.hpp"
#include "lan/sessions.hpp"
#include "lan/snapshot.hpp"

namespace korvel {

namespace {

// The page parses the JSON text these commands answer.
ResultatCommande en_texte(const boost::json::value& v) {
  return ResultatCommande::succes(boost::json::value(boost::json::string(serialiser(v))));
}

ResultatCommande demarrer(const boost::json::object& args, WifiRuntime& runtime) {
  std::uint64_t port = 0;
  if (args.contains("port")) {
    const auto lu = argument_entier(args, "port");
    if (!lu || lu.valeur() > std::numeric_limits<std::uint16_t>::max())
      return ResultatCommande::echec("Argument manquant ou invalide : port");
    port = lu.valeur();
  }
  // A missing or unreadable snapshot only means the server keeps what it has.
  const auto snapshot = argument_texte(args, "snapshotJson");
  const auto statut =
      demarrer_serveur(runtime, static_cast<std::uint16_t>(port), snapshot ? std::string_view(snapshot.valeur()) : "");
  if (!statut) return ResultatCommande::echec(statut.erreur());
  return en_texte(statut.valeur());
}

ResultatCommande arreter(const boost::json::object&, WifiRuntime& runtime) {
  arreter_ecoute(runtime);
  return ResultatCommande::succes(nullptr);
}

ResultatCommande etat(const boost::json::object&, WifiRuntime& runtime) {
  std::lock_guard garde(*runtime.verrou);
  return en_texte(statut_serveur(*runtime.etat, runtime.en_marche->load(), runtime.reglages->maintenant()));
}

ResultatCommande maj_snapshot(const boost::json::object& args, WifiRuntime& runtime) {
  // Read where it lies: the text is several megabytes.
  const auto* texte = args.if_contains("snapshotJson");
  if (!texte || !texte->is_string()) return ResultatCommande::echec("Argument manquant ou invalide : snapshotJson");
  // Parsed before the lock, so a large snapshot does not hold up the
  // devices, and into an arena: tens of thousands of strings and objects
  // cost a few large allocations, and freeing the tables they replace
  // later costs as little. Only the tables keep the arena; the rest is
  // copied out of it. The arena starts at about the size the tables take
  // (two to three times the text, up to 64 Mo, then it grows on its own)
  // and its blocks come from the reserve, which gets back the blocks of the
  // tables replaced: fresh memory is paid page by page, as much as the parse.
  const std::size_t arena = std::min(3 * texte->get_string().size(), std::size_t{64} << 20);
  boost::system::error_code ec;
  boost::json::value snapshot = boost::json::parse(texte->get_string(), ec,
                                                   boost::json::make_shared_resource<boost::json::monotonic_resource>(
                                                       std::max<std::size_t>(arena, 1024), reserve_grands_blocs()));
  if (ec) return ResultatCommande::echec("Snapshot JSON invalide : " + ec.message());
  boost::json::object remplacees;  // freed once the lock is let go
  std::uint64_t revision = 0;
  {
    std::lock_guard garde(*runtime.verrou);
    // A new revision is saved (not waited for), so a later run starts past
    // every revision devices were handed.
    if (appliquer_snapshot(*runtime.etat,
                           snapshot.is_object() ? std::move(snapshot.get_object()) : boost::json::object(),
                           &remplacees))
      (void)runtime.ecriture->demander();
    revision = runtime.etat->revision;
  }
  return en_texte(boost::json::object{{"ok", true}, {"revision", revision}});
}

// How long a command waits for the state file; past it, it goes on as the
// server did when a write failed (the page must not hang on a full disk).
constexpr std::chrono::seconds attente_fichier{10};

ResultatCommande tirer_mutations(const boost::json::object&, WifiRuntime& runtime) {
  std::lock_guard garde(*runtime.verrou);
  auto& e = *runtime.etat;
  boost::json::object resultat;
  // Handed over and kept: they leave only once the principal says it has
  // committed them (acquitter_mutations_wifi), so a page closed between the
  // pull and its own write gets them again from the next pull.
  resultat["mutations"] = e.mutations;
  resultat["comptes_maj"] = e.comptes_modifies ? boost::json::value(e.comptes) : boost::json::value(nullptr);
  resultat["invitations_maj"] =
      e.invitations_modifiees ? boost::json::value(e.invitations) : boost::json::value(nullptr);
  e.comptes_modifies = false;
  e.invitations_modifiees = false;
  // The principal pulls every few seconds: the dead sessions are dropped here too.
  elaguer_sessions(e, runtime.reglages->maintenant());
  resultat["sessions"] = sessions_actives(e, runtime.reglages->maintenant());
  resultat["revision"] = e.revision;
  return en_texte(resultat);
}

ResultatCommande acquitter_mutations(const boost::json::object& args, WifiRuntime& runtime) {
  const auto* liste = args.if_contains("opUuids");
  const auto texte = [](const boost::json::value& v) { return v.is_string(); };
  if (!liste || !liste->is_array() || !std::all_of(liste->get_array().begin(), liste->get_array().end(), texte))
    return ResultatCommande::echec("Argument manquant ou invalide : opUuids");
  std::unordered_set<std::string_view> acquittees;
  for (const auto& u : liste->get_array()) acquittees.insert(u.get_string());

  std::uint64_t numero = 0;
  std::size_t restantes = 0;
  {
    std::lock_guard garde(*runtime.verrou);
    // Their room in the queue is free again for the devices.
    const auto retirees = retirer_de_file(*runtime.etat, acquittees);
    restantes = runtime.etat->mutations.size();
    // Out of the file too, so it never grows with changes already committed.
    if (retirees != 0) numero = runtime.ecriture->demander();
  }
  if (numero != 0) (void)runtime.ecriture->attendre(numero, attente_fichier);
  return en_texte(boost::json::object{{"ok", true}, {"restantes", restantes}});
}

ResultatCommande revoquer(const boost::json::object& args, WifiRuntime& runtime) {
  const auto token = argument_texte(args, "token");
  if (!token) return ResultatCommande::echec(token.erreur());
  std::uint64_t numero = 0;
  {
    std::lock_guard garde(*runtime.verrou);
    revoquer_par_reference(*runtime.etat, token.valeur());
    numero = runtime.ecriture->demander();
  }
  (void)runtime.ecriture->attendre(numero, attente_fichier);
  return ResultatCommande::succes(nullptr);
}

}  // namespace

void enregistrer_commandes_wifi(TableCommandes& table, const WifiRuntime& runtime) {
  // Each handler keeps its own copy of the runtime's handles: the state they
  // share lives as long as the last of them.
  const auto lier = [&](ResultatCommande (*traitement)(const boost::json::object&, WifiRuntime&)) {
    return [traitement, rt = WifiRuntime(runtime)](const boost::json::object& args) mutable {
      return traitement(args, rt);
    };
  };
  table.ajouter("demarrer_serveur_wifi", lier(demarrer));
  table.ajouter("arreter_serveur_wifi", lier(arreter));
  table.ajouter("etat_serveur_wifi", lier(etat));
  table.ajouter("maj_snapshot_wifi", lier(maj_snapshot));
  table.ajouter("tirer_mutations_wifi", lier(tirer_mutations));
  table.ajouter("acquitter_mutations_wifi", lier(acquitter_mutations));
  table.ajouter("revoquer_session_wifi", lier(revoquer));
}

}  // namespace korvel
