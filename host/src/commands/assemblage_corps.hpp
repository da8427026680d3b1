#pragma once
// Puts a request body sent in parts back together. The page posts the parts
// of one large body at once (the engine then carries them side by side, on
// both cores, instead of one long copy after another); each part is read on
// its own worker straight into its place in the whole, and the worker that
// reads the last one gets the whole body and runs the command.
//
// A part that cannot be read, or that does not fit what its body's first
// part announced, fails the whole body: its own answer and every later
// part's carry the error, and the body's memory goes once no part is being
// read. A body whose parts stop coming (the page went away) is dropped after
// `delai` by the next part that arrives. At most `envois_max` bodies and
// `octets_max` bytes are being assembled at once.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include <boost/json.hpp>

#include "app/reserve_blocs.hpp"
#include "app/resultat.hpp"
#include "commands/appel_corps.hpp"

namespace korvel {

class AssemblageCorps {
 public:
  using Horloge = std::chrono::steady_clock;

  AssemblageCorps() : AssemblageCorps(4) {}
  explicit AssemblageCorps(std::size_t envois_max, std::uint64_t octets_max = taille_max_corps,
                           Horloge::duration delai = std::chrono::seconds(30),
                           boost::json::storage_ptr memoire = reserve_grands_blocs());

  // Reads the part `appel.partie` through `lire` (as lire_corps does;
  // `longueur`: the part's announced size, if any). Nothing while parts are
  // still due and none has failed; else, as lire_corps, the whole body or the
  // error that failed it.
  std::optional<Resultat<boost::json::string>> recevoir(const AppelCorps& appel, const LecteurCorps& lire,
                                                        std::optional<std::uint64_t> longueur,
                                                        Horloge::time_point maintenant = Horloge::now());

  // Bodies being assembled (tests).
  [[nodiscard]] std::size_t en_cours() const;

 private:
  struct Envoi {
    std::string commande;
    std::string champ_texte;
    boost::json::object args;
    std::uint32_t nombre = 0;
    std::uint64_t total = 0;
    boost::json::string texte;
    std::string arrivees;  // one byte per part: 1 once it has come
    std::uint32_t terminees = 0;
    std::uint32_t en_lecture = 0;
    std::optional<std::string> echec;
    Horloge::time_point debut;
  };

  // Ends one part of `e` (under the lock): the body when it was the last part and all went well.
  std::optional<Resultat<boost::json::string>> terminer(std::map<std::string, Envoi>::iterator e,
                                                        std::optional<std::string> erreur);

  const std::size_t envois_max_;
  const std::uint64_t octets_max_;
  const Horloge::duration delai_;
  const boost::json::storage_ptr memoire_;
  mutable std::mutex verrou_;
  std::map<std::string, Envoi> envois_;
};

}  // namespace korvel
