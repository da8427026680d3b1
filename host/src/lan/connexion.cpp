#include "lan/connexion.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "lan/ecriture_etat.hpp"
#include "lan/reponse_http.hpp"
#include "lan/requete_http.hpp"
#include "lan/routes.hpp"

namespace korvel {

namespace {

using horloge = std::chrono::steady_clock;
constexpr std::string_view fin_entete = "\r\n\r\n";

// Every handler of one connection runs on its strand, one at a time. Each
// read or write waits at most the read time-out; the head must be complete
// within its own deadline and the whole request within the request's.
class Connexion : public std::enable_shared_from_this<Connexion> {
 public:
  Connexion(asio::ip::tcp::socket socket, std::string adresse, ServeurPartage partage)
      : socket_(std::move(socket)),
        minuteur_(socket_.get_executor()),
        adresse_(std::move(adresse)),
        partage_(std::move(partage)),
        reglages_(*partage_.reglages),
        debut_(horloge::now()) {}

  ~Connexion() {
    asio::error_code ec;
    socket_.close(ec);
    partage_.compte->sortir(adresse_, place_);
    if (partage_.liberee) partage_.liberee();
  }

  void commencer() {
    // Reads and writes first take what is ready without waiting: a peer that
    // sent its request at once is served without arming a single timer.
    asio::error_code ec;
    socket_.non_blocking(true, ec);
    asio::post(socket_.get_executor(), [soi = shared_from_this()] { soi->lire_entete(); });
  }

 private:
  horloge::time_point echeance_entete() const {
    return debut_ + std::min(reglages_.delai_entete, reglages_.delai_requete);
  }
  horloge::time_point echeance_requete() const { return debut_ + reglages_.delai_requete; }

  // The timer closes the socket, which ends the pending operation. Each
  // arming is a new turn: a wait that had already expired when its operation
  // completed is still queued after cancel(), and must not close the socket
  // under what comes next (an answer waiting for the disk, say).
  void armer(horloge::time_point echeance) {
    minuteur_.expires_at(std::min(echeance, horloge::now() + reglages_.delai_lecture));
    minuteur_.async_wait([soi = shared_from_this(), tour = ++tour_](const asio::error_code& ec) {
      if (ec == asio::error::operation_aborted || tour != soi->tour_) return;
      asio::error_code ignore;
      soi->socket_.close(ignore);
    });
  }
  void desarmer() {
    ++tour_;
    minuteur_.cancel();
  }
  // The other order: the timer ran first and closed the socket, and the
  // operation's completion came after it. Nothing more is done, least of
  // all a request applied that nobody will hear about.
  bool coupee() const { return !socket_.is_open(); }

  static bool attendre_il_faut(const asio::error_code& ec) {
    return ec == asio::error::would_block || ec == asio::error::try_again;
  }

  void lire_entete() {
    for (;;) {
      asio::error_code ec;
      const std::size_t n = socket_.read_some(asio::buffer(bloc_), ec);
      if (attendre_il_faut(ec)) break;
      if (!entete_recu(ec, n)) return;
    }
    armer(echeance_entete());
    socket_.async_read_some(asio::buffer(bloc_), [soi = shared_from_this()](const asio::error_code& ec, std::size_t n) {
      soi->desarmer();
      if (!soi->coupee() && soi->entete_recu(ec, n)) soi->lire_entete();
    });
  }

  // True while the head is still incomplete and may go on.
  bool entete_recu(const asio::error_code& ec, std::size_t n) {
    if (ec || n == 0) return false;  // closed, failed or timed out: no answer
    const std::size_t depuis = tampon_.size() >= 3 ? tampon_.size() - 3 : 0;
    tampon_.append(bloc_.data(), n);
    const auto fin = tampon_.find(fin_entete, depuis);
    if (fin == std::string::npos) return tampon_.size() <= entete_max;
    entete_lu(fin);
    return false;
  }

  void entete_lu(std::size_t fin) {
    auto requete = analyser_entete(std::string_view(tampon_).substr(0, fin));
    if (!requete) return;
    requete_ = std::move(*requete);
    requete_.adresse = adresse_;
    if (requete_.longueur > corps_max_pour(requete_.chemin)) {
      requete_.corps_trop_grand = true;
      tout_lu_ = false;  // the body may still be on its way
      return repondre();
    }
    requete_.corps = tampon_.substr(fin + fin_entete.size());
    tampon_.clear();
    tampon_.shrink_to_fit();
    lire_corps();
  }

  asio::mutable_buffer place_corps() {
    const auto manque = static_cast<std::size_t>(requete_.longueur - requete_.corps.size());
    return asio::buffer(bloc_.data(), std::min(manque, bloc_.size()));
  }

  void lire_corps() {
    for (;;) {
      if (requete_.corps.size() >= requete_.longueur) {
        if (requete_.corps.size() > requete_.longueur) tout_lu_ = false;
        requete_.corps.resize(static_cast<std::size_t>(requete_.longueur));
        return repondre();
      }
      asio::error_code ec;
      const std::size_t n = socket_.read_some(place_corps(), ec);
      if (attendre_il_faut(ec)) break;
      // The body is what arrived before the peer stopped sending.
      if (ec || n == 0) return repondre();
      requete_.corps.append(bloc_.data(), n);
    }
    armer(echeance_requete());
    socket_.async_read_some(place_corps(), [soi = shared_from_this()](const asio::error_code& ec, std::size_t n) {
      soi->desarmer();
      if (soi->coupee()) return;
      if (ec || n == 0) {
        if (ec == asio::error::operation_aborted) return;  // closed by the timer
        return soi->repondre();
      }
      soi->requete_.corps.append(soi->bloc_.data(), n);
      soi->lire_corps();
    });
  }

  void repondre() {
    try {
      try {
        reponse_ = korvel::repondre(requete_, *partage_.verrou, *partage_.etat, reglages_, partage_.cache.get(),
                                    partage_.ecriture.get(), partage_.fichiers.get());
      } catch (...) {
        // Out of memory or a broken invariant, perhaps once a change was
        // applied: "try again" rather than silence; sent again, the change is
        // known by its op_uuid.
        reponse_ = reponse_occupe();
      }
      preparer_sortie();
    } catch (...) {
      return;  // not even that could be built: this peer gets no answer, the server goes on
    }
    debut_ecriture_ = horloge::now();
    if (reponse_.ecriture != 0 && partage_.ecriture) {
      // Held back until the change it acknowledges is on disk. The writer
      // keeps only a weak reference; the disk's timer holds the connection.
      bool en_attente = false;
      try {
        en_attente =
            partage_.ecriture->quand_ecrite(reponse_.ecriture, partage_.boucle, [faible = weak_from_this()] {
              if (auto soi = faible.lock()) {
                auto executeur = soi->socket_.get_executor();
                asio::post(executeur, [soi = std::move(soi)] { soi->ecriture_faite(); });
              }
            });
      } catch (...) {
        return disque_en_retard();
      }
      if (en_attente) return attendre_disque();
    }
    ecrire(0);
  }

  // Head and own bytes in one buffer; a shared part stays where it is.
  void preparer_sortie() {
    sortie_ = ecrire_entete(reponse_);
    if (requete_.methode == "HEAD") {
      reponse_ = {};
    } else {
      sortie_ += reponse_.corps;
      reponse_.corps.clear();
    }
  }

  // The wait for the disk has its own budget, shorter than the devices'
  // deadline, and neither the read time-out nor the request's cuts it: the
  // change is applied, so the peer must hear something.
  void attendre_disque() {
    attente_disque_ = true;
    minuteur_.expires_at(debut_ecriture_ + reglages_.delai_disque);
    minuteur_.async_wait([soi = shared_from_this(), tour = ++tour_](const asio::error_code& ec) {
      if (ec == asio::error::operation_aborted || tour != soi->tour_) return;
      soi->disque_en_retard();
    });
  }

  void ecriture_faite() {
    if (!attente_disque_) return;  // already told to try again
    attente_disque_ = false;
    desarmer();
    debut_ecriture_ = horloge::now();  // the answer's own budget starts now
    ecrire(0);
  }

  // The change is in memory but not on disk: never a 200, which would
  // promise what a crash could undo, nor a refusal the device would drop.
  // A 503 keeps it queued on the device; sent again, it is known by its
  // op_uuid and acknowledged once the disk has it.
  void disque_en_retard() {
    attente_disque_ = false;
    try {
      reponse_ = reponse_occupe();
      preparer_sortie();
    } catch (...) {
      return;
    }
    debut_ecriture_ = horloge::now();
    ecrire(0);
  }

  // The answer is up to three pieces: own bytes, the shared part, the end,
  // handed to the system together (one call for a small answer).
  void ecrire(std::size_t deja) {
    const std::string_view morceaux[] = {sortie_, reponse_.partage ? std::string_view(*reponse_.partage) : "",
                                         reponse_.fin};
    std::array<asio::const_buffer, 3> restes{};  // copied by the write; unused ones stay empty
    for (;;) {
      std::size_t nombre = 0;
      std::size_t avant = 0;
      for (const auto m : morceaux) {
        if (deja < avant + m.size()) {
          const auto reste = m.substr(deja > avant ? deja - avant : 0);
          restes[nombre++] = asio::buffer(reste.data(), reste.size());
        }
        avant += m.size();
      }
      if (nombre == 0) return terminer();
      for (std::size_t i = nombre; i < restes.size(); ++i) restes[i] = asio::const_buffer();
      // As much as the system takes now; waiting only when it takes nothing.
      asio::error_code ec;
      const std::size_t n = socket_.write_some(restes, ec);
      if (attendre_il_faut(ec)) break;
      if (ec) return;  // a failed write is not retried
      deja += n;
    }
    armer(debut_ecriture_ + reglages_.delai_requete);  // the answer has its own budget
    socket_.async_write_some(restes, [soi = shared_from_this(), deja](const asio::error_code& ec, std::size_t n) {
      soi->desarmer();
      if (ec || soi->coupee()) return;  // a failed write is not retried
      soi->ecrire(deja + n);
    });
  }

  // Closing over bytes the peer sent beyond its request would reset the
  // connection and drop the end of the answer still queued: then read until
  // the peer closes, within the answer's budget. A peer that sent exactly
  // its request (the usual case) is closed at once.
  void terminer() {
    asio::error_code ec;
    const bool reste = !tout_lu_ || socket_.available(ec) != 0 || ec;
    // Answered: the address's place goes back before the close, so a device
    // that asks again the moment it has read the answer is not refused. An
    // address already draining as many as it may have served is closed at
    // once: draining is a courtesy, not a way to hold sockets.
    const bool vider_encore = partage_.compte->repondue(adresse_, reste, reglages_.connexions_par_adresse);
    place_ = vider_encore ? CompteConnexions::Place::en_vidage : CompteConnexions::Place::aucune;
    if (!vider_encore) {
      socket_.close(ec);
      return;
    }
    socket_.shutdown(asio::ip::tcp::socket::shutdown_send, ec);
    sortie_.clear();
    sortie_.shrink_to_fit();
    reponse_ = {};
    vider();
  }

  void vider() {
    armer(debut_ecriture_ + reglages_.delai_requete);
    socket_.async_read_some(asio::buffer(bloc_), [soi = shared_from_this()](const asio::error_code& ec, std::size_t) {
      soi->desarmer();
      if (!ec && !soi->coupee()) soi->vider();
    });
  }

  asio::ip::tcp::socket socket_;
  asio::steady_timer minuteur_;
  std::string adresse_;
  ServeurPartage partage_;
  const ReglagesServeur& reglages_;
  horloge::time_point debut_;
  horloge::time_point debut_ecriture_;
  std::array<char, taille_bloc> bloc_{};
  std::string tampon_;
  RequeteHttp requete_;
  ReponseHttp reponse_;
  std::string sortie_;
  bool tout_lu_ = true;  // nothing beyond the request was received
  bool attente_disque_ = false;
  std::uint64_t tour_ = 0;  // of the timer's waits; see armer
  CompteConnexions::Place place_ = CompteConnexions::Place::a_servir;
};

}  // namespace

bool CompteConnexions::entrer(const std::string& adresse, std::size_t par_adresse_max) {
  std::lock_guard garde(verrou);
  auto& a = par_adresse[adresse];
  if (a.a_servir >= std::max<std::size_t>(1, par_adresse_max)) return false;
  a.a_servir += 1;
  actives += 1;
  return true;
}

bool CompteConnexions::repondue(std::string_view adresse, bool vidage, std::size_t par_adresse_max) {
  std::lock_guard garde(verrou);
  const auto it = par_adresse.find(adresse);
  if (it == par_adresse.end()) return false;
  auto& a = it->second;
  a.a_servir -= 1;
  vidage = vidage && a.en_vidage < std::max<std::size_t>(1, par_adresse_max);
  if (vidage) a.en_vidage += 1;
  if (a.a_servir == 0 && a.en_vidage == 0) par_adresse.erase(it);
  return vidage;
}

void CompteConnexions::sortir(std::string_view adresse, Place place) {
  std::lock_guard garde(verrou);
  actives -= 1;
  const auto it = par_adresse.find(adresse);
  if (it == par_adresse.end() || place == Place::aucune) return;
  auto& a = it->second;
  (place == Place::a_servir ? a.a_servir : a.en_vidage) -= 1;
  if (a.a_servir == 0 && a.en_vidage == 0) par_adresse.erase(it);
}

void servir_connexion(asio::ip::tcp::socket socket, std::string adresse, ServeurPartage partage) {
  std::shared_ptr<Connexion> connexion;
  try {
    connexion = std::make_shared<Connexion>(std::move(socket), adresse, partage);
  } catch (...) {
    // Not built, so its destructor will not give the place back: done here.
    partage.compte->sortir(adresse, CompteConnexions::Place::a_servir);
    return;
  }
  try {
    connexion->commencer();
  } catch (...) {
    // The connection is dropped with its last reference, which uncounts it.
  }
}

}  // namespace korvel
