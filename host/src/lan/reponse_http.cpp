/*
 * Builds the bytes of an answer: the reason phrase of the status, headers whose Content-Length
 * counts all three body parts, and the body joined from its own text, the shared part and the
 * closing text; the reponse_* helpers fill answers for JSON, errors and plain text.
 */
#include "lan/reponse_http.hpp"

#include "lan/json_outils.hpp"

namespace korvel {

std::string_view raison(int statut) {
  switch (statut) {
    case 200: return "OK";
    case 204: return "No Content";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 409: return "Conflict";
    case 413: return "Payload Too Large";
    case 429: return "Too Many Requests";
    case 503: return "Service Unavailable";
    // Any status not listed, 500 among them, gets this phrase.
    default: return "Internal Server Error";
  }
}

std::string ReponseHttp::corps_complet() const {
  std::string tout;
  tout.reserve(taille_corps());
  tout += corps;
  if (partage) tout += *partage;
  tout += fin;
  return tout;
}

std::string ecrire_reponse(const ReponseHttp& reponse, bool sans_corps) {
  std::string sortie = ecrire_entete(reponse);
  if (!sans_corps) sortie += reponse.corps_complet();
  return sortie;
}

std::string ecrire_entete(const ReponseHttp& reponse) {
  std::string sortie;
  // The reserve covers the fixed headers and `corps` only; the shared part and `fin` are counted
  // in Content-Length but not copied here.
  sortie.reserve(160 + reponse.corps.size());
  sortie += "HTTP/1.1 ";
  sortie += std::to_string(reponse.statut);
  sortie += ' ';
  sortie += raison(reponse.statut);
  sortie += "\r\nContent-Type: ";
  sortie += reponse.type;
  sortie += "\r\nContent-Length: ";
  sortie += std::to_string(reponse.taille_corps());
  sortie += "\r\nCache-Control: no-store\r\n";
  if (!reponse.etiquette.empty()) {
    sortie += "ETag: ";
    sortie += reponse.etiquette;
    sortie += "\r\n";
  }
  sortie += "Connection: close\r\n\r\n";
  return sortie;
}

ReponseHttp reponse_json(int statut, const boost::json::value& corps) {
  // The other members keep their defaults: no shared part, no closing text, no write to wait for
  // and no ETag.
  return {statut, std::string(type_json), serialiser(corps), {}, {}};
}

ReponseHttp reponse_erreur(int statut, std::string_view message) {
  return reponse_json(statut, boost::json::object{{"ok", false}, {"erreur", message}});
}

ReponseHttp reponse_occupe() { return reponse_erreur(503, message_occupe); }

ReponseHttp reponse_texte(int statut, std::string corps) { return {statut, std::string(type_texte), std::move(corps), {}, {}}; }

}  // namespace korvel
