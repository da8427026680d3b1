#pragma once
// Percent-decoding of URL parts, the one decoder of the host: the asset path
// check and the LAN server's query parameters both use it.
#include <string>
#include <string_view>

namespace korvel {

// %XX (either case) becomes that byte; a '%' not followed by two hex digits
// stays as it is. In a query, '+' also stands for a space. The bytes come
// out as they are, valid UTF-8 or not: checks see exactly what was sent.
std::string decoder_pourcent(std::string_view s, bool plus_est_espace = false);

}  // namespace korvel
