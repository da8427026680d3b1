#pragma once
// Small helpers shared by the host commands and the LAN server.
#include <cstdint>
#include <string>
#include <string_view>

namespace korvel {

// Keeps ASCII letters, digits, space, '_', '-' and '.'; every other character
// (a whole UTF-8 sequence counts as one) becomes '_'. Trims spaces, then dots,
// at both ends; empty or containing ".." gives the default.
std::string nettoyer_nom(std::string_view nom, std::string_view defaut);

// Milliseconds since 1970-01-01 UTC; 0 when the clock is before 1970.
std::uint64_t maintenant_ms();

// UTC time as AAAA-MM-JJTHH:MM:SS.mmmZ.
std::string horodatage_iso();
std::string horodatage_iso(std::uint64_t ms);

// 256 bits from the operating system's random source, as 64 lowercase hex.
std::string generer_jeton();

std::string en_hexa(const unsigned char* octets, std::size_t n);

}  // namespace korvel
