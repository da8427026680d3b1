/*
 * Shared helpers for the host: file-name cleaning, the UTC clock in milliseconds and as ISO 8601
 * text, lowercase hex encoding, and session tokens drawn from the platform's random source.
 */
#include "app/utilitaires.hpp"

#include <array>
#include <chrono>
#include <cstdio>
#include <algorithm>

#include "platform/aleatoire.hpp"

namespace korvel {

namespace {

// ASCII letters, digits, space, underscore, hyphen and dot are kept as they are; every other ASCII
// byte becomes '_'.
bool caractere_garde(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' ||
         c == '_' || c == '-' || c == '.';
}

// Length of the UTF-8 sequence that starts with this byte (1 for stray bytes).
std::size_t longueur_sequence(unsigned char c) {
  if (c >= 0xF0 && c <= 0xF7) return 4;
  // Bytes E0–EF open three-byte sequences; F8–FF are not lead bytes and stand alone.
  if (c >= 0xE0) return c <= 0xEF ? 3 : 1;
  if (c >= 0xC0) return 2;
  return 1;
}

}  // namespace

std::string nettoyer_nom(std::string_view nom, std::string_view defaut) {
  std::string sortie;
  sortie.reserve(nom.size());
  for (std::size_t i = 0; i < nom.size();) {
    const auto c = static_cast<unsigned char>(nom[i]);
    if (c < 0x80) {
      sortie.push_back(caractere_garde(c) ? static_cast<char>(c) : '_');
      ++i;
      continue;
    }
    // Each non-ASCII character becomes a single '_': "é" (C3 A9) gives "_", and a lone
    // continuation byte 0x80 also gives "_".
    std::size_t n = longueur_sequence(c);
    // A truncated or malformed sequence still stands for one character.
    std::size_t j = i + 1;
    while (j < nom.size() && j < i + n && (static_cast<unsigned char>(nom[j]) & 0xC0) == 0x80) ++j;
    sortie.push_back('_');
    i = j;
  }
  // Only spaces can remain here, since other whitespace was already replaced; a name of spaces
  // alone gives the default.
  const auto debut = sortie.find_first_not_of(" \t\r\n\v\f");
  if (debut == std::string::npos) return std::string(defaut);
  sortie = sortie.substr(debut, sortie.find_last_not_of(" \t\r\n\v\f") - debut + 1);
  // Leading and trailing dots go next: "  ..rapport..  " becomes "rapport", while "..." gives the
  // default.
  const auto d = sortie.find_first_not_of('.');
  if (d == std::string::npos) return std::string(defaut);
  sortie = sortie.substr(d, sortie.find_last_not_of('.') - d + 1);
  // A ".." left inside, as in "a..b", also gives the default.
  if (sortie.empty() || sortie.find("..") != std::string::npos) return std::string(defaut);
  return sortie;
}

std::uint64_t maintenant_ms() {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  // A clock set before 1970 counts as 0.
  return ms < 0 ? 0 : static_cast<std::uint64_t>(ms);
}

std::string horodatage_iso(std::uint64_t ms) {
  using namespace std::chrono;
  // Past 9999-12-31 the four-digit year no longer holds: stop there.
  constexpr std::uint64_t dernier_ms = 253'402'300'799'999;
  // The clamp keeps the value within int64 and the year at four digits.
  const sys_time<milliseconds> instant{milliseconds{static_cast<std::int64_t>(std::min(ms, dernier_ms))}};
  const auto jour = floor<days>(instant);
  const year_month_day date{jour};
  const hh_mm_ss heure{instant - jour};
  std::array<char, 64> tampon{};
  // For example, 0 gives "1970-01-01T00:00:00.000Z".
  std::snprintf(tampon.data(), tampon.size(), "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(heure.hours().count()), static_cast<int>(heure.minutes().count()),
                static_cast<int>(heure.seconds().count()), static_cast<int>(heure.subseconds().count()));
  return tampon.data();
}

std::string horodatage_iso() { return horodatage_iso(maintenant_ms()); }

std::string en_hexa(const unsigned char* octets, std::size_t n) {
  static constexpr char chiffres[] = "0123456789abcdef";
  std::string s(n * 2, '0');
  for (std::size_t i = 0; i < n; ++i) {
    // The high nibble comes first: 0xA5 gives "a5".
    s[2 * i] = chiffres[octets[i] >> 4];
    s[2 * i + 1] = chiffres[octets[i] & 0x0F];
  }
  return s;
}

// 32 random bytes, so the token is 64 lowercase hex characters.
std::string generer_jeton() {
  std::array<unsigned char, 32> octets{};
  plateforme::octets_aleatoires(octets.data(), octets.size());
  return en_hexa(octets.data(), octets.size());
}

}  // namespace korvel
