// The vorel command: the caller of the commands table (commands.h), where
// serve, register, unregister and the operator's commands are listed. Every
// option of serve is also a key of the --config file (under [serve]); the
// command line wins over the file. An installed vorel reads its installed
// config file when --config names none (base/installation.h).
#include <CLI/CLI.hpp>
#include <string>

#include "base/installation.h"
#include "operators/commands.h"
#include "operators/failure_line.h"

namespace {

// One line for a config file's unknown key, in place of the parser's own.
int ConfigFailure(const CLI::ConfigError& e, const std::string& file) {
  const std::string extras = "INI was not able to parse ";
  std::string what = e.what();
  if (what.rfind(extras, 0) == 0) {
    // The parser names a key "section.key"; "section.++" opens a section.
    const std::string key = what.substr(extras.size());
    const auto dot = key.rfind('.');
    const std::string section = dot == std::string::npos ? "" : key.substr(0, dot);
    const std::string name = key.substr(dot + 1);
    if (name == "++") {
      what = "unknown section [" + section + "]";
    } else if (section.empty()) {
      what = "unknown key \"" + name + "\" (serve's options go under [serve])";
    } else {
      what = "unknown key \"" + name + "\" in [" + section + "]";
    }
  }
  vorel::operators::Failure() << "vorel: " << file << ": " << what << "\n";
  return e.get_exit_code();
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"vorel: the ZENTAK message board and its page host"};
  app.require_subcommand(1);
  app.allow_config_extras(CLI::config_extras_mode::error);
  CLI::Option* config = app.set_config(
      "--config", vorel::installation::ShippedConfig().string(),
      "Read options from this file (INI or TOML; serve's under [serve], whose data and "
      "connect-string every command takes)");
  const auto commands = vorel::operators::AddCommands(app);
  app.set_version_flag("--version", "vorel " VOREL_VERSION, "Print the version and exit");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ConfigError& e) {
    return ConfigFailure(e, config->as<std::string>());
  } catch (const CLI::ParseError& e) {
    return app.exit(e);
  }
  if (const auto code = commands->Run()) return *code;
  return 2;
}
