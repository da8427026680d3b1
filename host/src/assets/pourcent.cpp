/*
 * Turns %XX escapes back into bytes in one left-to-right pass, with valeur_hexa reading each hex
 * digit as 0 to 15, or -1 for any other character.
 */
#include "assets/pourcent.hpp"

namespace korvel {

namespace {

int valeur_hexa(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string decoder_pourcent(std::string_view s, bool plus_est_espace) {
  std::string sortie;
  sortie.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    // One pass only: "%2541" gives "%41", not "A"; "%zz" and a trailing "%4" are copied unchanged,
    // because -1 fails this check.
    if (s[i] == '%' && i + 2 < s.size() && valeur_hexa(s[i + 1]) >= 0 && valeur_hexa(s[i + 2]) >= 0) {
      sortie.push_back(static_cast<char>(valeur_hexa(s[i + 1]) * 16 + valeur_hexa(s[i + 2])));
      i += 2;
    } else if (s[i] == '+' && plus_est_espace) {
      sortie.push_back(' ');
    } else {
      sortie.push_back(s[i]);
    }
  }
  return sortie;
}

}  // namespace korvel
