/*
 * Serves the interface's static files for a request path through the server settings and an
 * optional bounded cache. servir_fichier sends every screen path to one index entry and keys other
 * paths without their leading slashes. On a miss it reads the file with lire, which marks the
 * index page and wraps the bytes in a shared buffer, then offers the result to the cache.
 */
#include "lan/fichiers_statiques.hpp"

#include <optional>

namespace korvel {

namespace {

// The index page's key cannot be a request path's (those never start with NUL).
constexpr std::string_view cle_index{"\0index", 6};

std::optional<CacheFichiers::Fichier> lire(std::string_view chemin, bool index, const ReglagesServeur& reglages) {
  auto fichier = reglages.fichier(chemin);
  if (!fichier) return std::nullopt;
  if (index)
    return CacheFichiers::Fichier{"text/html; charset=utf-8",
                                  std::make_shared<const std::string>(marquer_index(std::move(fichier->contenu)))};
  return CacheFichiers::Fichier{std::move(fichier->type),
                                std::make_shared<const std::string>(std::move(fichier->contenu))};
}

}  // namespace

bool chemin_page_index(std::string_view chemin) {
  // Example: "/equipe/reglages" ends without a dot and gets the index page, while "/app.js" is
  // served as a file.
  if (chemin == "/" || chemin == "/rejoindre-equipe" || chemin.starts_with("/rejoindre-equipe/")) return true;
  const auto barre = chemin.rfind('/');
  const auto dernier = barre == std::string_view::npos ? chemin : chemin.substr(barre + 1);
  return dernier.find('.') == std::string_view::npos;
}

std::string marquer_index(std::string page) {
  const auto position = page.find("</head>");
  // With no </head> the position is 0, so the marker goes first.
  page.insert(position == std::string::npos ? 0 : position, marqueur_hote);
  return page;
}

std::shared_ptr<const CacheFichiers::Fichier> CacheFichiers::trouver(std::string_view cle) const {
  std::lock_guard garde(verrou_);
  const auto it = fichiers_.find(cle);
  return it == fichiers_.end() ? nullptr : it->second;
}

void CacheFichiers::garder(std::string cle, std::shared_ptr<const Fichier> fichier) {
  const std::size_t taille = fichier->contenu->size();
  std::lock_guard garde(verrou_);
  // No underflow: octets_ only grows by sizes that passed this check, so it stays at or under
  // octets_max. A refused file is still served, just not kept.
  if (fichiers_.size() >= entrees_max || taille > octets_max - octets_) return;
  // On a duplicate key the first entry stays and its bytes are not counted again.
  if (fichiers_.emplace(std::move(cle), std::move(fichier)).second) octets_ += taille;
}

ReponseHttp servir_fichier(std::string_view chemin, const ReglagesServeur& reglages, CacheFichiers* cache) {
  const bool index = chemin_page_index(chemin);
  // Leading slashes name the same file: one entry for all their spellings.
  const auto debut = chemin.find_first_not_of('/');
  // Example: "//app.js" and "/app.js" both use the key "app.js".
  const std::string_view cle =
      index ? cle_index : chemin.substr(debut == std::string_view::npos ? chemin.size() : debut);

  std::shared_ptr<const CacheFichiers::Fichier> fichier = cache ? cache->trouver(cle) : nullptr;
  if (!fichier) {
    // Every screen path reads the same "index.html", which is why they share one key.
    auto lu = lire(index ? std::string_view("index.html") : chemin, index, reglages);
    if (!lu) return index ? reponse_texte(404, "index.html introuvable") : reponse_texte(404, "Not Found");
    fichier = std::make_shared<const CacheFichiers::Fichier>(std::move(*lu));
    if (cache) cache->garder(std::string(cle), fichier);
  }
  // Sent straight from the shared buffer, never copied per request.
  ReponseHttp reponse{200, fichier->type, {}, fichier->contenu, {}};
  return reponse;
}

}  // namespace korvel
