#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "app/utilitaires.hpp"
#include "platform/fichier_atomique.hpp"

namespace korvel::plateforme {

namespace {

Resultat<Rien> echec(int erreur) { return Resultat<Rien>::echec(std::strerror(erreur)); }

bool tout_ecrire(int fd, std::string_view contenu) {
  while (!contenu.empty()) {
    const auto n = ::write(fd, contenu.data(), contenu.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    contenu.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

Resultat<Rien> ecrire_fichier_atomique(const std::filesystem::path& cible, std::string_view contenu, bool prive) {
  // A name of its own per write, so two saves of the same file never share
  // a temporary file.
  auto temporaire = cible.parent_path() / ("." + cible.filename().string() + "." + generer_jeton().substr(0, 12) + ".tmp");
  const int fd = ::open(temporaire.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, prive ? 0600 : 0666);
  if (fd < 0) return echec(errno);
  // On disk before the rename: a power cut must not swap the previous file
  // for an empty one.
  const bool ecrit = tout_ecrire(fd, contenu) && ::fsync(fd) == 0;
  const int erreur = errno;
  const bool ferme = ::close(fd) == 0;
  if (!ecrit || !ferme) {
    const int e = ecrit ? errno : erreur;
    ::unlink(temporaire.c_str());
    return echec(e);
  }
  if (::rename(temporaire.c_str(), cible.c_str()) != 0) {
    const int e = errno;
    ::unlink(temporaire.c_str());
    return echec(e);
  }
  // The rename lives in the folder: flush it too. Some file systems refuse
  // to sync a folder; the content itself is already safe then.
  const auto dossier = cible.parent_path().empty() ? std::filesystem::path(".") : cible.parent_path();
  const int d = ::open(dossier.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (d >= 0) {
    (void)::fsync(d);
    ::close(d);
  }
  return Resultat<Rien>::succes({});
}

}  // namespace korvel::plateforme
