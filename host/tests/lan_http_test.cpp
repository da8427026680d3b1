/*
 * Tests the HTTP request parser and response writer with no socket. `source` turns a string into a
 * `SourceOctets` reader that hands out bytes in chosen block sizes, so `lire_requete` can be fed a
 * request cut at every point. The tests check `analyser_entete` on a single head,
 * `longueur_annoncee` on `Content-Length` values, and `ecrire_reponse` and `raison` on exact
 * output bytes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "lan/reponse_http.hpp"
#include "lan/requete_http.hpp"

namespace korvel {
namespace {

// Hands the bytes out in the given block sizes (cycling), then end of stream.
SourceOctets source(const std::string& octets, std::vector<std::size_t> blocs = {taille_bloc}) {
  // Position and turn live behind shared pointers because the lambda's captures are const copies.
  // This lets them change between calls, and any copy of the returned reader shares them.
  auto position = std::make_shared<std::size_t>(0);
  auto tour = std::make_shared<std::size_t>(0);
  return [=](char* tampon, std::size_t n) -> std::size_t {
    // Block sizes repeat in order. With {2, 3}, the calls take 2, 3, 2, 3 and so on.
    const std::size_t bloc = blocs[(*tour)++ % blocs.size()];
    // `k` is the smallest of buffer room, block size and bytes left. Once everything has been
    // handed out it is 0, which the reader takes as end of stream.
    const std::size_t k = std::min({n, bloc, octets.size() - *position});
    std::copy_n(octets.data() + *position, k, tampon);
    *position += k;
    return k;
  };
}

// Only digits with an optional leading '+' count, and anything else gives 0. Values above 4194304
// stay at 4194305, so they read as one byte too large, up to the `uint64` maximum. One past that
// overflows and gives 0.
TEST(LanRequeteHttp, LongueurAnnoncee) {
  const struct {
    const char* valeur;
    std::uint64_t attendu;
  } cas[] = {
      {"12", 12}, {"+7", 7}, {"0", 0}, {"12abc", 0}, {"", 0}, {"+", 0}, {"-1", 0}, {"1 2", 0}, {"0x10", 0},
      {"4194304", 4194304}, {"4194305", 4194305}, {"4194306", 4194305}, {"18446744073709551615", 4194305},
      {"18446744073709551616", 0}, {"99999999999999999999999", 0},
  };
  for (const auto& c : cas) EXPECT_EQ(longueur_annoncee(c.valeur), c.attendu) << c.valeur;
}

TEST(LanRequeteHttp, LigneDeRequeteEtChamps) {
  // The head has doubled spaces, a name in capitals with spaces around its colon, a line with no
  // colon ending in a bare LF, a repeated `If-None-Match`, and a value that itself contains a
  // colon.
  const auto r = analyser_entete(
      "POST  /api/wifi/salt?identifiant=a%20b&x=1 HTTP/1.1\r\n"
      "  CONTENT-length :  +5 \r\n"
      "ligne sans deux-points\n"
      "AuThOrIzAtIoN: bearer   abc def  \r\n"
      "If-None-Match: \"3\"\r\n"
      "if-none-match:  W/\"4\" \r\n"
      "X-Autre: a:b");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->methode, "POST");
  EXPECT_EQ(r->chemin, "/api/wifi/salt");
  EXPECT_EQ(r->requete, "identifiant=a%20b&x=1");
  EXPECT_EQ(r->longueur, 5u);
  // The token is trimmed at both ends, but the inner spaces stay.
  EXPECT_EQ(r->jeton, "abc def");
  // Both `If-None-Match` values are trimmed and joined by a comma.
  EXPECT_EQ(r->etiquettes, "\"3\",W/\"4\"");  // one list, however many fields
  EXPECT_TRUE(etiquette_connue(r->etiquettes, "\"4\""));

  const struct {
    const char* autorisation;
    const char* jeton;
  } jetons[] = {{"Bearer t1", "t1"}, {"bearer t2", "t2"}, {"BEARER t3", ""}, {"Bearer", ""},
                {"Bearer ", ""},     {"Basic dXNlcg==", ""}, {"Bearer  x ", "x"}};
  // Only "Bearer" or "bearer" yields a token. All capitals, another scheme, or no token leaves it
  // empty, while extra spaces around the token are dropped.
  for (const auto& j : jetons) {
    const auto a = analyser_entete(std::string("GET / HTTP/1.1\r\nAuthorization: ") + j.autorisation);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->jeton, j.jeton) << j.autorisation;
  }

  // The method is taken as written, and the path is not decoded.
  const auto b = analyser_entete("get /a%2Fb HTTP/1.1");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->methode, "get");
  EXPECT_EQ(b->chemin, "/a%2Fb");

  // With no request target, parsing fails.
  for (const char* sans_cible : {"", "GET", "   ", "\r\nHost: x"}) EXPECT_FALSE(analyser_entete(sans_cible)) << sans_cible;
}

TEST(LanRequeteHttp, EnteteEnPlusieursMorceaux) {
  const std::string requete = "POST /api/wifi/mutate HTTP/1.1\r\nContent-Length: 10\r\n\r\n0123456789";
  // Every way of cutting the bytes, the empty line included, gives the same request.
  for (std::size_t bloc = 1; bloc <= 7; ++bloc) {
    // Block sizes from 1 to 7 alternate with 3, so the empty line and the body split at every
    // offset.
    const auto r = lire_requete(source(requete, {bloc, 3}));
    ASSERT_TRUE(r) << bloc;
    EXPECT_EQ(r->chemin, "/api/wifi/mutate");
    EXPECT_EQ(r->corps, "0123456789");
  }
}

// The body is cut at the announced length and is shorter if the peer stops early. An invalid or
// missing length gives an empty body.
TEST(LanRequeteHttp, CorpsSelonLongueur) {
  const struct {
    const char* nom;
    std::string octets;
    std::string corps;
  } cas[] = {
      {"coupe a la longueur", "POST / HTTP/1.1\r\nContent-Length: 3\r\n\r\nabcdef", "abc"},
      {"pair qui s'arrete avant", "POST / HTTP/1.1\r\nContent-Length: 10\r\n\r\nabc", "abc"},
      {"12abc compte pour 0", "POST / HTTP/1.1\r\nContent-Length: 12abc\r\n\r\n{\"table\":1}", ""},
      {"sans longueur", "POST / HTTP/1.1\r\n\r\n{}", ""},
  };
  for (const auto& c : cas) {
    const auto r = lire_requete(source(c.octets));
    ASSERT_TRUE(r) << c.nom;
    EXPECT_EQ(r->corps, c.corps) << c.nom;
  }

  // Announced beyond 4 MiB: too large, and not one byte of it read.
  std::string gros = "POST / HTTP/1.1\r\nContent-Length: 9000000\r\n\r\n";
  // Even with more bytes than the limit sent, the request still parses: the flag is set and the
  // body stays empty.
  gros += std::string(corps_max + 1000, 'x');
  const auto r = lire_requete(source(gros));
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->corps_trop_grand);
  EXPECT_TRUE(r->corps.empty());
}

TEST(LanRequeteHttp, EnteteTropLongOuInacheve) {
  // No empty line after more than 65 535 bytes: given up without reading on.
  std::string sans_fin = "GET / HTTP/1.1\r\nX: " + std::string(70000, 'a');
  std::size_t lus = 0;
  // The wrapper counts every byte the reader pulls. The test expects reading to stop within
  // `entete_max` plus one block.
  auto compteur = [&, s = source(sans_fin)](char* t, std::size_t n) {
    const auto k = s(t, n);
    lus += k;
    return k;
  };
  EXPECT_FALSE(lire_requete(compteur));
  EXPECT_LE(lus, entete_max + taille_bloc);

  // 16 bytes of request line plus 3 of "X: " plus 65517 makes exactly 65536 bytes with no empty
  // line, which is refused.
  std::string juste = "GET / HTTP/1.1\r\nX: " + std::string(65536 - 19, 'a');
  ASSERT_EQ(juste.size(), 65536u);
  EXPECT_FALSE(lire_requete(source(juste)));

  // The head ends before its empty line because the stream ended.
  EXPECT_FALSE(lire_requete(source("GET / HTTP/1.1\r\nHost: x\r\n")));  // peer closed first
  EXPECT_FALSE(lire_requete(source("")));

  // A head just under the limit is still read.
  std::string long_ok = "GET /x HTTP/1.1\r\nX: " + std::string(60000, 'a') + "\r\n\r\n";
  EXPECT_TRUE(lire_requete(source(long_ok)));
}

// 409 gets "Conflict" and a 31-byte JSON body. With HEAD, `Content-Length` stays 9 for "Not Found"
// but the body is left out. A status missing from the table, such as 302, gets "Internal Server
// Error".
TEST(LanReponseHttp, StatutEtQuatreEntetes) {
  EXPECT_EQ(ecrire_reponse(reponse_erreur(409, "Conflit")),
            "HTTP/1.1 409 Conflict\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: "
            "31\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n{\"ok\":false,\"erreur\":\"Conflit\"}");
  // HEAD: the length of the body that is left out.
  EXPECT_EQ(ecrire_reponse(reponse_texte(404, "Not Found"), true),
            "HTTP/1.1 404 Not Found\r\nContent-Type: text/plain\r\nContent-Length: 9\r\nCache-Control: "
            "no-store\r\nConnection: close\r\n\r\n");

  const struct {
    int statut;
    const char* raison;
  } raisons[] = {{200, "OK"},          {204, "No Content"},         {400, "Bad Request"},
                 {401, "Unauthorized"}, {403, "Forbidden"},         {404, "Not Found"},
                 {405, "Method Not Allowed"}, {409, "Conflict"},    {500, "Internal Server Error"},
                 {302, "Internal Server Error"}};
  for (const auto& r : raisons) EXPECT_EQ(raison(r.statut), r.raison) << r.statut;
}

}  // namespace
}  // namespace korvel
