#include "platform/erreurs.hpp"
#include "platform/texte_windows.hpp"

namespace korvel::plateforme {

// System codes (Win32 and Winsock, which Asio reports there) are read in
// UTF-16 and turned into UTF-8; the C library's errno texts are ASCII already.
std::string texte_erreur(const std::error_code& ec) {
  if (ec.category() == std::system_category()) return message_systeme(static_cast<DWORD>(ec.value()));
  return ec.message();
}

}  // namespace korvel::plateforme
