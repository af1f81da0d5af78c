// vorel export [FILE]: every entry and the side tables' rows as JSON Lines
// (board_export.h) to FILE, written whole or not at all, or to standard
// output.
#include <CLI/CLI.hpp>
#include <fstream>
#include <iostream>
#include <optional>

#include "operators/atomic_file.h"
#include "operators/board_export.h"
#include "operators/command.h"
#include "operators/operator_error.h"

namespace vorel::operators {
namespace {

class ExportCommand : public Command {
 public:
  explicit ExportCommand(CLI::App& app) {
    app.add_option("FILE", file_, "Where the entries go (standard output without it)");
  }

  int Run(CommandContext& context) override {
    Progress progress("export", "entries");
    if (file_.empty()) {
      ExportBoard(context.connection, std::cout, progress, context.stop);
      return 0;
    }
    AtomicFile file(file_);
    BoardRows written;
    {
      std::ofstream out(file.temp_path(), std::ios::binary | std::ios::trunc);
      if (!out) throw OperatorError("cannot write " + file.temp_path().string());
      written = ExportBoard(context.connection, out, progress, context.stop);
      out.close();
      if (!out) throw OperatorError("cannot write " + file.temp_path().string());
    }
    file.Commit();
    std::cout << "exported " << RowsText(written) << " to " << file_ << "\n";
    return 0;
  }

 private:
  std::string file_;
};

}  // namespace

std::unique_ptr<Command> MakeExportCommand(CLI::App& app) {
  return std::make_unique<ExportCommand>(app);
}

}  // namespace vorel::operators
