#pragma once
#include <string>
#include <string_view>

#include "app/resultat.hpp"

namespace korvel {

// Standard alphabet only; decoding stops at the first '=' or the end. Any
// other character, white space included, is refused.
Resultat<std::string> decoder_base64(std::string_view texte);

}  // namespace korvel
