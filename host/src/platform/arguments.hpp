#pragma once
// The program's command line, in UTF-8 like every other text of the host.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace korvel::plateforme {

// The arguments after the program's name. On Windows they are read from the
// UTF-16 command line: `argv` there is in the ANSI code page, which loses
// every character it cannot hold (a folder named "Données" may come out as
// "Donn?es").
std::vector<std::string> arguments_programme(int argc, char** argv);

// A path from UTF-8 text. `std::filesystem::path` built from a plain string
// reads it in the ANSI code page on Windows; from UTF-8 code units it does not.
inline std::filesystem::path chemin_depuis_utf8(std::string_view texte) {
  return std::filesystem::path(std::u8string(texte.begin(), texte.end()));
}

}  // namespace korvel::plateforme
