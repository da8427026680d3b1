/*
 * Decodes standard Base64 by feeding each character's 6 bits, found through a compile-time inverse
 * table, into an accumulator, and emitting a byte whenever 8 bits are waiting.
 */
#include "commands/base64.hpp"

#include <array>

namespace korvel {

namespace {
constexpr std::array<signed char, 256> table_inverse() {
  std::array<signed char, 256> t{};
  // -1 marks every byte outside the alphabet.
  for (auto& v : t) v = -1;
  constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::size_t i = 0; i < alphabet.size(); ++i)
    t[static_cast<unsigned char>(alphabet[i])] = static_cast<signed char>(i);
  return t;
}
constexpr auto inverse = table_inverse();
}  // namespace

Resultat<std::string> decoder_base64(std::string_view texte) {
  std::string sortie;
  sortie.reserve(texte.size() / 4 * 3 + 3);
  unsigned int accumulateur = 0;
  int bits = 0;
  for (const char c : texte) {
    if (c == '=') break;
    const int v = inverse[static_cast<unsigned char>(c)];
    if (v < 0) return Resultat<std::string>::echec("Caractère base64 invalide");
    accumulateur = (accumulateur << 6) | static_cast<unsigned int>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      // Example: "TQ" gives 19 and 16; after 12 bits, 4 stay pending and (19·64+16)>>4 = 77 comes
      // out; the 4 leftover bits are dropped at the end.
      sortie.push_back(static_cast<char>((accumulateur >> bits) & 0xFF));
    }
  }
  return Resultat<std::string>::succes(std::move(sortie));
}

}  // namespace korvel
