// vorel import [--csv] [--append] FILE: the entries of an export (JSON
// Lines) or of a legacy table's CSV from mdb-export, all in one transaction
// (board_import.h).
#include <CLI/CLI.hpp>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>

#include "operators/board_import.h"
#include "operators/board_owner.h"
#include "operators/command.h"
#include "operators/json_lines_source.h"
#include "operators/legacy_csv_source.h"
#include "operators/operator_error.h"

namespace vorel::operators {
namespace {

class ImportCommand : public Command {
 public:
  explicit ImportCommand(CLI::App& app) {
    app.add_option("FILE", file_, "The entries: JSON Lines as vorel export writes them")
        ->required();
    app.add_flag("--csv", csv_, "FILE is the CSV that mdb-export writes of the table sort");
    app.add_flag("--append", options_.append,
                 "Add to a board that has entries (they are refused otherwise)");
  }

  int Run(CommandContext& context) override {
    if (!context.board.server()) {
      GiveBoardOwner(context.board.database_file(), context.board.database_file());
    }
    std::ifstream in(file_, std::ios::binary);
    if (!in) throw OperatorError("cannot open " + file_);
    std::unique_ptr<EntrySource> source;
    if (csv_) {
      source = std::make_unique<LegacyCsvSource>(in, context.stop);
    } else {
      source = std::make_unique<JsonLinesSource>(in, context.stop);
    }
    Progress progress("import", "entries");
    std::error_code ec;
    const auto size = std::filesystem::file_size(file_, ec);
    if (!ec) options_.input_bytes = static_cast<std::int64_t>(size);
    const std::int64_t stored =
        ImportEntries(context.connection, *source, options_, progress, context.stop);
    std::cout << "imported " << stored << " entries from " << file_ << "\n";
    return 0;
  }

 private:
  std::string file_;
  bool csv_ = false;
  ImportOptions options_;
};

}  // namespace

std::unique_ptr<Command> MakeImportCommand(CLI::App& app) {
  return std::make_unique<ImportCommand>(app);
}

}  // namespace vorel::operators
