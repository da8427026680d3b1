#pragma once
// Fixed values of the application, handed to the shell when the window opens.
#include <string_view>

namespace korvel::configuration {

inline constexpr std::string_view nom_produit = "KORVEL Vestora";
inline constexpr std::string_view identifiant = "com.korvel.vestora";
inline constexpr std::string_view version = "1.0.1";
inline constexpr std::string_view description = "KORVEL Vestora — Application hors ligne Windows";
inline constexpr std::string_view libelle_fenetre = "main";
inline constexpr std::string_view contenu_fenetre = "index.html";
inline constexpr std::string_view titre_fenetre = "KORVEL Vestora";
inline constexpr int largeur_fenetre = 1200;
inline constexpr int hauteur_fenetre = 800;
inline constexpr int largeur_min = 360;
inline constexpr int hauteur_min = 560;
// Development only: the window loads the Vite server instead of the embedded files.
inline constexpr std::string_view source_developpement = "http://127.0.0.1:5173/";
inline constexpr std::string_view dossier_interface_secours = "../dist";

// The window's content security policy: its own origin, the command bridge
// and loopback HTTP servers, nothing else.
inline constexpr std::string_view politique_securite =
    "default-src 'self' 'unsafe-inline' 'unsafe-eval' data: blob:; "
    "img-src 'self' data: blob:; font-src 'self' data:; "
    "connect-src 'self' korvel: http://127.0.0.1:* http://localhost:*;";

// Addresses the page may open in the system's browser, compared byte for byte:
// WhatsApp's click-to-chat, then the publisher's site and its shop.
inline constexpr std::string_view adresses_externes_autorisees[] = {
    "https://wa.me/",
    "https://www.korvel.com/",
    "https://boutique.korvel.com/",
};

inline constexpr std::string_view message_echec_demarrage = "Erreur au démarrage de l'application KORVEL";

}  // namespace korvel::configuration
