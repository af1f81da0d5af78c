// vorel import [--csv] [--append] FILE: the entries of an export (JSON
// Lines, with its side tables' rows) or of a legacy table's CSV from
// mdb-export, all in one transaction (board_import.h). The file is opened
// and its first entry read before anything is made, and a board the
// import made is taken away again when it fails: a refusal leaves
// nothing behind and says so in one line.
#include <fcntl.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>

#include "operators/board_import.h"
#include "db/sqlite_files.h"
#include "operators/board_owner.h"
#include "operators/command.h"
#include "operators/json_lines_source.h"
#include "operators/legacy_csv_source.h"
#include "operators/operator_error.h"

namespace vorel::operators {
namespace {
namespace fs = std::filesystem;

// A source whose first entry (or the end of its entries) was read at
// construction, so that a file that is no import fails before the board
// is touched; it gives that entry back first.
class FirstEntryRead : public EntrySource {
 public:
  explicit FirstEntryRead(EntrySource& source) : source_(source) {
    has_first_ = source_.Next(first_);
  }
  bool Next(Entry& entry) override {
    if (!replayed_) {
      replayed_ = true;
      if (has_first_) entry = first_;
      return has_first_;
    }
    return has_first_ && source_.Next(entry);
  }
  bool NextSideRow(store::SideRow& row) override { return source_.NextSideRow(row); }
  std::int64_t line() const override { return source_.line(); }
  std::int64_t bytes_read() const override { return source_.bytes_read(); }

 private:
  EntrySource& source_;
  Entry first_;
  bool has_first_ = false;
  bool replayed_ = false;
};

// The board's file and the folders an import into a new folder made, to
// take them away when it fails. Nothing is made on a database server.
class MadeBoard {
 public:
  // Makes the folders and the empty board file, when missing; the
  // database engine then takes the empty file as a new database.
  explicit MadeBoard(const Board& board) {
    if (board.server()) return;
    const fs::path& file = board.database_file();
    std::error_code ec;
    if (fs::exists(file, ec)) return;
    for (fs::path folder = file.parent_path(); !folder.empty() && !fs::exists(folder, ec);
         folder = folder.parent_path()) {
      outermost_folder_ = folder;
      if (folder == folder.parent_path()) break;
    }
    if (!outermost_folder_.empty()) folder_ = file.parent_path();
    fs::create_directories(file.parent_path(), ec);
    if (ec) {
      throw OperatorError("cannot make the folder " + file.parent_path().string() + ": " +
                          ec.message() + "; make it, or name another with --data");
    }
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
      const std::string why = std::strerror(errno);
      TakeAway();
      throw OperatorError("cannot make the board file " + file.string() + ": " + why);
    }
    ::close(fd);
    file_ = file;
  }

  // The board's file and its companions, and the folders made for it.
  void TakeAway() {
    std::error_code ec;
    if (!file_.empty()) db::RemoveSqliteFiles(file_);
    // (Each only when empty: nothing but what the import made goes.)
    for (fs::path folder = folder_; !folder.empty() && fs::remove(folder, ec);
         folder = folder.parent_path()) {
      if (folder == outermost_folder_) break;
    }
  }

 private:
  fs::path file_;              // empty: the file was there
  fs::path folder_;            // the file's folder, when the import made it
  fs::path outermost_folder_;  // the outermost folder it made
};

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
    std::error_code ec;
    if (fs::is_directory(file_, ec)) {
      throw OperatorError(file_ + " is a folder; name the file that vorel export wrote" +
                          std::string(csv_ ? " (or mdb-export's CSV)" : ""));
    }
    std::ifstream in(file_, std::ios::binary);
    if (!in) {
      throw OperatorError("cannot open " + file_ + ": " + std::strerror(errno) +
                          "; name the file that vorel export wrote (or, with --csv, the CSV "
                          "that mdb-export wrote)");
    }
    std::unique_ptr<EntrySource> source;
    if (csv_) {
      source = std::make_unique<LegacyCsvSource>(in, context.stop);
    } else {
      source = std::make_unique<JsonLinesSource>(in, context.stop);
    }
    std::optional<FirstEntryRead> read;
    try {
      read.emplace(*source);
    } catch (const ImportError& e) {
      if (csv_ || e.line() != 1 || !fs::is_regular_file(file_, ec) || !LooksLikeCsv(file_)) {
        throw;
      }
      throw OperatorError(std::string(e.what()) +
                          "; the file looks like a CSV: for mdb-export's, add --csv");
    }
    const auto size = fs::file_size(file_, ec);
    if (!ec) options_.input_bytes = static_cast<std::int64_t>(size);

    MadeBoard made(context.board);
    BoardRows stored;
    try {
      if (!context.board.server()) {
        GiveBoardOwner(context.board.database_file(), context.board.database_file());
      }
      if (!context.connection.IsOpen()) context.board.Open(context.connection, true);
      Progress progress("import", "entries");
      stored = ImportEntries(context.connection, *read, options_, progress, context.stop);
    } catch (...) {
      context.connection.Close();
      made.TakeAway();
      throw;
    }
    std::cout << "imported " << RowsText(stored) << " from " << file_ << "\n";
    return 0;
  }

 private:
  // Whether the file's first line reads as a CSV header of the table sort.
  static bool LooksLikeCsv(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::string first(64, '\0');
    in.read(first.data(), static_cast<std::streamsize>(first.size()));
    first.resize(static_cast<std::size_t>(in.gcount()));
    return first.find(',') != std::string::npos && first.find('{') == std::string::npos;
  }

  std::string file_;
  bool csv_ = false;
  ImportOptions options_;
};

}  // namespace

std::unique_ptr<Command> MakeImportCommand(CLI::App& app) {
  return std::make_unique<ImportCommand>(app);
}

}  // namespace vorel::operators
