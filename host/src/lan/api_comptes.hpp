#pragma once
// Routes a secondary device uses before and around its session: what the
// server is, an account's salt, joining with a code, signing in and out.
#include "lan/routes.hpp"

namespace korvel {

ReponseHttp route_info(ContexteApi& c);
ReponseHttp route_sel(ContexteApi& c);
ReponseHttp route_rejoindre(ContexteApi& c);
ReponseHttp route_connexion(ContexteApi& c);
ReponseHttp route_deconnexion(ContexteApi& c);

// Copy of an account without its salt and hashes.
boost::json::object vue_compte(const boost::json::object& compte);

}  // namespace korvel
