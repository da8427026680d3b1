#include "commands/fichiers_liens.hpp"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>

#include <unistd.h>

#include "app/configuration.hpp"
#include "app/utilitaires.hpp"
#include "commands/base64.hpp"
#include "platform/chemins.hpp"
#include "platform/ouvreur.hpp"

namespace korvel {

namespace {

std::string erreur_systeme(const std::error_code& ec) { return ec.message(); }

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
  const fs::path temporaire = dossier / ("." + nom_fichier + "." + generer_jeton().substr(0, 12) + ".tmp");
  {
    std::FILE* f = std::fopen(temporaire.c_str(), "wb");
    if (!f) return R::echec("Écriture fichier impossible : " + std::string(std::strerror(errno)));
    const auto& contenu = octets.valeur();
    const bool ecrit_tampon = contenu.empty() || std::fwrite(contenu.data(), 1, contenu.size(), f) == contenu.size();
    // On disk before the rename: a power cut must not swap the previous
    // document (a backup, say) for an empty one.
    const bool ecrit = ecrit_tampon && std::fflush(f) == 0 && ::fsync(::fileno(f)) == 0;
    const int err_ecriture = errno;
    const bool ferme = std::fclose(f) == 0;
    if (!ecrit || !ferme) {
      fs::remove(temporaire, ec);
      return R::echec("Écriture fichier impossible : " + std::string(std::strerror(ecrit ? errno : err_ecriture)));
    }
  }
  fs::rename(temporaire, cible, ec);
  if (ec) {
    std::error_code ignore;
    fs::remove(temporaire, ignore);
    return R::echec("Écriture fichier impossible : " + erreur_systeme(ec));
  }

  // Opening is a convenience: the file is saved whatever happens to the opener.
  if (demande.ouvrir_apres && ouvreur) (void)ouvreur(cible.string());
  return R::succes(cible.string());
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
  table.ajouter("enregistrer_fichier_local", [](const boost::json::object& args, WifiRuntime&) {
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
  table.ajouter("ouvrir_url_externe", [](const boost::json::object& args, WifiRuntime&) {
    auto url = argument_texte(args, "url");
    if (!url) return ResultatCommande::echec(url.erreur());
    auto r = ouvrir_url_externe(url.valeur(), plateforme::ouvrir_avec_application_par_defaut);
    if (!r) return ResultatCommande::echec(r.erreur());
    return ResultatCommande::succes(boost::json::value(nullptr));
  });
}

}  // namespace korvel
