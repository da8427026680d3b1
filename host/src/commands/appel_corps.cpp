/*
 * Handles a host command whose large argument comes as a request body. lire_appel_corps checks the
 * caller and reads the envelope from the address, and lire_corps reads the body into a JSON
 * string. executer_appel_corps hands that body to the command, as bytes or as the named text
 * argument, and reponse_appel_corps turns the result into the page's answer. The first two share
 * the size limit, checked against the announced length and again as bytes arrive.
 * PartieCorps::debut and fin split a body sent in parts into equal slices, rounded up.
 */
#include "commands/appel_corps.hpp"

#include <algorithm>
#include <cstdint>
#include <new>
#include <stdexcept>

#include "assets/pourcent.hpp"

namespace korvel {

namespace {

constexpr const char* refus_page = "Page non autorisée à appeler l'application";
constexpr const char* illisible = "Message du pont illisible";

std::string texte_trop_gros(std::uint64_t taille_max) {
  // Whole MiB, rounded down: 256 << 20 reads "256 Mo".
  return "Données trop volumineuses pour l'application (plus de " + std::to_string(taille_max >> 20) + " Mo).";
}

// A whole number in [min, max], read as every JSON number is.
std::optional<std::uint64_t> entier(const boost::json::value* v, std::uint64_t min, std::uint64_t max) {
  const auto n = entier_non_signe(v);
  if (!n || *n < min || *n > max) return std::nullopt;
  return n;
}

std::optional<PartieCorps> lire_partie(const boost::json::value& v) {
  if (!v.is_object()) return std::nullopt;
  const auto& o = v.get_object();
  const auto* envoi = o.if_contains("envoi");
  if (!envoi || !envoi->is_string() || envoi->get_string().empty() || envoi->get_string().size() > 64)
    return std::nullopt;
  // Bounds are inclusive, and one part is no split, so nombre starts at 2. index is checked last
  // because its bound depends on nombre; both fit in 32 bits since nombre is at most parties_max.
  const auto nombre = entier(o.if_contains("nombre"), 2, parties_max);
  const auto total = entier(o.if_contains("total"), 1, UINT64_MAX);
  if (!nombre || !total) return std::nullopt;
  const auto index = entier(o.if_contains("index"), 0, *nombre - 1);
  if (!index) return std::nullopt;
  return PartieCorps{std::string(envoi->get_string()), static_cast<std::uint32_t>(*index),
                     static_cast<std::uint32_t>(*nombre), *total};
}

}  // namespace

Resultat<AppelCorps> lire_appel_corps(const RequeteCorps& requete, std::string_view origine, std::uint64_t taille_max) {
  using R = Resultat<AppelCorps>;
  // The page that is shown, and only it: the same rule as the script messages.
  if (origine.empty() || !requete.page.starts_with(origine)) return R::echec(refus_page);
  if (!requete.entete_pont) return R::echec(refus_page);
  if (requete.entete_origine) {
    std::string_view attendue = origine;
    if (attendue.ends_with('/')) attendue.remove_suffix(1);
    if (*requete.entete_origine != attendue) return R::echec(refus_page);
  }
  std::string adresse(origine);
  if (adresse.ends_with('/')) adresse.pop_back();
  adresse += chemin_appel_corps;
  adresse += '?';
  if (!requete.uri.starts_with(adresse)) return R::echec(illisible);
  // A link or a typed address is a GET: only a script's POST carries a call.
  if (requete.methode != "POST") return R::echec("Appel refusé : méthode " + std::string(requete.methode));
  // Checked before any byte is read; a body without Content-Length is bounded by lire_corps
  // instead.
  if (requete.longueur && *requete.longueur > taille_max) return R::echec(texte_trop_gros(taille_max));

  std::string_view requete_texte = requete.uri.substr(adresse.size());
  requete_texte = requete_texte.substr(0, requete_texte.find('#'));
  boost::system::error_code ec;
  // No '+'-as-space here, so a '+' in the JSON stays a '+'.
  boost::json::value enveloppe = boost::json::parse(decoder_pourcent(requete_texte), ec);
  if (ec || !enveloppe.is_object()) return R::echec(illisible);
  auto& objet = enveloppe.get_object();
  auto* commande = objet.if_contains("commande");
  if (!commande || !commande->is_string() || commande->get_string().empty()) return R::echec(illisible);
  AppelCorps appel;
  appel.commande = std::string(commande->get_string());
  // A null "args" or "texte" counts as absent.
  if (auto* args = objet.if_contains("args"); args && !args->is_null()) {
    if (!args->is_object()) return R::echec("Arguments de commande invalides");
    appel.args = std::move(args->get_object());
  }
  if (auto* texte = objet.if_contains("texte"); texte && !texte->is_null()) {
    if (!texte->is_string() || texte->get_string().empty()) return R::echec("Arguments de commande invalides");
    appel.champ_texte = std::string(texte->get_string());
    // The body is that argument: a second value under the same name would be ambiguous.
    if (appel.args.contains(appel.champ_texte)) return R::echec("Arguments de commande invalides");
  }
  if (auto* partie = objet.if_contains("partie"); partie && !partie->is_null()) {
    auto lue = lire_partie(*partie);
    if (!lue) return R::echec(illisible);
    // Refused before any part is read, from the total the part announces.
    if (lue->total > taille_max) return R::echec(texte_trop_gros(taille_max));
    appel.partie = std::move(*lue);
  }
  return R::succes(std::move(appel));
}

std::uint64_t PartieCorps::debut() const {
  // pas is total/nombre rounded up. With total 10 and nombre 4, pas is 3 and the parts are [0,3),
  // [3,6), [6,9) and [9,10). With total 5, part 3 is [5,5), empty, because min clamps both ends to
  // total.
  const std::uint64_t pas = total / nombre + (total % nombre != 0);
  return std::min(total, pas * index);
}

std::uint64_t PartieCorps::fin() const {
  const std::uint64_t pas = total / nombre + (total % nombre != 0);
  return std::min(total, pas * (std::uint64_t{index} + 1));
}

Resultat<boost::json::string> lire_corps(const LecteurCorps& lire, std::optional<std::uint64_t> longueur,
                                         std::uint64_t taille_max, boost::json::storage_ptr memoire) {
  using R = Resultat<boost::json::string>;
  if (longueur && *longueur > taille_max) return R::echec(texte_trop_gros(taille_max));
  boost::json::string corps(std::move(memoire));
  try {
    // One allocation when the size is announced; read one byte past it to see a body longer than announced.
    if (longueur) corps.reserve(static_cast<std::size_t>(*longueur) + 1);
    constexpr std::size_t pas = std::size_t{1} << 20;
    for (;;) {
      // When announced, this asks for the missing bytes plus one, so a longer body shows as one
      // extra byte: with 100 announced and 60 read it asks for 41, then for 1 more at 100. When
      // unannounced, each read asks for 1 MiB.
      const std::size_t voulu =
          longueur ? (corps.size() < *longueur ? static_cast<std::size_t>(*longueur - corps.size()) : 0) + 1 : pas;
      // Grows by doubling when the size was not announced.
      if (corps.capacity() - corps.size() < voulu) corps.reserve(corps.size() + voulu);
      // lire writes into the spare capacity past size(); grow then makes those bytes part of the
      // string.
      const std::ptrdiff_t lu = lire(corps.data() + corps.size(), voulu);
      if (lu < 0) return R::echec("Lecture des données envoyées impossible");
      if (lu == 0) break;
      corps.grow(static_cast<std::size_t>(lu));
      // Checked after each read, so at most one read's bytes past the limit are held before
      // refusing.
      if (corps.size() > taille_max) return R::echec(texte_trop_gros(taille_max));
    }
  } catch (const std::bad_alloc&) {
    return R::echec("Mémoire insuffisante pour recevoir les données");
  } catch (const std::length_error&) {
    // Raised when a reservation exceeds what the string can hold.
    return R::echec(texte_trop_gros(taille_max));
  }
  // Catches both a short body and the extra byte of a longer one.
  if (longueur && corps.size() != *longueur) return R::echec("Données reçues différentes de la taille annoncée");
  return R::succes(std::move(corps));
}

ResultatCommande executer_appel_corps(const TableCommandes& commandes, AppelCorps appel, boost::json::string corps) {
  // No text field: the body is passed as the command's bytes, beside the small arguments.
  if (appel.champ_texte.empty()) {
    // Bytes go to a command that takes them; an empty body is no chunk.
    if (corps.empty()) return ResultatCommande::echec("Arguments de commande invalides");
    return commandes.executer(appel.commande, appel.args, corps);
  }
  // Arguments in the body's own memory: the text is moved in, not copied.
  boost::json::object args(corps.storage());
  args.reserve(appel.args.size() + 1);
  // The small arguments are copied into that memory; lire_appel_corps already refused one named
  // like the text field, so the body's name is free.
  for (const auto& [nom, valeur] : appel.args) args.emplace(nom, valeur);
  args.emplace(appel.champ_texte, std::move(corps));
  return commandes.executer(appel.commande, args);
}

std::string reponse_partie_recue() { return R"({"ok":true,"partiel":true})"; }

std::string reponse_appel_corps(const ResultatCommande& resultat) {
  boost::json::object reponse;
  reponse["ok"] = resultat.ok();
  if (resultat.ok())
    reponse["valeur"] = resultat.valeur();
  else
    reponse["erreur"] = resultat.erreur();
  return boost::json::serialize(reponse);
}

}  // namespace korvel
