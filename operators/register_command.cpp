// vorel register [--data DIR] [--module FILE]: the component module's
// classes written in the class registry of the data folder (or the one
// --registry names), as a registration tool does.
#include "operators/command.h"
#include "operators/module_registration.h"

namespace vorel::operators {

std::unique_ptr<Command> MakeRegisterCommand(CLI::App& app) {
  return MakeRegistrationCommand(app, RegistryChange::kRegister);
}

}  // namespace vorel::operators
