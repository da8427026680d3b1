#pragma once
// SHA-256, to keep session tokens out of memory dumps and the state file:
// the server only ever holds the digest of a bearer token.
#include <string>
#include <string_view>

namespace korvel {

// 64 lowercase hexadecimal characters.
std::string sha256_hexa(std::string_view donnees);

}  // namespace korvel
