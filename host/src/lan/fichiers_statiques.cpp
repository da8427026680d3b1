#include "lan/fichiers_statiques.hpp"

namespace korvel {

bool chemin_page_index(std::string_view chemin) {
  if (chemin == "/" || chemin == "/rejoindre-equipe" || chemin.starts_with("/rejoindre-equipe/")) return true;
  const auto barre = chemin.rfind('/');
  const auto dernier = barre == std::string_view::npos ? chemin : chemin.substr(barre + 1);
  return dernier.find('.') == std::string_view::npos;
}

std::string marquer_index(std::string page) {
  const auto position = page.find("</head>");
  page.insert(position == std::string::npos ? 0 : position, marqueur_hote);
  return page;
}

ReponseHttp servir_fichier(std::string_view chemin, const ReglagesServeur& reglages) {
  if (chemin_page_index(chemin)) {
    auto index = reglages.fichier("index.html");
    if (!index) return reponse_texte(404, "index.html introuvable");
    return {200, "text/html; charset=utf-8", marquer_index(std::move(index->contenu)), {}, {}};
  }
  auto fichier = reglages.fichier(chemin);
  if (!fichier) return reponse_texte(404, "Not Found");
  return {200, std::move(fichier->type), std::move(fichier->contenu), {}, {}};
}

}  // namespace korvel
