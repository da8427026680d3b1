// Fuzzes the request reader with the bytes cut into blocks of varying sizes,
// then routes whatever it accepts against a small seeded state, so the
// header, query and JSON handling behind it is exercised too.
//
// Input: the first byte picks the block sizes, the rest is the wire.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

#include <boost/json.hpp>

#include "lan/empreinte.hpp"
#include "lan/etat.hpp"
#include "lan/reponse_http.hpp"
#include "lan/requete_http.hpp"
#include "lan/routes.hpp"

namespace {

using namespace korvel;

constexpr std::uint64_t maintenant = 1'767'225'600'000;

// One account of each role, invitations and a session whose bearer token is
// "jeton", so seeds can reach the authenticated routes.
WifiState etat_de_depart() {
  WifiState e;
  e.comptes = boost::json::parse(R"([
    {"id":"c1","identifiant":"gina","role":"gestionnaire","sel_hex":"s","pin_hash_hex":"p","actif":true},
    {"id":"c2","identifiant":"paul","role":"operateur","sel_hex":"s","pin_hash_hex":"p","mot_de_passe_hash_hex":"m","premier_acces":true,"actif":true},
    {"id":"c3","identifiant":"lea","role":"lecteur","pin_hash_hex":"p","actif":false}])").as_array();
  e.invitations = boost::json::parse(R"([
    {"code":"111111","collaborateur_id":"c1","identifiant":"gina","expire_le_ms":1767226500000,"statut":"active"},
    {"code":"222222","collaborateur_id":"c9","identifiant":"paul","expire_le_ms":1,"statut":"active"}])").as_array();
  e.tables = boost::json::parse(R"({"commandes_couture":[{"id":"a","version_enregistrement":3}],"caisse_couture":7})").as_object();
  e.sessions.push_back(boost::json::object{{"token", sha256_hexa("jeton")}, {"compte_id", "c1"}, {"identifiant", "gina"},
                                           {"role", "gestionnaire"}, {"cree_le_ms", maintenant},
                                           {"derniere_activite_ms", maintenant}, {"expire_le_ms", maintenant + 1000},
                                           {"revoquee", false}});
  return e;
}

const ReglagesServeur& reglages() {
  static const ReglagesServeur r = [] {
    ReglagesServeur r;
    r.horloge = [] { return maintenant; };
    r.dossier_etat = [] { return std::filesystem::path(); };  // nothing written
    r.lire_fichier = [](std::string_view chemin) -> std::optional<Ressource> {
      if (chemin == "index.html") return Ressource{"<html><head></head></html>", "text/html; charset=utf-8"};
      return std::nullopt;
    };
    return r;
  }();
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  if (taille == 0) return 0;
  const std::size_t pas = 1 + donnees[0] % 16;  // 1..16, or whole blocks when 16
  const std::string_view fil(reinterpret_cast<const char*>(donnees) + 1, taille - 1);
  std::size_t position = 0;
  const auto requete = lire_requete([&](char* tampon, std::size_t n) {
    const std::size_t k = std::min({n, pas == 16 ? n : pas, fil.size() - position});
    std::copy_n(fil.data() + position, k, tampon);
    position += k;
    return k;
  });
  if (!requete) return 0;
  if (requete->corps.size() > requete->longueur || requete->longueur > corps_max + 1) __builtin_trap();

  static const WifiState depart = etat_de_depart();
  WifiState etat = depart;
  std::mutex verrou;
  const auto reponse = repondre(*requete, verrou, etat, reglages());
  const auto octets = ecrire_reponse(reponse, requete->methode == "HEAD");
  if (octets.rfind("HTTP/1.1 ", 0) != 0) __builtin_trap();
  // The lock must be free again whatever the route did.
  if (!verrou.try_lock()) __builtin_trap();
  verrou.unlock();
  return 0;
}
