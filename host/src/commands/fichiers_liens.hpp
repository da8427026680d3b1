#pragma once
// Host commands that reach outside the web view: saving a document into the
// user's Documents folder and opening an allowed address.
#include <filesystem>
#include <functional>
#include <string>

#include "app/commandes.hpp"

namespace korvel {

using Ouvreur = std::function<Resultat<Rien>(const std::string& cible)>;

struct DemandeEnregistrement {
  std::string dossier_app;
  std::string nom_fichier;
  std::string contenu_base64;
  bool ouvrir_apres = false;
};

// The file a save writes: base / sanitised folder / sanitised name, the
// folder created with its parents.
Resultat<std::filesystem::path> cible_document(const std::filesystem::path& base, const std::string& dossier_app,
                                               const std::string& nom_fichier);
// Durable write of the bytes over the target, then the optional opener;
// answers the full path.
Resultat<std::string> ecrire_document(const std::filesystem::path& cible, std::string_view octets, bool ouvrir_apres,
                                      const Ouvreur& ouvreur);

// Returns the full path of the written file. The file is written under a
// temporary name and renamed over the target, so a failed save never leaves
// a half-written file in place of a good one.
Resultat<std::string> enregistrer_fichier_local(const DemandeEnregistrement& demande, const std::filesystem::path& base,
                                                const Ouvreur& ouvreur);

bool adresse_autorisee(std::string_view url);
Resultat<Rien> ouvrir_url_externe(const std::string& url, const Ouvreur& ouvreur);

void enregistrer_commandes_fichiers(TableCommandes& table);

}  // namespace korvel
