#include <windows.h>

#include <string>

#include "app/utilitaires.hpp"
#include "platform/fichier_atomique.hpp"
#include "platform/texte_windows.hpp"

namespace korvel::plateforme {

// The folders under %LOCALAPPDATA% are the user's own already: `prive` adds nothing.
Resultat<Rien> ecrire_fichier_atomique(const std::filesystem::path& cible, std::string_view contenu, bool) {
  // std::filesystem::path holds UTF-16 on Windows: wstring() is what the W calls take.
  // Built in UTF-16 throughout: string() would go through the ANSI code page.
  const std::string jeton = generer_jeton().substr(0, 12);
  const std::wstring temporaire =
      (cible.parent_path() / (L"." + cible.filename().wstring() + L"." + std::wstring(jeton.begin(), jeton.end()) + L".tmp"))
          .wstring();
  HANDLE f = ::CreateFileW(temporaire.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return Resultat<Rien>::echec(message_systeme(::GetLastError()));
  bool ok = true;
  while (ok && !contenu.empty()) {
    const DWORD morceau = contenu.size() > 0x40000000u ? 0x40000000u : static_cast<DWORD>(contenu.size());
    DWORD ecrits = 0;
    ok = ::WriteFile(f, contenu.data(), morceau, &ecrits, nullptr) && ecrits > 0;
    if (ok) contenu.remove_prefix(ecrits);
  }
  // On disk before the move, or a power cut could leave an empty file under the real name.
  ok = ok && ::FlushFileBuffers(f);
  DWORD erreur = ok ? 0 : ::GetLastError();
  if (!::CloseHandle(f) && ok) {
    ok = false;
    erreur = ::GetLastError();
  }
  if (ok && !::MoveFileExW(temporaire.c_str(), cible.wstring().c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    ok = false;
    erreur = ::GetLastError();
  }
  if (!ok) {
    ::DeleteFileW(temporaire.c_str());
    return Resultat<Rien>::echec(message_systeme(erreur));
  }
  return Resultat<Rien>::succes({});
}

}  // namespace korvel::plateforme
