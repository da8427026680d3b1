// A small program the Windows tests start.
//   (no argument)     started by the opener: writes its own full path, in
//                     UTF-8, to "ouvert.txt" beside itself
//   tenir <secondes>  stays alive that long, holding whatever it inherited
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

int wmain(int argc, wchar_t** argv) {
  if (argc >= 3 && std::wcscmp(argv[1], L"tenir") == 0) {
    ::Sleep(static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10)) * 1000u);
    return 0;
  }
  wchar_t chemin[32768];
  const DWORD n = ::GetModuleFileNameW(nullptr, chemin, 32768);
  if (n == 0 || n >= 32768) return 1;
  std::wstring soi(chemin, n);
  const std::wstring marque = soi.substr(0, soi.find_last_of(L"\\/") + 1) + L"ouvert.txt";
  const int taille = ::WideCharToMultiByte(CP_UTF8, 0, soi.data(), static_cast<int>(soi.size()), nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(taille), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, soi.data(), static_cast<int>(soi.size()), utf8.data(), taille, nullptr, nullptr);
  // Written under another name then renamed, so the test never reads half a file.
  const std::wstring temporaire = marque + L".tmp";
  FILE* f = ::_wfopen(temporaire.c_str(), L"wb");
  if (!f) return 1;
  std::fwrite(utf8.data(), 1, utf8.size(), f);
  std::fclose(f);
  return ::MoveFileExW(temporaire.c_str(), marque.c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : 1;
}
