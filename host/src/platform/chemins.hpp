#pragma once
// Where the application keeps its own data and where it saves the user's files.
#include <filesystem>

namespace korvel::plateforme {

// Application data folder: KORVEL/<identifiant>/ under the platform's data
// folder, unless the command line chose another one (tests do).
std::filesystem::path dossier_donnees_app();
// Set once at start-up, before any other thread runs.
void definir_dossier_donnees_app(std::filesystem::path dossier);

// The user's documents folder, falling back to the data folder, then the
// temporary folder.
std::filesystem::path dossier_documents();

}  // namespace korvel::plateforme
