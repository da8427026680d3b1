#pragma once
// Answers of the LAN server: a status line and always the same four headers,
// with an ETag between the last two when the answer has one.
#include <cstdint>
#include <memory>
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
  // A large part shared by many answers (the snapshot's tables), sent after
  // `corps` straight from its buffer, then `fin`: never copied per request.
  std::shared_ptr<const std::string> partage;
  std::string fin;
  // The state-file write this answer waits for (0: none): a change is only
  // acknowledged once it is on disk.
  std::uint64_t ecriture = 0;
  std::string etiquette;  // the ETag, quotes included; none when empty

  std::size_t taille_corps() const { return corps.size() + (partage ? partage->size() : 0) + fin.size(); }
  std::string corps_complet() const;
};

// Status line and headers, up to and including the empty line.
std::string ecrire_entete(const ReponseHttp& reponse);

std::string_view raison(int statut);

// Bytes on the wire; an answer to HEAD keeps the headers of the GET answer
// (Content-Length included) and leaves the body out.
std::string ecrire_reponse(const ReponseHttp& reponse, bool sans_corps = false);

ReponseHttp reponse_json(int statut, const boost::json::value& corps);
// {"ok": false, "erreur": message}
ReponseHttp reponse_erreur(int statut, std::string_view message);
// 503: the device keeps its change queued and sends it again a little later.
inline constexpr std::string_view message_occupe =
    "Le poste principal est occupé à enregistrer les changements : réessayez dans un instant.";
ReponseHttp reponse_occupe();
ReponseHttp reponse_texte(int statut, std::string corps);

}  // namespace korvel
