#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include "platform/ouvreur.hpp"
#include "platform/texte_windows.hpp"
#include "platform/utf16_windows.hpp"

namespace korvel::plateforme {

// The shell's own opener, given the target as one UTF-16 string: no command
// interpreter reads it, so `%`, `&` and `^` in a file name stay characters.
Resultat<Rien> ouvrir_avec_application_par_defaut(const std::string& cible) {
  // Shell extensions that handle the target may need COM on this thread.
  const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  const std::wstring fichier = vers_utf16(cible);
  SHELLEXECUTEINFOW demande{};
  demande.cbSize = sizeof demande;
  // Synchronous start (the worker thread may end right after) and no dialog:
  // a failure comes back as an error text.
  demande.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  demande.lpVerb = L"open";
  demande.lpFile = fichier.c_str();
  demande.nShow = SW_SHOWNORMAL;
  const bool ok = ::ShellExecuteExW(&demande);
  const DWORD erreur = ok ? 0 : ::GetLastError();
  if (SUCCEEDED(com)) ::CoUninitialize();
  if (!ok) return Resultat<Rien>::echec(message_systeme(erreur));
  return Resultat<Rien>::succes({});
}

}  // namespace korvel::plateforme
