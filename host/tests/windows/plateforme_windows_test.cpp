// The Windows forms of the platform layer, run under wine by `make test`.
#include <windows.h>
// after windows.h, which they need
#include <knownfolders.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "outils/aide_windows.hpp"
#include "platform/aleatoire.hpp"
#include "platform/chemins.hpp"
#include "platform/fil.hpp"
#include "platform/ouvreur.hpp"
#include "platform/utf16_windows.hpp"

namespace korvel::plateforme {
namespace {

namespace fs = std::filesystem;

TEST(PlateformeWindows, TexteUtf8EtUtf16) {
  const std::string texte = "Modèle d'été — Aïcha ✓ 𝄞";
  const std::wstring large = vers_utf16(texte);
  EXPECT_EQ(large, L"Modèle d'été — Aïcha ✓ 𝄞");
  EXPECT_EQ(vers_utf8(large), texte);
  EXPECT_EQ(vers_utf16(""), L"");
  // A broken sequence is replaced, not a reason to lose the rest.
  EXPECT_EQ(vers_utf16("a\xC3(b"), L"a\uFFFD(b");
}

TEST(PlateformeWindows, OctetsAleatoires) {
  std::array<unsigned char, 64> a{}, b{};
  octets_aleatoires(a.data(), a.size());
  octets_aleatoires(b.data(), b.size());
  EXPECT_NE(a, b);
  EXPECT_NE(a, (std::array<unsigned char, 64>{}));
}

// Deep enough to overflow Windows' default 1 MiB stack, not 8 MiB.
int profondeur(int n) {
  volatile char cadre[16 * 1024];
  cadre[0] = static_cast<char>(n);
  return n == 0 ? cadre[0] : profondeur(n - 1) + cadre[0] - static_cast<char>(n) + 1;
}

TEST(PlateformeWindows, FilAvecGrandePile) {
  int resultat = -1;
  EXPECT_TRUE(executer_sur_fil([&] { resultat = profondeur(256); }, 8u * 1024u * 1024u));  // about 4 MiB deep
  EXPECT_EQ(resultat, 256);
  EXPECT_FALSE(executer_sur_fil([] { throw std::runtime_error("échec"); }, 8u * 1024u * 1024u));
}

fs::path dossier_connu(REFKNOWNFOLDERID id) {
  PWSTR chemin = nullptr;
  fs::path p;
  if (SUCCEEDED(::SHGetKnownFolderPath(id, 0, nullptr, &chemin))) p = std::wstring(chemin);
  ::CoTaskMemFree(chemin);
  return p;
}

// The shell's Documents folder wins over %USERPROFILE%\Documents: they differ
// when Documents was moved (to OneDrive, to another drive).
TEST(PlateformeWindows, DossiersConnusAvantLEnvironnement) {
  const auto documents = dossier_connu(FOLDERID_Documents);
  ASSERT_FALSE(documents.empty());
  wchar_t ancien[32768];
  const DWORD n = ::GetEnvironmentVariableW(L"USERPROFILE", ancien, 32768);
  ::SetEnvironmentVariableW(L"USERPROFILE", L"C:\\profil-deplace");
  const auto choisi = dossier_documents();
  ::SetEnvironmentVariableW(L"USERPROFILE", n ? ancien : nullptr);
  EXPECT_EQ(choisi, documents);

  const auto donnees = dossier_donnees_app();
  EXPECT_EQ(donnees, dossier_connu(FOLDERID_LocalAppData) / L"KORVEL" / L"com.korvel.vestora");
}

fs::path dossier_essai(const std::wstring& nom) {
  auto d = fs::temp_directory_path() / (nom + L"-" + std::to_wstring(::GetCurrentProcessId()));
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}

std::string lire(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// The target reaches the shell as one UTF-16 string: no command interpreter
// reads it, so `&`, `^`, `%`, quotes and accents stay what they are. (The
// shell itself expands a %NAME% that names a variable, as `cmd` would too;
// saved file names cannot hold a `%`.)
TEST(PlateformeWindows, OuvreurSansInterpreteur) {
  const auto dossier = dossier_essai(L"korvel-ouvreur é & 100% ^ 'x'");
  const auto programme = dossier / L"aide & ^ été (1).exe";
  fs::copy_file(essai::chemin_aide_windows(), programme);
  const std::string cible = vers_utf8(programme.wstring());

  const auto r = ouvrir_avec_application_par_defaut(cible);
  ASSERT_TRUE(r.ok()) << r.erreur();
  // The program writes its own path when it starts; it has 30 s to do so.
  const auto marque = dossier / L"ouvert.txt";
  for (int i = 0; i < 300 && !fs::exists(marque); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(fs::exists(marque)) << "le programme n'a pas été lancé";
  EXPECT_EQ(lire(marque), cible);
  fs::remove_all(dossier);
}

TEST(PlateformeWindows, OuvreurCibleAbsente) {
  const auto dossier = dossier_essai(L"korvel-ouvreur-absent");
  const auto r = ouvrir_avec_application_par_defaut(vers_utf8((dossier / L"absent é.pdf").wstring()));
  ASSERT_FALSE(r.ok());
  EXPECT_FALSE(r.erreur().empty());
  // The system's text, in UTF-8, without a trailing line break.
  EXPECT_EQ(vers_utf8(vers_utf16(r.erreur())), r.erreur());
  EXPECT_NE(r.erreur().back(), '\n');
  fs::remove_all(dossier);
}

// Arguments come from the UTF-16 command line: the ANSI `argv` turns what its
// code page cannot hold into "?", and a --donnees folder named with it could
// not even be created.
TEST(PlateformeWindows, ArgumentsEnUtf8) {
  const auto dossier = dossier_essai(L"korvel-arguments");
  const auto programme = dossier / L"aide.exe";
  fs::copy_file(essai::chemin_aide_windows(), programme);
  const auto donnees = dossier / L"Données d'été ✓ Ярослава 𝄞";
  const std::wstring ligne = L"\"" + programme.wstring() + L"\" arguments --donnees \"" + donnees.wstring() +
                             L"\" --donnees=Œuvre \"deux mots\" \"\"";
  std::wstring modifiable = ligne;
  STARTUPINFOW demarrage{};
  demarrage.cb = sizeof demarrage;
  PROCESS_INFORMATION processus{};
  ASSERT_TRUE(::CreateProcessW(nullptr, modifiable.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                               &demarrage, &processus));
  ASSERT_EQ(::WaitForSingleObject(processus.hProcess, 30000), WAIT_OBJECT_0);
  DWORD code = 1;
  ::GetExitCodeProcess(processus.hProcess, &code);
  ::CloseHandle(processus.hThread);
  ::CloseHandle(processus.hProcess);
  EXPECT_EQ(code, 0u) << "le dossier --donnees n'a pas pu être créé";

  EXPECT_EQ(lire(dossier / L"arguments.txt"),
            "--donnees\n" + vers_utf8(donnees.wstring()) + "\n--donnees=Œuvre\ndeux mots\n\n");
  EXPECT_TRUE(fs::is_directory(donnees));
  fs::remove_all(dossier);
}

}  // namespace
}  // namespace korvel::plateforme
