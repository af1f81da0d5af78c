/*
 * Registers or unregisters a module's classes in a chosen registry file. Run first names that file
 * through a process-wide setting, then loads the module and calls its entry for the change. The
 * order matters, because ChangeRegistration takes no registry argument and relies on the setting
 * made before.
 */
#include "operators/module_registration.h"

#include <CLI/CLI.hpp>
#include <iostream>

#include "base/setting_table.h"
#include "base/settings.h"
#include "com/object_factory.h"
#include "com/registry.h"
#include "operators/command.h"
#include "operators/failure_line.h"

namespace vorel::operators {
namespace {

namespace fs = std::filesystem;

class RegistrationCommand : public Command {
 public:
  RegistrationCommand(CLI::App& app, RegistryChange change) : change_(change) {
    app.add_option("--data", data_, "Data folder whose class registry is used")
        ->capture_default_str();
    app.add_option("--module", module_, "The module file")->capture_default_str();
  }

  int Run(CommandContext& context) override {
    ChooseRegistry(context.registry, data_);
    return ChangeRegistration(module_, change_);
  }

 private:
  const RegistryChange change_;
  std::string data_ = settings::DefaultText(settings::kData);
  std::string module_ = settings::DefaultText(settings::kModule);
};

}  // namespace

void ChooseRegistry(const std::string& registry, const fs::path& data) {
  // A registry named outright wins and data is then ignored; with none, a data folder "d" gives
  // "d/registry.ini".
  settings::Set(com::registry::kRegistryFileSetting,
                registry.empty() ? (data / "registry.ini").string() : registry);
}

int ChangeRegistration(const fs::path& module, RegistryChange change) {
  const bool unregister = change == RegistryChange::kUnregister;
  com::ModuleHandle handle;
  // A module that can't be loaded and one whose call fails both return 1; only the second message
  // carries a code.
  if (com::Failed(com::ModuleHandle::Load(module, &handle))) {
    Failure() << "vorel: cannot load the module " << module << "\n";
    return 1;
  }
  const com::HResult hr = unregister ? handle.UnregisterServer() : handle.RegisterServer();
  if (com::Failed(hr)) {
    Failure() << "vorel: " << (unregister ? "unregistering" : "registering") << " failed (0x"
              << std::hex << static_cast<unsigned>(hr) << ")\n";
    return 1;
  }
  // The success line goes to the error stream too, leaving standard output empty.
  std::cerr << "vorel: " << (unregister ? "unregistered " : "registered ") << module << " in "
            << com::registry::Location() << "\n";
  return 0;
}

std::unique_ptr<Command> MakeRegistrationCommand(CLI::App& app, RegistryChange change) {
  return std::make_unique<RegistrationCommand>(app, change);
}

}  // namespace vorel::operators
