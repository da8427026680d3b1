#pragma once
// Readers for the loosely typed JSON the interfaces send: a missing or
// mistyped member reads as empty, never as an error.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <boost/json.hpp>

#include "app/commandes.hpp"

namespace korvel {

// The member's text, or "" when it is missing or not a text.
std::string_view texte_de(const boost::json::object& objet, std::string_view cle);
// True only for a boolean true.
bool vrai_de(const boost::json::object& objet, std::string_view cle);
// A non-negative whole number, however the parser stored it (entier_non_signe).
std::optional<std::uint64_t> entier_non_signe_de(const boost::json::object& objet, std::string_view cle);

// Body of a request: anything but a JSON object counts as an empty object,
// except a body nested deeper than the parser reads, which is refused
// (nothing) rather than taken for an empty one.
std::optional<boost::json::object> objet_ou_vide(std::string_view corps);

std::string_view rogner(std::string_view s);
std::string minuscules(std::string_view s);  // ASCII letters only

// Equal sizes are compared without an early exit, so the time taken does not
// tell how many leading bytes matched.
bool egal_temps_constant(std::string_view a, std::string_view b);

std::string serialiser(const boost::json::value& valeur);
// The length of serialiser(valeur), counted without building the text; the
// count stops once past `au_plus`, so measuring a huge value costs no more.
std::size_t taille_json(const boost::json::value& valeur, std::size_t au_plus = SIZE_MAX);

}  // namespace korvel
