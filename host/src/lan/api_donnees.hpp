#pragma once
// Routes of a signed-in secondary device: reading the records and changing them.
#include <array>
#include <cstddef>
#include <string_view>

#include "lan/routes.hpp"

namespace korvel {

// The only tables a secondary device may write: the five workshop modules.
// Accounts, settings and anything else stay the principal's own.
inline constexpr std::array<std::string_view, 5> tables_modules = {
    "commandes_couture", "clientes_mesures", "catalogue_modeles", "stock_mercerie", "caisse_couture"};

// A record sent by a device, serialised: past it the change is refused (413),
// so no record weighs on every snapshot, pull and state-file write.
inline constexpr std::size_t octets_fiche_max = 256 * 1024;

ReponseHttp route_snapshot(ContexteApi& c);
ReponseHttp route_mutation(ContexteApi& c);

}  // namespace korvel
