#include <winsock2.h>
#include <windows.h>

#include "platform/reseau.hpp"

namespace korvel::plateforme {

bool attendre_socket(DescripteurSocket descripteur, bool lecture, std::chrono::milliseconds delai) {
  if (delai.count() <= 0) return false;
  WSAPOLLFD p{descripteur, static_cast<SHORT>(lecture ? POLLRDNORM : POLLWRNORM), 0};
  return ::WSAPoll(&p, 1, static_cast<INT>(delai.count())) > 0;
}

void garder_pour_soi(DescripteurSocket descripteur) {
  ::SetHandleInformation(reinterpret_cast<HANDLE>(static_cast<SOCKET>(descripteur)), HANDLE_FLAG_INHERIT, 0);
}

void couper_socket(DescripteurSocket descripteur) { ::shutdown(descripteur, SD_BOTH); }

void permettre_reprise_port(asio::ip::tcp::acceptor& ecoute) {
  // SO_REUSEADDR on Windows would let another program bind the same port:
  // exclusive use instead, which TIME_WAIT does not block.
  BOOL oui = TRUE;
  ::setsockopt(ecoute.native_handle(), SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&oui),
               sizeof oui);
}

}  // namespace korvel::plateforme
