/*
 * Windows form of the same folders: the shell's known folders come first, then environment
 * variables read in UTF-16, then the temporary folder. A folder given to
 * definir_dossier_donnees_app replaces the data folder. Paths stay in UTF-16 and become UTF-8 only
 * in texte_chemin.
 */
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <string>

#include "app/configuration.hpp"
#include "platform/chemins.hpp"
#include "platform/utf16_windows.hpp"

namespace korvel::plateforme {

namespace {

std::filesystem::path& dossier_choisi() {
  static std::filesystem::path dossier;
  return dossier;
}

// The folder the shell knows, wherever the user or an administrator moved it
// (a Documents folder kept in OneDrive is not %USERPROFILE%\Documents).
std::filesystem::path dossier_connu(REFKNOWNFOLDERID id) {
  PWSTR chemin = nullptr;
  std::filesystem::path resultat;
  if (SUCCEEDED(::SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &chemin)) && chemin && *chemin)
    resultat = std::filesystem::path(std::wstring(chemin));
  ::CoTaskMemFree(chemin);
  return resultat;
}

// An environment variable read in UTF-16, so a user name with accents survives.
std::filesystem::path variable(const wchar_t* nom) {
  const DWORD n = ::GetEnvironmentVariableW(nom, nullptr, 0);
  // The first call returns the size the value needs, counting its terminating null, so 1 or less
  // means unset or empty.
  if (n <= 1) return {};
  std::wstring valeur(n, L'\0');
  const DWORD lus = ::GetEnvironmentVariableW(nom, valeur.data(), n);
  // The second call returns the length without the null. A result of n or more means the value
  // grew between the two calls, so it is treated as absent.
  if (lus == 0 || lus >= n) return {};
  valeur.resize(lus);
  return std::filesystem::path(valeur);
}

std::filesystem::path dossier_temporaire() {
  std::error_code ec;
  auto temp = std::filesystem::temp_directory_path(ec);
  // A fixed system folder is used when even the temporary path cannot be read.
  return ec ? std::filesystem::path(L"C:\\Windows\\Temp") : temp;
}

}  // namespace

void definir_dossier_donnees_app(std::filesystem::path dossier) { dossier_choisi() = std::move(dossier); }

std::filesystem::path dossier_donnees_app() {
  if (!dossier_choisi().empty()) return dossier_choisi();
  auto base = dossier_connu(FOLDERID_LocalAppData);
  if (base.empty()) base = variable(L"LOCALAPPDATA");
  if (base.empty()) base = dossier_temporaire();
  // The identifier is converted to UTF-16 so non-ASCII characters survive in the path.
  return base / L"KORVEL" / vers_utf16(configuration::identifiant);
}

std::string texte_chemin(const std::filesystem::path& chemin) { return vers_utf8(chemin.wstring()); }

std::filesystem::path dossier_documents() {
  if (auto documents = dossier_connu(FOLDERID_Documents); !documents.empty()) return documents;
  if (auto profil = variable(L"USERPROFILE"); !profil.empty()) return profil / L"Documents";
  if (auto locale = variable(L"LOCALAPPDATA"); !locale.empty()) return locale;
  return dossier_temporaire();
}

}  // namespace korvel::plateforme
