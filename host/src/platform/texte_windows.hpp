#pragma once
// UTF-16 at the Windows calls, UTF-8 everywhere else.
#include <windows.h>

#include <string>

namespace korvel::plateforme {

// The system's text for an error code, in UTF-8, without the trailing line break.
inline std::string message_systeme(DWORD code) {
  wchar_t* tampon = nullptr;
  const DWORD n = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
      reinterpret_cast<wchar_t*>(&tampon), 0, nullptr);
  std::string texte;
  if (n > 0 && tampon) {
    const int taille = ::WideCharToMultiByte(CP_UTF8, 0, tampon, static_cast<int>(n), nullptr, 0, nullptr, nullptr);
    texte.resize(static_cast<std::size_t>(taille > 0 ? taille : 0));
    if (taille > 0) ::WideCharToMultiByte(CP_UTF8, 0, tampon, static_cast<int>(n), texte.data(), taille, nullptr, nullptr);
  }
  if (tampon) ::LocalFree(tampon);
  while (!texte.empty() && (texte.back() == '\n' || texte.back() == '\r' || texte.back() == ' ')) texte.pop_back();
  return texte.empty() ? "erreur " + std::to_string(code) : texte;
}

}  // namespace korvel::plateforme
