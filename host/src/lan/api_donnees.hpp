#pragma once
// Routes of a signed-in secondary device: reading the records and changing them.
#include <array>
#include <string_view>

#include "lan/routes.hpp"

namespace korvel {

// The only tables a secondary device may write: the five workshop modules.
// Accounts, settings and anything else stay the principal's own.
inline constexpr std::array<std::string_view, 5> tables_modules = {
    "commandes_couture", "clientes_mesures", "catalogue_modeles", "stock_mercerie", "caisse_couture"};

ReponseHttp route_snapshot(ContexteApi& c);
ReponseHttp route_mutation(ContexteApi& c);

}  // namespace korvel
