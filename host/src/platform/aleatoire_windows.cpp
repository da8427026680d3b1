/*
 * Fills the buffer with BCryptGenRandom in slices of at most 2^30 bytes, because each call takes a
 * ULONG length; any failure aborts the process.
 */
#include <windows.h>
#include <bcrypt.h>

#include <algorithm>
#include <cstdlib>

#include "platform/aleatoire.hpp"

namespace korvel::plateforme {

void octets_aleatoires(unsigned char* tampon, std::size_t n) {
  while (n > 0) {
    const ULONG morceau = static_cast<ULONG>(std::min<std::size_t>(n, 1u << 30));
    if (!BCRYPT_SUCCESS(::BCryptGenRandom(nullptr, tampon, morceau, BCRYPT_USE_SYSTEM_PREFERRED_RNG))) std::abort();
    tampon += morceau;
    n -= morceau;
  }
}

}  // namespace korvel::plateforme
