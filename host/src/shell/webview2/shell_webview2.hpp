#pragma once
// Windows shell: a Win32 window holding WebView2. `lancer_shell` (shell.hpp)
// is its entry point; what follows is what its tests reach.
#include <string>
#include <string_view>

namespace korvel::webview2 {

// Shown when no usable WebView2 Runtime is installed.
inline constexpr std::string_view message_runtime_absent =
    "KORVEL Vestora a besoin du composant Microsoft Edge WebView2 Runtime, qui n'est pas installé sur cet "
    "ordinateur (ou qui est trop ancien).\n\nInstallez « Microsoft Edge WebView2 Runtime » (programme "
    "d'installation « Evergreen ») depuis le site de Microsoft, puis relancez KORVEL Vestora. Vos données ne "
    "sont pas touchées.";

// Shown when the runtime is there but the window could not start.
std::string message_demarrage_impossible(long code);

// Where these messages go: a message box. Tests catch them instead.
using AfficherErreur = void (*)(const std::string& texte);
void definir_afficheur_erreur(AfficherErreur afficheur);

}  // namespace korvel::webview2
