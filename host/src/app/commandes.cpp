/*
 * Keeps every command in one map keyed by name, each handler stored in the two-argument form, plus
 * a second map saying which names accept raw bytes. executer looks the name up, refuses bytes sent
 * to a command added with ajouter, and turns any exception from the handler into a failed result.
 * executer_message parses the bridge's JSON text and hands its args object, or an empty one, to
 * executer. The argument readers and entier_non_signe give the handlers typed values, each failure
 * becoming a French message.
 */
#include "app/commandes.hpp"

#include <cmath>
#include <exception>

namespace korvel {

// Both maps are written for every name, so adding a name twice replaces the earlier handler and
// its byte flag together.
void TableCommandes::ajouter(std::string nom, GestionnaireCommande gestionnaire) {
  prend_octets_[nom] = false;
  // The wrapper drops the bytes, which executer has already refused when non-empty.
  commandes_[std::move(nom)] = [g = std::move(gestionnaire)](const boost::json::object& args, std::string_view) {
    return g(args);
  };
}

void TableCommandes::ajouter_avec_octets(std::string nom, GestionnaireOctets gestionnaire) {
  prend_octets_[nom] = true;
  commandes_[std::move(nom)] = std::move(gestionnaire);
}

bool TableCommandes::contient(std::string_view nom) const { return commandes_.find(nom) != commandes_.end(); }

ResultatCommande TableCommandes::executer(std::string_view nom, const boost::json::object& args) const {
  return executer(nom, args, {});
}

ResultatCommande TableCommandes::executer(std::string_view nom, const boost::json::object& args,
                                          std::string_view octets) const {
  const auto it = commandes_.find(nom);
  if (it == commandes_.end()) return ResultatCommande::echec("Commande inconnue : " + std::string(nom));
  // This lookup cannot miss: a name found in commandes_ was entered in prend_octets_ by the same
  // call.
  if (!octets.empty() && !prend_octets_.find(nom)->second)
    return ResultatCommande::echec("Arguments de commande invalides");
  try {
    return it->second(args, octets);
  } catch (const std::exception& e) {
    return ResultatCommande::echec("Erreur interne de la commande " + std::string(nom) + " : " + e.what());
  } catch (...) {
    return ResultatCommande::echec("Erreur interne de la commande " + std::string(nom));
  }
}

ResultatCommande TableCommandes::executer_message(std::string_view message_json) const {
  boost::system::error_code ec;
  const boost::json::value message = boost::json::parse(message_json, ec);
  if (ec || !message.is_object()) return ResultatCommande::echec("Message du pont illisible");
  const auto& objet = message.get_object();
  const auto* commande = objet.if_contains("commande");
  if (!commande || !commande->is_string()) return ResultatCommande::echec("Message du pont illisible");
  // A static empty object, so the reference passed on outlives this call whatever the message
  // held.
  static const boost::json::object vide;
  const auto* args = objet.if_contains("args");
  // A null args runs the command with no arguments. For example, {"commande":"x","args":null}
  // reaches executer with the empty object, while "args":[] is refused.
  if (args && !args->is_object() && !args->is_null()) return ResultatCommande::echec("Arguments de commande invalides");
  return executer(commande->get_string(), (args && args->is_object()) ? args->get_object() : vide);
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
  if (const auto n = entier_non_signe(args.if_contains(nom))) return Resultat<std::uint64_t>::succes(*n);
  return Resultat<std::uint64_t>::echec("Argument manquant ou invalide : " + std::string(nom));
}

std::optional<std::uint64_t> entier_non_signe(const boost::json::value* v) {
  if (!v) return std::nullopt;
  if (v->is_uint64()) return v->get_uint64();
  if (v->is_int64()) {
    // A negative int64 such as -1 is refused rather than wrapped to a huge unsigned value.
    if (v->get_int64() < 0) return std::nullopt;
    return static_cast<std::uint64_t>(v->get_int64());
  }
  // A double counts only when it is whole: 3.0 gives 3, while 3.5 gives nothing.
  if (v->is_double()) {
    const double d = v->get_double();
    // 18446744073709551616.0 is 2^64: from there on the cast would be undefined.
    if (d >= 0 && d < 18446744073709551616.0 && std::floor(d) == d) return static_cast<std::uint64_t>(d);
  }
  return std::nullopt;
}

}  // namespace korvel
