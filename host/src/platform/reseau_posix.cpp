/*
 * Socket helpers for POSIX: waiting for readiness with poll and a time-out, close-on-exec, full
 * shutdown, and address reuse on the listener.
 */
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

#include "platform/reseau.hpp"

namespace korvel::plateforme {

bool attendre_socket(DescripteurSocket descripteur, bool lecture, std::chrono::milliseconds delai) {
  // A zero or negative delay fails at once, since poll would block forever on a negative one.
  if (delai.count() <= 0) return false;
  pollfd p{descripteur, static_cast<short>(lecture ? POLLIN : POLLOUT), 0};
  int r;
  do {
    r = ::poll(&p, 1, static_cast<int>(delai.count()));
  } while (r < 0 && errno == EINTR);
  return r > 0;
}

void garder_pour_soi(DescripteurSocket descripteur) {
  ::fcntl(descripteur, F_SETFD, ::fcntl(descripteur, F_GETFD) | FD_CLOEXEC);
}

void couper_socket(DescripteurSocket descripteur) { ::shutdown(descripteur, SHUT_RDWR); }

void permettre_reprise_port(asio::ip::tcp::acceptor& ecoute) {
  // SO_REUSEADDR here only skips TIME_WAIT; a port another program listens on stays refused.
  asio::error_code ignore;
  ecoute.set_option(asio::ip::tcp::acceptor::reuse_address(true), ignore);
}

}  // namespace korvel::plateforme
