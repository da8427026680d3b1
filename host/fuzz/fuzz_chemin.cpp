// Fuzzes the check of request paths before a file is read: whatever it
// accepts, once joined to a folder, must stay inside that folder under
// POSIX' rules and carry nothing Windows would read as a root, a drive, a
// stream or a separator, raw or percent-decoded.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "assets/ressources.hpp"

namespace {

std::string decoder(std::string_view s) {
  auto hexa = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string r;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && hexa(s[i + 1]) >= 0 && hexa(s[i + 2]) >= 0) {
      r.push_back(static_cast<char>(hexa(s[i + 1]) * 16 + hexa(s[i + 2])));
      i += 2;
    } else {
      r.push_back(s[i]);
    }
  }
  return r;
}

bool reste_dedans(std::string_view reste) {
  for (const auto forme : {std::string(reste), decoder(reste)}) {
    if (forme.empty() || forme.front() == '/') return false;
    if (forme.find_first_of(std::string_view("\\:\0", 3)) != std::string::npos) return false;
    const std::filesystem::path base = "/base/dist";
    const auto joint = (base / forme).lexically_normal().string();
    if (joint.rfind("/base/dist/", 0) != 0) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  const std::string_view reste(reinterpret_cast<const char*>(donnees), taille);
  if (korvel::chemin_interface_sur(reste) && !reste_dedans(reste)) __builtin_trap();
  // The reader itself, with no fallback folder: must never crash.
  (void)korvel::lire_ressource({}, reste, {});
  return 0;
}
