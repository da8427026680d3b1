// Opening size of the window against the monitor's work area.
#include <gtest/gtest.h>
#include "shell/taille_fenetre.hpp"

using korvel::shell::Taille;
using korvel::shell::taille_fenetre_initiale;

TEST(TailleFenetre, SuitLaZoneDeTravail) {
  const Taille voulue{1200, 800};
  const Taille minimum{360, 560};
  struct Cas {
    Taille zone;
    Taille attendue;
  };
  const Cas cas[] = {
      {{1920, 1040}, {1200, 800}},  // fits: the usual size
      {{1366, 728}, {1200, 688}},   // 1366 × 768 laptop with a 40 px taskbar
      {{1024, 600}, {1024, 560}},   // small screen: never below the minimum
      {{0, 0}, {1200, 800}},        // monitor unknown
  };
  for (const auto& c : cas) EXPECT_EQ(taille_fenetre_initiale(voulue, minimum, c.zone, 40), c.attendue);
}
