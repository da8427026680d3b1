#pragma once
// Answers of the LAN server: a status line and always the same four headers.
#include <string>
#include <string_view>

#include <boost/json.hpp>

namespace korvel {

inline constexpr std::string_view type_json = "application/json; charset=utf-8";
inline constexpr std::string_view type_texte = "text/plain";

struct ReponseHttp {
  int statut = 200;
  std::string type;
  std::string corps;
};

std::string_view raison(int statut);

// Bytes on the wire; an answer to HEAD keeps the headers of the GET answer
// (Content-Length included) and leaves the body out.
std::string ecrire_reponse(const ReponseHttp& reponse, bool sans_corps = false);

ReponseHttp reponse_json(int statut, const boost::json::value& corps);
// {"ok": false, "erreur": message}
ReponseHttp reponse_erreur(int statut, std::string_view message);
ReponseHttp reponse_texte(int statut, std::string corps);

}  // namespace korvel
