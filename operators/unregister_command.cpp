// vorel unregister [--data DIR] [--module FILE]: the component module's
// classes removed from the class registry of the data folder (or the one
// --registry names).
#include "operators/command.h"
#include "operators/module_registration.h"

namespace vorel::operators {

std::unique_ptr<Command> MakeUnregisterCommand(CLI::App& app) {
  return MakeRegistrationCommand(app, RegistryChange::kUnregister);
}

}  // namespace vorel::operators
