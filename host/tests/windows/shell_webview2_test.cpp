// The Windows window under wine, against a stand-in runtime of our own
// (faux_webview2.dll) installed where the updater records the real one.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/configuration.hpp"
#include "app/contexte.hpp"
#include "compression_test_outils.hpp"
#include "outils/aide_windows.hpp"
#include "platform/utf16_windows.hpp"
#include "shell/shell.hpp"
#include "shell/webview2/protocole.hpp"
#include "shell/webview2/shell_webview2.hpp"

namespace korvel {
namespace {

namespace fs = std::filesystem;
using plateforme::vers_utf16;

// installer_runtime records the runtime folder under this HKEY_CURRENT_USER key. SetUp and
// TearDown both delete it, so no test sees another test's runtime.
constexpr const wchar_t* cle_etat =
    L"Software\\Microsoft\\EdgeUpdate\\ClientState\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";

// Collects the error texts the shell would show, through the callback given to
// definir_afficheur_erreur; SetUp clears it.
std::vector<std::string> messages_montres;
void retenir(const std::string& texte) { messages_montres.push_back(texte); }

class ShellWebView2 : public ::testing::Test {
 protected:
  void SetUp() override {
    // The runtime's registry key is one for the whole user: one of these
    // tests at a time, across the processes ctest runs side by side.
    verrou_ = ::CreateMutexW(nullptr, FALSE, L"korvel-essai-webview2");
    ::WaitForSingleObject(verrou_, INFINITE);
    // A folder per test: a runtime loaded by an earlier test of this
    // process stays loaded, and its folder with it.
    static int numero = 0;
    // The name joins the process id and a counter, so this process's second test uses
    // korvel-webview2-<pid>-2.
    dossier_ = fs::temp_directory_path() /
               (L"korvel-webview2-" + std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(++numero));
    std::error_code ec;
    fs::remove_all(dossier_, ec);
    fs::create_directories(dossier_);
    // The DLL learns this path through KORVEL_FAUX_JOURNAL, read with GetEnvironmentVariableW, so
    // setting it here after start-up still reaches the DLL.
    journal_ = dossier_ / L"journal.txt";
    ::SetEnvironmentVariableW(L"KORVEL_FAUX_JOURNAL", journal_.c_str());
    ::SetEnvironmentVariableW(L"KORVEL_FAUX_REFUS", nullptr);
    ::RegDeleteTreeW(HKEY_CURRENT_USER, cle_etat);
    messages_montres.clear();
    webview2::definir_afficheur_erreur(retenir);

    // The entry holds the compressed bytes and their size, together with the uncompressed size of
    // page_.
    index_ = essai::compresser(page_);
    entrees_.push_back(
        {"/index.html", reinterpret_cast<const unsigned char*>(index_.data()), index_.size(), page_.size()});
    contexte_.ressources = TableRessources(entrees_);
    // echo returns its args object as the value, while echec always fails, so that both answer
    // forms get checked.
    contexte_.commandes.ajouter(
        "echo", [](const boost::json::object& args) { return ResultatCommande::succes(boost::json::value(args)); });
    contexte_.commandes.ajouter("echec",
                                [](const boost::json::object&) { return ResultatCommande::echec("Échec voulu"); });
    // An accented data folder checks that the user data path survives the trip through UTF-8.
    options_.dossier_donnees = dossier_ / L"donnees é";
  }
  void TearDown() override {
    webview2::definir_afficheur_erreur(nullptr);
    ::RegDeleteTreeW(HKEY_CURRENT_USER, cle_etat);
    ::SetEnvironmentVariableW(L"KORVEL_FAUX_JOURNAL", nullptr);
    ::SetEnvironmentVariableW(L"KORVEL_FAUX_REFUS", nullptr);
    // The loaded runtime stays for the process's life: its file cannot go.
    std::error_code ec;
    // The error_code form keeps teardown from throwing when the loaded runtime's file cannot be
    // removed.
    fs::remove_all(dossier_, ec);
    ::ReleaseMutex(verrou_);
    ::CloseHandle(verrou_);
  }

  // The runtime's folder layout: …\Application\<version>\EBWebView\x64\.
  void installer_runtime(const std::wstring& version) {
    // Version 120.0.2210.91 places the DLL at
    // <dossier_>\EdgeWebView\Application\120.0.2210.91\EBWebView\x64\EmbeddedBrowserWebView.dll,
    // and the registry value names the version folder.
    const auto racine = dossier_ / L"EdgeWebView" / L"Application" / version;
    fs::create_directories(racine / L"EBWebView" / L"x64");
    fs::copy_file(essai::chemin_aide_windows().parent_path() / KORVEL_FAUX_WEBVIEW2,
                  racine / L"EBWebView" / L"x64" / L"EmbeddedBrowserWebView.dll");
    HKEY cle = nullptr;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, cle_etat, 0, nullptr, 0, KEY_WRITE, nullptr, &cle, nullptr),
              ERROR_SUCCESS);
    // A REG_SZ size is given in bytes and includes the terminating null.
    const std::wstring valeur = racine.wstring();
    ::RegSetValueExW(cle, L"EBWebView", 0, REG_SZ, reinterpret_cast<const BYTE*>(valeur.c_str()),
                     static_cast<DWORD>((valeur.size() + 1) * sizeof(wchar_t)));
    ::RegCloseKey(cle);
  }

  // The command line holds only the program name, with argv ended by a null pointer.
  bool lancer() {
    int argc = 1;
    char nom[] = "korvel-vestora";
    char* valeurs[] = {nom, nullptr};
    char** argv = valeurs;
    return lancer_shell(argc, argv, contexte_, options_);
  }

  // Re-reads the file on every call; a missing journal gives no lines.
  std::vector<std::string> journal() const {
    std::ifstream f(journal_, std::ios::binary);
    std::vector<std::string> lignes;
    for (std::string l; std::getline(f, l);) lignes.push_back(l);
    return lignes;
  }
  bool contient(const std::string& ligne) const {
    const auto j = journal();
    return std::find(j.begin(), j.end(), ligne) != j.end();
  }

  HANDLE verrou_ = nullptr;
  fs::path dossier_, journal_;
  const std::string page_ = "<!doctype html><title>KORVEL</title>";
  std::string index_;
  std::vector<EntreeRessource> entrees_;
  ContexteApplication contexte_;
  OptionsShell options_;
};

TEST_F(ShellWebView2, DemarreEtSertLInterface) {
  installer_runtime(L"120.0.2210.91");
  const bool lance = lancer();
  const auto j = journal();
  std::string tout;
  for (const auto& l : j) tout += l + "\n";
  SCOPED_TRACE(tout);
  // If the start failed, the first shown message explains why.
  ASSERT_TRUE(lance) << (messages_montres.empty() ? std::string() : messages_montres.front());
  EXPECT_TRUE(messages_montres.empty());

  // Loader and window: the installed runtime, user data under the data folder.
  EXPECT_TRUE(contient("environnement type=0 donnees=" +
                       plateforme::vers_utf8((options_.dossier_donnees / L"webview").wstring())));
  // The shell must leave the webview user data folder in place under dossier_donnees.
  EXPECT_TRUE(fs::is_directory(options_.dossier_donnees / L"webview"));
  // The title and visibility are captured when the controller is requested, so the window must
  // already be shown at that point.
  EXPECT_TRUE(contient("fenetre \"KORVEL Vestora\" visible=1"));
  EXPECT_TRUE(contient("bornes non vides"));
  EXPECT_TRUE(contient("visible=1"));
  EXPECT_TRUE(contient("reglage messages=1"));
  EXPECT_TRUE(contient("reglage objets_hote=0"));
  EXPECT_TRUE(contient("reglage outils_dev=0"));
  EXPECT_TRUE(contient("script pont"));
  // The line ends with the context number the shell passed, 0 here.
  EXPECT_TRUE(contient("filtre https://vestora.korvel.example/* 0"));
  EXPECT_TRUE(contient("navigue https://vestora.korvel.example/index.html"));

  // Navigation policy.
  for (const char* permise :
       {"https://vestora.korvel.example/index.html", "https://vestora.korvel.example/#/commandes", "about:blank"})
    EXPECT_TRUE(contient(std::string("navigation ") + permise + " permise")) << permise;
  // Refused here are another host, plain http, a host that only starts with the origin, file: and
  // javascript:.
  for (const char* refusee :
       {"https://wa.me/33600000000", "http://vestora.korvel.example/index.html",
        "https://vestora.korvel.example.autre.example/", "file:///C:/Windows/win.ini", "javascript:alert(1)"})
    EXPECT_TRUE(contient(std::string("navigation ") + refusee + " refusee")) << refusee;
  // "refusee" means the shell set Handled, so no window was opened.
  EXPECT_TRUE(contient("nouvelle_fenetre refusee"));

  // Asset answers with their headers.
  const std::string politique = "Content-Security-Policy: " + std::string(configuration::politique_securite) +
                                "| X-Content-Type-Options: nosniff| Cache-Control: no-store";
  // index.html is served with its content type and the same security headers on every answer.
  EXPECT_TRUE(
      contient("ressource https://vestora.korvel.example/index.html 200 OK [Content-Type: text/html; "
               "charset=utf-8| " +
               politique + "] " + page_));
  // The query is ignored for the lookup, so /?x=1 serves the page just as /index.html does.
  EXPECT_TRUE(
      contient("ressource https://vestora.korvel.example/?x=1 200 OK [Content-Type: text/html; "
               "charset=utf-8| " +
               politique + "] " + page_));
  // An unknown path gets a 404 with a plain-text French message that quotes the path, and the
  // security headers are sent here too.
  EXPECT_TRUE(
      contient("ressource https://vestora.korvel.example/absent.js 404 Not Found [Content-Type: text/plain; "
               "charset=utf-8| " +
               politique + "] Ressource introuvable : /absent.js"));
  // ".." is not resolved: the path is looked up as given and not found.
  EXPECT_TRUE(
      contient("ressource https://vestora.korvel.example/../secret.txt 404 Not Found [Content-Type: "
               "text/plain; charset=utf-8| " +
               politique + "] Ressource introuvable : /../secret.txt"));

  // Bridge: answers carry the request's id; errors are French messages.
  EXPECT_TRUE(contient(R"(reponse {"id":1,"ok":true,"valeur":{"texte":"Modèle été"}})"));
  EXPECT_TRUE(contient(R"(reponse {"id":"deux","ok":false,"erreur":"Échec voulu"})"));
  EXPECT_TRUE(contient(R"(reponse {"id":3,"ok":false,"erreur":"Commande inconnue : inconnue"})"));
  EXPECT_TRUE(contient(R"(reponse {"id":4,"ok":false,"erreur":"Arguments de commande invalides"})"));
  // Messages from another origin, or from a host that only starts with the origin, get an answer
  // refusing the call.
  EXPECT_TRUE(contient(R"(reponse {"id":5,"ok":false,"erreur":"Page non autorisée à appeler l'application"})"));
  EXPECT_TRUE(contient(R"(reponse {"id":6,"ok":false,"erreur":"Page non autorisée à appeler l'application"})"));
  // Exactly six answers arrive, because the two messages without a usable id get none.
  EXPECT_EQ(std::count_if(j.begin(), j.end(), [](const std::string& l) { return l.rfind("reponse ", 0) == 0; }), 6);
  // The controller was closed once the window closed.
  EXPECT_TRUE(contient("controleur ferme"));
}

// With no runtime recorded, the start fails and shows exactly one message.
TEST_F(ShellWebView2, RuntimeAbsentOuTropAncien) {
  EXPECT_FALSE(lancer());
  ASSERT_EQ(messages_montres.size(), 1u);
  EXPECT_EQ(messages_montres[0], webview2::message_runtime_absent);

  messages_montres.clear();
  // This version is treated as too old and gets the same message as a missing runtime, and the
  // empty journal shows its DLL was never loaded.
  installer_runtime(L"85.0.564.0");
  EXPECT_FALSE(lancer());
  ASSERT_EQ(messages_montres.size(), 1u);
  EXPECT_EQ(messages_montres[0], webview2::message_runtime_absent);
  EXPECT_TRUE(journal().empty());  // the old runtime was never loaded
}

// KORVEL_FAUX_REFUS makes the DLL's entry point fail with E_ACCESSDENIED.
TEST_F(ShellWebView2, RuntimeQuiRefuse) {
  installer_runtime(L"120.0.2210.91");
  ::SetEnvironmentVariableW(L"KORVEL_FAUX_REFUS", L"1");
  EXPECT_FALSE(lancer());
  ASSERT_EQ(messages_montres.size(), 1u);
  EXPECT_EQ(messages_montres[0], webview2::message_demarrage_impossible(static_cast<long>(E_ACCESSDENIED)));
  // The refusal's HRESULT appears in hexadecimal in the message.
  EXPECT_NE(messages_montres[0].find("0x80070005"), std::string::npos);
}

}  // namespace
}  // namespace korvel
