#include <windows.h>
// after windows.h, which it needs
#include <shellapi.h>

#include "platform/arguments.hpp"
#include "platform/utf16_windows.hpp"

namespace korvel::plateforme {

std::vector<std::string> arguments_programme(int argc, char** argv) {
  int n = 0;
  LPWSTR* larges = ::CommandLineToArgvW(::GetCommandLineW(), &n);
  std::vector<std::string> arguments;
  if (!larges) {
    // Out of memory only: the ANSI form is better than nothing.
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    return arguments;
  }
  for (int i = 1; i < n; ++i) arguments.push_back(vers_utf8(larges[i]));
  ::LocalFree(larges);
  return arguments;
}

}  // namespace korvel::plateforme
