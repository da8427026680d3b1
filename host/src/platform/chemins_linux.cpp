/*
 * Finds the application data folder and the documents folder from the XDG and HOME environment
 * variables, falling back to the temporary folder. A folder given to definir_dossier_donnees_app
 * replaces the computed data folder.
 */
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/configuration.hpp"
#include "platform/chemins.hpp"

namespace korvel::plateforme {

namespace {

std::filesystem::path& dossier_choisi() {
  // Function-local static: it stays empty until definir_dossier_donnees_app sets it, and an empty
  // path means no override.
  static std::filesystem::path dossier;
  return dossier;
}

const char* variable(const char* nom) {
  const char* v = std::getenv(nom);
  // An unset variable and an empty one both count as absent, so HOME="" falls through to the next
  // choice.
  return (v && *v) ? v : nullptr;
}

// XDG user-dirs file: XDG_DOCUMENTS_DIR="$HOME/Documents"
std::filesystem::path documents_xdg(const std::filesystem::path& maison) {
  std::filesystem::path config = variable("XDG_CONFIG_HOME") ? variable("XDG_CONFIG_HOME") : maison / ".config";
  std::ifstream f(config / "user-dirs.dirs");
  std::string ligne;
  while (std::getline(f, ligne)) {
    const std::string cle = "XDG_DOCUMENTS_DIR=\"";
    // Only lines of the form XDG_DOCUMENTS_DIR="..." qualify. getline drops the newline, so the
    // last character must be the closing quote; an empty line already fails the prefix test.
    if (ligne.rfind(cle, 0) != 0 || ligne.back() != '"') continue;
    std::string valeur = ligne.substr(cle.size(), ligne.size() - cle.size() - 1);
    // For example "$HOME/Docs" skips six characters and yields maison/Docs.
    if (valeur.rfind("$HOME", 0) == 0) return maison / valeur.substr(valeur.size() > 5 && valeur[5] == '/' ? 6 : 5);
    if (!valeur.empty() && valeur.front() == '/') return valeur;
  }
  // With no usable entry or no file, the result is ~/Documents.
  return maison / "Documents";
}

}  // namespace

void definir_dossier_donnees_app(std::filesystem::path dossier) { dossier_choisi() = std::move(dossier); }

std::filesystem::path dossier_donnees_app() {
  if (!dossier_choisi().empty()) return dossier_choisi();
  std::filesystem::path base;
  if (const char* xdg = variable("XDG_DATA_HOME")) {
    base = xdg;
  } else if (const char* maison = variable("HOME")) {
    base = std::filesystem::path(maison) / ".local" / "share";
  } else {
    base = std::filesystem::temp_directory_path();
  }
  return base / "KORVEL" / std::string(configuration::identifiant);
}

std::string texte_chemin(const std::filesystem::path& chemin) { return chemin.string(); }

std::filesystem::path dossier_documents() {
  if (const char* maison = variable("HOME")) return documents_xdg(maison);
  if (const char* xdg = variable("XDG_DATA_HOME")) return xdg;
  return std::filesystem::temp_directory_path();
}

}  // namespace korvel::plateforme
