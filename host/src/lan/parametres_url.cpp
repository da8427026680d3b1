/*
 * Query values are picked out raw by parametre_requete, percent-decoded by decoder_composant, then
 * made valid UTF-8 by utf8_valide, which replaces every byte that does not start a well-formed
 * sequence.
 */
#include "lan/parametres_url.hpp"

#include "assets/pourcent.hpp"

namespace korvel {

namespace {

// Length of the valid UTF-8 sequence at i, 0 when it is not one.
std::size_t sequence_valide(std::string_view s, std::size_t i) {
  const auto c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) return 1;
  std::size_t n;
  // E0 and F0 raise the lower bound to refuse overlong forms, ED lowers the upper one to refuse
  // surrogates, F4 lowers it to stay at or below U+10FFFF; other lead bytes return 0 below.
  unsigned char min2 = 0x80, max2 = 0xBF;  // bounds of the second byte (overlongs, surrogates)
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    if (c == 0xE0) min2 = 0xA0;
    if (c == 0xED) max2 = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    if (c == 0xF0) min2 = 0x90;
    if (c == 0xF4) max2 = 0x8F;
  } else {
    return 0;
  }
  if (i + n > s.size()) return 0;
  const auto deuxieme = static_cast<unsigned char>(s[i + 1]);
  if (deuxieme < min2 || deuxieme > max2) return 0;
  for (std::size_t k = 2; k < n; ++k)
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
  return n;
}

}  // namespace

std::string utf8_valide(std::string_view octets) {
  std::string sortie;
  sortie.reserve(octets.size());
  for (std::size_t i = 0; i < octets.size();) {
    const std::size_t n = sequence_valide(octets, i);
    // A bad or truncated sequence costs one replacement per byte, and scanning resumes at the next
    // byte: "\xC3(" gives U+FFFD then "(".
    if (n == 0) {
      sortie += "\xEF\xBF\xBD";
      ++i;
    } else {
      sortie.append(octets.substr(i, n));
      i += n;
    }
  }
  return sortie;
}

std::string decoder_composant(std::string_view brut) { return utf8_valide(decoder_pourcent(brut, true)); }

std::string parametre_requete(std::string_view requete, std::string_view nom) {
  while (true) {
    const auto et = requete.find('&');
    const auto paire = requete.substr(0, et);
    const auto egal = paire.find('=');
    // For "a=1&b&c=3", asking for "b" finds a pair without '=' and returns "", and "c" returns
    // "3", still undecoded.
    if (paire.substr(0, egal) == nom)
      return egal == std::string_view::npos ? std::string() : std::string(paire.substr(egal + 1));
    if (et == std::string_view::npos) return {};
    requete.remove_prefix(et + 1);
  }
}

}  // namespace korvel
