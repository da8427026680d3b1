#include "app/commandes.hpp"

#include <exception>

namespace korvel {

void TableCommandes::ajouter(std::string nom, GestionnaireCommande gestionnaire) {
  commandes_[std::move(nom)] = std::move(gestionnaire);
}

bool TableCommandes::contient(std::string_view nom) const { return commandes_.find(nom) != commandes_.end(); }

ResultatCommande TableCommandes::executer(std::string_view nom, const boost::json::object& args,
                                          WifiRuntime& runtime) const {
  const auto it = commandes_.find(nom);
  if (it == commandes_.end()) return ResultatCommande::echec("Commande inconnue : " + std::string(nom));
  try {
    return it->second(args, runtime);
  } catch (const std::exception& e) {
    return ResultatCommande::echec("Erreur interne de la commande " + std::string(nom) + " : " + e.what());
  } catch (...) {
    return ResultatCommande::echec("Erreur interne de la commande " + std::string(nom));
  }
}

ResultatCommande TableCommandes::executer_message(std::string_view message_json, WifiRuntime& runtime) const {
  boost::system::error_code ec;
  const boost::json::value message = boost::json::parse(message_json, ec);
  if (ec || !message.is_object()) return ResultatCommande::echec("Message du pont illisible");
  const auto& objet = message.get_object();
  const auto* commande = objet.if_contains("commande");
  if (!commande || !commande->is_string()) return ResultatCommande::echec("Message du pont illisible");
  static const boost::json::object vide;
  const auto* args = objet.if_contains("args");
  if (args && !args->is_object() && !args->is_null()) return ResultatCommande::echec("Arguments de commande invalides");
  return executer(commande->get_string(), (args && args->is_object()) ? args->get_object() : vide, runtime);
}

Resultat<std::string> argument_texte(const boost::json::object& args, std::string_view nom) {
  const auto* v = args.if_contains(nom);
  if (!v || !v->is_string()) return Resultat<std::string>::echec("Argument manquant ou invalide : " + std::string(nom));
  return Resultat<std::string>::succes(std::string(v->get_string()));
}

Resultat<bool> argument_booleen(const boost::json::object& args, std::string_view nom) {
  const auto* v = args.if_contains(nom);
  if (!v || !v->is_bool()) return Resultat<bool>::echec("Argument manquant ou invalide : " + std::string(nom));
  return Resultat<bool>::succes(v->get_bool());
}

Resultat<std::uint64_t> argument_entier(const boost::json::object& args, std::string_view nom) {
  const auto* v = args.if_contains(nom);
  if (v && v->is_uint64()) return Resultat<std::uint64_t>::succes(v->get_uint64());
  if (v && v->is_int64() && v->get_int64() >= 0) return Resultat<std::uint64_t>::succes(static_cast<std::uint64_t>(v->get_int64()));
  // 2^64 and beyond do not fit: casting them would be undefined.
  if (v && v->is_double() && v->get_double() >= 0 && v->get_double() < 18446744073709551616.0 &&
      v->get_double() == static_cast<double>(static_cast<std::uint64_t>(v->get_double())))
    return Resultat<std::uint64_t>::succes(static_cast<std::uint64_t>(v->get_double()));
  return Resultat<std::uint64_t>::echec("Argument manquant ou invalide : " + std::string(nom));
}

}  // namespace korvel
