#pragma once
#include <cstddef>
#include <functional>

namespace korvel::plateforme {

// Runs the task on a new thread with the given stack size and waits for it.
// False when the thread could not be created or the task threw.
bool executer_sur_fil(const std::function<void()>& tache, std::size_t taille_pile);

}  // namespace korvel::plateforme
