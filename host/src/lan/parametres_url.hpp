#pragma once
// Query parameters of a request target, decoded the way browsers encode them.
#include <string>
#include <string_view>

namespace korvel {

// Value of the first pair with that name; "" when there is none.
std::string parametre_requete(std::string_view requete, std::string_view nom);

// '+' is a space, %XX a byte, a stray '%' stays; bytes that are not valid
// UTF-8 become U+FFFD.
std::string decoder_composant(std::string_view brut);

std::string utf8_valide(std::string_view octets);

}  // namespace korvel
