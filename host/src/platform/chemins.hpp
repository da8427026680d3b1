#pragma once
// Where the application keeps its own data and where it saves the user's files.
#include <filesystem>
#include <string>

namespace korvel::plateforme {

// Application data folder: KORVEL/<identifiant>/ under the platform's data
// folder, unless the command line chose another one (tests do).
std::filesystem::path dossier_donnees_app();
// Set once at start-up, before any other thread runs.
void definir_dossier_donnees_app(std::filesystem::path dossier);

// The user's documents folder, falling back to the data folder, then the
// temporary folder.
std::filesystem::path dossier_documents();

// A path as UTF-8 text for the page, in the system's own form (backslashes
// on Windows, where UTF-16 that cannot be converted is replaced).
std::string texte_chemin(const std::filesystem::path& chemin);

}  // namespace korvel::plateforme
