#include "app/reserve_blocs.hpp"

#include <algorithm>
#include <deque>
#include <mutex>
#include <new>
#include <unordered_map>

namespace korvel {

namespace {

// Every block from the system is at least this aligned: a block asked with
// a smaller alignment can serve any request of that class.
std::size_t classe(std::size_t alignement) {
  return std::max(alignement, std::size_t{__STDCPP_DEFAULT_NEW_ALIGNMENT__});
}

void* nouveau_bloc(std::size_t n, std::size_t alignement) {
  if (alignement > __STDCPP_DEFAULT_NEW_ALIGNMENT__) return ::operator new(n, std::align_val_t(alignement));
  return ::operator new(n);
}

void rendre_bloc(void* p, std::size_t alignement) {
  if (alignement > __STDCPP_DEFAULT_NEW_ALIGNMENT__)
    ::operator delete(p, std::align_val_t(alignement));
  else
    ::operator delete(p);
}

struct Bloc {
  void* adresse;
  std::size_t taille;
  std::size_t alignement;
};

}  // namespace

struct ReserveBlocs::Etat {
  std::size_t plafond;
  std::size_t seuil;
  mutable std::mutex verrou;
  std::deque<Bloc> gardes;  // oldest first
  std::size_t octets = 0;
  // A kept block may be larger than the request it serves: its real size comes back with it.
  std::unordered_map<void*, std::size_t> pretes;
};

ReserveBlocs::ReserveBlocs(std::size_t plafond, std::size_t seuil) : etat_(std::make_unique<Etat>()) {
  etat_->plafond = plafond;
  etat_->seuil = seuil;
}

ReserveBlocs::~ReserveBlocs() {
  for (const auto& b : etat_->gardes) rendre_bloc(b.adresse, b.alignement);
}

std::size_t ReserveBlocs::octets_gardes() const {
  std::lock_guard garde(etat_->verrou);
  return etat_->octets;
}

std::size_t ReserveBlocs::blocs_gardes() const {
  std::lock_guard garde(etat_->verrou);
  return etat_->gardes.size();
}

void* ReserveBlocs::do_allocate(std::size_t n, std::size_t alignement) {
  auto& e = *etat_;
  if (n < e.seuil) return nouveau_bloc(n, alignement);
  alignement = classe(alignement);
  {
    std::lock_guard garde(e.verrou);
    // The smallest kept block that fits, so a small request does not take the arena's block.
    auto choisi = e.gardes.end();
    for (auto it = e.gardes.begin(); it != e.gardes.end(); ++it)
      if (it->taille >= n && it->taille / 2 <= n && it->alignement == alignement &&
          (choisi == e.gardes.end() || it->taille < choisi->taille))
        choisi = it;
    if (choisi != e.gardes.end()) {
      const Bloc b = *choisi;
      e.gardes.erase(choisi);
      e.octets -= b.taille;
      e.pretes.emplace(b.adresse, b.taille);
      return b.adresse;
    }
  }
  void* p = nouveau_bloc(n, alignement);
  try {
    std::lock_guard garde(e.verrou);
    e.pretes.emplace(p, n);
  } catch (...) {
    rendre_bloc(p, alignement);
    throw;
  }
  return p;
}

void ReserveBlocs::do_deallocate(void* p, std::size_t n, std::size_t alignement) {
  auto& e = *etat_;
  if (n < e.seuil) return rendre_bloc(p, alignement);
  alignement = classe(alignement);
  std::lock_guard garde(e.verrou);
  const auto it = e.pretes.find(p);
  const std::size_t taille = it != e.pretes.end() ? it->second : n;
  if (it != e.pretes.end()) e.pretes.erase(it);
  if (taille > e.plafond) return rendre_bloc(p, alignement);
  try {
    e.gardes.push_back({p, taille, alignement});
  } catch (const std::bad_alloc&) {
    return rendre_bloc(p, alignement);
  }
  e.octets += taille;
  while (e.octets > e.plafond) {
    const Bloc ancien = e.gardes.front();
    e.gardes.pop_front();
    e.octets -= ancien.taille;
    rendre_bloc(ancien.adresse, ancien.alignement);
  }
}

boost::json::storage_ptr reserve_grands_blocs() {
  // Enough for the receive buffer and two arenas (the tables served and the
  // ones being parsed) of a snapshot of tens of thousands of records.
  static const boost::json::storage_ptr reserve =
      boost::json::make_shared_resource<ReserveBlocs>(std::size_t{96} << 20);
  return reserve;
}

}  // namespace korvel
