/*
 * Tests the path of a bridge call that reaches the host as a request on the application's own
 * scheme. lire_appel_corps first vets the method, the bridge header, the page and the Origin
 * against the application's origin. It then decodes the percent-encoded JSON envelope after "?".
 * lire_corps pulls the body from a Flux under a byte cap, optionally into a shared ReserveBlocs
 * memory resource. executer_appel_corps gives that body to the command either as raw bytes or as
 * its named text argument, and reponse_appel_corps turns the outcome into a small JSON answer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <string>

#include "commands/appel_corps.hpp"
#include "flux_corps.hpp"

namespace korvel {
namespace {

constexpr std::string_view origine = "korvel://app/";
constexpr std::string_view page = "korvel://app/index.html#/commandes";
// Expected error texts shared by several cases; each must match exactly.
constexpr const char* refus_page = "Page non autorisée à appeler l'application";
constexpr const char* illisible = "Message du pont illisible";
constexpr const char* args_invalides = "Arguments de commande invalides";

// The address the page's bridge builds: the small arguments percent-encoded after "?".
std::string adresse(std::string_view enveloppe) {
  // Upper-case hex digits, indexed by a 4-bit nibble.
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string a = "korvel://app/_pont?";
  // Iterating as unsigned char keeps std::isalnum away from negative values and makes the shifts
  // below give 0–15.
  for (unsigned char c : enveloppe) {
    // Letters, digits and -_.!~*'() pass through unchanged, the set encodeURIComponent leaves
    // alone. Every other byte is escaped, so a space becomes %20 and the two UTF-8 bytes of é
    // become %C3%A9.
    if (std::isalnum(c) || std::strchr("-_.!~*'()", c)) {
      a += static_cast<char>(c);
    } else {
      a += '%';
      // High nibble then low nibble. For example, '{' (0x7B) gives 7 then B, so "%7B".
      a += hex[c >> 4];
      a += hex[c & 15];
    }
  }
  return a;
}

// A call with no small arguments whose body is the text argument "snapshotJson". Reused by most
// cases below.
const std::string appel_simple = adresse(R"({"commande":"maj_snapshot_wifi","args":{},"texte":"snapshotJson"})");

TEST(AppelCorps, ReadsTheSmallArgumentsAndTheTextArgumentName) {
  const std::string uri =
      adresse(R"({"commande":"enregistrer_fichier_morceau","args":{"transfert":"t-1","position":8388608,)"
              R"("nom":"Été « 1 » & co?.json"}})");
  auto appel = lire_appel_corps({"POST", uri, page, "korvel://app", 4, true}, origine);
  ASSERT_TRUE(appel) << appel.erreur();
  EXPECT_EQ(appel.valeur().commande, "enregistrer_fichier_morceau");
  EXPECT_EQ(appel.valeur().args.at("position").as_int64(), 8388608);
  EXPECT_EQ(appel.valeur().args.at("nom").as_string(), "Été « 1 » & co?.json");
  // No "texte" key in the envelope, so the body is meant as bytes, not as a named argument.
  EXPECT_TRUE(appel.valeur().champ_texte.empty());

  // Without an Origin header (the engine may leave it out on its own scheme), the page decides.
  appel = lire_appel_corps({"POST", appel_simple, page, std::nullopt, std::nullopt, true}, origine);
  ASSERT_TRUE(appel) << appel.erreur();
  EXPECT_EQ(appel.valeur().champ_texte, "snapshotJson");
}

// Each case changes one thing in an otherwise good request. The expected message shows which check
// stops it: page and Origin give refus_page, GET has its own message, a bad address or JSON gives
// illisible, a wrong argument shape gives args_invalides, and an announced length over the cap
// gives the size message.
TEST(AppelCorps, RefusesWhatOnlyTheApplicationsOwnPageMaySend) {
  struct Cas {
    const char* nom;
    RequeteCorps requete;
    std::string attendu;
  };
  // Same query string on host "autre". It is refused as unreadable, not as a foreign page, because
  // the page itself is still valid.
  const std::string uri_autre_hote = "korvel://autre/_pont?" + appel_simple.substr(appel_simple.find('?') + 1);
  const std::string sans_commande = adresse(R"({"args":{}})");
  const std::string args_tableau = adresse(R"({"commande":"x","args":[1]})");
  // "texte" names a key already present in args. The text argument may not also arrive as a small
  // argument.
  const std::string texte_double = adresse(R"({"commande":"x","args":{"snapshotJson":"a"},"texte":"snapshotJson"})");
  const Cas cas[] = {
      {"a request without the bridge's header", {"POST", appel_simple, page, std::nullopt, 1, false}, refus_page},
      {"another site's page", {"POST", appel_simple, "https://exemple.fr/", std::nullopt, 1, true}, refus_page},
      {"a page that only starts alike",
       {"POST", appel_simple, "korvel://application/", std::nullopt, 1, true},
       refus_page},
      {"no page yet", {"POST", appel_simple, "", std::nullopt, 1, true}, refus_page},
      {"a foreign Origin", {"POST", appel_simple, page, "https://exemple.fr", 1, true}, refus_page},
      {"an opaque Origin", {"POST", appel_simple, page, "null", 1, true}, refus_page},
      {"a link followed", {"GET", appel_simple, page, std::nullopt, std::nullopt, true}, "Appel refusé : méthode GET"},
      {"another host of the scheme", {"POST", uri_autre_hote, page, std::nullopt, 1, true}, illisible},
      {"no call in the address", {"POST", "korvel://app/_pont", page, std::nullopt, 1, true}, illisible},
      {"not JSON", {"POST", "korvel://app/_pont?%7Bcommande", page, std::nullopt, 1, true}, illisible},
      {"no command", {"POST", sans_commande, page, std::nullopt, 1, true}, illisible},
      {"arguments not an object", {"POST", args_tableau, page, std::nullopt, 1, true}, args_invalides},
      {"the text named twice", {"POST", texte_double, page, std::nullopt, 1, true}, args_invalides},
      {"an announced body over the cap",
       {"POST", appel_simple, page, std::nullopt, taille_max_corps + 1, true},
       "Données trop volumineuses pour l'application (plus de 256 Mo)."},
  };
  for (const auto& c : cas) {
    const auto appel = lire_appel_corps(c.requete, origine);
    // ASSERT stops at the first case that unexpectedly succeeds, since erreur() would then be
    // meaningless.
    ASSERT_FALSE(appel) << c.nom;
    EXPECT_EQ(appel.erreur(), c.attendu) << c.nom;
  }
}

TEST(AppelCorps, ReadsTheBodyWhole) {
  // 10 000 bytes built from i*7 + i/251, which wraps through every byte value, NUL included. A
  // reader that stopped at a zero byte or mangled high bytes would fail the comparison.
  std::string octets(10'000, '\0');
  for (std::size_t i = 0; i < octets.size(); ++i) octets[i] = static_cast<char>(i * 7 + i / 251);
  // Read once with the length announced and once without; both must give back the same bytes.
  for (const auto longueur : {std::optional<std::uint64_t>(octets.size()), std::optional<std::uint64_t>()}) {
    Flux flux{octets, 4093};
    const auto corps = lire_corps(std::ref(flux), longueur);
    ASSERT_TRUE(corps) << corps.erreur();
    EXPECT_EQ(corps.valeur(), octets);
  }
  Flux vide{""};
  // An empty stream with an announced length of 0 is a valid empty body, not an error.
  EXPECT_EQ(lire_corps(std::ref(vide), 0).valeur(), "");
}

TEST(AppelCorps, ReadsTheNextBodyIntoTheMemoryTheLastOneFreed) {
  // A snapshot every two seconds: fresh memory would be paid page by page each time.
  const auto reserve = boost::json::make_shared_resource<ReserveBlocs>(std::size_t{64} << 20);
  const std::string texte(3 << 20, 'x');
  for (const auto longueur : {std::optional<std::uint64_t>(texte.size()), std::optional<std::uint64_t>()}) {
    const void* premier = nullptr;
    for (int i = 0; i < 3; ++i) {
      Flux flux{texte, 1 << 20};
      // `corps` is destroyed at the end of each iteration. That frees its block, so the next read
      // can land at the same address, which the check below requires.
      auto corps = lire_corps(std::ref(flux), longueur, taille_max_corps, reserve);
      ASSERT_TRUE(corps) << corps.erreur();
      EXPECT_EQ(corps.valeur(), texte);
      if (i == 0)
        premier = corps.valeur().data();
      else
        EXPECT_EQ(corps.valeur().data(), premier) << "lecture " << i;
    }
  }
}

TEST(AppelCorps, RefusesABodyOverTheCapOrNotAsAnnounced) {
  struct Cas {
    const char* nom;
    Flux flux;
    std::optional<std::uint64_t> longueur;
    std::string attendu;
  };
  // A 1 MiB cap, which the size message renders as "1 Mo".
  constexpr std::uint64_t plafond = 1 << 20;
  const std::string trop = "Données trop volumineuses pour l'application (plus de 1 Mo).";
  Cas cas[] = {
      {"unannounced, over the cap", {std::string(plafond + 1, 'x'), 65536}, std::nullopt, trop},
      {"announced over the cap", {"x"}, plafond + 1, trop},
      {"longer than announced", {"abcdef"}, 4, "Données reçues différentes de la taille annoncée"},
      {"shorter than announced", {"abc"}, 4, "Données reçues différentes de la taille annoncée"},
      {"the stream fails", {"abcdef", 3, 1}, 6, "Lecture des données envoyées impossible"},
  };
  for (auto& c : cas) {
    const auto corps = lire_corps(std::ref(c.flux), c.longueur, plafond);
    ASSERT_FALSE(corps) << c.nom;
    EXPECT_EQ(corps.erreur(), c.attendu) << c.nom;
  }
  // Reading stops at the cap: a page sending without end never makes the host read it all.
  Flux sans_fin{std::string(8 * plafond, 'x'), 1 << 16};
  EXPECT_FALSE(lire_corps(std::ref(sans_fin), std::nullopt, plafond));
  // `lu` counts the bytes taken from the stream. It may pass the cap by a read's worth but stays
  // within 2 MiB here.
  EXPECT_LE(sans_fin.lu, 2 * plafond);
}

TEST(AppelCorps, HandsTheBodyToTheCommandAsBytesOrAsItsTextArgument) {
  TableCommandes table;
  // Registered with ajouter_avec_octets, so the body reaches it as a third parameter beside the
  // small arguments.
  table.ajouter_avec_octets("recevoir", [](const boost::json::object& args, std::string_view octets) {
    return ResultatCommande::succes(boost::json::object{{"position", args.at("position")}, {"octets", octets}});
  });
  table.ajouter("compter", [](const boost::json::object& args) {
    const auto texte = argument_texte(args, "snapshotJson");
    if (!texte) return ResultatCommande::echec(texte.erreur());
    return ResultatCommande::succes(boost::json::value(texte.valeur()));
  });
  // Six bytes given with an explicit length so the leading NUL is kept: NUL, 0xFF, 0x01, a space
  // and the two bytes of é.
  const std::string binaire("\0\xff\x01 é", 6);
  // An empty champ_texte means the body goes to the command as raw bytes.
  auto r = executer_appel_corps(table, {"recevoir", {{"position", 4}}, ""}, boost::json::string(binaire));
  ASSERT_TRUE(r) << r.erreur();
  EXPECT_EQ(r.valeur().at("octets").as_string(), binaire);
  EXPECT_EQ(r.valeur().at("position").as_int64(), 4);

  // With champ_texte set, the body becomes args["snapshotJson"] and the command reads it with
  // argument_texte.
  r = executer_appel_corps(table, {"compter", {}, "snapshotJson"}, R"({"tables":{"a":"« é »"}})");
  ASSERT_TRUE(r) << r.erreur();
  EXPECT_EQ(r.valeur().as_string(), R"({"tables":{"a":"« é »"}})");

  // Bytes to a command that takes none, and a chunk with no bytes, are refused.
  EXPECT_EQ(executer_appel_corps(table, {"compter", {}, ""}, "abc").erreur(), args_invalides);
  EXPECT_EQ(executer_appel_corps(table, {"recevoir", {{"position", 0}}, ""}, "").erreur(), args_invalides);
  // An unknown command is reported by name even though a text field is given.
  EXPECT_EQ(executer_appel_corps(table, {"inconnue", {}, "t"}, "x").erreur(), "Commande inconnue : inconnue");

  // The text argument is the body itself, not a copy of it, beside the small arguments.
  const void* recu = nullptr;
  table.ajouter("adresse", [&](const boost::json::object& args) {
    recu = args.at("snapshotJson").as_string().data();
    return ResultatCommande::succes(args.at("revision"));
  });
  // The body lives in its own 4 MiB resource and is moved in.
  boost::json::string corps(std::string(1 << 20, 'y'), boost::json::make_shared_resource<ReserveBlocs>(4 << 20));
  const void* envoye = corps.data();
  r = executer_appel_corps(table, {"adresse", {{"revision", 3}}, "snapshotJson"}, std::move(corps));
  ASSERT_TRUE(r) << r.erreur();
  EXPECT_EQ(r.valeur().as_int64(), 3);
  // The handler sees the very buffer that was sent, so the body was moved into args and not
  // copied, while "revision" stays readable beside it.
  EXPECT_EQ(recu, envoye);
}

TEST(AppelCorps, AnswersTheOutcomeAsOneSmallJsonObject) {
  EXPECT_EQ(reponse_appel_corps(ResultatCommande::succes(boost::json::value("/docs/f.bin"))),
            R"({"ok":true,"valeur":"/docs/f.bin"})");
  EXPECT_EQ(reponse_appel_corps(ResultatCommande::echec("Écriture « x » impossible")),
            R"({"ok":false,"erreur":"Écriture « x » impossible"})");
}

}  // namespace
}  // namespace korvel
