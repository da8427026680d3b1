#pragma once
// Interface files compiled into the executable, Brotli-compressed, looked up
// by exact key ("/index.html") and decompressed on every read.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace korvel {

struct EntreeRessource {
  std::string_view cle;                  // "/assets/index-abc.js"
  const unsigned char* donnees;          // Brotli stream, shared by identical files
  std::size_t taille_compressee;
  std::size_t taille;                    // size once decompressed
};

// Sorted by key, so lookups are a binary search.
using TableRessources = std::span<const EntreeRessource>;

struct Ressource {
  std::string contenu;
  std::string type;
};

// The table the executable serves from; set once at start-up.
void definir_table_ressources(TableRessources table);
TableRessources table_ressources();

// Strips leading slashes, refuses any rest that could name something else
// than a file under the interface (chemin_interface_sur), looks the key up in
// the table, or else reads <secours>/<rest> from disk when a fallback folder
// is given; nothing when neither has it.
std::optional<Ressource> lire_ressource(std::string_view chemin);
std::optional<Ressource> lire_ressource(TableRessources table, std::string_view chemin,
                                        const std::filesystem::path& secours);
// The embedded table only: what other devices on the network may read.
std::optional<Ressource> lire_ressource_embarquee(std::string_view chemin);

// A request path's rest (leading slashes removed) is safe when neither it nor
// its percent-decoded form has a root, a drive, a ':' (drive, stream or
// device), a backslash, a NUL or a ".." anywhere, so joining it to a folder
// stays in that folder under Windows' rules as under POSIX'.
bool chemin_interface_sur(std::string_view reste);

std::optional<std::string> decompresser(const EntreeRessource& entree);
std::string type_contenu(std::string_view chemin);

}  // namespace korvel
