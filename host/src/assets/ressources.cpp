/*
 * Serves interface files from a table kept in file-local state. definir_table_ressources stores
 * that table. lire_ressource strips the request path, checks it with chemin_interface_sur and
 * binary-searches the table, decompressing a hit with Brotli; on a miss it may read the same rest
 * under a fallback folder on disk. The two one-argument readers differ only in that folder: the
 * configured one, or none.
 */
#include "assets/ressources.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "app/configuration.hpp"
#include "assets/pourcent.hpp"

namespace korvel {

namespace {
// Empty until set, so every lookup misses; only the span is kept, so the entries must outlive
// every read.
TableRessources table_active;

bool finit_par(std::string_view s, std::string_view fin) {
  return s.size() >= fin.size() && s.substr(s.size() - fin.size()) == fin;
}
}  // namespace

void definir_table_ressources(TableRessources table) { table_active = table; }
TableRessources table_ressources() { return table_active; }

std::optional<std::string> decompresser(const EntreeRessource& entree) {
  std::string sortie(entree.taille, '\0');
  std::size_t taille = entree.taille;
  const auto r = BrotliDecoderDecompress(entree.taille_compressee, entree.donnees, &taille,
                                         reinterpret_cast<std::uint8_t*>(sortie.data()));
  // taille goes in as the room available and comes back as the bytes written; a failure, or any
  // size other than the recorded one, gives nothing.
  if (r != BROTLI_DECODER_RESULT_SUCCESS || taille != entree.taille) return std::nullopt;
  return sortie;
}

std::string type_contenu(std::string_view chemin) {
  // Shorter than ".js", the shortest listed ending, so nothing can match.
  if (chemin.size() < 3) return "application/octet-stream";
  std::string bas(chemin);
  // Endings compare in lower case, so "img/Logo.PNG" gets "image/png".
  std::transform(bas.begin(), bas.end(), bas.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  static constexpr std::pair<std::string_view, std::string_view> types[] = {
      {".html", "text/html; charset=utf-8"},
      {".js", "application/javascript; charset=utf-8"},
      {".mjs", "application/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".json", "application/json; charset=utf-8"},
      {".woff2", "font/woff2"},
      {".ico", "image/x-icon"},
  };
  for (const auto& [fin, type] : types)
    if (finit_par(bas, fin)) return std::string(type);
  return "application/octet-stream";
}

namespace {

bool forme_sure(std::string_view s) {
  if (s.empty() || s.front() == '/') return false;  // a root
  for (const char c : s)
    if (c == '\\' || c == ':' || c == '\0') return false;  // separator, drive or stream, end of a C string
  return s.find("..") == std::string_view::npos;
}

}  // namespace

bool chemin_interface_sur(std::string_view reste) {
  // Checked as received and once decoded: whoever reads the path next, a
  // file system call or a later decoder, sees nothing that leaves the folder.
  return forme_sure(reste) && forme_sure(decoder_pourcent(reste));
}

std::optional<Ressource> lire_ressource(TableRessources table, std::string_view chemin,
                                        const std::filesystem::path& secours) {
  // "//index.html" gives "index.html"; "/" or an empty path gives an empty rest, which forme_sure
  // refuses.
  const auto debut = chemin.find_first_not_of('/');
  const std::string_view reste = debut == std::string_view::npos ? std::string_view{} : chemin.substr(debut);
  // Before any path is built from it.
  if (!chemin_interface_sur(reste)) return std::nullopt;

  // The key and the disk path use the rest as received, not its decoded form, with one slash
  // before it as in the table's keys.
  const std::string cle = "/" + std::string(reste);
  const auto it = std::lower_bound(table.begin(), table.end(), cle,
                                   [](const EntreeRessource& e, const std::string& c) { return e.cle < c; });
  if (it != table.end() && it->cle == cle) {
    // An embedded file that fails to decompress is not looked for on disk.
    if (auto contenu = decompresser(*it)) return Ressource{std::move(*contenu), type_contenu(reste)};
    return std::nullopt;
  }
  if (secours.empty()) return std::nullopt;
  const auto fichier = secours / std::string(reste);
  std::error_code ec;
  // An error counts as absent, and a folder is refused.
  if (!std::filesystem::is_regular_file(fichier, ec)) return std::nullopt;
  std::ifstream f(fichier, std::ios::binary);
  if (!f) return std::nullopt;
  std::string contenu((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  // bad() only reports a read failure; reaching the end of the file sets other flags and still
  // succeeds.
  if (f.bad()) return std::nullopt;
  return Ressource{std::move(contenu), type_contenu(reste)};
}

std::optional<Ressource> lire_ressource(std::string_view chemin) {
  return lire_ressource(table_active, chemin, std::string(configuration::dossier_interface_secours));
}

std::optional<Ressource> lire_ressource_embarquee(std::string_view chemin) {
  return lire_ressource(table_active, chemin, {});
}

}  // namespace korvel
