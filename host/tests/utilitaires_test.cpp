/*
 * Tests small helpers: nettoyer_nom turning any name into file-system-safe text with a fallback,
 * horodatage_iso formatting milliseconds as UTC ISO-8601 text, generer_jeton making 64-character
 * lowercase hex tokens, and executer_sur_fil reporting whether a task on its own thread ended
 * without throwing.
 */
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "app/utilitaires.hpp"
#include "platform/fil.hpp"

namespace korvel {
namespace {

TEST(NettoyerNom, CasTypiques) {
  const struct {
    const char* nom;
    const char* attendu;
  } cas[] = {
      {"  Atelier \xC3\x89toile & Fils. ", "Atelier _toile _ Fils"},
      {"Mod\xC3\xA8le", "Mod_le"},
      {"", "DEF"},
      {"...", "DEF"},
      {"a..b", "DEF"},
      {"..\\..\\note.pdf", "DEF"},
      {"   ", "DEF"},
      {"facture-01_final.pdf", "facture-01_final.pdf"},
      {"../etc/passwd", "_etc_passwd"},
      {"/etc/passwd", "_etc_passwd"},
      {"KORVEL Vestora", "KORVEL Vestora"},
      {"\xF0\x9F\xA7\xB5" "fil", "_fil"},
      {"tab\tnom", "tab_nom"},
  };
  for (const auto& c : cas) EXPECT_EQ(nettoyer_nom(c.nom, "DEF"), c.attendu) << c.nom;
}

TEST(Horloge, HorodatageIso) {
  EXPECT_EQ(horodatage_iso(1767225600001ULL), "2026-01-01T00:00:00.001Z");
  EXPECT_EQ(horodatage_iso(0), "1970-01-01T00:00:00.000Z");
  EXPECT_EQ(horodatage_iso(951782399999ULL), "2000-02-28T23:59:59.999Z");
  // 2000 is a leap year, so one millisecond after the previous case falls on February 29.
  EXPECT_EQ(horodatage_iso(951782400000ULL), "2000-02-29T00:00:00.000Z");
  // The largest 64-bit value is clamped to the last millisecond of year 9999.
  EXPECT_EQ(horodatage_iso(~0ULL), "9999-12-31T23:59:59.999Z");
  const auto maintenant = horodatage_iso();
  // 24 characters is the form YYYY-MM-DDTHH:MM:SS.mmmZ.
  ASSERT_EQ(maintenant.size(), 24u);
  EXPECT_EQ(maintenant[10], 'T');
  EXPECT_EQ(maintenant.back(), 'Z');
  EXPECT_GT(maintenant_ms(), 1767225600000ULL);
}

TEST(Jeton, SoixanteQuatreHexaDistincts) {
  std::set<std::string> vus;
  for (int i = 0; i < 200; ++i) {
    const auto j = generer_jeton();
    ASSERT_EQ(j.size(), 64u);
    ASSERT_EQ(j.find_first_not_of("0123456789abcdef"), std::string::npos) << j;
    vus.insert(j);
  }
  EXPECT_EQ(vus.size(), 200u);
}

TEST(ExecuterSurFil, ResultatDeLaTache) {
  bool fait = false;
  EXPECT_TRUE(plateforme::executer_sur_fil([&] { fait = true; }, 8u * 1024u * 1024u));
  // fait is read right after the call, so executer_sur_fil returns only once the task has
  // finished.
  EXPECT_TRUE(fait);
  // A failing build of the context ends start-up cleanly instead of aborting.
  EXPECT_FALSE(plateforme::executer_sur_fil([] { throw std::runtime_error("contexte"); }, 8u * 1024u * 1024u));
}

}  // namespace
}  // namespace korvel
