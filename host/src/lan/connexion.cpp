#include "lan/connexion.hpp"

#include <algorithm>
#include <string_view>

#include "lan/reponse_http.hpp"
#include "lan/requete_http.hpp"
#include "lan/routes.hpp"
#include "platform/reseau.hpp"

namespace korvel {

namespace {

using horloge = std::chrono::steady_clock;

// A wait is cut in short slices that look at the shutdown flag between them:
// a shutdown must not count on the system waking a wait on the socket.
constexpr std::chrono::milliseconds tranche{50};

bool attendre(asio::ip::tcp::socket& socket, bool lecture, std::chrono::milliseconds delai,
              const std::atomic<bool>* coupure) {
  const auto fin = horloge::now() + delai;
  while (!(coupure && coupure->load())) {
    const auto reste = std::chrono::duration_cast<std::chrono::milliseconds>(fin - horloge::now());
    if (reste.count() <= 0) return false;
    if (plateforme::attendre_socket(socket.native_handle(), lecture, std::min(reste, tranche))) return true;
  }
  return false;
}

// Each wait lasts at most one read time-out, and the whole exchange at most
// the request time-out, so a peer trickling bytes cannot hold the thread.
class Flux {
 public:
  Flux(asio::ip::tcp::socket& socket, const ReglagesServeur& reglages, const std::atomic<bool>* coupure)
      : socket_(socket),
        coupure_(coupure),
        delai_(reglages.delai_lecture),
        total_(reglages.delai_requete),
        echeance_(horloge::now() + total_) {}

  std::size_t lire(char* tampon, std::size_t n) {
    while (true) {
      asio::error_code ec;
      const std::size_t lus = socket_.read_some(asio::buffer(tampon, n), ec);
      if (!ec) return lus;
      if (ec != asio::error::would_block && ec != asio::error::try_again && ec != asio::error::interrupted) return 0;
      if (!attendre(socket_, true, reste(), coupure_)) return 0;
    }
  }

  bool ecrire(std::string_view octets) {
    echeance_ = horloge::now() + total_;  // the answer gets its own budget
    while (!octets.empty()) {
      asio::error_code ec;
      const std::size_t ecrits = socket_.write_some(asio::buffer(octets.data(), octets.size()), ec);
      if (!ec) {
        octets.remove_prefix(ecrits);
        continue;
      }
      if (ec != asio::error::would_block && ec != asio::error::try_again && ec != asio::error::interrupted) return false;
      if (!attendre(socket_, false, reste(), coupure_)) return false;
    }
    return true;
  }

 private:
  std::chrono::milliseconds reste() const {
    const auto jusqu_echeance = std::chrono::duration_cast<std::chrono::milliseconds>(echeance_ - horloge::now());
    return std::min(delai_, jusqu_echeance);
  }
  asio::ip::tcp::socket& socket_;
  const std::atomic<bool>* coupure_;
  std::chrono::milliseconds delai_;
  std::chrono::milliseconds total_;
  horloge::time_point echeance_;
};

}  // namespace

void servir_connexion(asio::ip::tcp::socket& socket, const ServeurPartage& partage) noexcept {
  try {
    asio::error_code ec;
    socket.non_blocking(true, ec);
    if (ec) return;
    Flux flux(socket, *partage.reglages, partage.coupure.get());
    const auto requete = lire_requete([&](char* tampon, std::size_t n) { return flux.lire(tampon, n); });
    if (!requete) return;  // incomplete, oversized or unreadable: no answer
    const auto reponse = repondre(*requete, *partage.verrou, *partage.etat, *partage.reglages, partage.cache.get());
    // A failed write is not retried.
    if (!flux.ecrire(ecrire_reponse(reponse, requete->methode == "HEAD"))) return;
    socket.shutdown(asio::ip::tcp::socket::shutdown_send, ec);
    // Closing over bytes the peer sent beyond its request would reset the
    // connection and drop the end of the answer still queued: read until the
    // peer closes, within the answer's time budget.
    char reste[taille_bloc];
    while (flux.lire(reste, sizeof reste) > 0) {
    }
  } catch (...) {
    // Out of memory or a broken invariant in one request must not take the
    // server down; the lock guards have already let go.
  }
}

}  // namespace korvel
