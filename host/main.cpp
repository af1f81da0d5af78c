// The vorel command: `serve` runs the board's page host; `register` and
// `unregister` do what a registration tool does with the component module.
#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>
#include <string>

#include "host/com/object_factory.h"
#include "host/com/registry.h"
#include "host/db/connection.h"
#include "host/http/server.h"
#include "host/installation.h"
#include "host/settings.h"

namespace {

namespace fs = std::filesystem;
using vorel::com::HResult;

// Registers the module file; prints what happened; the exit code.
int RegisterModule(const fs::path& module, bool unregister) {
  vorel::com::ModuleHandle handle;
  if (vorel::com::Failed(vorel::com::ModuleHandle::Load(module, &handle))) {
    std::cerr << "vorel: cannot load the module " << module << "\n";
    return 1;
  }
  // One path serves both directions: only the call and the wording differ. Either way the module
  // has to load first, so a module file that is gone can't be unregistered through here.
  const HResult hr = unregister ? handle.UnregisterServer() : handle.RegisterServer();
  if (vorel::com::Failed(hr)) {
    std::cerr << "vorel: " << (unregister ? "unregistering" : "registering") << " failed (0x"
              << std::hex << static_cast<unsigned>(hr) << ")\n";
    return 1;
  }
  // Success is reported on stderr as well, so under `serve` stdout is left to the listening line.
  std::cerr << "vorel: " << (unregister ? "unregistered " : "registered ") << module << " in "
            << vorel::com::registry::Location() << "\n";
  return 0;
}

// `vorel serve` registers the module it ships with when vorel.book isn't
// registered, or is registered to a module file that is gone.
bool EnsureRegistered() {
  vorel::com::Guid clsid;
  fs::path module;
  std::error_code ec;
  // The order matters: clsid is filled by the first lookup and module by the second, and each step
  // runs only if the one before it succeeded. Any miss falls through to registering the shipped
  // module.
  if (vorel::com::Succeeded(vorel::com::ClassIdFromProgId("vorel.book", &clsid)) &&
      vorel::com::Succeeded(vorel::com::ModulePathOf(clsid, &module)) && fs::exists(module, ec)) {
    // Another build's module may be the registered one; say which serves.
    if (!fs::equivalent(module, vorel::installation::ShippedModule(), ec)) {
      // Only a notice: the registered module stays in use. An error in the comparison, such as no
      // module beside the program, also ends up here.
      std::cerr << "vorel: vorel.book is registered to " << module
                << " (not the module beside this "
                << "program; `vorel register` makes it this one)\n";
    }
    return true;
  }
  return RegisterModule(vorel::installation::ShippedModule(), false) == 0;
}

// The initial values are the command line's defaults: main binds the options straight to these
// fields, and capture_default_str shows what they hold at that point in the help.
struct ServeOptions {
  int port = 8080;
  // Loopback, so other machines can't connect unless --address names another interface.
  std::string address = "127.0.0.1";
  std::string data = "./data";
  std::string site = vorel::installation::ShippedSite().string();
  // Empty means that no replacement was given; Serve tests for that.
  std::string connect_string;
  int threads = 0;
  int stop_timeout = 10;
  int cookie_days = 365;
  std::string reply_author = "ZENTAK";
  std::string reply_mail = "webmaster@example.com";
};

// Returns the process's exit code: 0 after a signalled stop, 1 when any step before or during
// serving fails. The settings are stored first, because the registration and the database opening
// that follow may read them.
int Serve(const ServeOptions& o) {
  std::error_code ec;
  fs::create_directories(o.data, ec);
  if (ec) {
    std::cerr << "vorel: cannot make the data folder " << o.data << ": " << ec.message() << "\n";
    return 1;
  }
  // canonical needs an existing path, so it comes after the folder is made. The result is
  // absolute: "./data" started from /srv becomes /srv/data.
  const fs::path data = fs::canonical(o.data);
  vorel::settings::Set(vorel::db::kDataFolderSetting, data.string());
  // Left unset when empty, so an empty string never stands in for the component's own connection
  // string.
  if (!o.connect_string.empty()) vorel::settings::Set("vorel.book.ConnectString", o.connect_string);
  vorel::settings::Set("vorel.book.CookieDays", std::to_string(o.cookie_days));
  vorel::settings::Set("vorel.book.ReplyCardAuthor", o.reply_author);
  vorel::settings::Set("vorel.book.ReplyCardMail", o.reply_mail);
  if (!EnsureRegistered()) return 1;

  // Open the board's database once, so a first start says where it is made
  // (the component's own connection string names book.mdb: book.db here).
  try {
    // Opening it before the server exists also makes a bad connection string end the start with a
    // message, instead of showing up at the first page request.
    vorel::db::Connection connection;
    connection.Open(o.connect_string.empty()
                        ? std::string("Provider=Microsoft.Jet.OLEDB.4.0; Data Source=book.mdb")
                        : o.connect_string);
    connection.Close();
  } catch (const std::exception& e) {
    std::cerr << "vorel: cannot open the board's database: " << e.what() << "\n";
    return 1;
  }

  vorel::http::ServerOptions options;
  options.address = o.address;
  // The cast loses nothing, as main's range check keeps the port within 0 to 65535.
  options.port = static_cast<unsigned short>(o.port);
  options.site_dir = o.site;
  options.data_dir = data;
  options.threads = o.threads;
  options.stop_timeout = std::chrono::seconds(o.stop_timeout);
  try {
    vorel::http::Server server(std::move(options));
    server.Start();
    // The port is asked of the server, after Start, because with --port 0 the number is known only
    // then. The address comes from o, since options has been moved from. std::endl flushes, so a
    // program reading this line through a pipe gets it at once.
    std::cout << "listening on http://" << o.address << ":" << server.port() << "/" << std::endl;
    server.RunUntilSignalled();
  } catch (const std::exception& e) {
    std::cerr << "vorel: cannot serve: " << e.what() << "\n";
    return 1;
  }
  // The server went out of scope with the try block, so it is destroyed before modules are
  // unloaded.
  vorel::com::FreeUnusedModules();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"vorel: the ZENTAK message board and its page host"};
  app.require_subcommand(1);
  // Stays empty unless --registry is given, which is how the check after parsing tells an override
  // from the default.
  std::string registry;
  // default_str changes only the help text and stores nothing in the variable.
  app.add_option("--registry", registry, "The class registry file")
      ->default_str(vorel::com::registry::Location().string());

  ServeOptions serve;
  CLI::App* serve_cmd = app.add_subcommand("serve", "Serve the board over HTTP");
  serve_cmd->add_option("--port", serve.port, "Port to listen on (0 takes a free one)")
      ->capture_default_str()
      ->check(CLI::Range(0, 65535));
  serve_cmd->add_option("--address", serve.address, "Address to listen on")->capture_default_str();
  serve_cmd->add_option("--data", serve.data, "Folder of the board's database (made if missing)")
      ->capture_default_str();
  serve_cmd->add_option("--site", serve.site, "Folder of the site's static files")
      ->capture_default_str()
      ->check(CLI::ExistingDirectory);
  // The text shown as default is for the help only; serve.connect_string itself stays empty, and
  // Serve relies on that.
  serve_cmd
      ->add_option("--connect-string", serve.connect_string,
                   "Replaces the component's connection string as a whole")
      ->default_str(
          "Provider=Microsoft.Jet.OLEDB.4.0; Data Source=...\\book.mdb (book.db in --data)");
  serve_cmd->add_option("--threads", serve.threads, "Worker threads (0: one per core, at least 4)")
      ->capture_default_str();
  serve_cmd
      ->add_option("--stop-timeout", serve.stop_timeout,
                   "Seconds a stop waits for the connections under way before closing them")
      ->capture_default_str()
      ->check(CLI::NonNegativeNumber);
  serve_cmd
      ->add_option("--cookie-days", serve.cookie_days,
                   "Days the poster's cookie is kept after a save")
      ->capture_default_str()
      ->check(CLI::NonNegativeNumber);
  serve_cmd
      ->add_option("--reply-author", serve.reply_author,
                   "Author name in the reply cards' send-to-a-friend form")
      ->capture_default_str();
  serve_cmd
      ->add_option("--reply-mail", serve.reply_mail,
                   "E-mail address in the reply cards' send-to-a-friend form")
      ->capture_default_str();

  // Shared by register and unregister; only one of them can be chosen in a run, so their values
  // don't collide.
  std::string module = vorel::installation::ShippedModule().string();
  CLI::App* register_cmd = app.add_subcommand("register", "Register the component module");
  register_cmd->add_option("--module", module, "The module file")->capture_default_str();
  CLI::App* unregister_cmd = app.add_subcommand("unregister", "Unregister the component module");
  unregister_cmd->add_option("--module", module, "The module file")->capture_default_str();

  // The registry may be named before or after the subcommand.
  for (CLI::App* cmd : {serve_cmd, register_cmd, unregister_cmd}) {
    // Bound to the same variable as the option on app, so both positions end in one value.
    cmd->add_option("--registry", registry, "The class registry file")
        ->default_str(vorel::com::registry::Location().string());
  }

  // On a parse error, and also for --help, this macro returns from main with CLI11's exit code, so
  // nothing below runs.
  CLI11_PARSE(app, argc, argv);
  if (!registry.empty()) {
    // Has to come before the dispatch, since each subcommand goes on to use the registry.
    vorel::settings::Set(vorel::com::registry::kRegistryFileSetting, registry);
  }
  // A subcommand converts to true when it was given on the command line.
  if (*serve_cmd) return Serve(serve);
  if (*register_cmd) return RegisterModule(module, false);
  if (*unregister_cmd) return RegisterModule(module, true);
  // require_subcommand(1) already fails the parse when no subcommand is given, so this is reached
  // only if one is added without a branch above.
  return 2;
}
