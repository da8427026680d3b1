// A small program the Windows tests start.
//   (no argument)     started by the opener: writes its own full path, in
//                     UTF-8, to "ouvert.txt" beside itself
//   tenir <secondes>  stays alive that long, holding whatever it inherited
//   arguments ...     reads its arguments as the application does, writes
//                     them one a line to "arguments.txt" beside itself and
//                     creates the folder given after --donnees
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <string>

#include "platform/arguments.hpp"

// Written under another name then renamed, so the test never reads half a file.
bool ecrire(const std::wstring& fichier, const std::string& contenu) {
  const std::wstring temporaire = fichier + L".tmp";
  FILE* f = ::_wfopen(temporaire.c_str(), L"wb");
  if (!f) return false;
  std::fwrite(contenu.data(), 1, contenu.size(), f);
  std::fclose(f);
  return ::MoveFileExW(temporaire.c_str(), fichier.c_str(), MOVEFILE_REPLACE_EXISTING);
}

int ecrire_arguments(const std::wstring& dossier) {
  // Windows reads the command line itself: the ANSI argv is not used.
  const auto arguments = korvel::plateforme::arguments_programme(0, nullptr);
  std::string texte;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    texte += arguments[i] + "\n";
    if (arguments[i - 1] == "--donnees") {
      std::error_code ec;
      std::filesystem::create_directories(korvel::plateforme::chemin_depuis_utf8(arguments[i]), ec);
      if (ec) return 1;
    }
  }
  return ecrire(dossier + L"arguments.txt", texte) ? 0 : 1;
}

int wmain(int argc, wchar_t** argv) {
  if (argc >= 3 && std::wcscmp(argv[1], L"tenir") == 0) {
    ::Sleep(static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10)) * 1000u);
    return 0;
  }
  wchar_t chemin[32768];
  const DWORD n = ::GetModuleFileNameW(nullptr, chemin, 32768);
  if (n == 0 || n >= 32768) return 1;
  std::wstring soi(chemin, n);
  const std::wstring dossier = soi.substr(0, soi.find_last_of(L"\\/") + 1);
  if (argc >= 2 && std::wcscmp(argv[1], L"arguments") == 0) return ecrire_arguments(dossier);
  const std::wstring marque = dossier + L"ouvert.txt";
  const int taille =
      ::WideCharToMultiByte(CP_UTF8, 0, soi.data(), static_cast<int>(soi.size()), nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(taille), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, soi.data(), static_cast<int>(soi.size()), utf8.data(), taille, nullptr, nullptr);
  return ecrire(marque, utf8) ? 0 : 1;
}
