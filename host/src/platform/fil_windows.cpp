#include <windows.h>
#include <process.h>

#include "platform/fil.hpp"

namespace korvel::plateforme {

namespace {
struct Travail {
  const std::function<void()>& tache;
  bool reussi = false;
};

// An exception must not leave the thread (that would end the process): it
// counts as a failure the caller handles.
unsigned __stdcall lancer(void* p) {
  auto* travail = static_cast<Travail*>(p);
  try {
    travail->tache();
    travail->reussi = true;
  } catch (...) {
  }
  return 0;
}
}  // namespace

bool executer_sur_fil(const std::function<void()>& tache, std::size_t taille_pile) {
  Travail travail{tache};
  // The size is the reservation, not a commitment of that much memory; the
  // C runtime's own start routine keeps its per-thread data right.
  const auto poignee = ::_beginthreadex(nullptr, static_cast<unsigned>(taille_pile), lancer, &travail,
                                        STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (poignee == 0) return false;
  const HANDLE fil = reinterpret_cast<HANDLE>(poignee);
  const bool fini = ::WaitForSingleObject(fil, INFINITE) == WAIT_OBJECT_0;
  ::CloseHandle(fil);
  return fini && travail.reussi;
}

}  // namespace korvel::plateforme
