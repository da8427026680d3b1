// Host side of scripts/bench-lan: times maj_snapshot_wifi on a large
// snapshot, then serves a workshop's worth of orders on loopback until its
// standard input closes.
//
// bench-lan-hote <index.html> <page marquée à écrire> <commandes servies> <fiches chronométrées> <dossier d'état>
//                [<snapshot servi, écrit ici>]
// Prints "maj_snapshot_ms <median> <min>", "octets_tirage …" (the bytes of a
// whole pull, a 304 and a delta after one changed order, then the last two
// as fractions of the first), then "PRET <port> <jeton>". The
// snapshot file lets a server in another process serve the same data; its
// account "gina" signs in with the PIN hash "banc".
#include <brotli/encode.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "app/commandes.hpp"
#include "app/utilitaires.hpp"
#include "lan/commandes_wifi.hpp"
#include "lan/empreinte.hpp"
#include "lan/fichiers_statiques.hpp"
#include "lan/reponse_http.hpp"
#include "lan/requete_http.hpp"
#include "lan/routes.hpp"
#include "lan/serveur.hpp"
#include "lan/sessions.hpp"

using namespace korvel;

namespace {

// An order as the interface stores it: its fields and its metadata.
boost::json::object commande_type(int i) {
  const auto n = std::to_string(i);
  return {{"id", "6f1c2a9e-0000-4000-8000-" + std::string(12 - std::min<std::size_t>(12, n.size()), '0') + n},
          {"numero_commande", "CMD-2026-" + n},
          {"date_commande", "12/01/2026"},
          {"date_livraison", "26/01/2026"},
          {"nom_cliente", "Cliente numéro " + n},
          {"telephone", "+221 77 000 00 00"},
          {"type_tenue", "Robe de cérémonie"},
          {"tissu", "Wax 6 yards"},
          {"montant_total", 45000 + i},
          {"avance", 20000},
          {"reste", 25000 + i},
          {"statut", "En cours"},
          {"observations", "Essayage prévu le vendredi, ourlet à reprendre."},
          {"op_uuid", "0b6e8d2c-1111-4000-8000-000000000000"},
          {"version_enregistrement", 2},
          {"cree_le", "2026-01-12T09:30:00.000Z"},
          {"modifie_le", "2026-01-13T17:45:12.345Z"},
          {"est_exemple", false},
          {"est_formation", false}};
}

std::string snapshot(int commandes) {
  boost::json::array liste;
  liste.reserve(static_cast<std::size_t>(commandes));
  for (int i = 0; i < commandes; ++i) liste.push_back(commande_type(i));
  boost::json::object s{
      {"app_nom", "KORVEL Vestora"},
      {"app_version", "1.0.1"},
      {"identifiant_paquet", "com.korvel.vestora"},
      {"structure", {{"nomOrganisme", "Atelier Awa Couture"}, {"devise", "FCFA"}}},
      {"comptes",
       {{{"id", "c1"}, {"identifiant", "gina"}, {"role", "gestionnaire"}, {"actif", true}, {"pin_hash_hex", "banc"}}}},
      {"invitations", boost::json::array()},
      {"tables", {{"commandes_couture", std::move(liste)}, {"clientes_mesures", boost::json::array()},
                  {"catalogue_modeles", boost::json::array()}, {"stock_mercerie", boost::json::array()},
                  {"caisse_couture", boost::json::array()}}},
      {"tombstones", boost::json::array()},
  };
  return boost::json::serialize(s);
}

std::string compresser(const std::string& brut) {
  std::string sortie(BrotliEncoderMaxCompressedSize(brut.size()) + 16, '\0');
  std::size_t taille = sortie.size();
  BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_MAX_WINDOW_BITS, BROTLI_MODE_TEXT, brut.size(),
                        reinterpret_cast<const uint8_t*>(brut.data()), &taille, reinterpret_cast<uint8_t*>(sortie.data()));
  sortie.resize(taille);
  return sortie;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6 && argc != 7) {
    std::cerr << "usage: bench-lan-hote <index.html> <page marquée> <commandes> <fiches chronométrées> <dossier> "
                 "[<snapshot écrit>]\n";
    return 2;
  }
  std::ifstream f(argv[1], std::ios::binary);
  const std::string index((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (index.empty()) {
    std::cerr << "index introuvable : " << argv[1] << "\n";
    return 2;
  }
  std::ofstream(argv[2], std::ios::binary) << marquer_index(index);

  // Served the way the executable serves it: Brotli, decompressed per request.
  const std::string index_br = compresser(index);
  const std::vector<EntreeRessource> table = {
      {"/index.html", reinterpret_cast<const unsigned char*>(index_br.data()), index_br.size(), index.size()}};

  WifiRuntime rt;
  rt.reglages->adresse_ecoute = "127.0.0.1";
  rt.reglages->sondes = {};
  const std::filesystem::path dossier = argv[5];
  rt.reglages->dossier_etat = [dossier] { return dossier; };
  rt.reglages->lire_fichier = [&table](std::string_view chemin) {
    return lire_ressource(table, chemin, "/nonexistent");
  };

  TableCommandes commandes;
  enregistrer_commandes_wifi(commandes, rt);

  // maj_snapshot_wifi as the bridge calls it: JSON text in, parse and apply.
  const boost::json::object grand{{"snapshotJson", snapshot(std::stoi(argv[4]))}};
  std::vector<double> durees;
  for (int i = 0; i < 15; ++i) {
    const auto debut = std::chrono::steady_clock::now();
    const auto r = commandes.executer("maj_snapshot_wifi", grand);
    durees.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - debut).count());
    if (!r.ok()) {
      std::cerr << r.erreur() << "\n";
      return 1;
    }
  }
  std::sort(durees.begin(), durees.end());
  std::printf("maj_snapshot_ms %.2f %.2f\n", durees[durees.size() / 2], durees.front());

  const std::string servi = snapshot(std::stoi(argv[3]));
  if (argc == 7) std::ofstream(argv[6], std::ios::binary) << servi;
  auto statut = demarrer_serveur(rt, 0, servi);
  if (!statut) {
    std::cerr << statut.erreur() << "\n";
    return 1;
  }
  const std::string jeton = generer_jeton();
  {
    std::lock_guard garde(*rt.verrou);
    rt.etat->sessions.push_back(
        nouvelle_session(rt.etat->comptes[0].as_object(), sha256_hexa(jeton), "banc", maintenant_ms()));
  }
  // The bytes a device pulls: the whole snapshot, the same revision again
  // (304), and what changed after the principal edited one order, as they
  // go on the wire (headers included).
  const auto octets = [&](std::string requete, std::string etiquettes) {
    RequeteHttp q;
    q.methode = "GET";
    q.chemin = "/api/wifi/snapshot";
    q.requete = std::move(requete);
    q.jeton = jeton;
    q.etiquettes = std::move(etiquettes);
    return ecrire_reponse(repondre(q, *rt.verrou, *rt.etat, *rt.reglages)).size();
  };
  std::uint64_t revision = 0;
  {
    std::lock_guard garde(*rt.verrou);
    revision = rt.etat->revision;
  }
  const auto entier = octets("", "");
  const auto inchange = octets("", "\"" + std::to_string(revision) + "\"");
  auto edite = boost::json::parse(servi).as_object();
  auto& commandes_servies = edite["tables"].as_object()["commandes_couture"].as_array();
  if (!commandes_servies.empty())
    commandes_servies[commandes_servies.size() / 2].as_object()["statut"] = "Livrée";
  (void)commandes.executer("maj_snapshot_wifi", {{"snapshotJson", boost::json::serialize(edite)}});
  const auto delta = octets("depuis=" + std::to_string(revision), "");
  // octets_tirage <whole> <304> <one order changed> <304/whole> <delta/whole>
  std::printf("octets_tirage %zu %zu %zu %.6f %.6f\n", entier, inchange, delta,
              static_cast<double>(inchange) / static_cast<double>(entier),
              static_cast<double>(delta) / static_cast<double>(entier));

  std::printf("PRET %d %s\n", statut.valeur().at("port").to_number<int>(), jeton.c_str());
  std::fflush(stdout);

  std::string ligne;
  while (std::getline(std::cin, ligne)) {
  }
  arreter_serveur(rt);
  return 0;
}
