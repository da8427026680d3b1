#pragma once
#include <cstddef>

namespace korvel::plateforme {

// Fills the buffer from the operating system's random source. The process
// cannot go on safely without it, so a failure aborts.
void octets_aleatoires(unsigned char* tampon, std::size_t n);

}  // namespace korvel::plateforme
