/*
 * On POSIX the standard library's message text is returned unchanged.
 */
#include "platform/erreurs.hpp"

namespace korvel::plateforme {

std::string texte_erreur(const std::error_code& ec) { return ec.message(); }

}  // namespace korvel::plateforme
