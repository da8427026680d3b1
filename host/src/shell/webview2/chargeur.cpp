#include "shell/webview2/chargeur.hpp"

#include <array>
#include <cwchar>
#include <string>

namespace korvel::webview2 {

namespace {

// The stable channel's product code, under which the Runtime's updater
// records where each install lives.
constexpr const wchar_t* cle_etat =
    L"Software\\Microsoft\\EdgeUpdate\\ClientState\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";

// The oldest Runtime that speaks the interfaces declared here.
constexpr std::array<unsigned long, 4> version_minimale{86, 0, 616, 0};

bool version_suffisante(const std::wstring& texte) {
  std::array<unsigned long, 4> v{};
  const wchar_t* p = texte.c_str();
  for (auto& partie : v) {
    wchar_t* fin = nullptr;
    partie = std::wcstoul(p, &fin, 10);
    if (fin == p) return false;
    p = *fin == L'.' ? fin + 1 : fin;
  }
  return v >= version_minimale;
}

std::optional<std::filesystem::path> lire_installation(HKEY racine, REGSAM vue) {
  HKEY cle = nullptr;
  if (::RegOpenKeyExW(racine, cle_etat, 0, KEY_READ | vue, &cle) != ERROR_SUCCESS) return std::nullopt;
  std::wstring dossier(32768, L'\0');
  DWORD taille = static_cast<DWORD>(dossier.size() * sizeof(wchar_t));
  DWORD type = 0;
  const LSTATUS s =
      ::RegQueryValueExW(cle, L"EBWebView", nullptr, &type, reinterpret_cast<BYTE*>(dossier.data()), &taille);
  ::RegCloseKey(cle);
  if (s != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return std::nullopt;
  dossier.resize(taille / sizeof(wchar_t));
  while (!dossier.empty() && dossier.back() == L'\0') dossier.pop_back();
  const std::filesystem::path chemin(dossier);
  // The folder is named after the version it holds.
  if (!version_suffisante(chemin.filename().wstring())) return std::nullopt;
  auto dll = chemin / L"EBWebView" / L"x64" / L"EmbeddedBrowserWebView.dll";
  if (::GetFileAttributesW(dll.c_str()) == INVALID_FILE_ATTRIBUTES) return std::nullopt;
  return dll;
}

}  // namespace

std::optional<std::filesystem::path> trouver_runtime() {
  // A per-user install, then a per-machine one (the updater writes the latter
  // in the 32-bit view of the registry).
  for (const auto& [racine, vue] :
       {std::pair{HKEY_CURRENT_USER, REGSAM{0}}, std::pair{HKEY_LOCAL_MACHINE, REGSAM{KEY_WOW64_32KEY}},
        std::pair{HKEY_LOCAL_MACHINE, REGSAM{0}}})
    if (auto dll = lire_installation(racine, vue)) return dll;
  return std::nullopt;
}

HRESULT creer_environnement(const std::filesystem::path& dll, const std::filesystem::path& donnees,
                            EnvironnementCree* fini) {
  // Loaded for the life of the process: the web view's objects live in it.
  HMODULE module = ::LoadLibraryExW(dll.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!module) return HRESULT_FROM_WIN32(::GetLastError());
  auto creer =
      reinterpret_cast<CreerEnvironnement>(reinterpret_cast<void*>(::GetProcAddress(module, nom_point_entree)));
  if (!creer) return HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
  return creer(true, 0, donnees.c_str(), nullptr, fini);
}

}  // namespace korvel::webview2
