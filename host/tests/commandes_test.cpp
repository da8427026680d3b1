#include <gtest/gtest.h>

#include <stdexcept>

#include "app/commandes.hpp"
#include "lan/etat.hpp"

namespace korvel {
namespace {

TEST(TableCommandes, MessagesDuPont) {
  TableCommandes table;
  table.ajouter("echo", [](const boost::json::object& args, WifiRuntime&) {
    auto texte = argument_texte(args, "texte");
    if (!texte) return ResultatCommande::echec(texte.erreur());
    return ResultatCommande::succes(boost::json::value(texte.valeur()));
  });
  table.ajouter("panne", [](const boost::json::object&, WifiRuntime&) -> ResultatCommande {
    throw std::runtime_error("disque");
  });
  WifiRuntime rt;

  auto r = table.executer_message(R"({"commande":"echo","args":{"texte":"bonjour"}})", rt);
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
    const auto res = table.executer_message(c.message, rt);
    EXPECT_FALSE(res.ok()) << c.message;
    EXPECT_EQ(res.erreur(), c.erreur) << c.message;
  }
}

}  // namespace
}  // namespace korvel
