#pragma once
// The host commands the page may call, by name, with one JSON object of
// named arguments. Each subsystem adds its own commands to the table, and
// each handler holds whatever state it works on: the table knows none.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <boost/json.hpp>

#include "app/resultat.hpp"

namespace korvel {

using ResultatCommande = Resultat<boost::json::value>;
using GestionnaireCommande = std::function<ResultatCommande(const boost::json::object& args)>;
// A command that may also take raw bytes beside its arguments: a bridge that
// carries binary data hands them over as they are, one that does not leaves
// them empty and the command reads its Base64 argument instead.
using GestionnaireOctets = std::function<ResultatCommande(const boost::json::object& args, std::string_view octets)>;

class TableCommandes {
 public:
  void ajouter(std::string nom, GestionnaireCommande gestionnaire);
  void ajouter_avec_octets(std::string nom, GestionnaireOctets gestionnaire);
  bool contient(std::string_view nom) const;
  // Runs the command; an unknown name, bad arguments or an exception in the
  // handler come back as a French message, never as an exception.
  ResultatCommande executer(std::string_view nom, const boost::json::object& args) const;
  // Bytes sent to a command that takes none are refused.
  ResultatCommande executer(std::string_view nom, const boost::json::object& args, std::string_view octets) const;
  // The JSON text the page sent: {"commande": "...", "args": {...}}.
  ResultatCommande executer_message(std::string_view message_json) const;

 private:
  std::map<std::string, GestionnaireOctets, std::less<>> commandes_;
  std::map<std::string, bool, std::less<>> prend_octets_;
};

// Argument readers that turn a missing or mistyped argument into a message.
Resultat<std::string> argument_texte(const boost::json::object& args, std::string_view nom);
Resultat<bool> argument_booleen(const boost::json::object& args, std::string_view nom);
// A non-negative whole number, however the parser stored it (2^64 and beyond refused).
Resultat<std::uint64_t> argument_entier(const boost::json::object& args, std::string_view nom);

// The one reader of whole numbers in JSON, shared with the LAN server: an
// integer, or a double with no fraction below 2^64; nothing otherwise.
std::optional<std::uint64_t> entier_non_signe(const boost::json::value* valeur);

}  // namespace korvel
