/*
 * Dispatches one request: OPTIONS gets an empty 204, a table route runs under the state's mutex,
 * other GET and HEAD requests are served as files, anything else gets 405. The write a handler
 * waits on travels back in the answer.
 */
#include "lan/routes.hpp"

#include "lan/api_comptes.hpp"
#include "lan/api_donnees.hpp"
#include "lan/ecriture_etat.hpp"
#include "lan/fichier_etat.hpp"
#include "lan/fichiers_statiques.hpp"
#include "lan/json_outils.hpp"

namespace korvel {

namespace {

constexpr RouteApi table_routes[] = {
    {"GET", "/api/wifi/info", false, route_info},           {"GET", "/api/wifi/salt", false, route_sel},
    {"POST", "/api/wifi/rejoindre", true, route_rejoindre}, {"POST", "/api/wifi/login", true, route_connexion},
    {"POST", "/api/wifi/logout", false, route_deconnexion}, {"GET", "/api/wifi/snapshot", false, route_snapshot},
    {"POST", "/api/wifi/mutate", true, route_mutation},
};

}  // namespace

std::span<const RouteApi> routes_api() { return table_routes; }

void demander_ecriture(ContexteApi& c) {
  if (c.ecriture)
    c.ecriture_attendue = c.ecriture->demander();
  else
    (void)enregistrer_etat_wifi(c.etat, c.reglages);
}

void attendre_ecritures(ContexteApi& c) {
  // Waits on the latest write anyone asked for, even when this handler changed nothing itself.
  if (c.ecriture) c.ecriture_attendue = c.ecriture->derniere_demande();
}

ReponseHttp repondre(const RequeteHttp& requete, std::mutex& verrou, WifiState& etat, const ReglagesServeur& reglages,
                     CacheSnapshot* cache, EcritureEtat* ecriture, CacheFichiers* fichiers) {
  if (requete.methode == "OPTIONS") return reponse_texte(204, "");

  for (const auto& route : table_routes) {
    if (route.methode != requete.methode || route.chemin != requete.chemin) continue;
    // Checked only once a route matches, so an oversize body on a file path is not refused here.
    if (requete.corps_trop_grand) return reponse_erreur(413, "Requête trop volumineuse.");
    // Parsed before the lock, so a large body holds up no other device.
    const auto corps = route.lit_json ? objet_ou_vide(requete.corps) : boost::json::object();
    if (!corps) return reponse_erreur(400, "Corps JSON trop imbriqué.");
    std::lock_guard garde(verrou);
    // The time is read once, under the lock, so a handler's whole run sees one `maintenant`.
    ContexteApi contexte{requete, *corps, etat, reglages, reglages.maintenant(), cache, ecriture};
    auto reponse = route.traiter(contexte);
    reponse.ecriture = contexte.ecriture_attendue;
    return reponse;
  }

  // An API path with another method is just another path.
  if (requete.methode == "GET" || requete.methode == "HEAD") return servir_fichier(requete.chemin, reglages, fichiers);
  return reponse_texte(405, "Method Not Allowed");
}

}  // namespace korvel
