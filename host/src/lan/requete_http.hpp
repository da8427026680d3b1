#pragma once
// Reading one HTTP/1.1 request from a connection. Pure over a byte source, so
// the tests and the fuzzer drive it without sockets.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace korvel {

inline constexpr std::size_t taille_bloc = 4096;
// A head still without its empty line past this many bytes is dropped.
inline constexpr std::size_t entete_max = 65535;
inline constexpr std::uint64_t corps_max = 4u * 1024u * 1024u;
// Routes whose bodies hold a few hundred bytes: more is refused unread.
inline constexpr std::uint64_t corps_max_court = 16u * 1024u;

struct RequeteHttp {
  std::string methode;  // compared case-sensitively
  std::string chemin;   // not decoded
  std::string requete;  // after the first '?'
  std::string jeton;    // from "Authorization: Bearer ..."
  std::uint64_t longueur = 0;  // Content-Length, capped at corps_max + 1
  std::string corps;
  bool corps_trop_grand = false;  // announced past the route's bound: not read
  std::string adresse;  // the peer's IP address, set by the connection
  std::string etiquettes;  // If-None-Match as sent, several fields joined by commas
};

// The body bound of a path: corps_max_court for sign-in and joining, corps_max otherwise.
std::uint64_t corps_max_pour(std::string_view chemin);

// Fills at most n bytes; 0 means end of stream, error or time-out.
using SourceOctets = std::function<std::size_t(char* tampon, std::size_t n)>;

// Nothing when the peer stops before the empty line, when the head grows past
// entete_max, or when the first line lacks a method or a target: such a
// request gets no answer.
std::optional<RequeteHttp> lire_requete(const SourceOctets& lire);

// The head is the text before CR LF CR LF.
std::optional<RequeteHttp> analyser_entete(std::string_view entete);

// True when the If-None-Match list names that ETag (quotes included), weak
// (W/"…") or not.
bool etiquette_connue(std::string_view etiquettes, std::string_view etiquette);

// Optional '+' then decimal digits only; anything else, or a value that does
// not fit in 64 bits, is 0. The result is capped one past corps_max, so a
// body announced past the largest bound is still known to be too large.
std::uint64_t longueur_annoncee(std::string_view valeur);

}  // namespace korvel
