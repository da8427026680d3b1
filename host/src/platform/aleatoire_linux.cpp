/*
 * Fills the buffer with getrandom in a loop, since one call may return fewer bytes than asked or
 * be interrupted by a signal.
 */
#include <sys/random.h>

#include <cerrno>
#include <cstdlib>

#include "platform/aleatoire.hpp"

namespace korvel::plateforme {

void octets_aleatoires(unsigned char* tampon, std::size_t n) {
  std::size_t lus = 0;
  while (lus < n) {
    const ssize_t r = getrandom(tampon + lus, n - lus, 0);
    if (r < 0) {
      if (errno == EINTR) continue;
      std::abort();
    }
    lus += static_cast<std::size_t>(r);
  }
}

}  // namespace korvel::plateforme
