#include <windows.h>

#include <string>

#include "outils/aide_windows.hpp"
#include "outils/enfant.hpp"

namespace korvel::essai {

// bInheritHandles, as the command interpreter and many viewers are started:
// every inheritable handle goes to the child.
ProgrammeEnfant::ProgrammeEnfant() {
  std::wstring ligne = L"\"" + chemin_aide_windows().wstring() + L"\" tenir 60";
  STARTUPINFOW demarrage{};
  demarrage.cb = sizeof demarrage;
  PROCESS_INFORMATION processus{};
  lance_ = ::CreateProcessW(nullptr, ligne.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr,
                            &demarrage, &processus);
  if (!lance_) return;
  ::CloseHandle(processus.hThread);
  poignee_ = processus.hProcess;
}

ProgrammeEnfant::~ProgrammeEnfant() {
  if (!lance_) return;
  ::TerminateProcess(poignee_, 0);
  ::WaitForSingleObject(poignee_, 10000);
  ::CloseHandle(poignee_);
}

}  // namespace korvel::essai
