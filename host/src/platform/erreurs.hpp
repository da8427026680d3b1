#pragma once
// System error texts for the page, always in UTF-8: on Windows the standard
// library and Asio give the ANSI code page's bytes, which break French accents.
#include <string>
#include <system_error>

namespace korvel::plateforme {

std::string texte_erreur(const std::error_code& ec);

}  // namespace korvel::plateforme
