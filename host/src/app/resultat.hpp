#pragma once
// Outcome of an operation that can fail with a French message for the page.
// Errors travel as values: nothing throws across the bridge or a thread.
#include <optional>
#include <string>
#include <utility>

namespace korvel {

template <class T>
class Resultat {
 public:
  static Resultat succes(T valeur) { return Resultat(std::move(valeur)); }
  static Resultat echec(std::string message) {
    Resultat r;
    r.erreur_ = std::move(message);
    return r;
  }

  [[nodiscard]] bool ok() const { return valeur_.has_value(); }
  explicit operator bool() const { return ok(); }
  const T& valeur() const& { return *valeur_; }
  T& valeur() & { return *valeur_; }
  T&& valeur() && { return std::move(*valeur_); }
  const std::string& erreur() const { return erreur_; }

 private:
  Resultat() = default;
  explicit Resultat(T v) : valeur_(std::move(v)) {}
  std::optional<T> valeur_;
  std::string erreur_;
};

// For operations that answer nothing when they succeed.
struct Rien {};

}  // namespace korvel
