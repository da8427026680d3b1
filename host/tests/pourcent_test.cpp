// The one percent-decoder, as the asset path check sees it (bytes as sent)
// and as a query parameter reads it ('+' a space, invalid UTF-8 replaced).
#include <gtest/gtest.h>

#include <string>

#include "assets/pourcent.hpp"
#include "lan/parametres_url.hpp"

namespace korvel {
namespace {

TEST(DecodagePourcent, CheminEtParametre) {
  using namespace std::string_literals;
  const std::string remplace = "\xEF\xBF\xBD";  // U+FFFD
  const struct {
    std::string brut, octets, parametre;
  } cas[] = {
      {"", "", ""},
      {"abc", "abc", "abc"},
      {"%41%62", "Ab", "Ab"},
      {"%2e%2E/%2f", "../"s + "/", "../"s + "/"},
      {"%00", "\0"s, "\0"s},
      {"a+b%2B", "a+b+", "a b+"},
      {"%C3%A9", "\xC3\xA9", "\xC3\xA9"},
      {"%FF", "\xFF", remplace},
      // A '%' without two hex digits after it stays, wherever it is.
      {"%", "%", "%"},
      {"100%", "100%", "100%"},
      {"%4", "%4", "%4"},
      {"%41%", "A%", "A%"},
      {"%zz%4g", "%zz%4g", "%zz%4g"},
      {"%%41", "%A", "%A"},
      {"%2541", "%41", "%41"},  // decoded once, never twice
  };
  for (const auto& c : cas) {
    EXPECT_EQ(decoder_pourcent(c.brut), c.octets) << c.brut;
    EXPECT_EQ(decoder_composant(c.brut), c.parametre) << c.brut;
  }
}

}  // namespace
}  // namespace korvel
