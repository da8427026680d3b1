/*
 * Tests TableCommandes turning a JSON bridge message {commande, args} into a call to a registered
 * handler, and the shared reader of whole numbers. executer_message parses the message, looks up
 * the command, requires args to be an object, runs the handler, and turns a thrown exception into
 * an error naming the command and the exception's text.
 */
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

#include "app/commandes.hpp"

namespace korvel {
namespace {

TEST(TableCommandes, MessagesDuPont) {
  TableCommandes table;
  table.ajouter("echo", [](const boost::json::object& args) {
    auto texte = argument_texte(args, "texte");
    if (!texte) return ResultatCommande::echec(texte.erreur());
    return ResultatCommande::succes(boost::json::value(texte.valeur()));
  });
  // Throws on purpose, to check that executer_message reports the exception instead of letting it
  // escape.
  table.ajouter("panne", [](const boost::json::object&) -> ResultatCommande {
    throw std::runtime_error("disque");
  });

  auto r = table.executer_message(R"({"commande":"echo","args":{"texte":"bonjour"}})");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.valeur().as_string(), "bonjour");

  const struct {
    const char* message;
    const char* erreur;
  } refus[] = {
      {R"({"commande":"inexistante","args":{}})", "Commande inconnue : inexistante"},
      {"pas du json", "Message du pont illisible"},
      {R"({"args":{}})", "Message du pont illisible"},
      {R"({"commande":"echo","args":[1]})", "Arguments de commande invalides"},
      {R"({"commande":"echo","args":{"texte":3}})", "Argument manquant ou invalide : texte"},
      {R"({"commande":"echo"})", "Argument manquant ou invalide : texte"},
      {R"({"commande":"panne","args":{}})", "Erreur interne de la commande panne : disque"},
  };
  for (const auto& c : refus) {
    const auto res = table.executer_message(c.message);
    EXPECT_FALSE(res.ok()) << c.message;
    EXPECT_EQ(res.erreur(), c.erreur) << c.message;
  }
}

// The one reader of whole numbers, for command arguments and LAN members alike.
TEST(TableCommandes, EntierNonSigne) {
  const struct {
    const char* json;
    std::optional<std::uint64_t> attendu;
  } cas[] = {
      {"0", 0},
      {"47820", 47820},
      {"18446744073709551615", 18446744073709551615ULL},
      {"4.0e3", 4000},
      {"18446744073709549568.0", 18446744073709549568ULL},  // the largest double below 2^64
      {"18446744073709551616.0", std::nullopt},             // 2^64 itself
      {"1e300", std::nullopt},
      {"-1", std::nullopt},
      {"2.5", std::nullopt},
      {"\"12\"", std::nullopt},
      {"null", std::nullopt},
  };
  for (const auto& c : cas) {
    const boost::json::object args{{"n", boost::json::parse(c.json)}};
    EXPECT_EQ(entier_non_signe(args.if_contains("n")), c.attendu) << c.json;
    // argument_entier applies the same rule and names the key in its error.
    const auto lu = argument_entier(args, "n");
    EXPECT_EQ(lu.ok(), c.attendu.has_value()) << c.json;
    if (!lu.ok()) {
      EXPECT_EQ(lu.erreur(), "Argument manquant ou invalide : n");
    }
  }
}

}  // namespace
}  // namespace korvel
