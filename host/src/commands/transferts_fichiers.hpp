#pragma once
// Large files saved in pieces: the page announces the file, sends its bytes
// in bounded chunks (each one small message, so neither side ever holds the
// whole file as one message) and commits. Nothing reaches the target before
// the commit, which ends with the same durable write-then-rename as a
// one-message save: a cut or abandoned transfer never replaces a good file.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "app/resultat.hpp"
#include "commands/fichiers_liens.hpp"

namespace korvel {

struct LimitesTransferts {
  std::size_t simultanes = 4;
  std::uint64_t taille_max = std::uint64_t{1} << 30;                    // one file
  std::uint64_t total_max = std::uint64_t{3} << 29;                     // every open transfer together (1.5 GiB)
  std::size_t morceau_max = std::size_t{8} << 20;                       // bytes of one chunk
  std::chrono::steady_clock::duration delai = std::chrono::minutes(2);  // without a chunk, a transfer is dropped
};

class TransfertsFichiers {
 public:
  using Horloge = std::function<std::chrono::steady_clock::time_point()>;

  TransfertsFichiers(std::filesystem::path base, Ouvreur ouvreur, LimitesTransferts limites = {},
                     Horloge horloge = std::chrono::steady_clock::now);
  TransfertsFichiers(const TransfertsFichiers&) = delete;
  TransfertsFichiers& operator=(const TransfertsFichiers&) = delete;

  // Announces a file of `taille` bytes; answers the transfer's identifier.
  Resultat<std::string> commencer(const std::string& dossier_app, const std::string& nom_fichier, std::uint64_t taille,
                                  bool ouvrir_apres);
  // The bytes that start at `position`: chunks come in order, each once.
  // Answers the count of bytes received so far.
  Resultat<std::uint64_t> ajouter(const std::string& id, std::uint64_t position, std::string_view octets);
  // Writes the file once every announced byte is there; answers its full path.
  // A refused commit drops the transfer: the target is left as it was.
  Resultat<std::string> terminer(const std::string& id);
  // Drops the transfer and its bytes; an unknown identifier is no error.
  void abandonner(const std::string& id);

  std::size_t en_cours() const;
  std::size_t morceau_max() const { return limites_.morceau_max; }

 private:
  struct Transfert;
  std::shared_ptr<Transfert> trouver(const std::string& id);
  void purger_expires();

  const std::filesystem::path base_;
  const Ouvreur ouvreur_;
  const LimitesTransferts limites_;
  const Horloge horloge_;
  mutable std::mutex verrou_;
  std::map<std::string, std::shared_ptr<Transfert>, std::less<>> transferts_;
  std::uint64_t reserve_ = 0;  // announced bytes of the open transfers
};

// The four host commands over one set of transfers:
// enregistrer_fichier_debut {dossierApp, nomFichier, taille, ouvrirApres} -> identifier
// enregistrer_fichier_morceau {transfert, position, contenuBase64} or raw bytes -> bytes received
// enregistrer_fichier_fin {transfert} -> full path
// enregistrer_fichier_abandon {transfert} -> null
void enregistrer_commandes_transferts(TableCommandes& table, std::shared_ptr<TransfertsFichiers> transferts);

}  // namespace korvel
