#include "lan/etat.hpp"

#include "app/utilitaires.hpp"
#include "platform/chemins.hpp"

namespace korvel {

std::uint64_t ReglagesServeur::maintenant() const { return horloge ? horloge() : maintenant_ms(); }

std::filesystem::path ReglagesServeur::fichier_etat() const {
  // The folder is the application's own, not one a snapshot could name.
  const auto dossier = dossier_etat ? dossier_etat() : plateforme::dossier_donnees_app();
  if (dossier.empty()) return {};
  return dossier / "wifi_state.json";
}

std::optional<Ressource> ReglagesServeur::fichier(std::string_view chemin) const {
  // Only the embedded files: the development folder beside the process is
  // nobody's business on the network.
  return lire_fichier ? lire_fichier(chemin) : lire_ressource_embarquee(chemin);
}

}  // namespace korvel
