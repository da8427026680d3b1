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

// Strips leading slashes, refuses any "..", looks the key up in the table, or
// else reads <secours>/<rest> from disk; nothing when neither has it.
std::optional<Ressource> lire_ressource(std::string_view chemin);
std::optional<Ressource> lire_ressource(TableRessources table, std::string_view chemin,
                                        const std::filesystem::path& secours);

std::optional<std::string> decompresser(const EntreeRessource& entree);
std::string type_contenu(std::string_view chemin);

}  // namespace korvel
