/*
 * Answers the account routes a device calls without a session, over the shared WifiState: the
 * server description, an account's salt, redeeming an invitation code, sign-in and sign-out.
 * Accounts and invitations are JSON objects matched by lowercased identifier or by code. The two
 * guessable routes consult the attempt limiters before any comparison and record failures on them.
 * A successful join only reserves the invitation; a sign-in that carries the same code consumes
 * it, may replace first-access credentials, and opens a session that stores the token's SHA-256
 * while the token itself goes back to the device.
 */
#include "lan/api_comptes.hpp"

#include "app/utilitaires.hpp"
#include "lan/empreinte.hpp"
#include "lan/json_outils.hpp"
#include "lan/parametres_url.hpp"
#include "lan/sessions.hpp"
#include "lan/tentatives.hpp"

#include <algorithm>

namespace korvel {

namespace {

// The caller passes an already lowercased identifier, and stored identifiers are lowercased for
// the comparison, so "ABC" and "abc" reach the same account. An empty identifier matches nothing,
// not even an account stored without one.
boost::json::object* chercher_compte(WifiState& etat, std::string_view identifiant_minuscule) {
  if (identifiant_minuscule.empty()) return nullptr;
  for (auto& c : etat.comptes)
    if (c.is_object() && minuscules(texte_de(c.get_object(), "identifiant")) == identifiant_minuscule)
      return &c.get_object();
  return nullptr;
}

// An account counts as having a password when its stored hash is non-empty.
bool a_mot_de_passe(const boost::json::object& compte) { return !texte_de(compte, "mot_de_passe_hash_hex").empty(); }

std::string_view role_ou_operateur(const boost::json::object& compte) {
  const auto* role = compte.if_contains("role");
  // Accounts without a string role are treated as operators.
  return (role && role->is_string()) ? texte_de(compte, "role") : std::string_view("operateur");
}

// The first n characters, never cutting a UTF-8 sequence.
std::string_view premiers_caracteres(std::string_view s, std::size_t n) {
  std::size_t i = 0;
  for (std::size_t compte = 0; i < s.size() && compte < n; ++compte) {
    // Counts code points: each lead byte advances one step, then its continuation bytes (10xxxxxx)
    // are skipped. With "aéb" and n = 2, i stops after the two bytes of é, so the result is "aé".
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
  }
  return s.substr(0, i);
}

// The device's own identifier: 1 to 64 of [A-Za-z0-9_-]; anything else is
// no identifier at all.
std::string_view appareil_de(const boost::json::object& corps) {
  const auto id = texte_de(corps, "appareil_id");
  if (id.empty() || id.size() > 64) return {};
  const auto permis = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  };
  // Any character outside the set voids the whole identifier rather than being trimmed away.
  return std::all_of(id.begin(), id.end(), permis) ? id : std::string_view();
}

}  // namespace

boost::json::object vue_compte(const boost::json::object& compte) {
  // The keys stay, emptied, so a device sees the same shape of account with no salt or hash in it.
  boost::json::object vue = compte;
  vue["sel_hex"] = "";
  vue["pin_hash_hex"] = "";
  vue["mot_de_passe_hash_hex"] = "";
  return vue;
}

ReponseHttp route_info(ContexteApi& c) {
  // Used when the structure has no string nomOrganisme.
  std::string_view nom = "Mon Entreprise";
  if (c.etat.structure.is_object()) {
    const auto* v = c.etat.structure.get_object().if_contains("nomOrganisme");
    if (v && v->is_string()) nom = texte_de(c.etat.structure.get_object(), "nomOrganisme");
  }
  return reponse_json(200, boost::json::object{{"mode_principal", true},
                                               {"app_nom", c.etat.app_nom},
                                               {"app_version", c.etat.app_version},
                                               {"structure_nom", nom},
                                               {"revision", c.etat.revision}});
}

ReponseHttp route_sel(ContexteApi& c) {
  // Read from the query string, percent-decoded, trimmed and lowercased so that it matches the way
  // chercher_compte compares.
  const std::string identifiant =
      minuscules(rogner(decoder_composant(parametre_requete(c.requete.requete, "identifiant"))));
  const auto* compte = chercher_compte(c.etat, identifiant);
  if (!compte) return reponse_erreur(404, "Identifiant collaborateur introuvable sur l'appareil maître.");
  // A revoked account is reported only after the unknown-identifier check.
  if (!vrai_de(*compte, "actif")) return reponse_erreur(403, "Ce compte a été révoqué par le Propriétaire.");
  return reponse_json(200, boost::json::object{{"ok", true},
                                               {"sel_hex", texte_de(*compte, "sel_hex")},
                                               {"a_mot_de_passe", a_mot_de_passe(*compte)},
                                               {"premier_acces", vrai_de(*compte, "premier_acces")}});
}

ReponseHttp route_rejoindre(ContexteApi& c) {
  // Codes are six digits, valid 15 minutes: guessing is slowed per address
  // and, since a Wi-Fi lets anyone take many addresses, across all of them.
  // While either wait runs every attempt is refused before any comparison,
  // the right code included: answering it would leave guessing unslowed.
  const std::string cle_adresse = "rejoindre:" + c.requete.adresse;
  constexpr std::string_view cle_serveur = "rejoindre";
  // The per-address key and the single server-wide key are checked together, and the longer wait
  // is the one reported.
  if (const auto attente = std::max(c.etat.tentatives.attente(cle_adresse, c.maintenant),
                                    c.etat.codes_invitation.attente(cle_serveur, c.maintenant)))
    return reponse_erreur(429, message_trop_de_tentatives(attente));
  const auto code = rogner(texte_de(c.corps, "code"));
  boost::json::object* invitation = nullptr;
  for (auto& i : c.etat.invitations)
    if (!code.empty() && i.is_object() && texte_de(i.get_object(), "code") == code) {
      invitation = &i.get_object();
      break;
    }
  if (!invitation) {
    c.etat.tentatives.echec(cle_adresse, c.maintenant);
    // The server-wide key is charged with the two LimiteurTentatives constants passed here, unlike
    // the per-address key.
    c.etat.codes_invitation.echec(cle_serveur, c.maintenant, LimiteurTentatives::codes_faux_libres,
                                  LimiteurTentatives::oubli_codes_ms);
    return reponse_erreur(404, "Code d'invitation introuvable sur l'appareil maître.");
  }
  // Invitations that are found but already used or expired are refused without counting a failed
  // attempt.
  if (texte_de(*invitation, "statut") == "consommee") return reponse_erreur(400, "Cette invitation a déjà été utilisée.");

  const auto expire = entier_non_signe_de(*invitation, "expire_le_ms");
  // A missing or zero expiry never expires; an expired invitation is marked "expiree" so that
  // later tries see it.
  if (expire && *expire != 0 && *expire < c.maintenant) {
    (*invitation)["statut"] = "expiree";
    c.etat.invitations_modifiees = true;
    return reponse_erreur(400, "Cette invitation de 15 minutes a expiré. Demandez-en une nouvelle au propriétaire.");
  }

  const auto collaborateur_id = texte_de(*invitation, "collaborateur_id");
  const std::string identifiant = minuscules(texte_de(*invitation, "identifiant"));
  const boost::json::object* compte = nullptr;
  for (const auto& v : c.etat.comptes) {
    if (!v.is_object()) continue;
    const auto& o = v.get_object();
    // Matched by the account id the invitation names or by its lowercased identifier; the first
    // account matching either one wins.
    if ((!collaborateur_id.empty() && texte_de(o, "id") == collaborateur_id) ||
        (!identifiant.empty() && minuscules(texte_de(o, "identifiant")) == identifiant)) {
      compte = &o;
      break;
    }
  }
  if (!compte) return reponse_erreur(404, "Compte collaborateur associé introuvable.");
  if (!vrai_de(*compte, "actif")) return reponse_erreur(403, "Ce compte collaborateur a été révoqué.");

  (*invitation)["statut"] = "reservee";
  c.etat.invitations_modifiees = true;
  // Unlike route_sel, this answer needs no identifier from the device: the code alone yields the
  // account's identifier and salt.
  return reponse_json(200, boost::json::object{{"ok", true},
                                               {"identifiant", texte_de(*compte, "identifiant")},
                                               {"nom_complet", texte_de(*compte, "nom_complet")},
                                               {"role", role_ou_operateur(*compte)},
                                               {"premier_acces", vrai_de(*compte, "premier_acces")},
                                               {"a_mot_de_passe", a_mot_de_passe(*compte)},
                                               {"sel_hex", texte_de(*compte, "sel_hex")}});
}

ReponseHttp route_connexion(ContexteApi& c) {
  const std::string identifiant = minuscules(rogner(texte_de(c.corps, "identifiant")));
  const auto code = rogner(texte_de(c.corps, "code_invite"));
  const auto* libelle = c.corps.if_contains("device_label");
  // A string label is cut to 80 code points without splitting a UTF-8 sequence; any other value
  // gets the default label.
  const std::string_view device_label = (libelle && libelle->is_string())
                                            ? premiers_caracteres(texte_de(c.corps, "device_label"), 80)
                                            : std::string_view("Appareil collaborateur");

  // Guessing is slowed per identifier and per address, before anything is compared.
  auto& tentatives = c.etat.tentatives;
  // The counter is keyed by the lowercased identifier, so case variants share one counter.
  const std::string cle_identifiant = "identifiant:" + identifiant;
  const std::string cle_adresse = "connexion:" + c.requete.adresse;
  if (const auto attente = std::max(tentatives.attente(cle_identifiant, c.maintenant),
                                    tentatives.attente(cle_adresse, c.maintenant)))
    return reponse_erreur(429, message_trop_de_tentatives(attente));
  const auto refuser = [&](std::string_view message) {
    tentatives.echec(cle_identifiant, c.maintenant);
    // The address key is charged with echecs_libres_adresse, while the identifier key uses the
    // limiter's default.
    tentatives.echec(cle_adresse, c.maintenant, LimiteurTentatives::echecs_libres_adresse);
    return reponse_erreur(401, message);
  };

  auto* compte = chercher_compte(c.etat, identifiant);
  // An unknown identifier counts as a failure, the same as a wrong secret.
  if (!compte) return refuser("Identifiant introuvable sur l'appareil maître.");
  // A revoked account answers 403 without charging either counter.
  if (!vrai_de(*compte, "actif"))
    return reponse_erreur(403, "Ce compte collaborateur a été révoqué par le Propriétaire.");

  // Both halves are always compared, and an account with a password gets one
  // answer for either, so a refusal never tells which half was right.
  const auto pin = texte_de(c.corps, "pin_hash_hex");
  // An empty PIN hash is refused outright instead of being compared with a stored one that might
  // also be empty.
  const bool pin_bon = !pin.empty() && egal_temps_constant(pin, texte_de(*compte, "pin_hash_hex"));
  // Without a stored password, the password half passes.
  const bool mdp_bon = !a_mot_de_passe(*compte) || egal_temps_constant(texte_de(c.corps, "mot_de_passe_hash_hex"),
                                                                       texte_de(*compte, "mot_de_passe_hash_hex"));
  if (!pin_bon || !mdp_bon)
    return refuser(a_mot_de_passe(*compte) ? "Code PIN ou mot de passe incorrect." : "Code PIN incorrect.");
  // Only the identifier's counter is cleared; the address keeps its recorded failures.
  tentatives.succes(cle_identifiant);

  if (vrai_de(*compte, "premier_acces")) {
    const auto sel = texte_de(c.corps, "nouveau_sel_hex");
    const auto nouveau_pin = texte_de(c.corps, "nouveau_pin_hash_hex");
    const auto nouveau_mdp = texte_de(c.corps, "nouveau_mdp_hash_hex");
    // All three replacements are required. This refusal comes after the counter was cleared and
    // before any session exists.
    if (sel.empty() || nouveau_pin.empty() || nouveau_mdp.empty())
      return reponse_erreur(400,
                            "Premier accès : vous devez définir votre nouveau mot de passe personnel (6+ "
                            "caractères) et votre nouveau PIN à 6 chiffres.");
    (*compte)["sel_hex"] = sel;
    (*compte)["pin_hash_hex"] = nouveau_pin;
    (*compte)["mot_de_passe_hash_hex"] = nouveau_mdp;
    (*compte)["premier_acces"] = false;
    c.etat.comptes_modifies = true;
  }

  if (!code.empty()) {
    bool consommee = false;
    // Every invitation carrying this code is consumed, whichever account it was issued for.
    for (auto& i : c.etat.invitations)
      if (i.is_object() && texte_de(i.get_object(), "code") == code) {
        i.get_object()["statut"] = "consommee";
        consommee = true;
      }
    if (consommee) c.etat.invitations_modifiees = true;
  }

  const std::string jeton = generer_jeton();
  // Empty when appareil_id was missing or invalid; both calls below receive it as it is.
  const auto appareil = appareil_de(c.corps);
  faire_place_session(c.etat, texte_de(*compte, "id"), appareil, c.maintenant);
  // Only the token's SHA-256 is kept in the session; the token itself leaves only in this answer.
  c.etat.sessions.push_back(nouvelle_session(*compte, sha256_hexa(jeton), device_label, c.maintenant, appareil));
  demander_ecriture(c);
  return reponse_json(200, boost::json::object{{"ok", true},
                                               {"token", jeton},
                                               {"compte", vue_compte(*compte)},
                                               {"structure", c.etat.structure},
                                               {"revision", c.etat.revision}});
}

ReponseHttp route_deconnexion(ContexteApi& c) {
  // The answer is ok whether or not the token named a session; nothing from the revocation is
  // checked.
  revoquer_par_jeton(c.etat, c.requete.jeton);
  demander_ecriture(c);
  return reponse_json(200, boost::json::object{{"ok", true}});
}

}  // namespace korvel
