/*
 * Reads one request: blocks are gathered until the empty line, the first line gives method, path
 * and query, and lire_champ keeps three header fields; the body is then read up to its announced
 * length unless that passes the path's bound.
 */
#include "lan/requete_http.hpp"

#include <algorithm>
#include <array>
#include <limits>

#include "lan/json_outils.hpp"

namespace korvel {

namespace {

constexpr std::string_view fin_entete = "\r\n\r\n";

bool est_blanc(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// Next word of the line, skipping white space; empty at the end.
std::string_view mot_suivant(std::string_view& reste) {
  std::size_t i = 0;
  while (i < reste.size() && est_blanc(reste[i])) ++i;
  std::size_t j = i;
  while (j < reste.size() && !est_blanc(reste[j])) ++j;
  const auto mot = reste.substr(i, j - i);
  // The word and the blanks before it leave `reste`, so the next call starts right after this
  // word.
  reste.remove_prefix(j);
  return mot;
}

void lire_champ(RequeteHttp& requete, std::string_view ligne) {
  const auto deux_points = ligne.find(':');
  if (deux_points == std::string_view::npos) return;
  const std::string nom = minuscules(rogner(ligne.substr(0, deux_points)));
  const auto valeur = rogner(ligne.substr(deux_points + 1));
  if (nom == "authorization") {
    // Only these two spellings are accepted; "Bearer   abc " yields jeton "abc" once the rest is
    // trimmed.
    if (valeur.size() > 6 && (valeur.starts_with("Bearer ") || valeur.starts_with("bearer ")))
      requete.jeton = std::string(rogner(valeur.substr(7)));
  } else if (nom == "content-length") {
    // A repeated Content-Length or Authorization field overwrites the earlier one, so the last
    // wins.
    requete.longueur = longueur_annoncee(valeur);
  } else if (nom == "if-none-match") {
    // Several If-None-Match fields join into one comma list, which etiquette_connue reads as a
    // whole.
    if (!requete.etiquettes.empty()) requete.etiquettes += ',';
    requete.etiquettes += valeur;
  }
}

}  // namespace

std::uint64_t longueur_annoncee(std::string_view valeur) {
  if (!valeur.empty() && valeur.front() == '+') valeur.remove_prefix(1);
  if (valeur.empty()) return 0;
  std::uint64_t n = 0;
  for (const char c : valeur) {
    if (c < '0' || c > '9') return 0;
    const auto chiffre = static_cast<std::uint64_t>(c - '0');
    // Checked before multiplying, so n * 10 + chiffre cannot wrap; a number too long for 64 bits
    // returns 0.
    if (n > (std::numeric_limits<std::uint64_t>::max() - chiffre) / 10) return 0;
    n = n * 10 + chiffre;
  }
  return std::min(n, corps_max + 1);
}

bool etiquette_connue(std::string_view etiquettes, std::string_view etiquette) {
  while (!etiquettes.empty()) {
    const auto virgule = etiquettes.find(',');
    auto element = rogner(etiquettes.substr(0, virgule));
    etiquettes = virgule == std::string_view::npos ? std::string_view{} : etiquettes.substr(virgule + 1);
    // A weak tag compares as the strong one: for `W/"a", "b"`, both "\"a\"" and "\"b\"" match; an
    // empty etiquette never does.
    if (element.starts_with("W/")) element.remove_prefix(2);
    if (!etiquette.empty() && element == etiquette) return true;
  }
  return false;
}

std::uint64_t corps_max_pour(std::string_view chemin) {
  for (const std::string_view court : {"/api/wifi/login", "/api/wifi/rejoindre", "/api/wifi/logout", "/api/wifi/salt"})
    if (chemin == court) return corps_max_court;
  return corps_max;
}

std::optional<RequeteHttp> analyser_entete(std::string_view entete) {
  RequeteHttp requete;
  bool premiere = true;
  // `premiere` forces one pass over an empty head, whose missing method then yields nothing.
  while (!entete.empty() || premiere) {
    const auto lf = entete.find('\n');
    std::string_view ligne = entete.substr(0, lf);
    entete = lf == std::string_view::npos ? std::string_view{} : entete.substr(lf + 1);
    if (!ligne.empty() && ligne.back() == '\r') ligne.remove_suffix(1);
    if (premiere) {
      premiere = false;
      const auto methode = mot_suivant(ligne);
      const auto cible = mot_suivant(ligne);
      if (methode.empty() || cible.empty()) return std::nullopt;
      requete.methode = std::string(methode);
      const auto question = cible.find('?');
      requete.chemin = std::string(cible.substr(0, question));
      if (question != std::string_view::npos) requete.requete = std::string(cible.substr(question + 1));
      continue;
    }
    lire_champ(requete, ligne);
  }
  return requete;
}

std::optional<RequeteHttp> lire_requete(const SourceOctets& lire) {
  std::string tampon;
  std::array<char, taille_bloc> bloc{};
  std::size_t fin = std::string::npos;
  while (tampon.size() <= entete_max) {
    const std::size_t n = lire(bloc.data(), bloc.size());
    if (n == 0) return std::nullopt;
    // The empty line may straddle two blocks: look back three bytes.
    const std::size_t depuis = tampon.size() >= 3 ? tampon.size() - 3 : 0;
    tampon.append(bloc.data(), std::min(n, bloc.size()));
    fin = tampon.find(fin_entete, depuis);
    if (fin != std::string::npos) break;
  }
  if (fin == std::string::npos) return std::nullopt;

  auto requete = analyser_entete(std::string_view(tampon).substr(0, fin));
  if (!requete) return std::nullopt;

  if (requete->longueur > corps_max_pour(requete->chemin)) {
    requete->corps_trop_grand = true;
    // The body stays unread; repondre answers 413 from corps_trop_grand.
    return requete;
  }
  // Bytes read past the empty line already belong to the body.
  requete->corps = tampon.substr(fin + fin_entete.size());
  while (requete->corps.size() < requete->longueur) {
    const auto manque = static_cast<std::size_t>(requete->longueur - requete->corps.size());
    const std::size_t n = lire(bloc.data(), std::min(manque, bloc.size()));
    // A source that ends early leaves a body shorter than announced, kept as it is.
    if (n == 0) break;
    requete->corps.append(bloc.data(), std::min(n, bloc.size()));
  }
  // Bytes past the announced length are dropped.
  if (requete->corps.size() > requete->longueur) requete->corps.resize(static_cast<std::size_t>(requete->longueur));
  return requete;
}

}  // namespace korvel
