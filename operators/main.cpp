// The vorel command: `serve` runs the board's page host; `register` and
// `unregister` do what a registration tool does with the component module.
// Every option of a command is also a key of the --config file (the
// command's under [serve] and so on); the command line wins over the file.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "com/object_factory.h"
#include "com/registry.h"
#include "base/data_folder_lock.h"
#include "db/connection.h"
#include "db/connection_string.h"
#include "db/database_error.h"
#include "db/postgres_driver.h"
#include "http/log_files.h"
#include "http/server.h"
#include "http/server_client_address.h"
#include "base/installation.h"
#include "base/kept_memory.h"
#include "operators/service_notify.h"
#include "base/settings.h"
#include "operators/commands.h"

namespace {

namespace fs = std::filesystem;
using vorel::com::HResult;

// Options of `vorel` itself, before or after the command.
struct GlobalOptions {
  std::string registry;  // empty: registry.ini in the command's data folder
};

struct ServeOptions {
  int port = 8080;
  std::vector<std::string> addresses = {"127.0.0.1"};
  std::string data = "./data";
  std::string site = vorel::installation::ShippedSite().string();
  std::string module = vorel::installation::ShippedModule().string();
  std::string connect_string;
  int statement_timeout = vorel::db::kDefaultStatementTimeoutMs;
  int threads = 0;
  int cache_mb = static_cast<int>(vorel::KeptMemory::kDefaultBudgetBytes >> 20);
  int stop_timeout = 10;
  int cookie_days = 365;
  std::string save_limit = "6/60";
  int max_links = 3;
  int address_days = 30;
  std::string reply_author = "ZENTAK";
  std::string reply_mail = "webmaster@example.com";
  std::string access_log;  // empty: standard error
  std::vector<std::string> trusted_proxies;
};

struct RegisterOptions {
  std::string data = "./data";
  std::string module = vorel::installation::ShippedModule().string();
};

// "COUNT/SECONDS", both whole numbers from 1, or "0".
CLI::Validator RateLimitText() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        const auto whole = [](std::string_view digits) {
          return !digits.empty() && digits.size() <= 9 && digits.front() != '0' &&
                 digits.find_first_not_of("0123456789") == std::string_view::npos;
        };
        const auto slash = text.find('/');
        if (text == "0" ||
            (slash != std::string::npos && whole(std::string_view(text).substr(0, slash)) &&
             whole(std::string_view(text).substr(slash + 1)))) {
          return {};
        }
        return "expected COUNT/SECONDS (such as 6/60) or 0, not \"" + text + "\"";
      },
      "COUNT/SECONDS");
}

// The options of `serve`: adding one is a line here and a member above.
void AddServeOptions(CLI::App& cmd, ServeOptions& o) {
  cmd.add_option("--port", o.port, "Port to listen on (0 takes a free one)")
      ->capture_default_str()
      ->check(CLI::Range(0, 65535));
  cmd.add_option("--address", o.addresses,
                 "Address to listen on; repeat it for several (\"::\" takes IPv6 only)")
      ->capture_default_str();
  cmd.add_option("--data", o.data,
                 "Folder of the board's database and class registry (made if missing)")
      ->capture_default_str()
      ->envname("STATE_DIRECTORY");
  cmd.add_option("--site", o.site, "Folder of the site's static files")
      ->capture_default_str()
      ->check(CLI::ExistingDirectory);
  cmd.add_option("--module", o.module, "The component module vorel.book is served from")
      ->capture_default_str()
      ->check(CLI::ExistingFile);
  cmd.add_option("--connect-string", o.connect_string,
                 "Replaces the component's connection string as a whole")
      ->default_str(
          "Provider=Microsoft.Jet.OLEDB.4.0; Data Source=...\\book.mdb (book.db in --data)");
  cmd.add_option("--statement-timeout", o.statement_timeout,
                 "Milliseconds a statement on a PostgreSQL server may take, the waits for the "
                 "writer lock and for a synchronous standby included (0: no limit)")
      ->capture_default_str()
      ->check(CLI::NonNegativeNumber);
  cmd.add_option("--threads", o.threads, "Worker threads (0: one per core, at least 4)")
      ->capture_default_str();
  cmd.add_option("--cache-mb", o.cache_mb,
                 "MiB for kept pages, their gzip forms and in-memory files (0 keeps none)")
      ->capture_default_str()
      ->check(CLI::Range(0, 1 << 20));
  cmd.add_option("--stop-timeout", o.stop_timeout,
                 "Seconds a stop waits for the connections under way before closing them")
      ->capture_default_str()
      ->check(CLI::NonNegativeNumber);
  cmd.add_option("--cookie-days", o.cookie_days, "Days the poster's cookie is kept after a save")
      ->capture_default_str()
      ->check(CLI::NonNegativeNumber);
  cmd.add_option("--save-limit", o.save_limit,
                 "Saves one client address may make in any SECONDS seconds, COUNT/SECONDS (0: no "
                 "limit)")
      ->capture_default_str()
      ->check(RateLimitText());
  cmd.add_option("--max-links", o.max_links,
                 "Web links (http://, https://, www.) allowed in an entry's topic and message")
      ->capture_default_str()
      ->check(CLI::NonNegativeNumber);
  cmd.add_option("--address-days", o.address_days,
                 "Days each entry's client address and time are kept, then erased")
      ->capture_default_str()
      ->check(CLI::PositiveNumber);
  cmd.add_option("--reply-author", o.reply_author,
                 "Author name in the reply cards' send-to-a-friend form")
      ->capture_default_str();
  cmd.add_option("--reply-mail", o.reply_mail,
                 "E-mail address in the reply cards' send-to-a-friend form")
      ->capture_default_str();
  cmd.add_option("--access-log", o.access_log,
                 "File of the access log (combined format; SIGHUP reopens it)")
      ->default_str("standard error");
  cmd.add_option("--trusted-proxy", o.trusted_proxies,
                 "Address or ADDR/BITS of a reverse proxy whose X-Forwarded-For names the "
                 "client; repeat it for several")
      ->check([](const std::string& range) -> std::string {
        if (range.empty()) return {};  // names none: the config file's default
        try {
          vorel::http::TrustedProxies{{range}};
          return {};
        } catch (const std::invalid_argument& e) {
          return e.what();
        }
      });
}

void AddRegisterOptions(CLI::App& cmd, RegisterOptions& o) {
  cmd.add_option("--data", o.data, "Data folder whose class registry is used")
      ->capture_default_str();
  cmd.add_option("--module", o.module, "The module file")->capture_default_str();
}

// Points the registry at the file named by --registry (or $VOREL_REGISTRY),
// else at registry.ini in `data`, one registry per installation.
void ChooseRegistry(const GlobalOptions& global, const fs::path& data) {
  vorel::settings::Set(
      vorel::com::registry::kRegistryFileSetting,
      global.registry.empty() ? (data / "registry.ini").string() : global.registry);
}

// Standard error, for a line that says why a command failed; on systemd's
// journal stream the line carries the error priority.
std::ostream& Failure() {
  static const bool journal = vorel::http::IsJournalStream(STDERR_FILENO);
  if (journal) std::cerr << "<3>";
  return std::cerr;
}

// Registers the module file; prints what happened; the exit code.
int RegisterModule(const fs::path& module, bool unregister) {
  vorel::com::ModuleHandle handle;
  if (vorel::com::Failed(vorel::com::ModuleHandle::Load(module, &handle))) {
    Failure() << "vorel: cannot load the module " << module << "\n";
    return 1;
  }
  const HResult hr = unregister ? handle.UnregisterServer() : handle.RegisterServer();
  if (vorel::com::Failed(hr)) {
    Failure() << "vorel: " << (unregister ? "unregistering" : "registering") << " failed (0x"
              << std::hex << static_cast<unsigned>(hr) << ")\n";
    return 1;
  }
  std::cerr << "vorel: " << (unregister ? "unregistered " : "registered ") << module << " in "
            << vorel::com::registry::Location() << "\n";
  return 0;
}

// `vorel serve` registers its module when vorel.book isn't registered, or is
// registered to a module file that is gone. A registry naming another module
// is served as it stands only when the registry was chosen by name; else
// serve refuses, rather than serve another build's module by surprise.
bool EnsureRegistered(const fs::path& own, bool registry_named) {
  vorel::com::Guid clsid;
  fs::path module;
  std::error_code ec;
  if (vorel::com::Succeeded(vorel::com::ClassIdFromProgId("vorel.book", &clsid)) &&
      vorel::com::Succeeded(vorel::com::ModulePathOf(clsid, &module)) && fs::exists(module, ec)) {
    if (fs::equivalent(module, own, ec)) return true;
    if (registry_named) {
      std::cerr << "vorel: vorel.book is registered to " << module << " (not " << own
                << "; `vorel register` makes it this one)\n";
      return true;
    }
    Failure() << "vorel: " << vorel::com::registry::Location() << " registers vorel.book to "
              << module << ", not this program's module " << own
              << "; `vorel register` makes it this one, --registry FILE serves it as it is\n";
    return false;
  }
  return RegisterModule(own, false) == 0;
}

// "http://127.0.0.1:8080/", "http://[::1]:8080/".
std::string Url(const std::string& address, unsigned short port) {
  const bool v6 = address.find(':') != std::string::npos;
  return "http://" + (v6 ? "[" + address + "]" : address) + ":" + std::to_string(port) + "/";
}

int Serve(const GlobalOptions& global, const ServeOptions& o) {
  std::error_code ec;
  fs::create_directories(o.data, ec);
  if (ec) {
    Failure() << "vorel: cannot make the data folder " << o.data << ": " << ec.message() << "\n";
    return 1;
  }
  const fs::path data = fs::canonical(o.data);
  ChooseRegistry(global, data);
  vorel::settings::Set(vorel::db::kDataFolderSetting, data.string());
  if (!o.connect_string.empty()) vorel::settings::Set("vorel.book.ConnectString", o.connect_string);
  vorel::settings::Set(vorel::db::kStatementTimeoutSetting, std::to_string(o.statement_timeout));
  vorel::settings::Set("vorel.book.CookieDays", std::to_string(o.cookie_days));
  vorel::settings::Set("vorel.book.SaveLimit", o.save_limit);
  vorel::settings::Set("vorel.book.MaxLinks", std::to_string(o.max_links));
  vorel::settings::Set("vorel.book.AddressDays", std::to_string(o.address_days));
  vorel::settings::Set("vorel.book.ReplyCardAuthor", o.reply_author);
  vorel::settings::Set("vorel.book.ReplyCardMail", o.reply_mail);
  if (!EnsureRegistered(fs::absolute(o.module), !global.registry.empty())) return 1;
  vorel::KeptMemory::Process().SetBudget(static_cast<std::size_t>(o.cache_mb) << 20);
  // Held shared while serving: a restore refuses while any server runs.
  std::optional<vorel::DataFolderLock> lock;

  // Open the board's database once, so a first start says where it is made
  // (the component's own connection string names book.mdb: book.db here).
  try {
    vorel::db::Connection connection;
    const std::string connect_string =
        o.connect_string.empty() ? "Provider=Microsoft.Jet.OLEDB.4.0; Data Source=book.mdb"
                                 : o.connect_string;
    // (A database server's board has no file here to lock.)
    const vorel::db::ConnectionTarget target = vorel::db::ParseConnectString(connect_string);
    if (target.provider != vorel::db::Provider::kPostgres) {
      const fs::path database = vorel::db::DatabaseFileOf(target, data);
      if (!(lock = vorel::DataFolderLock::TryTake(database, vorel::LockMode::kShared))) {
        std::cerr << "vorel: a restore is under way on " << database.string() << "\n";
        return 1;
      }
    }
    connection.Open(connect_string);
    connection.Close();
  } catch (const vorel::db::DatabaseError& e) {
    // (The detail never holds a password.)
    std::cerr << "vorel: cannot open the board's database: " << e.what() << " " << e.detail()
              << "\n";
    return 1;
  } catch (const std::exception& e) {
    Failure() << "vorel: cannot open the board's database: " << e.what() << "\n";
    return 1;
  }

  vorel::http::ServerOptions options;
  options.addresses = o.addresses;
  options.port = static_cast<unsigned short>(o.port);
  options.site_dir = o.site;
  options.data_dir = data;
  options.threads = o.threads;
  options.stop_timeout = std::chrono::seconds(o.stop_timeout);
  std::vector<std::string> trusted;
  std::copy_if(o.trusted_proxies.begin(), o.trusted_proxies.end(), std::back_inserter(trusted),
               [](const std::string& range) { return !range.empty(); });
  options.trusted_proxies = vorel::http::TrustedProxies(trusted);
  try {
    options.log = std::make_shared<vorel::http::LogFiles>(o.access_log);
  } catch (const std::system_error& e) {
    Failure() << "vorel: " << e.what() << "\n";
    return 1;
  }
  const vorel::http::Server* server_ready = nullptr;
  options.on_ready = [&o, &server_ready] {
    for (const std::string& address : o.addresses) {
      std::cout << "listening on " << Url(address, server_ready->port()) << "\n";
    }
    std::cout << std::flush;
    vorel::service::NotifyReady();
  };
  options.on_stop_signal = vorel::service::NotifyStopping;
  try {
    vorel::http::Server server(std::move(options));
    server_ready = &server;
    server.Start();
    server.RunUntilSignalled();
  } catch (const std::exception& e) {
    Failure() << "vorel: cannot serve: " << e.what() << "\n";
    return 1;
  }
  vorel::com::FreeUnusedModules();
  return 0;
}

int Register(const GlobalOptions& global, const RegisterOptions& o, bool unregister) {
  ChooseRegistry(global, o.data);
  return RegisterModule(o.module, unregister);
}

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
  Failure() << "vorel: " << file << ": " << what << "\n";
  return e.get_exit_code();
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"vorel: the ZENTAK message board and its page host"};
  app.require_subcommand(1);
  app.allow_config_extras(CLI::config_extras_mode::error);
  CLI::Option* config = app.set_config(
      "--config", "", "Read options from this file (INI or TOML; serve's under [serve])");

  GlobalOptions global;
  app.add_option("--registry", global.registry, "The class registry file")
      ->default_str("registry.ini in the data folder")
      ->envname("VOREL_REGISTRY");

  ServeOptions serve;
  CLI::App* serve_cmd = app.add_subcommand("serve", "Serve the board over HTTP");
  AddServeOptions(*serve_cmd, serve);
  RegisterOptions registration;
  CLI::App* register_cmd = app.add_subcommand("register", "Register the component module");
  AddRegisterOptions(*register_cmd, registration);
  CLI::App* unregister_cmd = app.add_subcommand("unregister", "Unregister the component module");
  AddRegisterOptions(*unregister_cmd, registration);
  // --config and --registry may also come after the command.
  for (CLI::App* cmd : {serve_cmd, register_cmd, unregister_cmd}) {
    cmd->fallthrough();
    cmd->footer("Options of vorel itself may follow: --config FILE, --registry FILE.\n");
  }
  const auto operator_commands = vorel::operators::AddCommands(app);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ConfigError& e) {
    return ConfigFailure(e, config->as<std::string>());
  } catch (const CLI::ParseError& e) {
    return app.exit(e);
  }
  if (const auto code = operator_commands->Run()) return *code;
  if (*serve_cmd) return Serve(global, serve);
  if (*register_cmd) return Register(global, registration, false);
  if (*unregister_cmd) return Register(global, registration, true);
  return 2;
}
