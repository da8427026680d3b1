#pragma once
// A program the tests start the way the application starts a viewer: it
// inherits whatever the process lets a child inherit, and stays alive a
// minute (ended when this object goes).
namespace korvel::essai {

class ProgrammeEnfant {
 public:
  ProgrammeEnfant();
  ~ProgrammeEnfant();
  ProgrammeEnfant(const ProgrammeEnfant&) = delete;
  ProgrammeEnfant& operator=(const ProgrammeEnfant&) = delete;
  bool lance() const { return lance_; }

 private:
  bool lance_ = false;
  long long identifiant_ = 0;
  void* poignee_ = nullptr;
};

}  // namespace korvel::essai
