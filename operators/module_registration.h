// What `vorel serve`, `register` and `unregister` do with the class
// registry: choosing the registry file, and writing or removing the
// component module's classes in it. Used by the main thread.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace CLI {
class App;
}

namespace vorel::operators {

class Command;

enum class RegistryChange { kRegister, kUnregister };

// Points the registry at `registry` (--registry, or $VOREL_REGISTRY), or
// when that is empty at registry.ini in `data`: one registry per installation.
void ChooseRegistry(const std::string& registry, const std::filesystem::path& data);

// Registers or unregisters the module file in the chosen registry; prints
// what happened; the exit code.
int ChangeRegistration(const std::filesystem::path& module, RegistryChange change);

// The command that does `change` with its --data and --module.
std::unique_ptr<Command> MakeRegistrationCommand(CLI::App& app, RegistryChange change);

}  // namespace vorel::operators
