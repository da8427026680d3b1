/*
 * Tests TransfertsFichiers, which receives a file as a start, ordered chunks and an end, then
 * writes it into an application folder under a base directory. Each test gets its own base folder,
 * and a TransfertsFichiers built with an opener that only records paths and a clock read from
 * maintenant_, so time moves only when a test advances that field. The cases check byte-exact
 * results around chunk boundaries, that every failure leaves the previous file and no temporary
 * file, the limits on size, total and count, expiry after inactivity, threads saving at once, and
 * the bridge commands that take Base64 or raw bytes.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>
#include <vector>

#include "commands/transferts_fichiers.hpp"

#ifdef _WIN32
#include <process.h>
#define getpid _getpid
#else
#include <unistd.h>
#endif

namespace korvel {
namespace {

namespace fs = std::filesystem;
using std::chrono::steady_clock;

std::string lire(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Bytes of every value, so an offset or a dropped chunk shows in the file.
std::string motif(std::size_t n) {
  std::string s(n, '\0');
  // Because 7 is odd, i * 7 modulo 256 takes all 256 values in every 256 bytes, and adding i / 251
  // shifts the sequence every 251 bytes, so a chunk written at a wrong offset gives different
  // bytes.
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return s;
}

class Transferts : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test name keeps each test's files apart, and removing first clears anything an earlier
    // run left behind.
    base_ = fs::temp_directory_path() / ("korvel-transferts-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(base_);
    fs::create_directories(base_);
  }
  void TearDown() override { fs::remove_all(base_); }

  std::unique_ptr<TransfertsFichiers> creer(LimitesTransferts limites = {}) {
    // The opener records the target instead of opening it, and the clock lambda returns
    // maintenant_, so expiry depends only on what a test adds to that field.
    return std::make_unique<TransfertsFichiers>(
        base_,
        [this](const std::string& cible) {
          ouverts_.push_back(cible);
          return Resultat<Rien>::succes({});
        },
        limites, [this] { return maintenant_; });
  }

  // Files in the application folder, temporary ones included.
  std::vector<std::string> fichiers() const {
    std::vector<std::string> noms;
    // Lists every name in the folder, so a leftover temporary file would show up in the
    // comparisons.
    if (fs::exists(base_ / "KORVEL"))
      for (const auto& e : fs::directory_iterator(base_ / "KORVEL")) noms.push_back(e.path().filename().string());
    return noms;
  }

  fs::path base_;
  std::vector<std::string> ouverts_;
  steady_clock::time_point maintenant_ = steady_clock::time_point{} + std::chrono::hours(1);
};

// Sizes around the chunk boundary, sent in chunks of 4 bytes.
TEST_F(Transferts, FichierEnMorceauxIdentiqueOctetPourOctet) {
  // Size 0 sends no chunk at all; 3, 5 and 4099 end with a partial chunk, while 4 and 8 end
  // exactly on a boundary.
  for (const std::size_t taille : {0u, 1u, 3u, 4u, 5u, 8u, 4099u}) {
    auto t = creer();
    const std::string contenu = motif(taille);
    // Only the size-1 run asks for the file to be opened afterwards, which is why the check after
    // the loop expects a single opened path.
    const auto id = t->commencer("KORVEL", "sauvegarde.json", taille, taille == 1);
    ASSERT_TRUE(id.ok()) << id.erreur();
    for (std::size_t p = 0; p < taille; p += 4) {
      const auto r = t->ajouter(id.valeur(), p, std::string_view(contenu).substr(p, 4));
      ASSERT_TRUE(r.ok()) << r.erreur();
      // ajouter returns the bytes received so far: for size 5, the chunks give 4 and then 5.
      EXPECT_EQ(r.valeur(), std::min(taille, p + 4));
    }
    const auto chemin = t->terminer(id.valeur());
    ASSERT_TRUE(chemin.ok()) << chemin.erreur();
    // terminer returns the final path, whose name is the one announced at the start.
    EXPECT_EQ(chemin.valeur(), (base_ / "KORVEL" / "sauvegarde.json").string());
    EXPECT_EQ(lire(chemin.valeur()), contenu) << taille;
    EXPECT_EQ(t->en_cours(), 0u);
    // Done once: the identifier is gone.
    EXPECT_EQ(t->terminer(id.valeur()).erreur(), "Transfert de fichier inconnu ou expiré.");
  }
  // Every size wrote the same name, so the folder ends with one file and the opener was called
  // once.
  EXPECT_EQ(ouverts_, std::vector<std::string>{(base_ / "KORVEL" / "sauvegarde.json").string()});
  EXPECT_EQ(fichiers(), std::vector<std::string>{"sauvegarde.json"});
}

// Every way a transfer can go wrong leaves the previous file as it was, and no temporary file.
TEST_F(Transferts, CibleIntacteQuandLeTransfertEchoue) {
  const fs::path cible = base_ / "KORVEL" / "doc.json";
  auto t = creer();
  {
    // The first save puts "avant" in place; each failing case below must leave exactly these 5
    // bytes.
    const auto id = t->commencer("KORVEL", "doc.json", 5, false);
    ASSERT_TRUE(t->ajouter(id.valeur(), 0, "avant").ok());
    ASSERT_TRUE(t->terminer(id.valeur()).ok());
  }
  const struct {
    const char* cas;
    std::function<std::string(TransfertsFichiers&, const std::string&)> faire;
    const char* erreur;
  } cas[] = {
      {"abandon",
       [](TransfertsFichiers& x, const std::string& id) {
         (void)x.ajouter(id, 0, "ap");
         // After an abandon the identifier is unknown, so terminer cannot commit the two bytes
         // already sent.
         x.abandonner(id);
         return x.terminer(id).erreur();
       },
       "Transfert de fichier inconnu ou expiré."},
      {"incomplet",
       [](TransfertsFichiers& x, const std::string& id) {
         (void)x.ajouter(id, 0, "apr");
         // Six bytes were announced and three arrived, so terminer refuses and reports both
         // counts.
         return x.terminer(id).erreur();
       },
       "Fichier incomplet : 3 octets reçus sur 6."},
      {"trou",
       [](TransfertsFichiers& x, const std::string& id) {
         (void)x.ajouter(id, 0, "ap");
         // After 2 bytes the next chunk must start at position 2; position 3 would leave a gap.
         return x.ajouter(id, 3, "res").erreur();
       },
       "Morceau de fichier reçu hors séquence."},
      {"repetition",
       [](TransfertsFichiers& x, const std::string& id) {
         (void)x.ajouter(id, 0, "ap");
         // A chunk is accepted only at the current received count, so sending position 0 again is
         // refused like a gap.
         return x.ajouter(id, 0, "ap").erreur();
       },
       "Morceau de fichier reçu hors séquence."},
      {"debordement",
       [](TransfertsFichiers& x, const std::string& id) {
         (void)x.ajouter(id, 0, "apres");
         // 5 bytes received plus 2 more is 7, past the 6 announced.
         return x.ajouter(id, 5, "xy").erreur();
       },
       "Le contenu dépasse la taille annoncée du fichier."},
      {"identifiant inconnu",
       [](TransfertsFichiers& x, const std::string&) {
         // A 32-character identifier of the same form as real ones, but never issued.
         return x.ajouter("0123456789abcdef0123456789abcdef", 0, "a").erreur();
       },
       "Transfert de fichier inconnu ou expiré."},
  };
  for (const auto& c : cas) {
    // The announced size of 6 differs from the stored file's 5, so a partial write could not pass
    // for the old content.
    const auto id = t->commencer("KORVEL", "doc.json", 6, false);
    ASSERT_TRUE(id.ok()) << id.erreur();
    EXPECT_EQ(c.faire(*t, id.valeur()), c.erreur) << c.cas;
    // Called even when the case has already abandoned the transfer or it is gone, so abandoning an
    // unknown identifier must do no harm.
    t->abandonner(id.valeur());
    EXPECT_EQ(lire(cible), "avant") << c.cas;
    EXPECT_EQ(t->en_cours(), 0u) << c.cas;
  }
  EXPECT_EQ(fichiers(), std::vector<std::string>{"doc.json"});
}

TEST_F(Transferts, LimitesDeTailleEtDeNombre) {
  LimitesTransferts limites;
  limites.simultanes = 2;
  limites.taille_max = 100;
  limites.total_max = 150;
  limites.morceau_max = 10;
  auto t = creer(limites);

  // 101 is over taille_max of 100; the message gives the limit in megabytes, so 100 bytes shows as
  // 0.
  EXPECT_EQ(t->commencer("KORVEL", "gros.json", 101, false).erreur(),
            "Fichier trop volumineux pour être enregistré (0 Mo au plus).");
  const auto a = t->commencer("KORVEL", "a.json", 100, false);
  ASSERT_TRUE(a.ok());
  // 100 + 60 is over the total; 100 + 50 fits, then the count is reached.
  EXPECT_EQ(t->commencer("KORVEL", "b.json", 60, false).erreur(),
            "Trop d'enregistrements de fichiers en cours : réessayez dans un instant.");
  const auto b = t->commencer("KORVEL", "b.json", 50, false);
  ASSERT_TRUE(b.ok()) << b.erreur();
  // Two transfers are open, which is simultanes, so even a zero-byte file is refused.
  EXPECT_EQ(t->commencer("KORVEL", "c.json", 0, false).erreur(),
            "Trop d'enregistrements de fichiers en cours : réessayez dans un instant.");
  // 11 bytes is over morceau_max of 10.
  EXPECT_EQ(t->ajouter(a.valeur(), 0, std::string(11, 'x')).erreur(), "Morceau de fichier trop volumineux.");

  // Ending one makes room again.
  t->abandonner(a.valeur());
  // Abandoning a frees both a slot and its 100 bytes, so 50 + 100 = 150 meets total_max and is
  // accepted.
  EXPECT_TRUE(t->commencer("KORVEL", "c.json", 100, false).ok());
  // Nothing was finished, and neither the abandoned transfer nor the open ones, none of which
  // received bytes, left a file in the folder.
  EXPECT_TRUE(fichiers().empty());
}

// A page closed halfway sends nothing more: its transfer goes after the delay.
TEST_F(Transferts, TransfertSansNouvellesExpire) {
  LimitesTransferts limites;
  limites.simultanes = 1;
  limites.delai = std::chrono::seconds(120);
  auto t = creer(limites);
  const auto id = t->commencer("KORVEL", "doc.json", 4, false);
  ASSERT_TRUE(t->ajouter(id.valeur(), 0, "ab").ok());
  // 119 s is under the 120 s delay, and this chunk restarts the count.
  maintenant_ += std::chrono::seconds(119);
  ASSERT_TRUE(t->ajouter(id.valeur(), 2, "c").ok());  // a chunk keeps it alive
  // 121 s since the last chunk is past the delay, even though the transfer is 240 s old.
  maintenant_ += std::chrono::seconds(121);
  EXPECT_EQ(t->ajouter(id.valeur(), 3, "d").erreur(), "Transfert de fichier inconnu ou expiré.");
  EXPECT_EQ(t->en_cours(), 0u);
  // simultanes is 1, so this start succeeds only because the expired transfer released its slot.
  EXPECT_TRUE(t->commencer("KORVEL", "autre.json", 4, false).ok());
}

// Several saves at once from the command threads, each of its own file.
TEST_F(Transferts, TransfertsSimultanesNeSeMelangentPas) {
  auto t = creer();
  std::vector<std::thread> fils;
  for (int n = 0; n < 4; ++n) {
    // The threads share one TransfertsFichiers; each writes its own file name and size.
    fils.emplace_back([&t, n] {
      const std::string contenu = motif(10000 + n);
      const auto id = t->commencer("KORVEL", "f" + std::to_string(n) + ".bin", contenu.size(), false);
      ASSERT_TRUE(id.ok()) << id.erreur();
      // 333-byte chunks leave a short last chunk: 10000 is 30 × 333 + 10.
      for (std::size_t p = 0; p < contenu.size(); p += 333)
        ASSERT_TRUE(t->ajouter(id.valeur(), p, std::string_view(contenu).substr(p, 333)).ok());
      ASSERT_TRUE(t->terminer(id.valeur()).ok());
    });
  }
  for (auto& f : fils) f.join();
  // Each file equals its own pattern, so no chunk went into another thread's transfer.
  for (int n = 0; n < 4; ++n) EXPECT_EQ(lire(base_ / "KORVEL" / ("f" + std::to_string(n) + ".bin")), motif(10000 + n));
}

// The commands as the page calls them: Base64 chunks from a bridge without
// binary messages, raw bytes from one with them.
TEST_F(Transferts, CommandesDuPont) {
  TableCommandes table;
  // The commands hold the transfers through a shared_ptr built from creer's unique_ptr.
  enregistrer_commandes_transferts(table, std::shared_ptr<TransfertsFichiers>(creer()));
  const auto debut =
      table.executer("enregistrer_fichier_debut",
                     boost::json::object{
                         {"dossierApp", "KORVEL"}, {"nomFichier", "../x.json"}, {"taille", 9}, {"ouvrirApres", false}});
  ASSERT_TRUE(debut.ok()) << debut.erreur();
  const std::string id(debut.valeur().as_string());
  // The start command returns the transfer identifier as a 32-character JSON string.
  EXPECT_EQ(id.size(), 32u);

  // Fills in the transfer identifier and position, and passes optional raw bytes to executer as a
  // third argument.
  auto morceau = [&](std::uint64_t position, boost::json::object args, std::string_view octets = {}) {
    args["transfert"] = id;
    args["position"] = position;
    return table.executer("enregistrer_fichier_morceau", args, octets);
  };
  // Three decoded bytes, so the count returned is 3.
  auto r = morceau(0, {{"contenuBase64", "S09S"}});  // "KOR"
  ASSERT_TRUE(r.ok()) << r.erreur();
  EXPECT_EQ(r.valeur().as_uint64(), 3u);
  // Raw bytes with no contenuBase64 argument are accepted the same way.
  r = morceau(3, {}, "VEL");
  ASSERT_TRUE(r.ok()) << r.erreur();
  // The newline in the text makes the Base64 invalid.
  EXPECT_EQ(morceau(6, {{"contenuBase64", "IQ\n"}}).erreur(), "Caractère base64 invalide");
  // Neither Base64 text nor raw bytes: the argument is reported missing.
  EXPECT_EQ(morceau(6, {}).erreur(), "Argument manquant ou invalide : contenuBase64");
  // Both Base64 text and raw bytes in one chunk are refused with the same message.
  EXPECT_EQ(morceau(6, {{"contenuBase64", "ISEh"}}, "!!!").erreur(), "Argument manquant ou invalide : contenuBase64");
  ASSERT_TRUE(morceau(6, {{"contenuBase64", "ISEh"}}).ok());
  // Bytes to a command that takes none are refused.
  EXPECT_EQ(table.executer("enregistrer_fichier_fin", boost::json::object{{"transfert", id}}, "x").erreur(),
            "Arguments de commande invalides");
  const auto fin = table.executer("enregistrer_fichier_fin", boost::json::object{{"transfert", id}});
  ASSERT_TRUE(fin.ok()) << fin.erreur();
  // 3 + 3 + 3 bytes match the announced size of 9.
  EXPECT_EQ(lire(std::string(fin.valeur().as_string())), "KORVEL!!!");
  // "../x.json" is saved as "_x.json", so the name cannot lead out of the application folder.
  EXPECT_EQ(fs::path(std::string(fin.valeur().as_string())).filename(), "_x.json");
  // Abandoning an identifier that has already finished still reports success.
  EXPECT_TRUE(table.executer("enregistrer_fichier_abandon", boost::json::object{{"transfert", id}}).ok());
  // A start without taille is refused before anything is created.
  EXPECT_EQ(table.executer("enregistrer_fichier_debut", boost::json::object{{"dossierApp", "K"}, {"nomFichier", "a"}})
                .erreur(),
            "Argument manquant ou invalide : taille");
}

}  // namespace
}  // namespace korvel
