// Fuzzes the check of request paths before a file is read: whatever it
// accepts, once joined to a folder, must stay inside that folder under
// POSIX' rules and carry nothing Windows would read as a root, a drive, a
// stream or a separator, raw or percent-decoded (by the host's one decoder,
// whose own cases are a test table).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "assets/pourcent.hpp"
#include "assets/ressources.hpp"

namespace {

bool reste_dedans(std::string_view reste) {
  for (const auto forme : {std::string(reste), korvel::decoder_pourcent(reste)}) {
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
