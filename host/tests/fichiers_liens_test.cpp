/*
 * Tests two host actions that reach the outside. enregistrer_fichier_local decodes a base64
 * payload, cleans the folder and file names, creates the folder under a base path, writes the
 * file, and can hand the final path to an opener. ouvrir_url_externe checks an address against an
 * allow-list before calling the opener. Both take the opener as a callback, so the tests record
 * what would be opened instead of launching anything.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "commands/base64.hpp"
#include "commands/fichiers_liens.hpp"

namespace korvel {
namespace {

namespace fs = std::filesystem;

std::string lire(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

class Enregistrement : public ::testing::Test {
 protected:
  void SetUp() override {
    // Named after the process id and the test name, so concurrent runs and tests do not share a
    // folder. It is wiped before and after each test.
    base_ = fs::temp_directory_path() / ("korvel-docs-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(base_);
    fs::create_directories(base_);
  }
  void TearDown() override { fs::remove_all(base_); }

  Resultat<std::string> enregistrer(std::string dossier, std::string nom, std::string b64, bool ouvrir = false) {
    return enregistrer_fichier_local({std::move(dossier), std::move(nom), std::move(b64), ouvrir}, base_,
                                     [this](const std::string& cible) {
                                       // Records each path the save asks to open, and reports
                                       // success.
                                       ouverts_.push_back(cible);
                                       return Resultat<Rien>::succes({});
                                     });
  }

  fs::path base_;
  std::vector<std::string> ouverts_;
};

TEST_F(Enregistrement, NomsNettoyesEtChemin) {
  const struct {
    const char* dossier;
    const char* nom;
    fs::path attendu;
  } cas[] = {
      {"KORVEL Vestora", "liste.pdf", fs::path("KORVEL Vestora") / "liste.pdf"},
      {"", "liste.pdf", fs::path("KORVEL") / "liste.pdf"},
      {"../../etc", "x.csv", fs::path("KORVEL") / "x.csv"},
      {"KORVEL", "..\\..\\note.pdf", fs::path("KORVEL") / "document-korvel.pdf"},
      {"KORVEL", "", fs::path("KORVEL") / "document-korvel.pdf"},
      {"KORVEL", "Reçu été.pdf", fs::path("KORVEL") / "Re_u _t_.pdf"},
  };
  for (const auto& c : cas) {
    const auto r = enregistrer(c.dossier, c.nom, "S09SVkVM");
    ASSERT_TRUE(r.ok()) << r.erreur();
    EXPECT_EQ(r.valeur(), (base_ / c.attendu).string());
    EXPECT_EQ(lire(base_ / c.attendu), "KORVEL");
  }
  // Nothing left behind but the saved files.
  for (const auto& e : fs::recursive_directory_iterator(base_))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

TEST_F(Enregistrement, ContenuVideRemplacementEtOuverture) {
  // An empty payload still creates a file, of size 0.
  auto r = enregistrer("KORVEL", "vide.pdf", "");
  ASSERT_TRUE(r.ok());
  EXPECT_TRUE(fs::exists(r.valeur()));
  EXPECT_EQ(fs::file_size(r.valeur()), 0u);

  ASSERT_TRUE(enregistrer("KORVEL", "doc.csv", "cHJlbWllcg==").ok());
  // The second save to the same name replaces the content, and only this call, with ouvrir set,
  // reaches the opener, with the final path.
  r = enregistrer("KORVEL", "doc.csv", "c2Vjb25k", true);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(lire(r.valeur()), "second");
  EXPECT_EQ(ouverts_, std::vector<std::string>{r.valeur()});
}

TEST_F(Enregistrement, Base64InvalideNeCreeRien) {
  // A newline, a space, a '-' and a non-ASCII character are each refused.
  for (const char* b64 : {"S09S\nVkVM", "S09S VkVM", "S09S-VkVM", "é"}) {
    const auto r = enregistrer("Neuf", "x.pdf", b64);
    ASSERT_FALSE(r.ok()) << b64;
    EXPECT_EQ(r.erreur(), "Caractère base64 invalide");
  }
  // The folder is never created, so decoding is done before anything touches the disk.
  EXPECT_FALSE(fs::exists(base_ / "Neuf"));
}

TEST_F(Enregistrement, EchecsDuSysteme) {
  // The folder name is taken by a plain file.
  std::ofstream(base_ / "Occupe") << "x";
  auto r = enregistrer("Occupe", "x.pdf", "QQ==");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.erreur().rfind("Création dossier impossible : ", 0), 0u) << r.erreur();

  // The target name is taken by a folder: the old content stays, no temp file.
  fs::create_directories(base_ / "KORVEL" / "bloque.pdf" / "dedans");
  r = enregistrer("KORVEL", "bloque.pdf", "QQ==");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.erreur().rfind("Écriture fichier impossible : ", 0), 0u) << r.erreur();
  EXPECT_TRUE(fs::is_directory(base_ / "KORVEL" / "bloque.pdf" / "dedans"));
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(base_ / "KORVEL")) ++n;
  EXPECT_EQ(n, 1u);
}

TEST(Base64, Decodage) {
  const struct {
    const char* entree;
    const char* sortie;
  } cas[] = {{"", ""},       {"QQ==", "A"},           {"QUI=", "AB"},        {"QUJD", "ABC"},
             {"QUJDRA", "ABCD"}, {"QUI=ignoré", "AB"}, {"+/+/", "\xfb\xff\xbf"}};
  for (const auto& c : cas) {
    const auto r = decoder_base64(c.entree);
    ASSERT_TRUE(r.ok()) << c.entree;
    EXPECT_EQ(r.valeur(), c.sortie) << c.entree;
  }
}

TEST(OuvrirUrl, ListeAutorisee) {
  std::vector<std::string> ouverts;
  const auto ouvreur = [&](const std::string& c) {
    ouverts.push_back(c);
    return Resultat<Rien>::succes({});
  };
  for (const char* ok : {"https://wa.me/22507000000?text=Bonjour%20%26%20merci", "https://wa.me/",
                         "https://www.korvel.com/pass", "https://boutique.korvel.com/"})
    EXPECT_TRUE(ouvrir_url_externe(ok, ouvreur).ok()) << ok;
  // Plain http, an upper-case scheme, a host with extra labels after an allowed one, a host
  // without a trailing slash, a leading space, other schemes and the empty string are all refused
  // with the same message.
  for (const char* refuse : {"http://wa.me/225", "HTTPS://wa.me/225", "https://wa.me.evil.com/", "https://wa.me",
                             "file:///etc/passwd", "javascript:alert(1)", "https://exemple.com/", "",
                             " https://wa.me/"}) {
    const auto r = ouvrir_url_externe(refuse, ouvreur);
    ASSERT_FALSE(r.ok()) << refuse;
    EXPECT_EQ(r.erreur(), "Seule l'ouverture volontaire de WhatsApp ou des Pass officiels KORVEL est autorisée.");
  }
  // Only the four allowed addresses reached the opener; refused ones never call it.
  EXPECT_EQ(ouverts.size(), 4u);

  // A failing opener's text is passed on behind a fixed prefix.
  const auto r = ouvrir_url_externe("https://wa.me/1", [](const std::string&) {
    return Resultat<Rien>::echec("No such file or directory");
  });
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.erreur(), "Ouverture externe impossible : No such file or directory");
}

}  // namespace
}  // namespace korvel
