#include "commands/fichiers_liens.hpp"

#include <system_error>

#include "app/configuration.hpp"
#include "app/utilitaires.hpp"
#include "commands/base64.hpp"
#include "platform/chemins.hpp"
#include "platform/erreurs.hpp"
#include "platform/fichier_atomique.hpp"
#include "platform/ouvreur.hpp"

namespace korvel {

namespace {

std::string erreur_systeme(const std::error_code& ec) { return plateforme::texte_erreur(ec); }

}  // namespace

Resultat<std::string> enregistrer_fichier_local(const DemandeEnregistrement& demande,
                                                const std::filesystem::path& base, const Ouvreur& ouvreur) {
  namespace fs = std::filesystem;
  using R = Resultat<std::string>;
  const std::string nom_dossier = nettoyer_nom(demande.dossier_app, "KORVEL");
  const std::string nom_fichier = nettoyer_nom(demande.nom_fichier, "document-korvel.pdf");

  auto octets = decoder_base64(demande.contenu_base64);
  if (!octets) return R::echec(octets.erreur());

  const fs::path dossier = base / nom_dossier;
  std::error_code ec;
  fs::create_directories(dossier, ec);
  if (ec || !fs::is_directory(dossier)) {
    if (!ec) ec = std::make_error_code(std::errc::not_a_directory);
    return R::echec("Création dossier impossible : " + erreur_systeme(ec));
  }

  const fs::path cible = dossier / nom_fichier;
  // Written beside the target and renamed over it once on disk: a failed or
  // cut save never leaves a half-written file in place of a good one.
  if (auto ecrit = plateforme::ecrire_fichier_atomique(cible, octets.valeur()); !ecrit)
    return R::echec("Écriture fichier impossible : " + ecrit.erreur());

  // Opening is a convenience: the file is saved whatever happens to the opener.
  const std::string chemin = plateforme::texte_chemin(cible);
  if (demande.ouvrir_apres && ouvreur) (void)ouvreur(chemin);
  return R::succes(chemin);
}

bool adresse_autorisee(std::string_view url) {
  for (const auto prefixe : configuration::adresses_externes_autorisees)
    if (url.substr(0, prefixe.size()) == prefixe) return true;
  return false;
}

Resultat<Rien> ouvrir_url_externe(const std::string& url, const Ouvreur& ouvreur) {
  if (!adresse_autorisee(url))
    return Resultat<Rien>::echec(
        "Seule l'ouverture volontaire de WhatsApp ou des Pass officiels KORVEL est autorisée.");
  auto r = ouvreur(url);
  if (!r) return Resultat<Rien>::echec("Ouverture externe impossible : " + r.erreur());
  return Resultat<Rien>::succes({});
}

void enregistrer_commandes_fichiers(TableCommandes& table) {
  table.ajouter("enregistrer_fichier_local", [](const boost::json::object& args) {
    auto dossier = argument_texte(args, "dossierApp");
    auto nom = argument_texte(args, "nomFichier");
    auto contenu = argument_texte(args, "contenuBase64");
    if (!dossier) return ResultatCommande::echec(dossier.erreur());
    if (!nom) return ResultatCommande::echec(nom.erreur());
    if (!contenu) return ResultatCommande::echec(contenu.erreur());
    const auto* ouvrir = args.if_contains("ouvrirApres");
    DemandeEnregistrement demande{dossier.valeur(), nom.valeur(), contenu.valeur(),
                                  ouvrir && ouvrir->is_bool() && ouvrir->get_bool()};
    auto r = enregistrer_fichier_local(demande, plateforme::dossier_documents(),
                                       plateforme::ouvrir_avec_application_par_defaut);
    if (!r) return ResultatCommande::echec(r.erreur());
    return ResultatCommande::succes(boost::json::value(r.valeur()));
  });
  table.ajouter("ouvrir_url_externe", [](const boost::json::object& args) {
    auto url = argument_texte(args, "url");
    if (!url) return ResultatCommande::echec(url.erreur());
    auto r = ouvrir_url_externe(url.valeur(), plateforme::ouvrir_avec_application_par_defaut);
    if (!r) return ResultatCommande::echec(r.erreur());
    return ResultatCommande::succes(boost::json::value(nullptr));
  });
}

}  // namespace korvel
