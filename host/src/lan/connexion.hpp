#pragma once
// One connection of a secondary device: one request, one answer, then closed.
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>

#include <asio.hpp>

#include "lan/etat.hpp"
#include "lan/routes.hpp"

namespace korvel {

// What a connection thread keeps alive for as long as it runs, so that
// stopping the server or dropping the runtime never pulls anything from under it.
struct ServeurPartage {
  std::shared_ptr<asio::io_context> contexte;  // the sockets' service
  std::shared_ptr<std::mutex> verrou;
  std::shared_ptr<WifiState> etat;
  std::shared_ptr<const ReglagesServeur> reglages;
  std::shared_ptr<CacheSnapshot> cache;
  // Set when the application shuts down: waits end on it.
  std::shared_ptr<const std::atomic<bool>> coupure;
};

// Reads the request with time-outs, answers, closes. Never throws.
void servir_connexion(asio::ip::tcp::socket& socket, const ServeurPartage& partage) noexcept;

}  // namespace korvel
