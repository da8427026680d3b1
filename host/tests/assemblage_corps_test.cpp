/*
 * Tests AssemblageCorps, which gathers a body posted in several parts back into one string. Each
 * part carries a PartieCorps with a send id, an index, a part count and a total. Each recevoir
 * call reads one part's stream and returns nothing while parts are still due. It returns the whole
 * body, or an error, once the last part arrives or a part does not fit. Held sends are keyed by
 * send id and bounded by a send count, a byte cap and a deadline given to the constructor, and
 * recevoir may run on several threads at once.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "commands/assemblage_corps.hpp"
#include "flux_corps.hpp"

namespace korvel {
namespace {

using namespace std::chrono_literals;

// A part's outcome: nothing while parts are due, else the whole body or an error.
using Recu = std::optional<Resultat<boost::json::string>>;
// Empty both while a send is pending and on success, so comparing with "" means "no error so far".
std::string erreur_de(const Recu& r) { return r && !*r ? r->erreur() : ""; }

std::string texte_exemple(std::size_t taille) {
  std::string t(taille, '\0');
  // Letters whose sequence shifts every 97 bytes through the i/97 term, so a part placed at the
  // wrong offset changes the result.
  for (std::size_t i = 0; i < taille; ++i) t[i] = static_cast<char>('a' + (i * 7 + i / 97) % 26);
  return t;
}

// A text-field call with no small arguments. Only the part information varies between calls.
AppelCorps appel_partie(const std::string& envoi, std::uint32_t index, std::uint32_t nombre, std::uint64_t total) {
  AppelCorps a;
  a.commande = "maj_snapshot_wifi";
  a.champ_texte = "snapshotJson";
  a.partie = PartieCorps{envoi, index, nombre, total};
  return a;
}

// Part `index` of `texte` cut in `nombre`, as the page posts it.
std::string part(const std::string& texte, std::uint32_t index, std::uint32_t nombre) {
  // Uses the same debut/fin arithmetic as the host to cut the slice the page would post. The send
  // id is empty because only the bounds matter.
  const PartieCorps p{"", index, nombre, texte.size()};
  return texte.substr(p.debut(), p.fin() - p.debut());
}

TEST(AssemblageCorps, PartsCoverTheBodyEndToEnd) {
  // For totals 1, 7, 8 and 1 000 003 and every allowed count, each part must start where the
  // previous one ended and the last must end at the total. With a total of 1, most parts are empty
  // (debut == fin).
  for (const std::uint64_t total : {1ULL, 7ULL, 8ULL, 1000003ULL}) {
    for (std::uint32_t nombre = 2; nombre <= parties_max; ++nombre) {
      std::uint64_t attendu = 0;
      for (std::uint32_t i = 0; i < nombre; ++i) {
        const PartieCorps p{"e", i, nombre, total};
        EXPECT_EQ(p.debut(), attendu) << total << "/" << nombre << " #" << i;
        EXPECT_LE(p.debut(), p.fin());
        attendu = p.fin();
      }
      EXPECT_EQ(attendu, total) << total << "/" << nombre;
    }
  }
}

TEST(AssemblageCorps, PutsThePartsBackInPlaceWhateverTheirOrder) {
  const std::string texte = texte_exemple(100'003);
  // In order, reversed and shuffled; only the part that completes the body returns it.
  const std::vector<std::vector<std::uint32_t>> ordres = {{0, 1, 2, 3}, {3, 2, 1, 0}, {2, 0, 3, 1}};
  for (const auto& ordre : ordres) {
    AssemblageCorps assemblage;
    for (std::size_t k = 0; k < ordre.size(); ++k) {
      Flux flux{part(texte, ordre[k], 4)};
      auto r = assemblage.recevoir(appel_partie("e1", ordre[k], 4, texte.size()), std::ref(flux), std::nullopt);
      ASSERT_EQ(erreur_de(r), "");
      if (k + 1 < ordre.size()) {
        EXPECT_FALSE(r) << "partie " << ordre[k];
      } else {
        ASSERT_TRUE(r);
        EXPECT_EQ(r->valeur(), texte);
      }
    }
    // A completed send is no longer held.
    EXPECT_EQ(assemblage.en_cours(), 0u);
  }
}

TEST(AssemblageCorps, ReadsThePartsOnSeveralThreadsAtOnce) {
  const std::string texte = texte_exemple(3 << 20);
  for (int tour = 0; tour < 3; ++tour) {
    AssemblageCorps assemblage;
    // One slot per thread, so the threads never write the same element.
    std::vector<std::optional<boost::json::string>> entiers(4);
    std::vector<std::string> erreurs(4);
    std::vector<std::thread> fils;
    for (std::uint32_t i = 0; i < 4; ++i) {
      fils.emplace_back([&, i] {
        Flux flux{part(texte, i, 4), 1 << 16};
        auto r = assemblage.recevoir(appel_partie("e", i, 4, texte.size()), std::ref(flux), std::nullopt);
        erreurs[i] = erreur_de(r);
        if (r && *r) entiers[i] = std::move(*r).valeur();
      });
    }
    for (auto& f : fils) f.join();
    // No thread sees an error, and exactly one holds the whole body. The three rounds vary how the
    // threads interleave.
    EXPECT_EQ(std::count(erreurs.begin(), erreurs.end(), ""), 4);
    const auto entier = std::find_if(entiers.begin(), entiers.end(), [](const auto& e) { return e.has_value(); });
    ASSERT_NE(entier, entiers.end());
    EXPECT_EQ(**entier, texte);
    EXPECT_EQ(std::count_if(entiers.begin(), entiers.end(), [](const auto& e) { return e.has_value(); }), 1);
    EXPECT_EQ(assemblage.en_cours(), 0u);
  }
}

TEST(AssemblageCorps, APartThatDoesNotFitFailsTheWholeBody) {
  const std::string texte = texte_exemple(1000);
  const std::string incoherent = "Envoi en plusieurs parties incohérent";
  const std::string taille = "Données reçues différentes de la taille annoncée";
  struct Cas {
    const char* nom;
    std::function<AppelCorps()> appel;  // the second part posted
    Flux flux;
    std::optional<std::uint64_t> longueur;
    std::string attendu;
    // When true, the bad second post used part 1's own slot, so only part 2 remains. Otherwise
    // part 1 is still due and the loop starts there.
    bool compte = false;  // the part came as itself (read or announced wrongly), not as another's
  };
  Cas cas[] = {
      {"the same part twice",
       [&] { return appel_partie("e", 0, 3, texte.size()); },
       {part(texte, 0, 3)},
       {},
       incoherent},
      {"another total", [&] { return appel_partie("e", 1, 3, texte.size() + 1); }, {part(texte, 1, 3)}, {}, incoherent},
      {"another count of parts",
       [&] { return appel_partie("e", 1, 4, texte.size()); },
       {part(texte, 1, 4)},
       {},
       incoherent},
      {"another command",
       [&] {
         auto a = appel_partie("e", 1, 3, texte.size());
         a.commande = "autre";
         return a;
       },
       {part(texte, 1, 3)},
       {},
       incoherent},
      {"a longer body",
       [&] { return appel_partie("e", 1, 3, texte.size()); },
       {part(texte, 1, 3) + "x"},
       {},
       taille,
       true},
      {"a shorter body",
       [&] { return appel_partie("e", 1, 3, texte.size()); },
       {part(texte, 1, 3).substr(1)},
       {},
       taille,
       true},
      {"an announced size that is not the part's",
       [&] { return appel_partie("e", 1, 3, texte.size()); },
       {part(texte, 1, 3)},
       1,
       taille,
       true},
      {"the stream fails",
       [&] { return appel_partie("e", 1, 3, texte.size()); },
       {part(texte, 1, 3), 10, 2},
       {},
       "Lecture des données envoyées impossible",
       true},
  };
  for (auto& c : cas) {
    // At most 4 sends, the usual byte cap, and a 30 s deadline. Every post uses t0, so no send
    // expires until the last step.
    AssemblageCorps assemblage(4, taille_max_corps, 30s);
    const auto t0 = AssemblageCorps::Horloge::now();
    Flux premier{part(texte, 0, 3)};
    ASSERT_FALSE(assemblage.recevoir(appel_partie("e", 0, 3, texte.size()), std::ref(premier), std::nullopt, t0));
    auto r = assemblage.recevoir(c.appel(), std::ref(c.flux), c.longueur, t0);
    ASSERT_TRUE(r && !*r) << c.nom;
    EXPECT_EQ(r->erreur(), c.attendu) << c.nom;
    // The parts still to come carry the error; nothing is handed to the command.
    for (std::uint32_t i = c.compte ? 2 : 1; i < 3; ++i) {
      Flux flux{part(texte, i, 3)};
      auto suite = assemblage.recevoir(appel_partie("e", i, 3, texte.size()), std::ref(flux), std::nullopt, t0);
      // A later part may come back pending or as the same error, but never as a whole body.
      if (suite) {
        EXPECT_FALSE(*suite) << c.nom << " #" << i;
        EXPECT_EQ(erreur_de(suite), c.attendu) << c.nom << " #" << i;
      }
    }
    // Gone once every part has come, or at the deadline.
    Flux autre{"x"};
    (void)assemblage.recevoir(appel_partie("f", 0, 2, 2), std::ref(autre), std::nullopt, t0 + 31s);
    EXPECT_EQ(assemblage.en_cours(), 1u) << c.nom;
  }
}

TEST(AssemblageCorps, BoundsTheBodiesBeingAssembledAndDropsAbandonedOnes) {
  // At most 2 sends and 1000 bytes held.
  AssemblageCorps assemblage(2, 1000, 30s);
  const auto t0 = AssemblageCorps::Horloge::now();
  const auto commencer = [&](const std::string& envoi, std::uint64_t total, AssemblageCorps::Horloge::time_point t) {
    // Posts part 0 of 2 with exactly fin() bytes, so the part fits and the send stays pending.
    Flux flux{std::string(PartieCorps{envoi, 0, 2, total}.fin(), 'x')};
    return assemblage.recevoir(appel_partie(envoi, 0, 2, total), std::ref(flux), std::nullopt, t);
  };
  ASSERT_FALSE(commencer("a", 400, t0));
  ASSERT_FALSE(commencer("b", 400, t0));
  const std::string trop = "Trop de données en cours de réception : réessayez dans un instant.";
  // The third send is refused for the count alone, although its total is only 10 bytes.
  EXPECT_EQ(erreur_de(commencer("c", 10, t0)), trop);  // a third body
  AssemblageCorps petit(4, 1000, 30s);
  Flux f{std::string(300, 'x')};
  ASSERT_FALSE(petit.recevoir(appel_partie("a", 0, 2, 600), std::ref(f), std::nullopt, t0));
  Flux g{std::string(250, 'x')};
  // The byte check adds announced totals rather than bytes already read: 600 + 500 = 1100, which
  // is over 1000.
  EXPECT_EQ(erreur_de(petit.recevoir(appel_partie("b", 0, 2, 500), std::ref(g), std::nullopt, t0)),
            trop);  // 1100 bytes
  // Parts that stop coming: the body goes after the deadline and makes room.
  EXPECT_FALSE(commencer("c", 10, t0 + 31s));
  EXPECT_EQ(assemblage.en_cours(), 1u);
}

TEST(AssemblageCorps, ReadsWhereAPartBelongsFromItsEnvelope) {
  const auto lire = [](const std::string& partie) {
    const std::string enveloppe =
        R"({"commande":"maj_snapshot_wifi","args":{},"texte":"snapshotJson","partie":)" + partie + "}";
    std::string uri = "korvel://app/_pont?";
    for (unsigned char c : enveloppe) {
      static constexpr char hex[] = "0123456789ABCDEF";
      // Every byte is escaped, letters included, so the decoder must accept over-encoded input.
      uri += '%';
      uri += hex[c >> 4];
      uri += hex[c & 15];
    }
    return lire_appel_corps({"POST", uri, "korvel://app/index.html", std::nullopt, std::nullopt, true}, "korvel://app/",
                            1 << 20);
  };
  // A 1 MiB total is accepted because it equals the cap passed to lire_appel_corps.
  auto bon = lire(R"({"envoi":"m1-7","index":3,"nombre":4,"total":1048576})");
  ASSERT_TRUE(bon) << bon.erreur();
  ASSERT_TRUE(bon.valeur().partie);
  EXPECT_EQ(bon.valeur().partie->envoi, "m1-7");
  EXPECT_EQ(bon.valeur().partie->index, 3u);
  EXPECT_EQ(bon.valeur().partie->nombre, 4u);
  EXPECT_EQ(bon.valeur().partie->total, 1u << 20);
  // "partie": null is read as a call not sent in parts.
  EXPECT_FALSE(lire("null").valeur().partie);
  for (const char* refuse :
       {R"("x")", R"({"envoi":"","index":0,"nombre":2,"total":5})", R"({"envoi":"e","index":0,"nombre":1,"total":5})",
        R"({"envoi":"e","index":0,"nombre":17,"total":5})", R"({"envoi":"e","index":2,"nombre":2,"total":5})",
        R"({"envoi":"e","index":-1,"nombre":2,"total":5})", R"({"envoi":"e","index":0,"nombre":2,"total":0})",
        R"({"envoi":"e","index":0.5,"nombre":2,"total":5})"}) {
    auto r = lire(refuse);
    ASSERT_FALSE(r) << refuse;
    EXPECT_EQ(r.erreur(), "Message du pont illisible") << refuse;
  }
  // One byte over the 1 MiB cap gives the size message rather than "illisible".
  EXPECT_EQ(lire(R"({"envoi":"e","index":0,"nombre":2,"total":1048577})").erreur(),
            "Données trop volumineuses pour l'application (plus de 1 Mo).");
}

}  // namespace
}  // namespace korvel
