#pragma once
// Large blocks kept for the next request of the same size. A snapshot of a
// large workshop is received and parsed every two seconds: fresh memory from
// the system is paid page by page on first touch (tens of milliseconds for a
// few megabytes), so the receive buffer and the parse arena reuse the blocks
// the previous snapshot freed instead.
#include <cstddef>
#include <memory>

#include <boost/json.hpp>

namespace korvel {

// A thread-safe memory resource: requests from `seuil` bytes up are served
// from the blocks it keeps when one fits (no larger than twice the request),
// else from the system; freed large blocks are kept, oldest given back first
// once more than `plafond` bytes are kept. Smaller requests go straight to the
// system. It lives as long as the last container using it.
class ReserveBlocs final : public boost::json::memory_resource {
 public:
  explicit ReserveBlocs(std::size_t plafond, std::size_t seuil = std::size_t{64} << 10);
  ~ReserveBlocs() override;
  ReserveBlocs(const ReserveBlocs&) = delete;
  ReserveBlocs& operator=(const ReserveBlocs&) = delete;

  std::size_t octets_gardes() const;
  std::size_t blocs_gardes() const;

 private:
  void* do_allocate(std::size_t n, std::size_t alignement) override;
  void do_deallocate(void* p, std::size_t n, std::size_t alignement) override;
  bool do_is_equal(const boost::json::memory_resource& autre) const noexcept override { return this == &autre; }

  struct Etat;
  std::unique_ptr<Etat> etat_;
};

// The process's reserve for snapshots and request bodies.
boost::json::storage_ptr reserve_grands_blocs();

}  // namespace korvel
