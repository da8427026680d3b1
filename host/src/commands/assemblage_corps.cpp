#include "commands/assemblage_corps.hpp"

#include <new>
#include <utility>

namespace korvel {

namespace {

constexpr const char* envoi_incoherent = "Envoi en plusieurs parties incohérent";
constexpr const char* lecture_impossible = "Lecture des données envoyées impossible";
constexpr const char* taille_differente = "Données reçues différentes de la taille annoncée";

// Reads exactly `taille` bytes into `tampon`, then makes sure the stream ends there.
std::optional<std::string> lire_exactement(const LecteurCorps& lire, char* tampon, std::uint64_t taille) {
  std::uint64_t lu = 0;
  while (lu < taille) {
    const std::ptrdiff_t n = lire(tampon + lu, static_cast<std::size_t>(taille - lu));
    if (n < 0) return lecture_impossible;
    if (n == 0) return taille_differente;
    lu += static_cast<std::uint64_t>(n);
  }
  char reste = 0;
  const std::ptrdiff_t n = lire(&reste, 1);
  if (n < 0) return lecture_impossible;
  if (n > 0) return taille_differente;
  return std::nullopt;
}

}  // namespace

AssemblageCorps::AssemblageCorps(std::size_t envois_max, std::uint64_t octets_max, Horloge::duration delai,
                                 boost::json::storage_ptr memoire)
    : envois_max_(envois_max), octets_max_(octets_max), delai_(delai), memoire_(std::move(memoire)) {}

std::size_t AssemblageCorps::en_cours() const {
  std::lock_guard verrou(verrou_);
  return envois_.size();
}

std::optional<Resultat<boost::json::string>> AssemblageCorps::recevoir(const AppelCorps& appel,
                                                                       const LecteurCorps& lire,
                                                                       std::optional<std::uint64_t> longueur,
                                                                       Horloge::time_point maintenant) {
  using R = Resultat<boost::json::string>;
  if (!appel.partie) return R::echec(envoi_incoherent);
  const PartieCorps& p = *appel.partie;
  char* destination = nullptr;
  std::map<std::string, Envoi>::iterator e;
  {
    std::lock_guard verrou(verrou_);
    // Bodies left unfinished by a page that went away; never one a worker is still reading into.
    std::uint64_t octets = 0;
    for (auto i = envois_.begin(); i != envois_.end();) {
      if (i->second.en_lecture == 0 && maintenant - i->second.debut > delai_) {
        i = envois_.erase(i);
      } else {
        octets += i->second.total;
        ++i;
      }
    }
    e = envois_.find(p.envoi);
    if (e == envois_.end()) {
      if (envois_.size() >= envois_max_ || octets + p.total > octets_max_)
        return R::echec("Trop de données en cours de réception : réessayez dans un instant.");
      Envoi nouveau{appel.commande,
                    appel.champ_texte,
                    appel.args,
                    p.nombre,
                    p.total,
                    boost::json::string(memoire_),
                    std::string(p.nombre, '\0'),
                    0,
                    0,
                    std::nullopt,
                    maintenant};
      try {
        nouveau.texte.reserve(static_cast<std::size_t>(p.total));
      } catch (const std::bad_alloc&) {
        return R::echec("Mémoire insuffisante pour recevoir les données");
      } catch (const std::length_error&) {
        return R::echec("Mémoire insuffisante pour recevoir les données");
      }
      e = envois_.emplace(p.envoi, std::move(nouveau)).first;
    }
    Envoi& envoi = e->second;
    // Every part of one body says the same of it; a part twice would overwrite one already read.
    const bool coherent = envoi.nombre == p.nombre && envoi.total == p.total && envoi.commande == appel.commande &&
                          envoi.champ_texte == appel.champ_texte && envoi.args == appel.args &&
                          envoi.arrivees[p.index] == 0;
    if (!coherent) {
      // The body fails; its parts are not counted again, so it goes at the deadline at the latest.
      envoi.echec = envoi_incoherent;
      return R::echec(envoi_incoherent);
    }
    envoi.arrivees[p.index] = 1;
    if (envoi.echec) return terminer(e, envoi.echec);
    if (longueur && *longueur != p.fin() - p.debut()) return terminer(e, std::string(taille_differente));
    ++envoi.en_lecture;
    destination = envoi.texte.data() + p.debut();
  }
  // Each part has bytes of its own: the workers write side by side without the lock.
  auto erreur = lire_exactement(lire, destination, p.fin() - p.debut());
  std::lock_guard verrou(verrou_);
  --e->second.en_lecture;
  return terminer(e, std::move(erreur));
}

std::optional<Resultat<boost::json::string>> AssemblageCorps::terminer(std::map<std::string, Envoi>::iterator e,
                                                                       std::optional<std::string> erreur) {
  using R = Resultat<boost::json::string>;
  Envoi& envoi = e->second;
  if (erreur && !envoi.echec) envoi.echec = erreur;
  ++envoi.terminees;
  if (envoi.terminees < envoi.nombre) {
    if (envoi.echec) return R::echec(*envoi.echec);
    return std::nullopt;
  }
  // The last part: the body is whole, or the error goes to this part's answer too.
  auto echec = std::move(envoi.echec);
  const auto total = static_cast<std::size_t>(envoi.total);
  boost::json::string texte = std::move(envoi.texte);
  envois_.erase(e);
  if (echec) return R::echec(*echec);
  // Every byte up to `total` has been written by its part.
  texte.grow(total);
  return R::succes(std::move(texte));
}

}  // namespace korvel
