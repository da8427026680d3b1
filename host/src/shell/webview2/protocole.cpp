#include "shell/webview2/protocole.hpp"

#include "app/configuration.hpp"

namespace korvel::webview2 {

namespace {

// The path of an address of the origin, without query or fragment; nothing
// for any other origin.
std::optional<std::string> chemin_de(std::string_view adresse) {
  if (adresse.substr(0, origine.size()) != origine) return std::nullopt;
  adresse.remove_prefix(origine.size());
  if (!adresse.empty() && adresse.front() != '/' && adresse.front() != '?' && adresse.front() != '#')
    return std::nullopt;  // https://vestora.korvel.example.other.host/
  adresse = adresse.substr(0, adresse.find_first_of("?#"));
  std::string chemin(adresse);
  if (chemin.empty() || chemin == "/") chemin = "/" + std::string(configuration::contenu_fenetre);
  return chemin;
}

}  // namespace

std::optional<ReponseRessource> reponse_ressource(const TableRessources& table, std::string_view adresse,
                                                  const std::string& dossier_secours) {
  const auto chemin = chemin_de(adresse);
  if (!chemin) return std::nullopt;
  ReponseRessource r;
  // Only the page's own policy travels with each answer: an asset read in the
  // window can never load from or post to anywhere else.
  const std::string commun = "Content-Security-Policy: " + std::string(configuration::politique_securite) +
                             "\r\nX-Content-Type-Options: nosniff\r\nCache-Control: no-store";
  auto ressource = lire_ressource(table, *chemin, dossier_secours);
  if (!ressource) {
    r.statut = 404;
    r.raison = "Not Found";
    r.entetes = "Content-Type: text/plain; charset=utf-8\r\n" + commun;
    r.contenu = "Ressource introuvable : " + *chemin;
    return r;
  }
  r.raison = "OK";
  r.entetes = "Content-Type: " + ressource->type + "\r\n" + commun;
  r.contenu = std::move(ressource->contenu);
  return r;
}

bool navigation_permise(std::string_view adresse) {
  if (chemin_de(adresse)) return true;
  if (adresse == "about:blank" || adresse.substr(0, 5) == "data:") return true;
  const std::string blob = "blob:" + std::string(origine) + "/";
  return adresse.substr(0, blob.size()) == blob;
}

bool source_autorisee(std::string_view source) { return chemin_de(source).has_value(); }

std::optional<DemandePont> lire_demande(std::string_view json) {
  boost::system::error_code ec;
  boost::json::value message = boost::json::parse(json, ec);
  if (ec || !message.is_object()) return std::nullopt;
  auto& objet = message.get_object();
  const auto* id = objet.if_contains("id");
  if (!id || !(id->is_int64() || id->is_uint64() || id->is_string())) return std::nullopt;
  DemandePont demande{*id, {}};
  // The rest, in the page's order, is what the command table reads.
  boost::json::object reste;
  for (const auto& [cle, valeur] : objet)
    if (cle != "id") reste.emplace(cle, valeur);
  demande.message = boost::json::serialize(reste);
  return demande;
}

std::string reponse_pont(const boost::json::value& id, const ResultatCommande& resultat) {
  boost::json::object r{{"id", id}, {"ok", resultat.ok()}};
  if (resultat.ok())
    r["valeur"] = resultat.valeur();
  else
    r["erreur"] = resultat.erreur();
  return boost::json::serialize(r);
}

}  // namespace korvel::webview2
