// A program started from the application (a PDF viewer, the browser) must not
// inherit the server's sockets: holding the listener, it would keep the port
// after the server stopped, and phones would wait on a dead server.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "client_tcp.hpp"
#include "lan/etat.hpp"
#include "lan/serveur.hpp"
#include "platform/utf16_windows.hpp"

namespace korvel {
namespace {

using namespace std::chrono_literals;

// A child that inherits every inheritable handle, as CreateProcess with
// bInheritHandles does for the command interpreter and many viewers.
class Enfant {
 public:
  Enfant() {
    std::wstring ligne = L"\"" + plateforme::vers_utf16(KORVEL_AIDE_WINDOWS) + L"\" tenir 60";
    STARTUPINFOW demarrage{};
    demarrage.cb = sizeof demarrage;
    lance_ = ::CreateProcessW(nullptr, ligne.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr,
                              &demarrage, &processus_);
  }
  ~Enfant() {
    if (!lance_) return;
    ::TerminateProcess(processus_.hProcess, 0);
    ::WaitForSingleObject(processus_.hProcess, 10000);
    ::CloseHandle(processus_.hThread);
    ::CloseHandle(processus_.hProcess);
  }
  bool lance() const { return lance_; }

 private:
  PROCESS_INFORMATION processus_{};
  bool lance_ = false;
};

TEST(WindowsHeritage, UnProgrammeLanceNeGardePasLePort) {
  WifiRuntime rt;
  auto& r = *rt.reglages;
  r.adresse_ecoute = "127.0.0.1";
  r.sondes = {};
  r.dossier_etat = [] { return std::filesystem::path(); };
  auto statut = demarrer_serveur(rt, essai::port_libre(), "{}");
  ASSERT_TRUE(statut.ok()) << statut.erreur();
  const auto port = static_cast<std::uint16_t>(statut.valeur().at("port").to_number<int>());
  {
    // A connection being served while the program starts: its socket too.
    essai::Client pendant(port);
    ASSERT_TRUE(pendant.connecte());
    ASSERT_TRUE(essai::attendre_que([&] { return connexions_en_cours(rt) == 1; }));

    Enfant enfant;
    ASSERT_TRUE(enfant.lance());
    arreter_serveur(rt);
    // The child still runs: a listener it inherited would accept this.
    EXPECT_FALSE(essai::Client(port).connecte());
  }
}

}  // namespace
}  // namespace korvel
