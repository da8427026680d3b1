#include "lan/ecriture_etat.hpp"

#include <algorithm>
#include <condition_variable>
#include <string>
#include <vector>

#include "lan/fichier_etat.hpp"

namespace korvel {

namespace {
using namespace std::chrono_literals;
}

// What the writer's thread shares with its handle; the thread holds it too,
// so it never depends on the handle's lifetime.
struct EcritureEtat::Noyau {
  struct Attente {
    std::uint64_t numero;
    const void* boucle;
    std::function<void()> suite;
  };

  std::shared_ptr<std::mutex> verrou_etat;
  std::shared_ptr<WifiState> etat;
  std::shared_ptr<const ReglagesServeur> reglages;

  // Taken after the state's mutex, never before it.
  mutable std::mutex verrou;
  std::condition_variable signal;
  std::uint64_t demandee = 0;
  std::uint64_t ecrite = 0;
  std::uint64_t fichiers = 0;
  bool arret = false;
  std::vector<Attente> attentes;

  // One write of the state as it is now. False when the disk refused it.
  bool ecrire_une_fois() {
    const auto chemin = reglages->fichier_etat();
    std::uint64_t numero = 0;
    std::string texte;
    {
      std::lock_guard garde_etat(*verrou_etat);
      {
        std::lock_guard garde(verrou);
        numero = demandee;
      }
      if (!chemin.empty()) texte = texte_fichier_etat(*etat);
    }
    if (!chemin.empty()) {
      if (reglages->avant_ecriture_etat) reglages->avant_ecriture_etat(texte);
      if (!ecrire_fichier_etat(chemin, texte)) return false;
    }
    std::lock_guard garde(verrou);
    if (!chemin.empty()) fichiers += 1;
    ecrite = std::max(ecrite, numero);
    // Called under the lock, so forgetting a loop's waits also waits for
    // the one being handed over.
    std::vector<Attente> restent;
    for (auto& a : attentes) {
      if (a.numero > ecrite) {
        restent.push_back(std::move(a));
        continue;
      }
      try {
        a.suite();
      } catch (...) {
        // The waiting connection closes by its own timer.
      }
    }
    attentes = std::move(restent);
    signal.notify_all();
    return true;
  }

  void tourner() {
    auto pause = 100ms;
    std::unique_lock garde(verrou);
    for (;;) {
      signal.wait(garde, [&] { return arret || demandee > ecrite; });
      if (demandee <= ecrite) return;  // stopped with nothing left
      const bool dernier = arret;
      garde.unlock();
      const bool ok = ecrire_une_fois();
      garde.lock();
      if (ok) {
        pause = 100ms;
        continue;
      }
      if (dernier) return;
      // A full or missing disk: try again a little later; the waiting
      // answers are held back meanwhile, never sent unsaved.
      signal.wait_for(garde, pause, [&] { return arret; });
      pause = std::min<std::chrono::milliseconds>(pause * 2, 5s);
    }
  }
};

EcritureEtat::EcritureEtat(std::shared_ptr<std::mutex> verrou, std::shared_ptr<WifiState> etat,
                           std::shared_ptr<const ReglagesServeur> reglages)
    : noyau_(std::make_shared<Noyau>()) {
  noyau_->verrou_etat = std::move(verrou);
  noyau_->etat = std::move(etat);
  noyau_->reglages = std::move(reglages);
}

EcritureEtat::~EcritureEtat() {
  {
    std::lock_guard garde(noyau_->verrou);
    noyau_->arret = true;
  }
  noyau_->signal.notify_all();
  if (!fil_.joinable()) return;
  // The last handle may go with a connection released on the writer's own
  // thread: it then ends by itself, holding what it needs.
  if (fil_.get_id() == std::this_thread::get_id())
    fil_.detach();
  else
    fil_.join();
}

std::uint64_t EcritureEtat::demander() {
  std::lock_guard garde(noyau_->verrou);
  // Started at the first change, so a server never saving runs no thread.
  if (!fil_.joinable()) fil_ = std::thread([n = noyau_] { n->tourner(); });
  noyau_->demandee += 1;
  noyau_->signal.notify_all();
  return noyau_->demandee;
}

std::uint64_t EcritureEtat::derniere_demande() const {
  std::lock_guard garde(noyau_->verrou);
  return noyau_->demandee;
}

bool EcritureEtat::ecrite(std::uint64_t numero) const {
  std::lock_guard garde(noyau_->verrou);
  return noyau_->ecrite >= numero;
}

bool EcritureEtat::attendre(std::uint64_t numero, std::chrono::milliseconds delai) {
  std::unique_lock garde(noyau_->verrou);
  return noyau_->signal.wait_for(garde, delai, [&] { return noyau_->ecrite >= numero; });
}

bool EcritureEtat::quand_ecrite(std::uint64_t numero, const void* boucle, std::function<void()> suite) {
  std::lock_guard garde(noyau_->verrou);
  if (noyau_->ecrite >= numero) return false;
  noyau_->attentes.push_back({numero, boucle, std::move(suite)});
  return true;
}

void EcritureEtat::oublier(const void* boucle) {
  std::vector<Noyau::Attente> parties;
  {
    std::lock_guard garde(noyau_->verrou);
    auto& a = noyau_->attentes;
    const auto fin = std::stable_partition(a.begin(), a.end(), [&](const auto& x) { return x.boucle != boucle; });
    parties.assign(std::make_move_iterator(fin), std::make_move_iterator(a.end()));
    a.erase(fin, a.end());
  }
  // Released outside the lock: whatever they held may take it again.
}

std::shared_ptr<EcritureEtat> creer_ecriture_etat(std::shared_ptr<std::mutex> verrou, std::shared_ptr<WifiState> etat,
                                                  std::shared_ptr<const ReglagesServeur> reglages) {
  return std::make_shared<EcritureEtat>(std::move(verrou), std::move(etat), std::move(reglages));
}

std::uint64_t EcritureEtat::ecritures() const {
  std::lock_guard garde(noyau_->verrou);
  return noyau_->fichiers;
}

}  // namespace korvel
