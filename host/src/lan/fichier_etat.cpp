#include "lan/fichier_etat.hpp"

#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include "lan/json_outils.hpp"
#include "lan/sessions.hpp"

namespace korvel {

namespace {

// Data reaches the disk before the rename, or a power cut could still
// leave an empty file behind the new name.
bool ecrire_fichier(const std::filesystem::path& chemin, const std::string& contenu) {
#ifndef _WIN32
  const int fd = ::open(chemin.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  std::size_t ecrit = 0;
  bool ok = true;
  while (ok && ecrit < contenu.size()) {
    const auto n = ::write(fd, contenu.data() + ecrit, contenu.size() - ecrit);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else ecrit += static_cast<std::size_t>(n);
  }
  ok = ok && ::fsync(fd) == 0;
  return ::close(fd) == 0 && ok;
#else
  std::ofstream f(chemin, std::ios::binary | std::ios::trunc);
  f << contenu;
  f.flush();
  return static_cast<bool>(f);
#endif
}

}  // namespace

boost::json::object contenu_fichier_etat(const WifiState& etat) {
  boost::json::array uuids;
  for (const auto& u : etat.applied_op_uuids) uuids.emplace_back(u);
  return boost::json::object{
      {"applied_op_uuids", std::move(uuids)},
      {"revision", etat.revision},
      {"sessions", etat.sessions},
  };
}

void enregistrer_etat_wifi(const WifiState& etat, const ReglagesServeur& reglages) {
  try {
    const auto chemin = reglages.fichier_etat();
    if (chemin.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(chemin.parent_path(), ec);
    auto temporaire = chemin;
    temporaire += ".tmp";
    if (!ecrire_fichier(temporaire, serialiser(contenu_fichier_etat(etat)))) {
      std::filesystem::remove(temporaire, ec);
      return;
    }
    std::filesystem::rename(temporaire, chemin, ec);
    if (ec) std::filesystem::remove(temporaire, ec);
  } catch (...) {
    // A full disk or a missing folder must not break the request that saved.
  }
}

void restaurer_etat_wifi(WifiState& etat, const ReglagesServeur& reglages, std::uint64_t maintenant) {
  try {
    const auto chemin = reglages.fichier_etat();
    if (chemin.empty()) return;
    std::ifstream f(chemin, std::ios::binary);
    if (!f) return;
    const std::string texte((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    boost::system::error_code ec;
    boost::json::value v = boost::json::parse(texte, ec);
    if (ec || !v.is_object()) return;
    auto& contenu = v.get_object();

    if (auto* s = contenu.if_contains("sessions"); s && s->is_array()) {
      boost::json::array gardees;
      for (auto& session : s->get_array()) {
        if (!session.is_object()) continue;
        const auto& o = session.get_object();
        const auto expire = entier_non_signe_de(o, "expire_le_ms");
        if (!vrai_de(o, "revoquee") && expire && *expire > maintenant) gardees.push_back(std::move(session));
      }
      etat.sessions = std::move(gardees);
    }
    if (auto* u = contenu.if_contains("applied_op_uuids"); u && u->is_array()) {
      etat.applied_op_uuids.clear();
      for (const auto& e : u->get_array())
        if (e.is_string()) noter_op_uuid(etat, std::string(e.get_string()));
    }
    if (const auto r = entier_non_signe_de(contenu, "revision")) etat.revision = std::max(etat.revision, *r);
  } catch (...) {
    // Whatever the file holds, the server starts with what it has.
  }
}

}  // namespace korvel
