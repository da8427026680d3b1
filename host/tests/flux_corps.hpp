#pragma once
// A request body as the window's stream hands it out: in pieces of at most
// `pas` bytes; `panne`: the read that fails (counting from 0).
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

namespace korvel {

struct Flux {
  std::string donnees;
  std::size_t pas = 3;
  int panne = -1;
  std::size_t lu = 0;
  int lectures = 0;
  std::ptrdiff_t operator()(char* tampon, std::size_t taille) {
    if (lectures++ == panne) return -1;
    const std::size_t n = std::min({taille, pas, donnees.size() - lu});
    std::memcpy(tampon, donnees.data() + lu, n);
    lu += n;
    return static_cast<std::ptrdiff_t>(n);
  }
};

}  // namespace korvel
