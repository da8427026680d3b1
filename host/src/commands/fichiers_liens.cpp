/*
 * Saves documents and opens external addresses on the page's behalf. enregistrer_fichier_local
 * decodes the Base64 content, cible_document builds a target one sanitized folder below the
 * documents folder, and ecrire_document writes the file atomically and may then open it.
 * ouvrir_url_externe lets through only addresses that start with a configured prefix.
 * enregistrer_commandes_fichiers registers both as commands using the platform's
 * default-application opener, plus the chunked transfers.
 */
#include "commands/fichiers_liens.hpp"

#include <system_error>

#include "app/configuration.hpp"
#include "app/utilitaires.hpp"
#include "commands/base64.hpp"
#include "commands/transferts_fichiers.hpp"
#include "platform/chemins.hpp"
#include "platform/erreurs.hpp"
#include "platform/fichier_atomique.hpp"
#include "platform/ouvreur.hpp"

namespace korvel {

namespace {

std::string erreur_systeme(const std::error_code& ec) { return plateforme::texte_erreur(ec); }

}  // namespace

Resultat<std::filesystem::path> cible_document(const std::filesystem::path& base, const std::string& dossier_app,
                                               const std::string& nom_fichier) {
  namespace fs = std::filesystem;
  using R = Resultat<fs::path>;
  // nettoyer_nom turns any '/' into '_', so the folder is a single level below base; an empty
  // name, or one holding "..", gives "KORVEL".
  const fs::path dossier = base / nettoyer_nom(dossier_app, "KORVEL");
  std::error_code ec;
  // An existing folder is no error; an existing file of that name fails the check below as
  // not_a_directory.
  fs::create_directories(dossier, ec);
  if (ec || !fs::is_directory(dossier)) {
    if (!ec) ec = std::make_error_code(std::errc::not_a_directory);
    return R::echec("Création dossier impossible : " + erreur_systeme(ec));
  }
  // The file name is cleaned the same way, with "document-korvel.pdf" when it is empty or holds
  // "..".
  return R::succes(dossier / nettoyer_nom(nom_fichier, "document-korvel.pdf"));
}

Resultat<std::string> ecrire_document(const std::filesystem::path& cible, std::string_view octets, bool ouvrir_apres,
                                      const Ouvreur& ouvreur) {
  using R = Resultat<std::string>;
  // Written beside the target and renamed over it once on disk: a failed or
  // cut save never leaves a half-written file in place of a good one.
  if (auto ecrit = plateforme::ecrire_fichier_atomique(cible, octets); !ecrit)
    return R::echec("Écriture fichier impossible : " + ecrit.erreur());
  // Opening is a convenience: the file is saved whatever happens to the opener.
  const std::string chemin = plateforme::texte_chemin(cible);
  // The opener's result is ignored; the returned path is the saved file's text form either way.
  if (ouvrir_apres && ouvreur) (void)ouvreur(chemin);
  return R::succes(chemin);
}

Resultat<std::string> enregistrer_fichier_local(const DemandeEnregistrement& demande, const std::filesystem::path& base,
                                                const Ouvreur& ouvreur) {
  using R = Resultat<std::string>;
  // Decoded first, so bad content fails before any folder is created.
  auto octets = decoder_base64(demande.contenu_base64);
  if (!octets) return R::echec(octets.erreur());
  auto cible = cible_document(base, demande.dossier_app, demande.nom_fichier);
  if (!cible) return R::echec(cible.erreur());
  return ecrire_document(cible.valeur(), octets.valeur(), demande.ouvrir_apres, ouvreur);
}

bool adresse_autorisee(std::string_view url) {
  // Case-sensitive prefix match on the address as given; an address shorter than a prefix never
  // matches it.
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
  // All three are read before any check, and the first missing one, in the order dossierApp,
  // nomFichier, contenuBase64, is the error reported.
  table.ajouter("enregistrer_fichier_local", [](const boost::json::object& args) {
    auto dossier = argument_texte(args, "dossierApp");
    auto nom = argument_texte(args, "nomFichier");
    auto contenu = argument_texte(args, "contenuBase64");
    if (!dossier) return ResultatCommande::echec(dossier.erreur());
    if (!nom) return ResultatCommande::echec(nom.erreur());
    if (!contenu) return ResultatCommande::echec(contenu.erreur());
    // Only a JSON true opens the file; absent, null or any non-boolean value means no.
    const auto* ouvrir = args.if_contains("ouvrirApres");
    DemandeEnregistrement demande{dossier.valeur(), nom.valeur(), contenu.valeur(),
                                  ouvrir && ouvrir->is_bool() && ouvrir->get_bool()};
    auto r = enregistrer_fichier_local(demande, plateforme::dossier_documents(),
                                       plateforme::ouvrir_avec_application_par_defaut);
    if (!r) return ResultatCommande::echec(r.erreur());
    // The answer is the saved file's path as a string.
    return ResultatCommande::succes(boost::json::value(r.valeur()));
  });
  table.ajouter("ouvrir_url_externe", [](const boost::json::object& args) {
    auto url = argument_texte(args, "url");
    if (!url) return ResultatCommande::echec(url.erreur());
    auto r = ouvrir_url_externe(url.valeur(), plateforme::ouvrir_avec_application_par_defaut);
    if (!r) return ResultatCommande::echec(r.erreur());
    // Success carries null.
    return ResultatCommande::succes(boost::json::value(nullptr));
  });
  // Large files (backups) in chunks, into the same folder as the saves above.
  enregistrer_commandes_transferts(
      table, std::make_shared<TransfertsFichiers>(plateforme::dossier_documents(),
                                                  plateforme::ouvrir_avec_application_par_defaut));
}

}  // namespace korvel
