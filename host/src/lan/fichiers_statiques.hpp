#pragma once
// The interface's files for the browsers of secondary devices. No lock on
// the asset table: it is read-only.
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "lan/etat.hpp"
#include "lan/reponse_http.hpp"

namespace korvel {

inline constexpr std::string_view marqueur_hote = R"(<meta name="korvel-wifi-host" content="1" />)";

// Paths of the interface's own screens get the index page.
bool chemin_page_index(std::string_view chemin);
// The marker goes right before the first </head>, or first when there is none.
std::string marquer_index(std::string page);

// The files one run of the server has served, decompressed (and the index
// marked) once: the interface does not change while the server runs, and
// every phone opening the page would otherwise pay for it again. Bounded in
// entries and bytes, so odd spellings of a path cannot grow it; past the
// bound files are read on each request as before.
class CacheFichiers {
 public:
  struct Fichier {
    std::string type;
    std::shared_ptr<const std::string> contenu;
  };
  static constexpr std::size_t entrees_max = 64;
  static constexpr std::size_t octets_max = 32u * 1024u * 1024u;

  std::shared_ptr<const Fichier> trouver(std::string_view cle) const;
  void garder(std::string cle, std::shared_ptr<const Fichier> fichier);

 private:
  mutable std::mutex verrou_;
  std::map<std::string, std::shared_ptr<const Fichier>, std::less<>> fichiers_;
  std::size_t octets_ = 0;
};

ReponseHttp servir_fichier(std::string_view chemin, const ReglagesServeur& reglages, CacheFichiers* cache = nullptr);

}  // namespace korvel
