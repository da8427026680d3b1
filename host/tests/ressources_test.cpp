/*
 * Tests lire_ressource against a fixture of two compressed in-memory entries and a temporary
 * fallback folder holding medias/sur-disque.png. SetUp builds both before each test and TearDown
 * deletes the folder, so every test starts from the same state. The lire helper passes the entries
 * and the folder along, so a case only names a path. The cases cover leading slashes and
 * exact-case keys, refusal of ".." and of hostile Windows, POSIX and percent-encoded paths, disk
 * reads only when a folder is given, an entry refused when its size does not match its stream, and
 * the content type chosen by extension.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "assets/ressources.hpp"
#include "compression_test_outils.hpp"

namespace korvel {
namespace {

using essai::compresser;

class LireRessource : public ::testing::Test {
 protected:
  void SetUp() override {
    index_ = compresser(page_);
    script_ = compresser("console.log(1)");
    // Each entry gives its key, the compressed bytes and their length, then the plain size: 14 is
    // the length of "console.log(1)".
    entrees_ = {
        {"/assets/app.js", reinterpret_cast<const unsigned char*>(script_.data()), script_.size(), 14},
        {"/index.html", reinterpret_cast<const unsigned char*>(index_.data()), index_.size(), page_.size()},
    };
    // The process id in the name keeps two test processes from sharing one fallback folder.
    secours_ = std::filesystem::temp_directory_path() / ("korvel-secours-" + std::to_string(::getpid()));
    std::filesystem::create_directories(secours_ / "medias");
    std::ofstream(secours_ / "medias" / "sur-disque.png") << "PNG";
  }
  void TearDown() override { std::filesystem::remove_all(secours_); }

  std::optional<Ressource> lire(std::string_view chemin) { return lire_ressource(entrees_, chemin, secours_); }

  const std::string page_ = "<!doctype html><div id=\"root\"></div>";
  std::string index_, script_;
  std::vector<EntreeRessource> entrees_;
  std::filesystem::path secours_;
};

TEST_F(LireRessource, BarresEnTeteEtCleExacte) {
  // All three spellings reach the "/index.html" key, so one or two leading slashes are dropped
  // before the lookup.
  for (const char* chemin : {"index.html", "/index.html", "//index.html"}) {
    const auto r = lire(chemin);
    ASSERT_TRUE(r) << chemin;
    EXPECT_EQ(r->contenu, "<!doctype html><div id=\"root\"></div>");
    EXPECT_EQ(r->type, "text/html; charset=utf-8");
  }
  // A path that is empty once its slashes are dropped finds nothing, and neither does a key that
  // differs only in case.
  EXPECT_FALSE(lire("/"));
  EXPECT_FALSE(lire(""));
  EXPECT_FALSE(lire("/INDEX.HTML"));
  EXPECT_FALSE(lire("/absent.js"));
}

TEST_F(LireRessource, DeuxPointsRefuses) {
  EXPECT_FALSE(lire("assets/../index.html"));
  EXPECT_FALSE(lire("/../medias/sur-disque.png"));
  // Even a ".." that only begins a file name is refused, not just a ".." segment.
  EXPECT_FALSE(lire("medias/..sur-disque.png"));
}

// Paths that name something outside the interface under Windows' rules or
// POSIX', raw or percent-encoded. None may reach the disk, whatever the system.
TEST_F(LireRessource, CheminsHostilesRefuses) {
  // The secret file sits next to the fallback folder, so a path that climbed one level out of it
  // would find real content to return.
  std::ofstream(secours_.parent_path() / ("korvel-secret-" + std::to_string(::getpid()) + ".txt")) << "secret";
  const std::string secret = "korvel-secret-" + std::to_string(::getpid()) + ".txt";
  const std::string hostiles[] = {
      "/C:/secret.txt",
      "C:/Windows/win.ini",
      "c:secret.txt",
      "/\\windows\\win.ini",
      "\\\\serveur\\partage\\x",
      "medias\\..\\..\\" + secret,
      "%2e%2e/" + secret,
      "medias/%2E%2E/%2e%2e/" + secret,
      "..%2f" + secret,
      "%2F%2Fetc/passwd",
      "%2fetc/passwd",
      "C%3A/secret.txt",
      "medias/%5c..%5c" + secret,
      "index.html%00.png",
      std::string("index.html\0.png", 15),
      "index.html::$DATA",
      "NUL:",
      "..",
      "medias/..",
  };
  for (const auto& chemin : hostiles) {
    // Each path is checked by the path predicate alone, then read both as given and with a leading
    // slash, so adding a slash cannot turn a refusal into a read.
    EXPECT_FALSE(chemin_interface_sur(chemin)) << chemin;
    EXPECT_FALSE(lire(chemin)) << chemin;
    EXPECT_FALSE(lire("/" + chemin)) << chemin;
  }
  std::filesystem::remove(secours_.parent_path() / secret);
  // Ordinary names, percent signs included, stay readable.
  for (const char* sur : {"assets/app.js", "medias/sur-disque.png", "a%20b.png", "100%.png", "a.b.c"})
    EXPECT_TRUE(chemin_interface_sur(sur)) << sur;
}

TEST_F(LireRessource, SansDossierDeSecoursRienDuDisque) {
  // An empty fallback path turns the disk off, while the embedded entries are still served.
  EXPECT_FALSE(lire_ressource(entrees_, "/medias/sur-disque.png", {}));
  EXPECT_TRUE(lire_ressource(entrees_, "/index.html", {}));
}

TEST_F(LireRessource, DossierDeSecours) {
  const auto r = lire("/medias/sur-disque.png");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->contenu, "PNG");
  EXPECT_EQ(r->type, "image/png");
  EXPECT_FALSE(lire("/medias"));  // a folder is not a file
}

TEST_F(LireRessource, FluxCorrompuNonServi) {
  // Entry 0 is app.js, whose plain size is really 14.
  entrees_[0].taille = 99;  // size does not match the stream
  EXPECT_FALSE(lire("/assets/app.js"));
}

TEST(TypeContenu, ParTerminaison) {
  const struct {
    const char* chemin;
    const char* type;
  } cas[] = {
      {"a.html", "text/html; charset=utf-8"},
      {"A.HTML", "text/html; charset=utf-8"},
      {"x.js", "application/javascript; charset=utf-8"},
      {"x.mjs", "application/javascript; charset=utf-8"},
      {"x.css", "text/css; charset=utf-8"},
      {"x.svg", "image/svg+xml"},
      {"x.png", "image/png"},
      {"x.jpg", "image/jpeg"},
      {"x.JPEG", "image/jpeg"},
      {"x.json", "application/json; charset=utf-8"},
      {"x.woff2", "font/woff2"},
      {"x.ico", "image/x-icon"},
      {"x.txt", "application/octet-stream"},
      {"js", "application/octet-stream"},
      {"", "application/octet-stream"},
  };
  // Extensions match without regard to case; an unknown extension, or a name with no dot such as
  // "js", gets application/octet-stream.
  for (const auto& c : cas) EXPECT_EQ(type_contenu(c.chemin), c.type) << c.chemin;
}

}  // namespace
}  // namespace korvel
