#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "app/reserve_blocs.hpp"

namespace korvel {
namespace {

constexpr std::size_t Mo = std::size_t{1} << 20;

TEST(ReserveBlocs, GivesAFreedLargeBlockBackToTheNextRequestItFits) {
  struct Cas {
    const char* nom;
    std::size_t taille;
    bool meme_bloc;
  };
  const Cas cas[] = {
      {"same size", 8 * Mo, true},
      {"smaller, at least half", 5 * Mo, true},
      // A request far smaller would hold a large block another needs.
      {"less than half", 3 * Mo, false},
      {"larger", 9 * Mo, false},
  };
  for (const auto& c : cas) {
    ReserveBlocs reserve(64 * Mo);
    void* kept = reserve.allocate(8 * Mo);
    reserve.deallocate(kept, 8 * Mo);
    ASSERT_EQ(reserve.octets_gardes(), 8 * Mo);
    void* b = reserve.allocate(c.taille);
    EXPECT_EQ(b == kept, c.meme_bloc) << c.nom;
    reserve.deallocate(b, c.taille);
    // Given back under the size it was asked for, the block keeps its real size.
    if (b == kept) {
      EXPECT_EQ(reserve.octets_gardes(), 8 * Mo) << c.nom;
      EXPECT_EQ(reserve.allocate(8 * Mo), kept) << c.nom;
      reserve.deallocate(kept, 8 * Mo);
    }
  }
}

TEST(ReserveBlocs, KeepsNoSmallBlockAndNoMoreThanItsCap) {
  ReserveBlocs reserve(10 * Mo, 64 << 10);
  reserve.deallocate(reserve.allocate(1000), 1000);
  EXPECT_EQ(reserve.blocs_gardes(), 0u);

  // Three blocks of 4 Mo freed in turn: the oldest goes back to the system.
  std::vector<void*> blocs;
  for (int i = 0; i < 3; ++i) blocs.push_back(reserve.allocate(4 * Mo));
  for (void* b : blocs) reserve.deallocate(b, 4 * Mo);
  EXPECT_EQ(reserve.octets_gardes(), 8 * Mo);
  EXPECT_EQ(reserve.blocs_gardes(), 2u);

  // A block larger than the cap is never kept.
  reserve.deallocate(reserve.allocate(11 * Mo), 11 * Mo);
  EXPECT_LE(reserve.octets_gardes(), 10 * Mo);
}

TEST(ReserveBlocs, ServesThreadsAtOnce) {
  ReserveBlocs reserve(32 * Mo);
  std::vector<std::thread> fils;
  for (int f = 0; f < 4; ++f)
    fils.emplace_back([&reserve, f] {
      for (int i = 0; i < 200; ++i) {
        const std::size_t taille = (1 + (i + f) % 3) * Mo;
        auto* p = static_cast<unsigned char*>(reserve.allocate(taille));
        p[0] = p[taille - 1] = static_cast<unsigned char>(f);
        reserve.deallocate(p, taille);
      }
    });
  for (auto& f : fils) f.join();
  EXPECT_LE(reserve.octets_gardes(), 32 * Mo);
}

}  // namespace
}  // namespace korvel
