/*
 * Keeps the sessions list of WifiState as JSON objects and answers whether a device's bearer token
 * may act. A token is looked up by its SHA-256 digest, and a session that passes the checks gets
 * its activity time refreshed. Revoking only sets "revoquee", so the session stays listed and its
 * device can still read why it was refused. Entries are removed only when pruning or when making
 * room for a login. faire_place_session runs before a login appends its session at the end, which
 * keeps the list oldest first. A bounded list of applied operation ids is kept too.
 */
#include "lan/sessions.hpp"

#include <algorithm>

#include "lan/empreinte.hpp"
#include "lan/json_outils.hpp"

namespace korvel {

namespace {

// Time since the last accepted request; a session that never had one counts
// as idle since 1970.
std::uint64_t inactivite(const boost::json::object& session, std::uint64_t maintenant) {
  // A missing stamp returns the whole clock value, which is far past inactivite_max_ms for any
  // real time, so such a session is idle.
  const auto derniere = entier_non_signe_de(session, "derniere_activite_ms");
  if (!derniere) return maintenant;
  // A clock that went back gives 0 rather than wrapping to a huge idle time.
  return maintenant > *derniere ? maintenant - *derniere : 0;
}

bool revoquee(const boost::json::object& session) { return vrai_de(session, "revoquee"); }

void revoquer(boost::json::object& session) { session["revoquee"] = true; }

const boost::json::object* compte_par_id(const WifiState& etat, std::string_view id) {
  for (const auto& c : etat.comptes)
    if (c.is_object() && c.get_object().contains("id") && c.get_object().at("id").is_string() &&
        c.get_object().at("id").get_string() == id)
      return &c.get_object();
  return nullptr;
}

template <class Condition>
void revoquer_si(WifiState& etat, Condition condition) {
  for (auto& s : etat.sessions)
    if (s.is_object() && condition(s.get_object())) revoquer(s.get_object());
}

}  // namespace

bool session_active(const boost::json::object& session, std::uint64_t maintenant) {
  if (revoquee(session)) return false;
  const auto expire = entier_non_signe_de(session, "expire_le_ms");
  // A missing expiry counts as expired, and so does an expiry equal to now.
  if (!expire || *expire <= maintenant) return false;
  return inactivite(session, maintenant) <= inactivite_max_ms;
}

boost::json::array sessions_actives(const WifiState& etat, std::uint64_t maintenant) {
  boost::json::array actives;
  for (const auto& s : etat.sessions)
    if (s.is_object() && session_active(s.get_object(), maintenant)) actives.push_back(s);
  return actives;
}

Resultat<SessionValidee> valider_session(WifiState& etat, std::string_view jeton, std::uint64_t maintenant) {
  using R = Resultat<SessionValidee>;
  if (jeton.empty()) return R::echec("Jeton de session manquant.");

  // Every session is compared, so the time taken does not reveal which one matched.
  const std::string empreinte = sha256_hexa(jeton);
  // An index equal to the size means no match yet. The test in the loop keeps the first match, and
  // the loop never breaks early.
  std::size_t index = etat.sessions.size();
  for (std::size_t i = 0; i < etat.sessions.size(); ++i) {
    const auto& s = etat.sessions[i];
    if (!s.is_object()) continue;
    if (egal_temps_constant(texte_de(s.get_object(), "token"), empreinte) && index == etat.sessions.size()) index = i;
  }
  if (index == etat.sessions.size()) return R::echec("Session inconnue ou expirée.");

  auto& session = etat.sessions[index].get_object();
  // An already revoked session is refused without being written again. The checks below revoke it,
  // so later requests stop at this line.
  if (revoquee(session)) return R::echec("Session révoquée par le Propriétaire.");
  // Expired at the same instant the active-session rule stops listing it.
  if (entier_non_signe_de(session, "expire_le_ms").value_or(0) <= maintenant) {
    revoquer(session);
    return R::echec("Session expirée (durée maximale de 24 heures atteinte).");
  }
  if (inactivite(session, maintenant) > inactivite_max_ms) {
    revoquer(session);
    return R::echec("Session expirée après 5 minutes d'inactivité.");
  }
  // An unknown account refuses without revoking, unlike an inactive one.
  const auto* compte = compte_par_id(etat, texte_de(session, "compte_id"));
  if (!compte) return R::echec("Compte collaborateur introuvable.");
  if (!vrai_de(*compte, "actif")) {
    revoquer(session);
    return R::echec("Ce compte a été révoqué par le Propriétaire.");
  }
  // Each accepted request pushes the idle limit forward: a request at t allows the next until t +
  // 300 000 ms, while the 24-hour expiry stays fixed.
  session["derniere_activite_ms"] = maintenant;
  // The index points into etat.sessions and holds only until something erases from that list.
  return R::succes({index, *compte});
}

boost::json::object nouvelle_session(const boost::json::object& compte, std::string_view empreinte,
                                     std::string_view device_label, std::uint64_t maintenant,
                                     std::string_view appareil_id) {
  const auto role = texte_de(compte, "role");
  // The role defaults to "operateur" when the account has no role or its role is not text.
  const auto* valeur_role = compte.if_contains("role");
  boost::json::object session{
      {"token", empreinte},
      {"compte_id", texte_de(compte, "id")},
      {"identifiant", texte_de(compte, "identifiant")},
      {"nom_complet", texte_de(compte, "nom_complet")},
      {"role", (valeur_role && valeur_role->is_string()) ? role : std::string_view("operateur")},
      {"device_label", device_label},
      {"cree_le_ms", maintenant},
      {"derniere_activite_ms", maintenant},
      {"expire_le_ms", maintenant + duree_session_ms},
      {"revoquee", false},
  };
  if (!appareil_id.empty()) session["appareil_id"] = appareil_id;
  return session;
}

void revoquer_par_jeton(WifiState& etat, std::string_view jeton) {
  if (jeton.empty()) return;
  const std::string empreinte = sha256_hexa(jeton);
  // Every session carrying that digest is revoked, not just the first one.
  revoquer_si(etat, [&](const boost::json::object& s) { return egal_temps_constant(texte_de(s, "token"), empreinte); });
}

void revoquer_par_reference(WifiState& etat, std::string_view reference) {
  if (reference.empty()) return;
  const std::string empreinte = sha256_hexa(reference);
  revoquer_si(etat, [&](const boost::json::object& s) {
    const auto token = texte_de(s, "token");
    // Matches either the stored digest itself or the digest of a bearer token. A session with an
    // empty token never matches.
    return !token.empty() && (token == reference || token == empreinte);
  });
}

void revoquer_sans_compte_actif(WifiState& etat) {
  revoquer_si(etat, [&](const boost::json::object& s) {
    const auto* compte = compte_par_id(etat, texte_de(s, "compte_id"));
    // A session with no compte_id finds no account and is revoked too.
    return !compte || !vrai_de(*compte, "actif");
  });
}

void elaguer_sessions(WifiState& etat, std::uint64_t maintenant, std::size_t garder) {
  auto& s = etat.sessions;
  const auto morte_depuis_longtemps = [&](const boost::json::value& v) {
    // Values that are not objects are dropped here. After this pass every element is an object,
    // which the calls to get_object below rely on.
    if (!v.is_object()) return true;
    const auto& session = v.get_object();
    if (session_active(session, maintenant)) return false;
    const auto derniere = entier_non_signe_de(session, "derniere_activite_ms").value_or(0);
    // A dead session goes once its last activity is more than an hour old: one last seen at t is
    // removed when now > t + 3 600 000. With no stamp it counts from 0, so it goes at once.
    return maintenant > derniere && maintenant - derniere > oubli_session_ms;
  };
  s.erase(std::remove_if(s.begin(), s.end(), morte_depuis_longtemps), s.end());
  // Still too many: the oldest dead ones go, then the oldest of all.
  for (auto it = s.begin(); s.size() > garder && it != s.end();) {
    if (!session_active(it->get_object(), maintenant))
      it = s.erase(it);
    else
      ++it;
  }
  // If only live sessions are left, the oldest ones go: with garder 999 and 1003 live, the first 4
  // are erased.
  if (s.size() > garder) s.erase(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(s.size() - garder));
}

void faire_place_session(WifiState& etat, std::string_view compte_id, std::string_view appareil_id,
                         std::uint64_t maintenant) {
  auto& s = etat.sessions;
  const auto du_compte = [&](const boost::json::value& v) {
    return v.is_object() && texte_de(v.get_object(), "compte_id") == compte_id;
  };
  // Sessions from the same device go even when they are still live.
  if (!appareil_id.empty())
    s.erase(std::remove_if(s.begin(), s.end(),
                           [&](const boost::json::value& v) {
                             return du_compte(v) && texte_de(v.get_object(), "appareil_id") == appareil_id;
                           }),
            s.end());
  // The list runs oldest first.
  auto nombre = static_cast<std::size_t>(std::count_if(s.begin(), s.end(), du_compte));
  // Stops at sessions_par_compte_max - 1: an account holding 10 loses its oldest, which leaves
  // room for the new one.
  for (auto it = s.begin(); nombre >= sessions_par_compte_max && it != s.end();) {
    if (du_compte(*it)) {
      it = s.erase(it);
      --nombre;
    } else {
      ++it;
    }
  }
  // One below the maximum, so the session appended after this call still fits.
  elaguer_sessions(etat, maintenant, sessions_max - 1);
}

void noter_op_uuid(WifiState& etat, std::string op_uuid) {
  etat.applied_op_uuids.push_back(std::move(op_uuid));
  // Drops from the front: at 1001 entries the oldest one is erased, and the 1000 most recent stay.
  if (etat.applied_op_uuids.size() > op_uuids_max)
    etat.applied_op_uuids.erase(etat.applied_op_uuids.begin(),
                                etat.applied_op_uuids.end() - static_cast<std::ptrdiff_t>(op_uuids_max));
}

// A linear search over at most op_uuids_max entries.
bool op_uuid_applique(const WifiState& etat, std::string_view op_uuid) {
  return std::find(etat.applied_op_uuids.begin(), etat.applied_op_uuids.end(), op_uuid) !=
         etat.applied_op_uuids.end();
}

}  // namespace korvel
