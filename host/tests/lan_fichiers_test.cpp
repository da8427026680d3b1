/*
 * Tests how the LAN server serves static files. Page routes get the index with a host marker
 * placed before its first `</head>`. Assets come from the embedded entries, and path tricks, other
 * methods and absent files get fixed plain-text answers. Most tests send raw requests to the
 * running `ServeurLan` fixture and check status, `Content-Type` and body. Some stop the server,
 * change its settings or entries, then call `redemarrer` so the new values are read at start. Two
 * tests call `CacheFichiers` and the resource lookup directly, with no server.
 */
#include "lan_banc.hpp"

#include <fstream>

#include "lan/fichiers_statiques.hpp"

namespace korvel {
namespace {

using banc::Client;
using banc::ServeurLan;

// Counts overlapping matches, because each search resumes one character past the previous hit. For
// example, "aaa" holds "aa" twice.
std::size_t occurrences(const std::string& texte, std::string_view motif) {
  std::size_t n = 0;
  for (auto p = texte.find(motif); p != std::string::npos; p = texte.find(motif, p + 1)) ++n;
  return n;
}

class LanFichiers : public ServeurLan {
 protected:
  // Callers stop the server first. The port passed in may be replaced by the one the server
  // reports, and the next `Client` or `get` must use that one.
  void redemarrer() {
    const auto statut = demarrer_serveur(rt_, port_, "");
    ASSERT_TRUE(statut.ok()) << statut.erreur();
    // The reported port arrives as a JSON number and is narrowed to 16 bits.
    port_ = static_cast<std::uint16_t>(statut.valeur().at("port").to_number<int>());
  }
};

// App routes, with or without a query or extra path, all get the marked index, and a doubled
// leading slash still reaches the asset. Dot-dot, a drive letter, percent-encoded dots and
// backslashes all end in 404. Only `/index.html` returns the page unmarked, write methods get 405,
// and OPTIONS on any path gets 204 with an empty body.
TEST_F(LanFichiers, PagesEtRessources) {
  const std::string marquee = marquer_index(banc::page_index);
  const struct {
    const char* requete;
    int statut;
    const char* type;
    std::string corps;
  } cas[] = {
      {"GET / HTTP/1.1", 200, "text/html; charset=utf-8", marquee},
      {"GET /rejoindre-equipe?invite=123456 HTTP/1.1", 200, "text/html; charset=utf-8", marquee},
      {"GET /rejoindre-equipe/code.v2 HTTP/1.1", 200, "text/html; charset=utf-8", marquee},
      {"GET /clients/list HTTP/1.1", 200, "text/html; charset=utf-8", marquee},
      {"GET /api/wifi/login HTTP/1.1", 200, "text/html; charset=utf-8", marquee},
      {"GET /assets/app.js HTTP/1.1", 200, "application/javascript; charset=utf-8", "console.log(1)"},
      {"GET //assets/app.js HTTP/1.1", 200, "application/javascript; charset=utf-8", "console.log(1)"},
      {"GET /assets/missing.js HTTP/1.1", 404, "text/plain", "Not Found"},
      {"GET /assets/../index.html HTTP/1.1", 404, "text/plain", "Not Found"},
      {"GET /C:/Windows/win.ini HTTP/1.1", 404, "text/plain", "Not Found"},
      {"GET /%2e%2e/wifi_state.json HTTP/1.1", 404, "text/plain", "Not Found"},
      {"GET /\\windows\\win.ini HTTP/1.1", 404, "text/plain", "Not Found"},
      {"GET /index.html HTTP/1.1", 200, "text/html; charset=utf-8", banc::page_index},
      {"POST / HTTP/1.1", 405, "text/plain", "Method Not Allowed"},
      {"DELETE /api/wifi/mutate HTTP/1.1", 405, "text/plain", "Method Not Allowed"},
      {"PUT /assets/app.js HTTP/1.1", 405, "text/plain", "Method Not Allowed"},
      {"OPTIONS /api/wifi/mutate HTTP/1.1", 204, "text/plain", ""},
      {"OPTIONS /nimporte HTTP/1.1", 204, "text/plain", ""},
  };
  for (const auto& c : cas) {
    // Each request line gets a Host field and the empty line that closes the head.
    const auto r = brut(std::string(c.requete) + "\r\nHost: x\r\n\r\n");
    EXPECT_EQ(r.statut, c.statut) << c.requete;
    // The whole header line is matched, up to its CRLF. This way "text/plain" cannot pass against
    // "text/plain; charset=utf-8".
    EXPECT_NE(r.entetes.find(std::string("Content-Type: ") + c.type + "\r\n"), std::string::npos) << c.requete;
    EXPECT_EQ(r.corps, c.corps) << c.requete;
  }
}

// The marker must appear exactly once, immediately before `</head>`.
TEST_F(LanFichiers, MarqueurUneFoisAvantHead) {
  const auto r = get("/rejoindre-equipe?invite=123456");
  EXPECT_EQ(occurrences(r.corps, "korvel-wifi-host"), 1u);
  EXPECT_NE(r.corps.find(std::string(marqueur_hote) + "</head>"), std::string::npos);
  // The principal's own copy of the page stays unmarked.
  EXPECT_EQ(get("/index.html").corps.find("korvel-wifi-host"), std::string::npos);

  // Only the first `</head>` gets the marker. A page with none gets it at the very start.
  EXPECT_EQ(marquer_index("<p>a</p></head></head>"), "<p>a</p>" + std::string(marqueur_hote) + "</head></head>");
  EXPECT_EQ(marquer_index("<body></body>"), std::string(marqueur_hote) + "<body></body>");
}

// Exact bytes: four headers in fixed order, with `Content-Length` 14 for the 14 characters of
// "console.log(1)".
TEST_F(LanFichiers, EnteteExactEtHead) {
  Client c(port_);
  c.envoyer("GET /assets/app.js HTTP/1.1\r\n\r\n");
  EXPECT_EQ(c.tout_lire(),
            "HTTP/1.1 200 OK\r\nContent-Type: application/javascript; charset=utf-8\r\nContent-Length: 14\r\n"
            "Cache-Control: no-store\r\nConnection: close\r\n\r\nconsole.log(1)");

  // For a page, an asset and an absent file, HEAD must give GET's status and headers byte for
  // byte, but no body.
  for (const char* chemin : {"/", "/assets/app.js", "/absent.png"}) {
    const auto g = get(chemin);
    const auto h = brut(std::string("HEAD ") + chemin + " HTTP/1.1\r\n\r\n");
    EXPECT_EQ(h.statut, g.statut) << chemin;
    EXPECT_EQ(h.entetes, g.entetes) << chemin;
    EXPECT_EQ(h.corps, "") << chemin;
  }
  // HEAD is no API method: an API path answers like any page, without
  // touching the state.
  const auto h = brut("HEAD /api/wifi/info HTTP/1.1\r\n\r\n");
  // Compared with GET `/` because the API path falls through to the page route.
  EXPECT_EQ(h.entetes, get("/").entetes);
}

TEST_F(LanFichiers, IndexIntrouvable) {
  // Every lookup returns no resource, so the page route answers 404 with its own message instead
  // of the generic "Not Found".
  rt_.reglages->lire_fichier = [](std::string_view) { return std::optional<Ressource>(); };
  const auto r = get("/rejoindre-equipe");
  EXPECT_EQ(r.statut, 404);
  EXPECT_EQ(r.corps, "index.html introuvable");
}

TEST_F(LanFichiers, OctetsEnTropNeCoupentPasLaReponse) {
  // A large asset, and a peer that sent more than its request: the answer
  // still arrives whole (closing over unread bytes would reset the connection
  // and drop what was still queued).
  const std::string gros(3 * 1024 * 1024, 'g');
  // The 3 MiB of 'g' are stored compressed, with both sizes given to the entry. The pointer refers
  // to `compresse`, which lives until the test ends.
  const auto compresse = banc::compresser(gros);
  entrees_.insert(entrees_.begin(), {"/assets/a-gros.js", reinterpret_cast<const unsigned char*>(compresse.data()),
                                     compresse.size(), gros.size()});
  Client c(port_);
  ASSERT_TRUE(c.connecte());
  // 64 KiB of extra bytes follow the request, and the server never reads them.
  c.envoyer("GET /assets/a-gros.js HTTP/1.1\r\nHost: x\r\n\r\n" + std::string(64 * 1024, 'z'));
  // `decouper` splits the raw bytes into status, headers and body.
  const auto r = banc::decouper(c.tout_lire());
  EXPECT_EQ(r.statut, 200);
  EXPECT_EQ(r.corps.size(), gros.size());
}

TEST_F(LanFichiers, PlaceRendueDesLaReponseEnvoyee) {
  // Long time-outs: only closing right after the answer gives the place back.
  arreter_serveur(rt_);
  // Both time-outs are far longer than the 5 s wait below, so the connection count can only drop
  // if the server closes the connection itself after answering.
  rt_.reglages->delai_lecture = std::chrono::seconds(60);
  rt_.reglages->delai_requete = std::chrono::seconds(60);
  redemarrer();
  Client c(port_);
  ASSERT_TRUE(c.connecte());
  c.envoyer("GET / HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_EQ(banc::decouper(c.tout_lire()).statut, 200);
  // The peer still holds its end open.
  EXPECT_TRUE(essai::attendre_que([&] { return connexions_en_cours(rt_) == 0; }, std::chrono::seconds(5)));
}

// Files are read at start. A change made while the server is stopped shows up only after
// `redemarrer`.
TEST_F(LanFichiers, NouveauDemarrageRelitLesFichiers) {
  EXPECT_EQ(get("/").corps, marquer_index(banc::page_index));
  arreter_serveur(rt_);
  const std::string nouvelle = "<html><head></head><body>v2</body></html>";
  // `index_` holds the compressed bytes the new entry points into, so it must stay unchanged while
  // the server runs.
  index_ = banc::compresser(nouvelle);
  // Here the last entry is the index, so it is replaced with `/index.html` and the new page's
  // sizes.
  entrees_.back() = {"/index.html", reinterpret_cast<const unsigned char*>(index_.data()), index_.size(),
                     nouvelle.size()};
  redemarrer();
  EXPECT_EQ(get("/clients").corps, marquer_index(nouvelle));
  EXPECT_EQ(get("/index.html").corps, nouvelle);
}

// The cache is bounded in total bytes and in entries. With `octets_max - 10` already held, an
// 11-byte file would exceed the bound by one and is not kept. A 10-byte file lands exactly on it
// and is kept.
TEST(LanCacheFichiers, BorneEnEntreesEtEnOctets) {
  CacheFichiers cache;
  const auto fichier = [](std::size_t taille) {
    return std::make_shared<const CacheFichiers::Fichier>(
        CacheFichiers::Fichier{"text/plain", std::make_shared<const std::string>(taille, 'x')});
  };
  cache.garder("gros", fichier(CacheFichiers::octets_max - 10));
  cache.garder("trop", fichier(11));  // past the bytes
  cache.garder("juste", fichier(10));
  EXPECT_TRUE(cache.trouver("gros"));
  EXPECT_FALSE(cache.trouver("trop"));
  EXPECT_TRUE(cache.trouver("juste"));

  CacheFichiers petit;
  // After `entrees_max + 5` one-byte files, the key at index `entrees_max - 1` is still found and
  // the one at `entrees_max` is not.
  for (std::size_t i = 0; i < CacheFichiers::entrees_max + 5; ++i) petit.garder("f" + std::to_string(i), fichier(1));
  EXPECT_TRUE(petit.trouver("f" + std::to_string(CacheFichiers::entrees_max - 1)));
  EXPECT_FALSE(petit.trouver("f" + std::to_string(CacheFichiers::entrees_max)));
}

// The development folder beside the process is never served to the network.
TEST(LanFichiersSansBanc, SeulementLesFichiersEmbarques) {
  namespace fs = std::filesystem;
  // The folder name includes the process id, and `dist` is created beside the working folder
  // `processus`.
  const auto racine = fs::temp_directory_path() / ("korvel-dist-" + std::to_string(::getpid()));
  fs::create_directories(racine / "dist");
  fs::create_directories(racine / "processus");
  std::ofstream(racine / "dist" / "secret.txt") << "secret";
  const auto avant = fs::current_path();
  fs::current_path(racine / "processus");
  // An empty resource table, so nothing is embedded.
  definir_table_ressources({});
  const ReglagesServeur reglages;
  // The plain lookup finds the file through its fallback. The server settings' lookup and
  // `servir_fichier` do not, so the file gets 404.
  EXPECT_TRUE(lire_ressource("/secret.txt"));  // the window's development fallback
  EXPECT_FALSE(reglages.fichier("/secret.txt"));
  EXPECT_EQ(servir_fichier("/secret.txt", reglages).statut, 404);
  // The working folder is restored before removal. The `EXPECT`s above never return early, so
  // cleanup always runs.
  fs::current_path(avant);
  fs::remove_all(racine);
}

}  // namespace
}  // namespace korvel
