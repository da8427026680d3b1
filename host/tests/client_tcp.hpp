#pragma once
// A raw TCP client on loopback for the LAN tests, the same on every system
// (Asio underneath), with bounded waits so a server that never answers
// fails the test instead of hanging it.
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

#include <asio.hpp>

namespace korvel::essai {

class Client {
 public:
  // `source`: another loopback address (127.x.y.z) to stand for another device.
  explicit Client(std::uint16_t port, const char* source = nullptr) {
    asio::error_code ec;
    socket_.open(asio::ip::tcp::v4(), ec);
    if (!ec && source) socket_.bind({asio::ip::make_address_v4(source, ec), 0}, ec);
    if (!ec) socket_.connect({asio::ip::address_v4::loopback(), port}, ec);
    connecte_ = !ec;
  }
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  bool connecte() const { return connecte_; }
  bool envoyer(std::string_view octets) {
    asio::error_code ec;
    asio::write(socket_, asio::buffer(octets.data(), octets.size()), ec);
    return !ec;
  }
  void fermer_ecriture() {
    asio::error_code ec;
    socket_.shutdown(asio::ip::tcp::socket::shutdown_send, ec);
  }
  void fermer() {
    asio::error_code ec;
    socket_.close(ec);
  }
  // Everything until the server closes, or `silence` without a byte.
  std::string tout_lire(std::chrono::milliseconds silence = std::chrono::seconds(10)) {
    bool ferme = false;
    return lire_jusqu_a_fermeture(silence, ferme);
  }
  // True once the server has closed its side (nothing waiting to be read);
  // looks without waiting.
  bool ferme_par_le_serveur() {
    asio::error_code mode;
    socket_.non_blocking(true, mode);
    char c;
    asio::error_code ec;
    socket_.read_some(asio::buffer(&c, 1), ec);
    socket_.non_blocking(false, mode);  // its own code: `ec` holds the read's outcome
    // An end of stream, or a reset where the system aborts the close
    // (Windows does when a socket goes with I/O still pending).
    return ec == asio::error::eof || ec == asio::error::connection_reset || ec == asio::error::connection_aborted;
  }

 private:
  std::string lire_jusqu_a_fermeture(std::chrono::milliseconds silence, bool& fini) {
    std::string recu;
    std::array<char, 8192> tampon;
    fini = false;
    std::function<void()> lire = [&] {
      socket_.async_read_some(asio::buffer(tampon), [&](const asio::error_code& ec, std::size_t n) {
        if (ec) {
          fini = true;
          return;
        }
        recu.append(tampon.data(), n);
        lire();
      });
    };
    lire();
    while (!fini) {
      contexte_.restart();
      const std::size_t recus = recu.size();
      contexte_.run_for(silence);
      if (!fini && recu.size() == recus) break;
    }
    if (!fini) {
      asio::error_code ec;
      socket_.cancel(ec);
      contexte_.restart();
      contexte_.run();
    }
    return recu;
  }

  asio::io_context contexte_;
  asio::ip::tcp::socket socket_{contexte_};
  bool connecte_ = false;
};

// A port the system has free right now on loopback.
inline std::uint16_t port_libre() {
  asio::io_context contexte;
  asio::ip::tcp::acceptor a(contexte, {asio::ip::address_v4::loopback(), 0});
  return a.local_endpoint().port();
}

// Polls the condition until it holds or the delay has passed.
template <class F>
bool attendre_que(F condition, std::chrono::milliseconds delai = std::chrono::seconds(10)) {
  const auto fin = std::chrono::steady_clock::now() + delai;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > fin) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace korvel::essai
