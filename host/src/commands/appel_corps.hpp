#pragma once
// A host command called with one large argument as a request body: the page
// posts the bytes (a file's chunk) or the text (a LAN snapshot) to the
// application's own address, and only the small arguments travel in the
// address itself. Nothing is converted on the page (no Base64, no JSON text
// of the whole message), and the host reads the body once, into memory it
// reuses from one call to the next, and hands it to the command as it is.
//
// POST <origine>_pont?<percent-encoded JSON {"commande", "args", "texte"?}>
// With "texte", the body becomes that text argument; without it, the body is
// the command's bytes. The answer is always a small JSON object:
// {"ok": true, "valeur": ...} or {"ok": false, "erreur": "..."}.
//
// A large body may come as a few parts posted at once, which the engine
// carries side by side: each part's envelope adds
// "partie": {"envoi": "<id>", "index": i, "nombre": n, "total": <bytes>}, and
// part i holds bytes [i*t, min(total, (i+1)*t)) of the whole, t being total/n
// rounded up (see assemblage_corps.hpp). Every part but the one that completes
// the body is answered {"ok": true, "partiel": true}.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <boost/json.hpp>

#include "app/commandes.hpp"
#include "app/reserve_blocs.hpp"
#include "app/resultat.hpp"

namespace korvel {

inline constexpr std::string_view chemin_appel_corps = "/_pont";
// Far above a file chunk or the snapshot of a large workshop, low enough that
// a runaway page cannot make the host hold gigabytes.
inline constexpr std::uint64_t taille_max_corps = std::uint64_t{256} << 20;

// Where one part of a body sent in parts belongs.
struct PartieCorps {
  std::string envoi;  // chosen by the page, the same for every part of one body
  std::uint32_t index = 0;
  std::uint32_t nombre = 1;
  std::uint64_t total = 0;  // bytes of the whole body

  // Bytes [debut, fin) of the whole body.
  [[nodiscard]] std::uint64_t debut() const;
  [[nodiscard]] std::uint64_t fin() const;
};

inline constexpr std::uint32_t parties_max = 16;

struct AppelCorps {
  std::string commande;
  boost::json::object args;
  std::string champ_texte;  // empty: the body is the command's bytes
  std::optional<PartieCorps> partie = std::nullopt;
};

// What the window knows of one request to the application's scheme.
struct RequeteCorps {
  std::string_view methode;
  std::string_view uri;                            // the request's full address
  std::string_view page;                           // address of the page shown in the window
  std::optional<std::string_view> entete_origine;  // "Origin", when the engine sent one
  std::optional<std::uint64_t> longueur;           // "Content-Length", when announced
  // The bridge's own header: a page of another origin cannot send it without
  // a preflight, which this address never grants.
  bool entete_pont = false;
};

inline constexpr const char* entete_appel_corps = "X-Korvel-Pont";

// Only the application's own page, through POST, may call: `origine` is the
// application's address ("korvel://app/"). Refusals are French messages.
Resultat<AppelCorps> lire_appel_corps(const RequeteCorps& requete, std::string_view origine,
                                      std::uint64_t taille_max = taille_max_corps);

// Reads the whole body through `lire` (bytes read into the buffer, 0 at the
// end, negative on error), refusing it past `taille_max` bytes. The text
// lives in `memoire`: by default the process's reserve of large blocks.
using LecteurCorps = std::function<std::ptrdiff_t(char* tampon, std::size_t taille)>;
Resultat<boost::json::string> lire_corps(const LecteurCorps& lire, std::optional<std::uint64_t> longueur,
                                         std::uint64_t taille_max = taille_max_corps,
                                         boost::json::storage_ptr memoire = reserve_grands_blocs());

// The body becomes the text argument without a copy (the arguments are
// built in its memory), or is passed as the command's bytes.
ResultatCommande executer_appel_corps(const TableCommandes& commandes, AppelCorps appel, boost::json::string corps);

// The JSON text answered to the page.
std::string reponse_appel_corps(const ResultatCommande& resultat);
// The answer to a part that did not complete its body.
std::string reponse_partie_recue();

}  // namespace korvel
