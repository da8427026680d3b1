#pragma once
// Size the window opens at: the usual size when it fits the monitor's work
// area (the screen minus taskbars and panels), else the work area itself, so
// that nothing at the bottom of a page (print and save buttons) falls under
// the taskbar of a 1366 × 768 laptop. Never below the minimum size.
#include <algorithm>

namespace korvel::shell {

struct Taille {
  int largeur = 0;
  int hauteur = 0;
  bool operator==(const Taille&) const = default;
};

/**
 * `zone` is the work area in logical pixels; an empty area (unknown monitor)
 * keeps the usual size. `cadre` is the height the window manager adds
 * (title bar and borders) on top of the content.
 */
constexpr Taille taille_fenetre_initiale(Taille voulue, Taille minimum, Taille zone, int cadre) {
  if (zone.largeur <= 0 || zone.hauteur <= 0) return voulue;
  return Taille{std::max(minimum.largeur, std::min(voulue.largeur, zone.largeur)),
                std::max(minimum.hauteur, std::min(voulue.hauteur, zone.hauteur - cadre))};
}

}  // namespace korvel::shell
