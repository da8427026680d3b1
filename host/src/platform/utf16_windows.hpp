#pragma once
// UTF-16 at the Windows calls, UTF-8 everywhere else. Invalid sequences
// become U+FFFD rather than failing: a path or an error text is still shown.
#include <windows.h>

#include <string>
#include <string_view>

namespace korvel::plateforme {

inline std::wstring vers_utf16(std::string_view texte) {
  if (texte.empty()) return {};
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, texte.data(), static_cast<int>(texte.size()), nullptr, 0);
  std::wstring large(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) ::MultiByteToWideChar(CP_UTF8, 0, texte.data(), static_cast<int>(texte.size()), large.data(), n);
  return large;
}

inline std::string vers_utf8(std::wstring_view texte) {
  if (texte.empty()) return {};
  const int n =
      ::WideCharToMultiByte(CP_UTF8, 0, texte.data(), static_cast<int>(texte.size()), nullptr, 0, nullptr, nullptr);
  std::string etroit(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  if (n > 0)
    ::WideCharToMultiByte(CP_UTF8, 0, texte.data(), static_cast<int>(texte.size()), etroit.data(), n, nullptr, nullptr);
  return etroit;
}

}  // namespace korvel::plateforme
