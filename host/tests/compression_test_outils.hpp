#pragma once
// Brotli compression for tests that build a small asset table of their own.
#include <brotli/encode.h>

#include <cstdint>
#include <string>

namespace korvel::essai {

inline std::string compresser(const std::string& brut) {
  std::string sortie(BrotliEncoderMaxCompressedSize(brut.size()) + 16, '\0');
  std::size_t taille = sortie.size();
  BrotliEncoderCompress(5, 22, BROTLI_MODE_GENERIC, brut.size(), reinterpret_cast<const uint8_t*>(brut.data()),
                        &taille, reinterpret_cast<uint8_t*>(sortie.data()));
  sortie.resize(taille);
  return sortie;
}

}  // namespace korvel::essai
