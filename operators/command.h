// One operator subcommand of `vorel`, each in a file of its own
// (NAME_command.cpp) and listed once in the table of commands.cpp with
// what it needs of the board. Made when the command line is set up (binding
// its own options), run after parsing with what the table asked for ready.
// Used by the main thread.
#pragma once

#include <memory>
#include <string>

#include "db/connection.h"
#include "operators/board.h"
#include "operators/stop_request.h"

namespace CLI {
class App;
}

namespace vorel::operators {

// What a command needs of the board before it runs. A board on a database
// server has no file: there the two needs of a file are a connection to
// the board, made when missing (kFileName) or existing (kExistingFile).
enum class BoardNeed {
  kFileName,        // only where the database file is (it may be missing)
  kExistingFile,    // the database file, which must exist
  kOpenBoard,       // a connection to the existing board
  kModeratedBoard,  // a connection to the existing board, its side tables made when missing
  kMadeBoard,       // a connection to the board, which is made when missing
  kOwnDatabases,    // nothing: the command names and opens its own databases
  // Nothing of the board: the command takes its own --data, and works with
  // the class registry (--registry) and the module it names.
  kClassRegistry,
};

struct CommandContext {
  const Board& board;
  db::Connection& connection;   // open for the needs of a board, and on a server
  StopRequest stop;             // Ctrl-C; never, for kClassRegistry (serve takes its own signals)
  const std::string& registry;  // --registry; empty: registry.ini in the data folder
};

class Command {
 public:
  virtual ~Command() = default;
  // Does the work and prints its plain lines; the exit code. Throws what
  // the work throws, which the caller prints as one line.
  virtual int Run(CommandContext& context) = 0;
};

// The subcommands, each adding its own options and arguments to `app`.
std::unique_ptr<Command> MakeServeCommand(CLI::App& app);
std::unique_ptr<Command> MakeRegisterCommand(CLI::App& app);
std::unique_ptr<Command> MakeUnregisterCommand(CLI::App& app);
std::unique_ptr<Command> MakeBackupCommand(CLI::App& app);
std::unique_ptr<Command> MakeCheckCommand(CLI::App& app);
std::unique_ptr<Command> MakeRestoreCommand(CLI::App& app);
std::unique_ptr<Command> MakeExportCommand(CLI::App& app);
std::unique_ptr<Command> MakeImportCommand(CLI::App& app);
std::unique_ptr<Command> MakePostsCommand(CLI::App& app);
std::unique_ptr<Command> MakeSearchCommand(CLI::App& app);
std::unique_ptr<Command> MakeHideCommand(CLI::App& app);
std::unique_ptr<Command> MakeReindexCommand(CLI::App& app);
std::unique_ptr<Command> MakeUnhideCommand(CLI::App& app);
std::unique_ptr<Command> MakePurgeCommand(CLI::App& app);
std::unique_ptr<Command> MakeBanCommand(CLI::App& app);
std::unique_ptr<Command> MakeCopyCommand(CLI::App& app);
std::unique_ptr<Command> MakeModeratorCommand(CLI::App& app);
std::unique_ptr<Command> MakeModerationLogCommand(CLI::App& app);

}  // namespace vorel::operators
