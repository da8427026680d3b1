#include "platform/arguments.hpp"

namespace korvel::plateforme {

// The system hands the bytes as they were given: UTF-8 on every desktop now.
std::vector<std::string> arguments_programme(int argc, char** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  return arguments;
}

}  // namespace korvel::plateforme
