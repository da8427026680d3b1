#pragma once
// Where the tests' helper program is: beside the test executable.
#include <windows.h>

#include <filesystem>
#include <string>

namespace korvel::essai {

inline std::filesystem::path chemin_aide_windows() {
  std::wstring soi(32768, L'\0');
  soi.resize(::GetModuleFileNameW(nullptr, soi.data(), static_cast<DWORD>(soi.size())));
  return std::filesystem::path(soi).parent_path() / KORVEL_AIDE_WINDOWS;
}

}  // namespace korvel::essai
