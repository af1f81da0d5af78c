/*
 * Ties a static table of subcommands to the command line and runs the one that was named. The
 * constructor of Commands walks the table, adds a subcommand with its shared options and lets the
 * entry's factory bind the rest; this has to happen before the command line is parsed. Run then
 * fills in board options the user left out from those of serve, and RunOne opens what the entry's
 * need calls for, calls the command and turns exceptions into one line and an exit code. The board
 * commands share a single set of options, which the Board is built from.
 */
#include "operators/commands.h"

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "base/one_line.h"
#include "base/setting_table.h"
#include "db/connection_pool.h"
#include "db/database_error.h"
#include "operators/command.h"
#include "operators/operator_error.h"
#include "store/message_table.h"

namespace vorel::operators {
namespace {

struct CommandEntry {
  const char* name;
  const char* summary;
  // Decides which shared options the subcommand gets, whether Ctrl-C is caught, and what RunOne
  // opens before the command runs.
  BoardNeed need;
  std::unique_ptr<Command> (*make)(CLI::App& app);
};

// Commands keeps pointers to these rows, which stay valid because the table has static storage. A
// row named serve must be present, since the constructor looks it up and the other commands borrow
// its settings.
constexpr CommandEntry kCommands[] = {
    {"serve", "Serve the board over HTTP", BoardNeed::kClassRegistry, &MakeServeCommand},
    {"register", "Register the component module", BoardNeed::kClassRegistry,
     &MakeRegisterCommand},
    {"unregister", "Unregister the component module", BoardNeed::kClassRegistry,
     &MakeUnregisterCommand},
    {"backup", "Copy the board's database to FILE, also while it is served",
     BoardNeed::kExistingFile, &MakeBackupCommand},
    {"check", "Check the board's database, its version row, keys and experience counts",
     BoardNeed::kOpenBoard, &MakeCheckCommand},
    {"restore",
     "Put a backup FILE in place of the board's file (no server running), or into an empty board "
     "on a database server",
     BoardNeed::kFileName, &MakeRestoreCommand},
    {"export", "Write every entry as JSON Lines to FILE or standard output", BoardNeed::kOpenBoard,
     &MakeExportCommand},
    {"import", "Add the entries of FILE (JSON Lines, or a legacy table's CSV) in one transaction",
     BoardNeed::kFileName, &MakeImportCommand},
    {"posts", "List the newest entries with where they were posted from",
     BoardNeed::kModeratedBoard, &MakePostsCommand},
    {"search", "List the entries that hold the words, as the board's search finds them",
     BoardNeed::kModeratedBoard, &MakeSearchCommand},
    {"hide", "Hide entries: their cards show a placeholder, their place stays",
     BoardNeed::kModeratedBoard, &MakeHideCommand},
    {"unhide", "Show hidden entries again", BoardNeed::kModeratedBoard, &MakeUnhideCommand},
    {"purge", "Hide every entry posted from a client address", BoardNeed::kModeratedBoard,
     &MakePurgeCommand},
    {"ban", "Add, list or remove bans of addresses, names, mail addresses and words",
     BoardNeed::kModeratedBoard, &MakeBanCommand},
    {"moderator", "Add, list or remove the moderators of the console, or change a password",
     BoardNeed::kMadeBoard, &MakeModeratorCommand},
    {"moderation-log", "List the newest records of the moderation log",
     BoardNeed::kModeratedBoard, &MakeModerationLogCommand},
    {"reindex", "Build the board's search index afresh", BoardNeed::kModeratedBoard,
     &MakeReindexCommand},
    {"copy", "Copy a board into an empty one, between SQLite and PostgreSQL either way",
     BoardNeed::kOwnDatabases, &MakeCopyCommand},
};

// Whether a command with that need gets a connection to the board: on a
// server, the commands that work on the board's file work through one.
bool OpensTheBoard(BoardNeed need, bool server) {
  // With a board in a file, restore and import (kFileName) and backup (kExistingFile) get no open
  // connection and work from the file's path; on a server the same three commands get one.
  switch (need) {
    case BoardNeed::kFileName:
    case BoardNeed::kExistingFile:
      return server;
    case BoardNeed::kOpenBoard:
    case BoardNeed::kModeratedBoard:
    case BoardNeed::kMadeBoard:
      return true;
    case BoardNeed::kOwnDatabases:
    case BoardNeed::kClassRegistry:
      return false;
  }
  return false;
}

// The exit code of a command stopped by Ctrl-C, as a shell reports SIGINT.
constexpr int kStoppedExitCode = 130;

class Commands : public OperatorCommands {
 public:
  explicit Commands(CLI::App& app) {
    app.add_option("--registry", registry_, "The class registry file")
        ->default_str("registry.ini in the data folder")
        ->envname("VOREL_REGISTRY");
    for (const CommandEntry& entry : kCommands) {
      CLI::App* sub = app.add_subcommand(entry.name, entry.summary);
      // These commands bring their own --data, and CLI11 refuses a second option of the same name
      // on one subcommand, so the shared pair is added to the others alone.
      if (entry.need == BoardNeed::kClassRegistry) {
        sub->footer("Options of vorel itself may follow: --config FILE, --registry FILE.\n");
      } else {
        // These subcommands all bind the same options_, so RunOne can build the Board without
        // knowing which command was named.
        sub->add_option("--data", options_.data, "Folder of the board's database")
            ->capture_default_str();
        sub->add_option("--connect-string", options_.connect_string,
                        "Names the database as `serve --connect-string` does");
      }
      sub->fallthrough();  // --config and --registry may follow the command
      // The factory runs after the shared options are in place, and the command it makes is kept
      // here because its own options point into it. The subcommand itself belongs to app, which
      // must outlive this object.
      added_.push_back({&entry, sub, entry.make(*sub)});
    }
    // Can be looked up only after the loop, when the serve subcommand exists.
    serve_ = app.get_subcommand("serve");
  }

  std::optional<int> Run() override {
    for (Added& added : added_) {
      if (!added.app->parsed()) continue;
      // Has to come before RunOne, which builds the Board from options_.
      if (added.entry->need != BoardNeed::kClassRegistry) TakeServesBoard(*added.app);
      return RunOne(added);
    }
    return std::nullopt;
  }

 private:
  struct Added {
    const CommandEntry* entry;
    CLI::App* app;
    std::unique_ptr<Command> command;
  };

  // The board is the one `vorel serve` would serve: what the command was
  // given wins, then the config file's [serve] keys, then (for the data
  // folder) the variable serve reads.
  void TakeServesBoard(const CLI::App& command) {
    // The two settings are settled apart from each other: with --data given and --connect-string
    // not, the folder stays as given while the connect string may still come from serve.
    for (const settings::Setting* row : {&settings::kData, &settings::kConnectString}) {
      const std::string option = "--" + std::string(row->key);
      if (command.get_option(option)->count() > 0) continue;
      // The row's address tells which of the two strings to fill, so a third setting in this list
      // would need a choice of its own here.
      std::string& value = row == &settings::kData ? options_.data : options_.connect_string;
      const CLI::Option* serves = serve_->get_option(option);
      const char* variable =
          row->environment.empty() ? nullptr : std::getenv(std::string(row->environment).c_str());
      // A value serve holds goes before the variable. An empty variable counts as unset, and when
      // neither gives anything the value keeps its default.
      if (serves->count() > 0) {
        value = serves->as<std::string>();
      } else if (variable != nullptr && *variable != '\0') {
        value = variable;
      }
    }
  }

  int RunOne(Added& added) {
    const std::string name = added.entry->name;
    // Prints the failure on one line and returns 1, so that a handler can report and set the exit
    // code in one step.
    const auto fail = [&](const std::string& message) {
      std::cerr << "vorel " << name << ": " << OnOneLine(message, OneLine::kMessage) << std::endl;
      return 1;
    };
    const BoardNeed need = added.entry->need;
    // (serve stops on its own signals.)
    std::optional<InterruptCatcher> interrupts;
    // Set up before the board is opened, so an interrupt while opening is caught too. It lives
    // outside the try block and so lasts until the handlers have run.
    if (need != BoardNeed::kClassRegistry) interrupts.emplace();
    int code = 1;
    try {
      const Board board(options_);
      db::Connection connection;
      // Only a board in a file is looked for here; on a server the Open below, told not to make a
      // board, has that part.
      if (need == BoardNeed::kExistingFile && !board.server()) board.RequireDatabase();
      if (OpensTheBoard(need, board.server())) {
        // The second argument allows a missing board to be made: true for moderator, and for
        // restore and import on a server; false for check, export or posts.
        board.Open(connection, need == BoardNeed::kFileName || need == BoardNeed::kMadeBoard);
      }
      // A board made by an older build gets its side tables here.
      if (need == BoardNeed::kModeratedBoard || need == BoardNeed::kMadeBoard) {
        store::EnsureMessageTable(connection);
      }
      // The connection is passed on even when it was not opened, as for restore on a file, so a
      // command may use it only if its need in the table provides one.
      CommandContext context{board, connection,
                             interrupts ? interrupts->request() : StopRequest(), registry_};
      code = added.command->Run(context);
    } catch (const Stopped&) {
      std::cerr << "vorel " << name << ": stopped; the board is as it was" << std::endl;
      code = kStoppedExitCode;
    } catch (const db::DatabaseError& e) {
      // Joins the two parts of a database error: a text "A" with detail "B" prints as "A (B)", and
      // without a detail as "A" alone.
      code = fail(e.detail().empty() ? e.what() : std::string(e.what()) + " (" + e.detail() + ")");
    } catch (const std::exception& e) {
      code = fail(e.what());
    }
    // The connection was destroyed at the end of the try block, on success and failure alike, so
    // what the pool still keeps of it is idle by now and can be closed.
    db::ConnectionPool::Instance().CloseIdle();
    return code;
  }

  std::string registry_;  // --registry
  BoardOptions options_;
  const CLI::App* serve_ = nullptr;  // whose --data and --connect-string a config file sets
  std::vector<Added> added_;
};

}  // namespace

std::unique_ptr<OperatorCommands> AddCommands(CLI::App& app) {
  // A mistyped command line fails with one line, as every other failure does.
  app.failure_message([](const CLI::App*, const CLI::Error& e) {
    // Takes the place of CLI11's own failure text. It ends in a line break because CLI11 prints
    // the string as it is.
    return "vorel: " + std::string(e.what()) + " (see --help)\n";
  });
  // The caller must keep the returned object until parsing and Run are done, since the options of
  // app write straight into its members.
  return std::make_unique<Commands>(app);
}

}  // namespace vorel::operators
