/*
 * Helpers over Boost.JSON and text: member reads that fall back to empty, body parsing, ASCII
 * trimming and lowercasing, a byte comparison with no early exit, and serialisation with a bounded
 * length count.
 */
#include "lan/json_outils.hpp"

#include <array>

namespace korvel {

std::string_view texte_de(const boost::json::object& objet, std::string_view cle) {
  const auto* v = objet.if_contains(cle);
  // The view points into the object's own string, so it stays valid only while `objet` lives and
  // that member is unchanged.
  if (!v || !v->is_string()) return {};
  const auto& s = v->get_string();
  return {s.data(), s.size()};
}

bool vrai_de(const boost::json::object& objet, std::string_view cle) {
  const auto* v = objet.if_contains(cle);
  return v && v->is_bool() && v->get_bool();
}

std::optional<std::uint64_t> entier_non_signe_de(const boost::json::object& objet, std::string_view cle) {
  return entier_non_signe(objet.if_contains(cle));
}

std::optional<boost::json::object> objet_ou_vide(std::string_view corps) {
  boost::system::error_code ec;
  boost::json::value v = boost::json::parse(corps, ec);
  // Too-deep nesting is the only parse failure kept apart; any other error, or a value such as [1]
  // or "x", becomes the empty object.
  if (ec == boost::json::error::too_deep) return std::nullopt;
  if (ec || !v.is_object()) return boost::json::object();
  return std::move(v.get_object());
}

std::string_view rogner(std::string_view s) {
  constexpr std::string_view blancs = " \t\r\n\v\f";
  const auto d = s.find_first_not_of(blancs);
  if (d == std::string_view::npos) return {};
  // For "  ab \n", d is 2 and the last non-blank is at 3, giving length 2: "ab".
  return s.substr(d, s.find_last_not_of(blancs) - d + 1);
}

std::string minuscules(std::string_view s) {
  std::string r(s);
  for (auto& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

bool egal_temps_constant(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char difference = 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    difference |= static_cast<unsigned char>(a[i]) ^ static_cast<unsigned char>(b[i]);
  return difference == 0;
}

std::string serialiser(const boost::json::value& valeur) { return boost::json::serialize(valeur); }

std::size_t taille_json(const boost::json::value& valeur, std::size_t au_plus) {
  boost::json::serializer s;
  s.reset(&valeur);
  std::array<char, 4096> tampon;
  std::size_t n = 0;
  while (!s.done() && n <= au_plus) n += s.read(tampon.data(), tampon.size()).size();
  return n;
}

}  // namespace korvel
