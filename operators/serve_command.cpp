// vorel serve: the board's page host. Its options are the rows of the
// table of settings (setting_options.h), also the keys of a config file's
// [serve]; it hands the module and the database layer theirs as process
// settings, registers the module when vorel.book is not, opens the board's
// database once and serves until a signal stops it.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "base/data_folder_lock.h"
#include "base/kept_memory.h"
#include "base/one_line.h"
#include "base/setting_table.h"
#include "base/settings.h"
#include "com/object_factory.h"
#include "com/registry.h"
#include "console/console.h"
#include "db/connection.h"
#include "db/connection_string.h"
#include "db/database_error.h"
#include "http/log_files.h"
#include "http/metrics_page.h"
#include "http/server.h"
#include "http/server_client_address.h"
#include "http/server_listen.h"
#include "store/schema_version.h"
#include "operators/board_access.h"
#include "operators/board_check.h"
#include "operators/board_log.h"
#include "operators/command.h"
#include "operators/failure_line.h"
#include "operators/module_registration.h"
#include "operators/search_index_build.h"
#include "operators/service_notify.h"
#include "operators/setting_options.h"

namespace vorel::operators {
namespace {

namespace fs = std::filesystem;

// `vorel serve` registers its module when vorel.book isn't registered, or is
// registered to a module file that is gone. A registry naming another module
// is served as it stands only when the registry was chosen by name; else
// serve refuses, rather than serve another build's module by surprise.
bool EnsureRegistered(const fs::path& own, bool registry_named) {
  com::Guid clsid;
  fs::path module;
  std::error_code ec;
  if (com::Succeeded(com::ClassIdFromProgId("vorel.book", &clsid)) &&
      com::Succeeded(com::ModulePathOf(clsid, &module)) && fs::exists(module, ec)) {
    if (fs::equivalent(module, own, ec)) return true;
    if (registry_named) {
      std::cerr << "vorel: vorel.book is registered to " << module << " (not " << own
                << "; `vorel register` makes it this one)\n";
      return true;
    }
    Failure() << "vorel: " << com::registry::Location() << " registers vorel.book to " << module
              << ", not this program's module " << own
              << "; `vorel register` makes it this one, --registry FILE serves it as it is\n";
    return false;
  }
  return ChangeRegistration(own, RegistryChange::kRegister) == 0;
}

// "http://127.0.0.1:8080/", "http://[::1]:8080/".
std::string Url(const std::string& address, unsigned short port) {
  const bool v6 = address.find(':') != std::string::npos;
  return "http://" + (v6 ? "[" + address + "]" : address) + ":" + std::to_string(port) + "/";
}

// Why the server cannot listen at an address and port, and what to do.
std::string CannotListen(const http::ListenError& e) {
  const std::string where = "cannot listen on " + e.address() + " port " + std::to_string(e.port());
  switch (e.code().value()) {
    case EADDRINUSE:
      return where + ": another program listens there; stop it, or give another --port";
    case EADDRNOTAVAIL:
      return where + ": no interface of this machine has that address; give one it has, with "
                     "--address";
    case EACCES:
      return where + ": a port below 1024 needs the capability CAP_NET_BIND_SERVICE; give a "
                     "port from 1024 up, with --port";
    default:
      return e.what();
  }
}

class ServeCommand : public Command {
 public:
  explicit ServeCommand(CLI::App& app) : values_(app) {}

  int Run(CommandContext& context) override {
    // Where it listens, then where it writes, before anything is made.
    try {
      http::CheckListenable(values_.Texts(settings::kAddress),
                            static_cast<unsigned short>(values_.WholeNumber(settings::kPort)));
      if (const std::optional<http::ListenAddress> metrics = MetricsAddress()) {
        if (metrics->port != 0 && metrics->port == values_.WholeNumber(settings::kPort)) {
          Failure() << "vorel: --metrics-address " << values_.Text(settings::kMetricsAddress)
                    << " is the board's port; the metrics take a port of their own\n";
          return 1;
        }
        http::CheckListenable({metrics->address}, metrics->port);
      }
      if (const std::optional<http::ListenAddress> admin = AdminAddress()) {
        http::CheckListenable({admin->address}, admin->port);
      }
    } catch (const http::ListenError& e) {
      Failure() << "vorel: " << CannotListen(e) << "\n";
      return 1;
    }
    const std::string given_data = values_.Text(settings::kData);
    std::error_code ec;
    fs::create_directories(given_data, ec);
    if (ec) {
      Failure() << "vorel: cannot make the data folder " << given_data << ": " << ec.message()
                << "\n";
      return 1;
    }
    const fs::path data = fs::canonical(given_data);
    if (const std::string line = UnwritableBoardLine(context.registry.empty() ? data : fs::path(),
                                                     DatabaseFile(data));
        !line.empty()) {
      Failure() << "vorel: " << line << "\n";
      return 1;
    }
    ChooseRegistry(context.registry, data);
    for (const settings::Setting* row : settings::kServeSettings) {
      if (!row->process_setting.empty())
        settings::Set(row->process_setting, values_.ProcessText(*row));
    }
    settings::Set(settings::kData.process_setting, data.string());
    if (!EnsureRegistered(fs::absolute(values_.Text(settings::kModule)),
                          !context.registry.empty())) {
      return 1;
    }
    KeptMemory::Process().SetBudget(
        static_cast<std::size_t>(values_.WholeNumber(settings::kCacheMb)) << 20);
    // Held shared while serving: a restore refuses while any server runs.
    std::optional<DataFolderLock> lock;
    if (!OpenTheBoard(data, lock)) return 1;
    // What a stop on a full disk left in the log; the board serves as well
    // with it there, so a start that cannot fold it goes on.
    FoldBoardLog(values_.Text(settings::kConnectString), DatabaseFile(data), "start");
    return Serve(data);
  }

 private:
  // The board's database file in `data`; empty for a board on a database
  // server (or a connection string that names neither, which opening says).
  fs::path DatabaseFile(const fs::path& data) const {
    try {
      const db::ConnectionTarget target =
          db::ParseConnectString(values_.Text(settings::kConnectString));
      if (target.provider != db::Provider::kPostgres) return db::DatabaseFileOf(target, data);
    } catch (const db::DatabaseError&) {
    }
    return {};
  }

  // Opens the board's database once, so a first start says where it is made.
  bool OpenTheBoard(const fs::path& data, std::optional<DataFolderLock>& lock) const {
    try {
      db::Connection connection;
      const std::string connect_string = values_.Text(settings::kConnectString);
      // (A database server's board has no file here to lock.)
      if (const fs::path database = DatabaseFile(data); !database.empty()) {
        if (!(lock = DataFolderLock::TryTake(database, LockMode::kShared))) {
          std::cerr << "vorel: a restore is under way on " << database.string() << "\n";
          return false;
        }
      }
      connection.Open(connect_string);
      connection.Close();
    } catch (const db::DatabaseError& e) {
      // (The detail never holds a password.)
      std::cerr << "vorel: cannot open the board's database: "
                << OnOneLine(std::string(e.what()) + " " + e.detail(), OneLine::kMessage) << "\n";
      return false;
    } catch (const std::exception& e) {
      Failure() << "vorel: cannot open the board's database: " << e.what() << "\n";
      return false;
    }
    return true;
  }

  // Where /metrics is served; nullopt when it is not.
  std::optional<http::ListenAddress> MetricsAddress() const {
    return http::ParseListenAddress(values_.Text(settings::kMetricsAddress));
  }

  // Where the moderators' console is served; nullopt when it is not.
  std::optional<http::ListenAddress> AdminAddress() const {
    return http::ParseListenAddress(values_.Text(settings::kAdminAddress));
  }

  // The moderators' console on its own listener, the board's own pages
  // linked at `board_url`.
  http::SideListener ConsoleListener(const http::ListenAddress& where,
                                     std::function<std::string()> board_url) const {
    console::ConsoleOptions options;
    options.connect_string = values_.Text(settings::kConnectString);
    options.limits.idle_seconds = std::int64_t{3600} * values_.WholeNumber(settings::kAdminIdleHours);
    options.limits.absolute_seconds =
        std::int64_t{86400} * values_.WholeNumber(settings::kAdminSessionDays);
    options.cookie_secure = values_.Flag(settings::kAdminCookieSecure);
    options.board_url = std::move(board_url);
    options.check = [connect_string = options.connect_string] {
      db::Connection db;
      db.Open(connect_string);
      Progress progress = Progress::Silent();
      const std::int64_t schema = store::SchemaVersion(db);
      return CheckText(schema, CheckBoard(db, progress));
    };
    auto console = std::make_shared<const console::Console>(std::move(options));
    // Its requests are logged as the board's are; every console page reads
    // and writes the board (its session at least), so all wait on the write pool.
    return {.address = where.address,
            .port = where.port,
            .handler = [console](const http::IncomingRequest& request) {
              return console->Handle(request);
            },
            .logs_requests = true,
            .may_wait = true};
  }

  int Serve(const fs::path& data) const {
    const std::vector<std::string>& addresses = values_.Texts(settings::kAddress);
    http::ServerOptions options;
    options.addresses = addresses;
    options.port = static_cast<unsigned short>(values_.WholeNumber(settings::kPort));
    options.site_dir = values_.Text(settings::kSite);
    options.data_dir = data;
    options.threads = values_.WholeNumber(settings::kThreads);
    options.stop_timeout = std::chrono::seconds(values_.WholeNumber(settings::kStopTimeout));
    std::vector<std::string> trusted;
    const std::vector<std::string>& ranges = values_.Texts(settings::kTrustedProxy);
    std::copy_if(ranges.begin(), ranges.end(), std::back_inserter(trusted),
                 [](const std::string& range) { return !range.empty(); });
    options.trusted_proxies = http::TrustedProxies(trusted);
    const std::optional<http::ListenAddress> metrics = MetricsAddress();
    if (metrics) {
      options.side_listeners.push_back({.address = metrics->address,
                                        .port = metrics->port,
                                        .handler = http::AnswerMetricsRequest,
                                        .logs_requests = false});
    }
    try {
      options.log_format = values_.Text(settings::kAccessLogFormat) == "json"
                               ? http::LogFormat::kJson
                               : http::LogFormat::kCombined;
      options.log = std::make_shared<http::LogFiles>(values_.Text(settings::kAccessLog), 2,
                                                     options.log_format);
    } catch (const std::system_error& e) {
      Failure() << "vorel: " << e.what() << "\n";
      return 1;
    }
    const http::Server* server_ready = nullptr;
    const std::optional<http::ListenAddress> admin = AdminAddress();
    if (admin) {
      // (A wildcard address is reached at the loopback's.)
      std::string board = addresses.empty() ? "127.0.0.1" : addresses.front();
      if (board == "0.0.0.0") board = "127.0.0.1";
      if (board == "::") board = "::1";
      options.side_listeners.push_back(
          ConsoleListener(*admin, [board, &server_ready] {
            std::string url = Url(board, server_ready ? server_ready->port() : 0);
            url.pop_back();
            return url;
          }));
    }
    options.on_ready = [&addresses, &server_ready, &metrics, &admin] {
      for (const std::string& address : addresses) {
        std::cout << "listening on " << Url(address, server_ready->port()) << "\n";
      }
      // The side listeners in the order made: the metrics', then the console's.
      std::size_t side = 0;
      if (metrics) {
        std::cout << "metrics on " << Url(metrics->address, server_ready->side_port(side++))
                  << "metrics\n";
      }
      if (admin) {
        std::cout << "console on " << Url(admin->address, server_ready->side_port(side++)) << "\n";
      }
      std::cout << std::flush;
      service::NotifyReady();
    };
    options.on_stop_signal = service::NotifyStopping;
    try {
      http::Server server(std::move(options));
      server_ready = &server;
      server.Start();
      // A board whose search index is not built yet (a first start) builds
      // it while serving; until then a search answers that it is prepared.
      const BackgroundSearchBuild search_build(values_.Text(settings::kConnectString));
      server.RunUntilSignalled();
    } catch (const http::ListenError& e) {
      Failure() << "vorel: " << CannotListen(e) << "\n";
      return 1;
    } catch (const std::exception& e) {
      Failure() << "vorel: cannot serve: " << e.what() << "\n";
      return 1;
    }
    com::FreeUnusedModules();
    return FoldBoardLog(values_.Text(settings::kConnectString), DatabaseFile(data), "stop") ? 0
                                                                                             : 1;
  }

  SettingValues values_;
};

}  // namespace

std::unique_ptr<Command> MakeServeCommand(CLI::App& app) {
  return std::make_unique<ServeCommand>(app);
}

}  // namespace vorel::operators
