#pragma once
// Finds the installed WebView2 Runtime and asks it for an environment,
// without Microsoft's loader library (no package here ships it).
#include <windows.h>

#include <filesystem>
#include <optional>

#include "shell/webview2/interfaces.hpp"

namespace korvel::webview2 {

// The runtime's browser DLL (…\<version>\EBWebView\x64\EmbeddedBrowserWebView.dll)
// of the stable Evergreen Runtime, per-user install first then per-machine;
// nothing when none is installed or its version is too old.
std::optional<std::filesystem::path> trouver_runtime();

// Loads the runtime and starts creating an environment whose user data
// (IndexedDB included) lives in `donnees`; `fini` is called on this thread's
// message loop. An error when the runtime could not be loaded or refused.
HRESULT creer_environnement(const std::filesystem::path& dll, const std::filesystem::path& donnees,
                            EnvironnementCree* fini);

}  // namespace korvel::webview2
