#pragma once
// Opens a file or an address with the desktop's default handler. The target
// is passed as one argument to the opener program, never through a command
// interpreter, so no character of it can run anything.
#include <string>

#include "app/resultat.hpp"

namespace korvel::plateforme {

// Starts the opener without waiting for it; the error text is the system's.
Resultat<Rien> ouvrir_avec_application_par_defaut(const std::string& cible);

}  // namespace korvel::plateforme
