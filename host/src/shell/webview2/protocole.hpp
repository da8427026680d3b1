#pragma once
// What the Windows window decides without touching the system: the fixed
// origin the interface lives on, the answers to its asset requests, which
// navigations stay in the window, and the page bridge's messages. Kept apart
// from the COM code so it is tested on every build.
#include <optional>
#include <string>
#include <string_view>

#include "app/commandes.hpp"
#include "assets/ressources.hpp"

namespace korvel::webview2 {

// The interface's origin, never to change: IndexedDB, and with it every
// record of the workshop, belongs to it. A reserved name (.example) that no
// network can answer, so if interception ever failed nothing else would be
// served in its place.
inline constexpr std::string_view origine = "https://vestora.korvel.example";

// The request filter handed to the web view: every address of the origin.
inline constexpr std::string_view filtre_ressources = "https://vestora.korvel.example/*";

struct ReponseRessource {
  int statut = 200;
  std::string raison;
  // One "Name: value" per line, separated by CRLF, as the web view takes them.
  std::string entetes;
  std::string contenu;
};

// The answer to an address of the origin: the embedded file with its type
// and the window's content security policy, or 404. Addresses of other
// origins get nothing (the web view handles them, and the navigation policy
// keeps them out of the window).
std::optional<ReponseRessource> reponse_ressource(const TableRessources& table, std::string_view adresse,
                                                  const std::string& dossier_secours);

// True for addresses the window may show: the origin itself, and the
// address-less documents a page makes (about:blank, data:, blob: of the
// origin). Everything else is refused; the interface opens outside
// addresses through the host command that hands them to the system.
bool navigation_permise(std::string_view adresse);

// A page bridge message: {"id": n, "commande": "...", "args": {...}}.
struct DemandePont {
  boost::json::value id;  // echoed back as is (number or text)
  std::string message;    // the {"commande", "args"} part for the command table
};

// Reads a message; nothing when it carries no usable id (there is no one to
// answer then, and the page's own side never sends such a message).
std::optional<DemandePont> lire_demande(std::string_view json);

// The answer posted back: {"id": n, "ok": true, "valeur": ...} or
// {"id": n, "ok": false, "erreur": "<French message>"}.
std::string reponse_pont(const boost::json::value& id, const ResultatCommande& resultat);

// Only pages of the origin may reach the host commands.
inline constexpr std::string_view message_page_refusee = "Page non autorisée à appeler l'application";
bool source_autorisee(std::string_view source);

}  // namespace korvel::webview2
