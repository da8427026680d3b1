#pragma once
// Durable replacement of a file: a reader finds either the previous content
// or the whole new one, even after a power cut.
#include <filesystem>
#include <string_view>

#include "app/resultat.hpp"

namespace korvel::plateforme {

// Writes a temporary file beside the target, flushes it to disk, renames it
// over the target, then makes the rename itself durable. On failure the
// target is untouched, the temporary file removed, and the error is the
// system's text. A private file is readable by its owner only (POSIX).
Resultat<Rien> ecrire_fichier_atomique(const std::filesystem::path& cible, std::string_view contenu,
                                       bool prive = false);

}  // namespace korvel::plateforme
