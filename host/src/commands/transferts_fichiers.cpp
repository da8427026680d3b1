/*
 * Keeps the open chunked saves in a map keyed by a 32-character identifier, each entry a shared
 * Transfert with its own lock, buffer and deadline. commencer checks the size limits and the
 * target folder, reserves the announced bytes and registers the entry. ajouter appends chunks
 * strictly in order. terminer or abandonner close the entry, remove it and release its
 * reservation, and only terminer hands the bytes to ecrire_document. Every lookup first purges
 * transfers idle past the delay, and the four host commands parse their arguments and forward them
 * to one shared TransfertsFichiers.
 */
#include "commands/transferts_fichiers.hpp"

#include <new>

#include "app/utilitaires.hpp"
#include "commands/base64.hpp"

namespace korvel {

namespace {

constexpr const char* inconnu = "Transfert de fichier inconnu ou expiré.";

// Whole mebibytes, rounded down: the default 1 << 30 limit reads "1024 Mo".
std::string mo(std::uint64_t octets) { return std::to_string(octets >> 20) + " Mo"; }

}  // namespace

// Each transfer has its own lock: a chunk is copied without holding up the
// other transfers, and two chunks of one transfer never interleave.
struct TransfertsFichiers::Transfert {
  std::mutex verrou;
  std::filesystem::path cible;
  // Announced size in bytes, and also the amount this transfer holds in reserve_ until it is
  // removed from the map.
  std::uint64_t taille = 0;
  bool ouvrir_apres = false;
  std::string octets;
  // Time of the announce or of the last accepted chunk; purger_expires measures idleness from it.
  std::chrono::steady_clock::time_point dernier;
  bool clos = false;  // committed or dropped: late chunks find nothing
};

TransfertsFichiers::TransfertsFichiers(std::filesystem::path base, Ouvreur ouvreur, LimitesTransferts limites,
                                       Horloge horloge)
    : base_(std::move(base)), ouvreur_(std::move(ouvreur)), limites_(limites), horloge_(std::move(horloge)) {}

std::size_t TransfertsFichiers::en_cours() const {
  std::lock_guard garde(verrou_);
  return transferts_.size();
}

// Under verrou_. A page that closed in the middle of a save sends nothing
// more: its bytes go after the delay instead of holding memory for good.
void TransfertsFichiers::purger_expires() {
  const auto maintenant = horloge_();
  for (auto it = transferts_.begin(); it != transferts_.end();) {
    auto& t = *it->second;
    // Only tried, never waited on, because verrou_ is held here: waiting would stall every other
    // transfer's lookup behind one chunk copy.
    std::unique_lock garde(t.verrou, std::try_to_lock);
    // A transfer busy copying a chunk is alive by definition.
    if (garde.owns_lock() && maintenant - t.dernier > limites_.delai) {
      // Closed before it leaves the map, so a caller that already got this transfer from trouver
      // receives the unknown answer; its buffer is freed and its announced size released.
      t.clos = true;
      t.octets = {};
      reserve_ -= t.taille;
      it = transferts_.erase(it);
    } else {
      ++it;
    }
  }
}

std::shared_ptr<TransfertsFichiers::Transfert> TransfertsFichiers::trouver(const std::string& id) {
  std::lock_guard garde(verrou_);
  purger_expires();
  const auto it = transferts_.find(id);
  // The shared pointer keeps the transfer alive for the caller even if a purge or another thread
  // removes it from the map afterwards; the clos flag tells the two cases apart.
  return it == transferts_.end() ? nullptr : it->second;
}

Resultat<std::string> TransfertsFichiers::commencer(const std::string& dossier_app, const std::string& nom_fichier,
                                                    std::uint64_t taille, bool ouvrir_apres) {
  using R = Resultat<std::string>;
  // Checked before any allocation: with the defaults, announcing 1 GiB plus one byte is refused
  // here.
  if (taille > limites_.taille_max)
    return R::echec("Fichier trop volumineux pour être enregistré (" + mo(limites_.taille_max) + " au plus).");
  // The folder now, so a save that cannot succeed fails before any byte is sent.
  auto cible = cible_document(base_, dossier_app, nom_fichier);
  // Any refusal from cible_document is passed back unchanged, and nothing is registered.
  if (!cible) return R::echec(cible.erreur());

  auto t = std::make_shared<Transfert>();
  t->cible = std::move(cible.valeur());
  t->taille = taille;
  t->ouvrir_apres = ouvrir_apres;
  t->dernier = horloge_();
  try {
    // The whole announced size is reserved up front, so appends never reallocate; a size the
    // process cannot get is refused here instead of failing mid-transfer.
    t->octets.reserve(static_cast<std::size_t>(taille));
  } catch (const std::bad_alloc&) {
    return R::echec("Mémoire insuffisante pour enregistrer ce fichier.");
  }
  // Generated before verrou_ is taken, which keeps the locked section short.
  std::string id = generer_jeton().substr(0, 32);
  std::lock_guard garde(verrou_);
  purger_expires();
  // Both caps count only the transfers that survived the purge just above. With the defaults and
  // one 1 GiB file open, a second 1 GiB announce is refused: 1 GiB + 1 GiB exceeds the 1.5 GiB
  // total, although fewer than 4 transfers are open.
  if (transferts_.size() >= limites_.simultanes || reserve_ + taille > limites_.total_max)
    return R::echec("Trop d'enregistrements de fichiers en cours : réessayez dans un instant.");
  reserve_ += taille;
  transferts_.emplace(id, std::move(t));
  return R::succes(std::move(id));
}

Resultat<std::uint64_t> TransfertsFichiers::ajouter(const std::string& id, std::uint64_t position,
                                                    std::string_view octets) {
  using R = Resultat<std::uint64_t>;
  // Refused before the lookup, so an oversized chunk neither finds the transfer nor refreshes its
  // deadline.
  if (octets.size() > limites_.morceau_max) return R::echec("Morceau de fichier trop volumineux.");
  const auto t = trouver(id);
  if (!t) return R::echec(inconnu);
  std::lock_guard garde(t->verrou);
  // Covers a transfer that was committed, abandoned or purged after trouver returned it.
  if (t->clos) return R::echec(inconnu);
  // The page waits for each chunk's answer before the next: a gap or a
  // repeat means a chunk was lost or sent twice, and the file would be wrong.
  if (position != t->octets.size()) return R::echec("Morceau de fichier reçu hors séquence.");
  // Cannot underflow, since appends never let the buffer pass taille. Example: 10 bytes announced
  // and 8 received; a 3-byte chunk gives 3 > 2, so it is refused and nothing is appended.
  if (octets.size() > t->taille - t->octets.size())
    return R::echec("Le contenu dépasse la taille annoncée du fichier.");
  t->octets.append(octets);
  // Only an accepted chunk keeps the transfer from expiring.
  t->dernier = horloge_();
  return R::succes(t->octets.size());
}

Resultat<std::string> TransfertsFichiers::terminer(const std::string& id) {
  using R = Resultat<std::string>;
  const auto t = trouver(id);
  if (!t) return R::echec(inconnu);
  std::string octets;
  {
    std::lock_guard garde(t->verrou);
    if (t->clos) return R::echec(inconnu);
    // Closed and emptied under its own lock first, so no chunk can be appended between the size
    // check below and the write.
    t->clos = true;
    octets = std::move(t->octets);
  }
  {
    std::lock_guard garde(verrou_);
    // The size is released only if the entry was still in the map, so a reservation is never
    // subtracted twice.
    if (transferts_.erase(id) > 0) reserve_ -= t->taille;
  }
  // The transfer is already gone at this point, so an incomplete commit cannot be retried; the
  // page must announce the file again.
  if (octets.size() != t->taille)
    return R::echec("Fichier incomplet : " + std::to_string(octets.size()) + " octets reçus sur " +
                    std::to_string(t->taille) + ".");
  // Runs outside both locks, so a slow disk write holds up no other transfer.
  return ecrire_document(t->cible, octets, t->ouvrir_apres, ouvreur_);
}

void TransfertsFichiers::abandonner(const std::string& id) {
  const auto t = trouver(id);
  // Unknown, expired or already finished identifiers return quietly.
  if (!t) return;
  {
    std::lock_guard garde(t->verrou);
    t->clos = true;
    t->octets = {};
  }
  std::lock_guard garde(verrou_);
  if (transferts_.erase(id) > 0) reserve_ -= t->taille;
}

void enregistrer_commandes_transferts(TableCommandes& table, std::shared_ptr<TransfertsFichiers> transferts) {
  table.ajouter("enregistrer_fichier_debut", [transferts](const boost::json::object& args) {
    auto dossier = argument_texte(args, "dossierApp");
    auto nom = argument_texte(args, "nomFichier");
    auto taille = argument_entier(args, "taille");
    if (!dossier) return ResultatCommande::echec(dossier.erreur());
    if (!nom) return ResultatCommande::echec(nom.erreur());
    if (!taille) return ResultatCommande::echec(taille.erreur());
    // ouvrirApres is optional: when it is absent or not a boolean, the value is false.
    const auto* ouvrir = args.if_contains("ouvrirApres");
    auto r = transferts->commencer(dossier.valeur(), nom.valeur(), taille.valeur(),
                                   ouvrir && ouvrir->is_bool() && ouvrir->get_bool());
    if (!r) return ResultatCommande::echec(r.erreur());
    return ResultatCommande::succes(boost::json::value(r.valeur()));
  });
  table.ajouter_avec_octets("enregistrer_fichier_morceau",
                            [transferts](const boost::json::object& args, std::string_view octets) {
                              auto id = argument_texte(args, "transfert");
                              auto position = argument_entier(args, "position");
                              if (!id) return ResultatCommande::echec(id.erreur());
                              if (!position) return ResultatCommande::echec(position.erreur());
                              // Placeholder, overwritten by each branch that does not return.
                              Resultat<std::uint64_t> r = Resultat<std::uint64_t>::echec("");
                              // Base64 text and raw bytes together are refused, so each chunk has
                              // exactly one source.
                              if (const auto* b64 = args.if_contains("contenuBase64")) {
                                // A bridge without binary messages sends each chunk as its own Base64 text.
                                if (!b64->is_string() || !octets.empty())
                                  return ResultatCommande::echec("Argument manquant ou invalide : contenuBase64");
                                const auto& texte = b64->get_string();
                                // 4 characters for 3 bytes: the decoded chunk's bound, checked before decoding.
                                if (texte.size() / 4 * 3 > transferts->morceau_max())
                                  return ResultatCommande::echec("Morceau de fichier trop volumineux.");
                                // The decoded size is checked again by ajouter against the same
                                // limit.
                                auto decode = decoder_base64(std::string_view(texte.data(), texte.size()));
                                if (!decode) return ResultatCommande::echec(decode.erreur());
                                r = transferts->ajouter(id.valeur(), position.valeur(), decode.valeur());
                              } else if (!octets.empty()) {
                                r = transferts->ajouter(id.valeur(), position.valeur(), octets);
                              } else {
                                // A chunk with nothing in it: the bytes were lost on the way, not an empty file.
                                return ResultatCommande::echec("Argument manquant ou invalide : contenuBase64");
                              }
                              if (!r) return ResultatCommande::echec(r.erreur());
                              return ResultatCommande::succes(boost::json::value(r.valeur()));
                            });
  table.ajouter("enregistrer_fichier_fin", [transferts](const boost::json::object& args) {
    auto id = argument_texte(args, "transfert");
    if (!id) return ResultatCommande::echec(id.erreur());
    auto r = transferts->terminer(id.valeur());
    if (!r) return ResultatCommande::echec(r.erreur());
    return ResultatCommande::succes(boost::json::value(r.valeur()));
  });
  table.ajouter("enregistrer_fichier_abandon", [transferts](const boost::json::object& args) {
    auto id = argument_texte(args, "transfert");
    if (!id) return ResultatCommande::echec(id.erreur());
    transferts->abandonner(id.valeur());
    // Answers null whether or not the identifier was known.
    return ResultatCommande::succes(boost::json::value(nullptr));
  });
}

}  // namespace korvel
