#pragma once
// The interface's files for the browsers of secondary devices. No lock: the
// asset table is read-only.
#include <string_view>

#include "lan/etat.hpp"
#include "lan/reponse_http.hpp"

namespace korvel {

inline constexpr std::string_view marqueur_hote = R"(<meta name="korvel-wifi-host" content="1" />)";

// Paths of the interface's own screens get the index page.
bool chemin_page_index(std::string_view chemin);
// The marker goes right before the first </head>, or first when there is none.
std::string marquer_index(std::string page);

ReponseHttp servir_fichier(std::string_view chemin, const ReglagesServeur& reglages);

}  // namespace korvel
