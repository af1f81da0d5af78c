#include "db/postgres_driver.h"

#include <libpq-fe.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/board_tallies.h"
#include "base/settings.h"
#include "base/whole_number.h"
#include "db/database_error.h"
#include "db/numbered_placeholders.h"

namespace vorel::db {
namespace {

// Prepared statements a connection keeps for reuse; beyond this a statement
// is dropped from the server when let go.
constexpr std::size_t kMaxPreparedStatements = 256;

// Built-in types whose values come back as numbers.
constexpr Oid kBoolType = 16;
constexpr Oid kInt8Type = 20;
constexpr Oid kInt2Type = 21;
constexpr Oid kInt4Type = 23;
constexpr Oid kOidType = 26;
constexpr Oid kFloat4Type = 700;
constexpr Oid kFloat8Type = 701;
constexpr Oid kNumericType = 1700;

constexpr const char* kCouldNotOpen = "The database could not be opened.";
constexpr const char* kNotValid = "The database connection string is not valid.";
constexpr const char* kNotConfirmed = "The database did not confirm that the changes are stored.";
constexpr const char* kCouldNotRead = "The database could not read a statement's rows.";

struct ResultFree {
  void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultFree>;

struct ConnInfoFree {
  void operator()(PQconninfoOption* options) const { PQconninfoFree(options); }
};

// The data source's parameters as libpq reads them; throws for text it
// can't read. libpq's own words are left out: they may quote the text.
std::unique_ptr<PQconninfoOption, ConnInfoFree> ParseDataSource(std::string_view data_source) {
  const std::string text(data_source);
  char* error = nullptr;
  PQconninfoOption* options = PQconninfoParse(text.c_str(), &error);
  if (options == nullptr) {
    PQfreemem(error);
    throw DatabaseError(kNotValid,
                        "postgresql: the data source is not a libpq connection string "
                        "or URI");
  }
  return std::unique_ptr<PQconninfoOption, ConnInfoFree>(options);
}

std::string PasswordOf(std::string_view data_source) {
  const auto options = ParseDataSource(data_source);
  for (const PQconninfoOption* o = options.get(); o->keyword != nullptr; ++o) {
    if (std::strcmp(o->keyword, "password") == 0 && o->val != nullptr) return o->val;
  }
  return {};
}

// `text` without its trailing line ends, and with `secret` blotted out.
std::string Scrubbed(std::string text, const std::string& secret) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  if (secret.empty()) return text;
  for (std::size_t at = text.find(secret); at != std::string::npos;
       at = text.find(secret, at + 3)) {
    text.replace(at, secret.size(), "***");
  }
  return text;
}

// An attempt's words without the address its host name took: `connection
// to server at "localhost" (::1), port 5432 failed: ...` without ` (::1)`.
std::string WithoutTheHostsAddress(std::string attempt) {
  constexpr std::string_view kAt = "connection to server at \"";
  if (!attempt.starts_with(kAt)) return attempt;
  const std::size_t quote = attempt.find('"', kAt.size());
  if (quote == std::string::npos || attempt.compare(quote + 1, 2, " (") != 0) return attempt;
  const std::size_t close = attempt.find(')', quote);
  if (close != std::string::npos) attempt.erase(quote + 1, close + 1 - (quote + 1));
  return attempt;
}

// libpq's words for a connection that failed at every address it tried,
// each failure once: an attempt that failed as an earlier one did (at
// another address of the same host name, or again without SSL) is left out;
// one at another host or port stays. An attempt is a line and the lines
// after it that begin with a tab.
std::string EachFailureOnce(std::string_view text) {
  std::vector<std::string> attempts;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(at, end - at);
    if (line.starts_with('\t') && !attempts.empty()) {
      attempts.back().append("\n").append(line);
    } else {
      attempts.emplace_back(line);
    }
    at = end + 1;
  }
  std::set<std::string> said;
  std::string once;
  for (const std::string& attempt : attempts) {
    if (!said.insert(WithoutTheHostsAddress(attempt)).second) continue;
    if (!once.empty()) once += '\n';
    once += attempt;
  }
  return once;
}

// A server connection for `data_source`, in UTF-8. Whatever kept it from
// connecting (no server there, none that takes writes, a refused login),
// the board can only wait for its operator or for the server: kUnavailable,
// with libpq's words (without `password`) for the log.
PGconn* Connect(std::string_view data_source, const std::string& password) {
  const std::string conninfo(data_source);
  // libpq reads these in order, a later one over an earlier: the data
  // source may set its own connect timeout, never the client encoding.
  const char* keys[] = {"connect_timeout", "fallback_application_name", "dbname", "client_encoding",
                        nullptr};
  const char* values[] = {"10", "vorel", conninfo.c_str(), "UTF8", nullptr};
  PGconn* conn = PQconnectdbParams(keys, values, /*expand_dbname=*/1);
  if (conn == nullptr) throw DatabaseError(kCouldNotOpen, "postgresql: out of memory");
  if (PQstatus(conn) != CONNECTION_OK) {
    std::string detail = "postgresql: " + EachFailureOnce(Scrubbed(PQerrorMessage(conn), password));
    PQfinish(conn);
    throw DatabaseError(kCouldNotOpen, std::move(detail), DatabaseError::Kind::kUnavailable);
  }
  return conn;
}

// How long past the statement timeout an answer may take to arrive (the
// server ends a statement at the timeout and says so at once).
constexpr int kAnswerGraceMs = 2000;

// Every connection's waits for an answer (ServerRoundTrips).
std::atomic<std::int64_t> round_trips{0};

// The SQLSTATE of a statement the server ended (at the statement timeout).
constexpr std::string_view kCanceledState = "57014";

// SQLSTATEs of a statement that gave up waiting or lost a race: the save
// may be tried again.
bool IsBusy(std::string_view sqlstate) {
  return sqlstate == "40001" || sqlstate == "40P01" || sqlstate == "55P03" || sqlstate == "57014";
}

// SQLSTATEs of a server that went away or ended the session: the
// connection's class 08, an administrator's or a crash's shutdown.
bool IsConnectionGone(std::string_view sqlstate) {
  return sqlstate.starts_with("08") || sqlstate == "57P01" || sqlstate == "57P02" ||
         sqlstate == "57P03";
}

// SQLSTATEs of a database that can't do it for now but may soon: gone,
// a server that takes no writes (a standby, also while it is promoted), a
// statement canceled or timed out, a lock not had within a lock timeout
// (which the server's or the role's settings may give).
bool IsUnavailable(std::string_view sqlstate) {
  return IsConnectionGone(sqlstate) || sqlstate == "25006" || sqlstate == "57014" ||
         sqlstate == "55P03";
}

Value ValueOf(const PGresult* result, int row, int column, Oid type) {
  if (PQgetisnull(result, row, column)) return Value::Null();
  const char* text = PQgetvalue(result, row, column);
  const std::size_t length = static_cast<std::size_t>(PQgetlength(result, row, column));
  switch (type) {
    case kInt8Type:
    case kInt4Type:
    case kInt2Type:
    case kOidType: {
      if (const std::optional<std::int64_t> number =
              ParseWholeNumber(std::string_view(text, length), Sign::kMinus)) {
        return Value(*number);
      }
      break;
    }
    case kBoolType:
      return Value(std::int64_t{text[0] == 't' ? 1 : 0});
    case kFloat4Type:
    case kFloat8Type:
    case kNumericType:
      return Value::Real(std::strtod(text, nullptr));
    default:
      break;
  }
  return Value(std::string(text, length));
}

// A batched read's first FETCH, and the bounds of the later ones: each is
// sized from the last to come to about kBatchBytes.
constexpr int kFirstBatchRows = 256;
constexpr int kMinBatchRows = 16;
constexpr int kMaxBatchRows = 16384;
constexpr std::size_t kBatchBytes = std::size_t{4} << 20;

// The rows the next FETCH asks for, after one of `rows` rows took `bytes`.
int NextBatchRows(int rows, std::size_t bytes) {
  if (bytes == 0) return kFirstBatchRows;
  const std::size_t fit = kBatchBytes * static_cast<std::size_t>(rows) / bytes;
  return static_cast<int>(std::clamp<std::size_t>(fit, kMinBatchRows, kMaxBatchRows));
}

}  // namespace

// A statement prepared on the server, with what its description told.
struct PostgresConnection::Prepared {
  std::string name;
  std::string text;  // as sent to the server, placeholders numbered
  bool cached = false;
  int parameters = 0;
  std::vector<std::string> column_names;
  std::vector<Oid> column_types;
  std::vector<ColumnOrigin> origins;
};

// A cursor declared in the transaction with that number.
struct PostgresConnection::Cursor {
  std::string name;
  std::int64_t transaction = 0;
};

// A FETCH sent ahead, and once it came, its answer (nullptr: none came).
struct PostgresConnection::Ahead {
  bool sent = false;
  Result answer;
};

// A prepared statement with its values; its rows are the result of its run.
class PostgresConnection::Statement : public DriverStatement {
 public:
  Statement(PostgresConnection& owner, std::shared_ptr<const Prepared> prepared)
      : owner_(owner),
        prepared_(std::move(prepared)),
        values_(static_cast<std::size_t>(prepared_->parameters)),
        bound_(values_.size(), false) {}
  ~Statement() override {
    result_.reset();
    owner_.DropFetch(ahead_);
    if (cursor_) owner_.CloseCursor(*cursor_);
    owner_.Forget(*prepared_);
  }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  int ParameterCount() const override { return prepared_->parameters; }

  void Bind(int position, const Value& value) override {
    if (position < 1 || position > prepared_->parameters) {
      throw DatabaseError("The database could not take a statement's value.",
                          "postgresql: no placeholder " + std::to_string(position));
    }
    const auto index = static_cast<std::size_t>(position - 1);
    bound_[index] = !value.is_empty() && !value.is_null();
    // Every value goes as text with its length; the server reads it as the
    // type the statement gives that place. A real goes in its shortest
    // form that reads back as the same double.
    if (!bound_[index]) {
      values_[index].clear();
    } else if (value.kind() == ValueKind::kReal) {
      char digits[32];
      const auto end = std::to_chars(digits, digits + sizeof digits, *value.ToReal()).ptr;
      values_[index].assign(digits, end);
    } else {
      values_[index] = value.ToText();
    }
  }

  void FetchInBatches() override { batched_ = true; }

  bool Step() override {
    if (failure_) throw *failure_;  // the rows were cut short
    if (!result_) {
      std::vector<const char*> values;
      std::vector<int> lengths;
      for (std::size_t i = 0; i < values_.size(); ++i) {
        values.push_back(bound_[i] ? values_[i].c_str() : nullptr);
        lengths.push_back(static_cast<int>(values_[i].size()));
      }
      if (batched_ && !prepared_->column_names.empty() && owner_.CanDeclareCursor()) {
        cursor_ = owner_.DeclareCursor(*prepared_, values, lengths);
        NextBatch();
      } else {
        result_.reset(owner_.Run(*prepared_, values, lengths));
      }
      row_ = 0;
    } else if (row_ < PQntuples(result_.get())) {
      ++row_;
      if (row_ == PQntuples(result_.get()) && cursor_) NextBatch();
    }
    return row_ < PQntuples(result_.get());
  }

  int ColumnCount() const override { return static_cast<int>(prepared_->column_names.size()); }
  std::string ColumnName(int index) const override {
    return prepared_->column_names.at(static_cast<std::size_t>(index));
  }
  ColumnOrigin Origin(int index) const override {
    return prepared_->origins.at(static_cast<std::size_t>(index));
  }
  Value ColumnValue(int index) const override {
    return ValueOf(result_.get(), row_, index,
                   prepared_->column_types.at(static_cast<std::size_t>(index)));
  }

 private:
  // Replaces the batch read with the cursor's next; a batch short of what
  // was asked for is the last, and the cursor is closed. The FETCH after it
  // goes out at once: the server makes that batch while this one is read.
  void NextBatch() {
    result_.reset();  // one batch held here at a time
    try {
      if (asked_ == 0) {
        asked_ = kFirstBatchRows;
        owner_.SendFetch(*cursor_, asked_, ahead_);
      }
      result_.reset(owner_.TakeFetch(ahead_));
      row_ = 0;
      const int got = PQntuples(result_.get());
      if (got < asked_) {
        owner_.CloseCursor(*cursor_);
        cursor_.reset();
        return;
      }
      asked_ = NextBatchRows(got, PQresultMemorySize(result_.get()));
      owner_.SendFetch(*cursor_, asked_, ahead_);
    } catch (const DatabaseError& e) {
      failure_ = e;
      cursor_.reset();
      throw;
    }
  }

  PostgresConnection& owner_;
  const std::shared_ptr<const Prepared> prepared_;
  std::vector<std::string> values_;
  std::vector<bool> bound_;
  bool batched_ = false;
  std::optional<Cursor> cursor_;          // while a batched read has rows left
  Ahead ahead_;                           // the FETCH of the batch after this one
  int asked_ = 0;                         // rows that FETCH asks for
  std::optional<DatabaseError> failure_;  // a FETCH's, told by every later Step
  Result result_;
  int row_ = 0;
};

std::string PostgresLocation(std::string_view data_source) {
  const auto options = ParseDataSource(data_source);
  std::string location = "postgresql:";
  bool first = true;
  for (const PQconninfoOption* o = options.get(); o->keyword != nullptr; ++o) {
    if (o->val == nullptr || std::strcmp(o->keyword, "password") == 0) continue;
    if (!first) location += ' ';
    first = false;
    location += o->keyword;
    location += '=';
    location += o->val;
  }
  return location;
}

std::unique_ptr<PostgresConnection> PostgresConnection::Open(std::string_view data_source,
                                                             std::string location) {
  const std::string password = PasswordOf(data_source);
  PGconn* conn = Connect(data_source, password);
  std::unique_ptr<PostgresConnection> connection(
      new PostgresConnection(conn, std::move(location), password));
  // The server's notices ("already exists, skipping") are no errors, and
  // go nowhere rather than to standard error; a commit's warning is kept.
  PQsetNoticeReceiver(conn, &PostgresConnection::Notice, connection.get());
  const std::string timeout =
      settings::Get(kStatementTimeoutSetting, std::to_string(kDefaultStatementTimeoutMs));
  const std::optional<int> ms = ParseWholeNumber<int>(timeout);
  if (!ms) {
    throw DatabaseError(kCouldNotOpen,
                        "postgresql: the statement timeout setting is not a number "
                        "of milliseconds");
  }
  connection->statement_timeout_ms_ = *ms;
  try {
    connection->Command(("SET statement_timeout = " + std::to_string(*ms)).c_str(), kCouldNotOpen);
  } catch (const DatabaseError& e) {
    throw DatabaseError(kCouldNotOpen, e.detail(), e.kind());
  }
  return connection;
}

PostgresConnection::~PostgresConnection() { PQfinish(conn_); }

void PostgresConnection::Notice(void* self, const PGresult* notice) {
  // The one warning a COMMIT gives that its outcome hangs on: the wait for
  // the synchronous standby was canceled after the transaction was stored
  // here ("canceling wait for synchronous replication", SQLSTATE 01000).
  const char* severity = PQresultErrorField(notice, PG_DIAG_SEVERITY_NONLOCALIZED);
  const char* sqlstate = PQresultErrorField(notice, PG_DIAG_SQLSTATE);
  if (severity != nullptr && sqlstate != nullptr && std::strcmp(severity, "WARNING") == 0 &&
      std::strcmp(sqlstate, "01000") == 0) {
    static_cast<PostgresConnection*>(self)->warned_ = true;
  }
}

std::int64_t ServerRoundTrips() { return round_trips.load(std::memory_order_relaxed); }

PGresult* PostgresConnection::Answer(const std::function<int()>& send, bool cancel_when_late) {
  SendDeferred();
  Settle();
  round_trips.fetch_add(1, std::memory_order_relaxed);
  return Await(send() == 1, cancel_when_late);
}

void PostgresConnection::ExecWithNext(std::string_view sql) { deferred_.emplace_back(sql); }

std::string PostgresConnection::TakeDeferred() {
  std::string text;
  for (const std::string& statement : deferred_) text += statement + "; ";
  deferred_.clear();
  return text;
}

void PostgresConnection::SendDeferred() {
  if (deferred_.empty()) return;
  const std::string text = TakeDeferred();
  round_trips.fetch_add(1, std::memory_order_relaxed);
  Settle();
  PGresult* result = Await(PQsendQuery(conn_, text.c_str()) == 1);
  const ExecStatusType status = PQresultStatus(result);
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
    Fail(result, "The database could not run a statement.");
  }
  PQclear(result);
}

PGresult* PostgresConnection::RunPipelined(const Prepared& prepared,
                                           const std::vector<const char*>& values,
                                           const std::vector<int>& lengths) {
  Settle();
  const std::vector<std::string> deferred = std::move(deferred_);
  deferred_.clear();
  if (PQenterPipelineMode(conn_) != 1) {
    for (const std::string& statement : deferred) Exec(statement);
    return Answer([&] {
      return PQsendQueryPrepared(conn_, prepared.name.c_str(), prepared.parameters, values.data(),
                                 lengths.data(), nullptr, 0);
    });
  }
  round_trips.fetch_add(1, std::memory_order_relaxed);
  bool sent = true;
  for (const std::string& statement : deferred) {
    sent = sent && PQsendQueryParams(conn_, statement.c_str(), 0, nullptr, nullptr, nullptr,
                                     nullptr, 0) == 1;
  }
  sent = sent && PQsendQueryPrepared(conn_, prepared.name.c_str(), prepared.parameters,
                                     values.data(), lengths.data(), nullptr, 0) == 1;
  sent = sent && PQpipelineSync(conn_) == 1;
  // Each statement's answer ends where libpq gives a null result; the
  // first failure is kept, the statements it stopped answer "aborted".
  PGresult* failure = nullptr;
  PGresult* answer = nullptr;
  for (std::size_t i = 0; i <= deferred.size() && sent; ++i) {
    PGresult* result = Await(true);
    if (result == nullptr) {
      sent = false;
      break;
    }
    const ExecStatusType status = PQresultStatus(result);
    if (failure == nullptr && status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
      failure = result;
    } else if (i == deferred.size() && failure == nullptr) {
      answer = result;
    } else {
      PQclear(result);
    }
  }
  // The sync's own answer closes the exchange.
  if (sent) {
    PGresult* sync = Await(true);
    if (sync == nullptr || PQresultStatus(sync) != PGRES_PIPELINE_SYNC) broken_ = true;
    PQclear(sync);
  }
  if (!sent || PQexitPipelineMode(conn_) != 1) broken_ = true;
  if (broken_) {
    PQclear(answer);
    answer = nullptr;
  }
  return failure != nullptr ? (PQclear(answer), failure) : answer;
}

PGresult* PostgresConnection::Await(bool sent, bool cancel_when_late) {
  if (!sent) return nullptr;
  using Clock = std::chrono::steady_clock;
  const int limit_ms = statement_timeout_ms_ + (cancel_when_late ? 0 : kAnswerGraceMs);
  auto deadline = Clock::now() + std::chrono::milliseconds(limit_ms);
  bool canceled = false;
  PGresult* last = nullptr;
  for (;;) {
    while (!PQisBusy(conn_)) {
      PGresult* next = PQgetResult(conn_);
      if (next == nullptr) return last;
      // The first error is the one to tell (as PQexec keeps it).
      if (last != nullptr && PQresultStatus(last) == PGRES_FATAL_ERROR) {
        PQclear(next);
      } else {
        PQclear(last);
        last = next;
      }
      if (PQstatus(conn_) == CONNECTION_BAD) return last;
    }
    int wait_ms = -1;
    if (statement_timeout_ms_ > 0) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) {
        // A commit waiting for its standby ends only when asked to; a
        // server that does not answer at all is given up.
        if (cancel_when_late && !canceled) {
          canceled = true;
          if (PGcancel* cancel = PQgetCancel(conn_)) {
            char error[256];
            PQcancel(cancel, error, sizeof error);
            PQfreeCancel(cancel);
          }
          deadline = Clock::now() + std::chrono::milliseconds(kAnswerGraceMs);
          continue;
        }
        PQclear(last);
        broken_ = true;
        late_ = true;
        return nullptr;
      }
      wait_ms = static_cast<int>(left);
    }
    pollfd socket{PQsocket(conn_), POLLIN, 0};
    if (::poll(&socket, 1, wait_ms) < 0 && errno != EINTR) {
      PQclear(last);
      broken_ = true;
      return nullptr;
    }
    if (PQconsumeInput(conn_) == 0) {
      PQclear(last);
      broken_ = true;
      return nullptr;
    }
  }
}

void PostgresConnection::Fail(PGresult* result, const char* message) {
  std::string detail = "postgresql: ";
  const char* sqlstate = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
  const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
  DatabaseError::Kind kind = DatabaseError::Kind::kFailure;
  if (result == nullptr || broken_ || PQstatus(conn_) != CONNECTION_OK) {
    kind = DatabaseError::Kind::kUnavailable;
  }
  if (sqlstate != nullptr && primary != nullptr) {
    detail += sqlstate;
    detail += ": ";
    detail += primary;
    if (const char* more = PQresultErrorField(result, PG_DIAG_MESSAGE_DETAIL)) {
      detail += " (";
      detail += more;
      detail += ")";
    }
    if (IsBusy(sqlstate)) message = "The database is busy; please try again.";
    if (IsUnavailable(sqlstate)) kind = DatabaseError::Kind::kUnavailable;
    if (std::string_view(sqlstate) == kCanceledState) tallies::kStatementTimeouts.Add({});
  } else if (late_) {
    tallies::kStatementTimeouts.Add({});
    detail += "no answer from the server within " +
              std::to_string(statement_timeout_ms_ + kAnswerGraceMs) + " ms";
  } else {
    detail += PQerrorMessage(conn_);
  }
  PQclear(result);
  throw DatabaseError(message, Scrubbed(std::move(detail), password_), kind);
}

void PostgresConnection::Command(const char* sql, const char* failure) {
  // The deferred statements go first, in the same text (one exchange).
  const std::string text = TakeDeferred() + sql;
  PGresult* result = Answer([&] { return PQsendQuery(conn_, text.c_str()); });
  const ExecStatusType status = PQresultStatus(result);
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) Fail(result, failure);
  const char* changed = PQcmdTuples(result);
  changed_rows_ = ParseWholeNumber(changed).value_or(0);
  PQclear(result);
}

std::unique_ptr<DriverStatement> PostgresConnection::Prepare(std::string_view sql) {
  if (auto it = prepared_.find(sql); it != prepared_.end()) {
    return std::make_unique<Statement>(*this, it->second);
  }
  const NumberedStatement numbered = NumberPlaceholders(sql);
  auto prepared = std::make_shared<Prepared>();
  prepared->name = "vorel_" + std::to_string(++next_statement_);
  prepared->cached = prepared_.size() < kMaxPreparedStatements;
  prepared->text = numbered.text;
  prepared->parameters = numbered.parameters;
  constexpr const char* kCouldNotPrepare = "The database could not prepare a statement.";
  PGresult* made = Answer([&] {
    return PQsendPrepare(conn_, prepared->name.c_str(), numbered.text.c_str(), numbered.parameters,
                         nullptr);
  });
  if (PQresultStatus(made) != PGRES_COMMAND_OK) Fail(made, kCouldNotPrepare);
  PQclear(made);
  Result described(Answer([&] { return PQsendDescribePrepared(conn_, prepared->name.c_str()); }));
  if (PQresultStatus(described.get()) != PGRES_COMMAND_OK)
    Fail(described.release(), kCouldNotPrepare);
  for (int i = 0; i < PQnfields(described.get()); ++i) {
    prepared->column_names.push_back(PQfname(described.get(), i));
    prepared->column_types.push_back(PQftype(described.get(), i));
    ColumnOrigin origin;
    const Oid table = PQftable(described.get(), i);
    const int column = PQftablecol(described.get(), i);
    if (table != InvalidOid && column > 0) {
      const auto& columns = TableColumns(table, &origin.table);
      if (auto found = columns.find(column); found != columns.end()) {
        origin.column = found->second;
      } else {
        origin.table.clear();
      }
    }
    prepared->origins.push_back(std::move(origin));
  }
  if (prepared->cached) prepared_.emplace(std::string(sql), prepared);
  return std::make_unique<Statement>(*this, std::move(prepared));
}

const std::map<int, std::string>& PostgresConnection::TableColumns(unsigned table_oid,
                                                                   std::string* table_name) {
  auto it = tables_.find(table_oid);
  if (it == tables_.end()) {
    const std::string oid = std::to_string(table_oid);
    const char* values[] = {oid.c_str()};
    Result result(Answer([&] {
      return PQsendQueryParams(conn_,
                               "SELECT c.relname, a.attnum, a.attname FROM pg_catalog.pg_class c "
                               "JOIN pg_catalog.pg_attribute a ON a.attrelid = c.oid "
                               "WHERE c.oid = $1::oid AND a.attnum > 0 AND NOT a.attisdropped",
                               1, nullptr, values, nullptr, nullptr, 0);
    }));
    if (PQresultStatus(result.get()) != PGRES_TUPLES_OK) {
      Fail(result.release(), "The database could not prepare a statement.");
    }
    std::pair<std::string, std::map<int, std::string>> table;
    for (int row = 0; row < PQntuples(result.get()); ++row) {
      table.first = PQgetvalue(result.get(), row, 0);
      table.second.emplace(ParseWholeNumber<int>(PQgetvalue(result.get(), row, 1)).value_or(0),
                           PQgetvalue(result.get(), row, 2));
    }
    it = tables_.emplace(table_oid, std::move(table)).first;
  }
  *table_name = it->second.first;
  return it->second.second;
}

PGresult* PostgresConnection::Run(const Prepared& prepared, const std::vector<const char*>& values,
                                  const std::vector<int>& lengths) {
  PGresult* result = !deferred_.empty() ? RunPipelined(prepared, values, lengths) : Answer([&] {
    return PQsendQueryPrepared(conn_, prepared.name.c_str(), prepared.parameters, values.data(),
                               lengths.data(), nullptr, 0);
  });
  const ExecStatusType status = PQresultStatus(result);
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
    Fail(result, "The database could not run a statement.");
  }
  const char* changed = PQcmdTuples(result);
  changed_rows_ = ParseWholeNumber(changed).value_or(0);
  return result;
}

bool PostgresConnection::CanDeclareCursor() const {
  return PQtransactionStatus(conn_) == PQTRANS_INTRANS;
}

PostgresConnection::Cursor PostgresConnection::DeclareCursor(const Prepared& prepared,
                                                             const std::vector<const char*>& values,
                                                             const std::vector<int>& lengths) {
  Cursor cursor{"vorel_cursor_" + std::to_string(++next_cursor_), transactions_};
  const std::string declare = "DECLARE " + cursor.name + " NO SCROLL CURSOR FOR " + prepared.text;
  PGresult* result = Answer([&] {
    return PQsendQueryParams(conn_, declare.c_str(), prepared.parameters, nullptr, values.data(),
                             lengths.data(), nullptr, 0);
  });
  if (PQresultStatus(result) != PGRES_COMMAND_OK) {
    Fail(result, "The database could not run a statement.");
  }
  PQclear(result);
  return cursor;
}

void PostgresConnection::SendFetch(const Cursor& cursor, int rows, Ahead& ahead) {
  // Its transaction's end took the cursor: asking for it by name in a later
  // transaction would fail that one as well.
  if (cursor.transaction != transactions_ || !CanDeclareCursor()) {
    throw DatabaseError(kCouldNotRead,
                        "postgresql: the rows were read on after their transaction ended");
  }
  Settle();
  SendDeferred();
  round_trips.fetch_add(1, std::memory_order_relaxed);
  const std::string fetch = "FETCH FORWARD " + std::to_string(rows) + " FROM " + cursor.name;
  ahead.answer.reset();
  ahead.sent = PQsendQuery(conn_, fetch.c_str()) == 1;
  ahead_ = &ahead;
}

PGresult* PostgresConnection::TakeFetch(Ahead& ahead) {
  if (ahead_ == &ahead) Settle();
  PGresult* result = ahead.answer.release();
  if (PQresultStatus(result) != PGRES_TUPLES_OK) Fail(result, kCouldNotRead);
  return result;
}

void PostgresConnection::DropFetch(Ahead& ahead) {
  if (ahead_ == &ahead) Settle();
  ahead.answer.reset();
}

void PostgresConnection::Settle() {
  if (ahead_ == nullptr) return;
  Ahead& ahead = *ahead_;
  ahead_ = nullptr;
  ahead.answer.reset(Await(ahead.sent));
}

void PostgresConnection::CloseCursor(const Cursor& cursor) {
  if (cursor.transaction != transactions_ || !CanDeclareCursor() || broken_) return;
  PQclear(Answer([&] { return PQsendQuery(conn_, ("CLOSE " + cursor.name).c_str()); }));
}

void PostgresConnection::Forget(const Prepared& prepared) {
  if (prepared.cached || broken_ || PQstatus(conn_) != CONNECTION_OK) return;
  PQclear(Answer([&] { return PQsendQuery(conn_, ("DEALLOCATE " + prepared.name).c_str()); }));
}

void PostgresConnection::Exec(std::string_view sql) {
  Command(std::string(sql).c_str(), "The database could not run a statement.");
}

void PostgresConnection::BeginImmediate() {
  constexpr const char* kCouldNotStart = "The database could not start a transaction.";
  ++transactions_;
  try {
    // One exchange: the transaction begun, every listener (PostgresListener)
    // told at its commit that the board was written (a transaction undone
    // tells no one), and the writers' turn waited for.
    Command(("BEGIN; NOTIFY " + std::string(kBoardWritesChannel) + "; SELECT pg_advisory_xact_lock(" +
             std::to_string(kBoardWriterLock) + ")")
                .c_str(),
            kCouldNotStart);
  } catch (const DatabaseError&) {
    if (!broken_) PQclear(Answer([&] { return PQsendQuery(conn_, "ROLLBACK"); }));
    throw;
  }
}

void PostgresConnection::BeginDeferred() {
  ++transactions_;
  Command("BEGIN ISOLATION LEVEL REPEATABLE READ, READ ONLY",
          "The database could not start a transaction.");
}

void PostgresConnection::LiftStatementTimeoutForTransaction() {
  if (lifted_timeout_ms_ >= 0) return;
  Command("SET LOCAL statement_timeout = 0", "The database could not run a statement.");
  lifted_timeout_ms_ = statement_timeout_ms_;
  statement_timeout_ms_ = 0;
}

void PostgresConnection::RestoreStatementTimeout() {
  // The server's own SET LOCAL ends with the transaction.
  if (lifted_timeout_ms_ < 0) return;
  statement_timeout_ms_ = lifted_timeout_ms_;
  lifted_timeout_ms_ = -1;
}

void PostgresConnection::Commit() {
  constexpr const char* kCouldNotStore = "The database could not store the changes.";
  warned_ = false;
  RestoreStatementTimeout();
  const std::string text = TakeDeferred() + "COMMIT";
  PGresult* result =
      Answer([&] { return PQsendQuery(conn_, text.c_str()); }, /*cancel_when_late=*/true);
  if (PQresultStatus(result) != PGRES_COMMAND_OK) {
    // Lost on the way: the server may have stored it, and told no one.
    const char* sqlstate = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    if (result == nullptr || PQstatus(conn_) != CONNECTION_OK ||
        (sqlstate != nullptr && IsConnectionGone(sqlstate))) {
      try {
        Fail(result, kCouldNotStore);
      } catch (const DatabaseError& e) {
        throw DatabaseError(kNotConfirmed, e.detail() + " (while committing)",
                            DatabaseError::Kind::kUnconfirmed);
      }
    }
    Fail(result, kCouldNotStore);
  }
  // A transaction that failed earlier ends with ROLLBACK, whatever was asked.
  const bool rolled_back = std::strcmp(PQcmdStatus(result), "ROLLBACK") == 0;
  PQclear(result);
  if (rolled_back) {
    throw DatabaseError(kCouldNotStore, "postgresql: the transaction had failed and was undone");
  }
  if (warned_) {
    throw DatabaseError(kNotConfirmed,
                        "postgresql: committed on this server, but the wait for its synchronous "
                        "standby was canceled after " +
                            std::to_string(statement_timeout_ms_) + " ms",
                        DatabaseError::Kind::kUnconfirmed);
  }
}

void PostgresConnection::Rollback() {
  deferred_.clear();  // undone with the rest
  RestoreStatementTimeout();
  if (!InTransaction()) return;
  Command("ROLLBACK", "The database could not undo the changes.");
}

bool PostgresConnection::InTransaction() const {
  const PGTransactionStatusType status = PQtransactionStatus(conn_);
  return status == PQTRANS_INTRANS || status == PQTRANS_INERROR;
}

bool PostgresConnection::HasTable(std::string_view table) {
  auto query = Prepare(
      "SELECT 1 FROM pg_catalog.pg_class WHERE oid = to_regclass(?) AND relkind IN ('r', 'p', "
      "'v')");
  query->Bind(1, Value(table));
  return query->Step();
}

void PostgresConnection::BackupTo(const std::filesystem::path& /*file*/, int /*pages_per_step*/,
                                  const BackupStep& /*after_step*/) {
  throw DatabaseError("A database server's database cannot be backed up to a file.",
                      "postgres: the server keeps its own files; a file backup is not supported");
}

std::vector<std::string> PostgresConnection::KeyColumns(std::string_view table) {
  if (auto it = key_columns_.find(table); it != key_columns_.end()) return it->second;
  std::vector<std::string> columns;
  {
    auto query = Prepare(
        "SELECT a.attname FROM pg_catalog.pg_index i JOIN pg_catalog.pg_attribute a "
        "ON a.attrelid = i.indrelid AND a.attnum = ANY (i.indkey) "
        "WHERE i.indrelid = to_regclass(quote_ident(?)) AND i.indisprimary "
        "ORDER BY array_position(i.indkey::int2[], a.attnum)");
    query->Bind(1, Value(table));
    while (query->Step()) columns.push_back(query->ColumnValue(0).ToText());
  }
  key_columns_.emplace(std::string(table), columns);
  return columns;
}

bool PostgresConnection::IsUsable() {
  if (broken_ || PQstatus(conn_) != CONNECTION_OK) return false;
  // An idle connection has nothing to read; a server that ended it has sent
  // its last words and closed its end, which reading finds.
  for (int reads = 0; reads < 4; ++reads) {
    pollfd socket{PQsocket(conn_), POLLIN, 0};
    if (::poll(&socket, 1, 0) <= 0) break;
    if (PQconsumeInput(conn_) == 0) return false;
  }
  return PQstatus(conn_) == CONNECTION_OK;
}

PostgresListener::PostgresListener(pg_conn* conn) : conn_(conn) {}

PostgresListener::~PostgresListener() { PQfinish(conn_); }

std::unique_ptr<PostgresListener> PostgresListener::Open(std::string_view data_source) {
  const std::string password = PasswordOf(data_source);
  std::unique_ptr<PostgresListener> listener(new PostgresListener(Connect(data_source, password)));
  const std::string listen = "LISTEN " + std::string(kBoardWritesChannel);
  const Result result(PQexec(listener->conn_, listen.c_str()));
  if (PQresultStatus(result.get()) != PGRES_COMMAND_OK) {
    throw DatabaseError(
        kCouldNotOpen,
        "postgresql: LISTEN failed: " + Scrubbed(PQerrorMessage(listener->conn_), password),
        DatabaseError::Kind::kUnavailable);
  }
  return listener;
}

int PostgresListener::Wait(std::chrono::milliseconds timeout) {
  constexpr const char* kLost = "The database connection was lost.";
  pollfd socket{PQsocket(conn_), POLLIN, 0};
  if (::poll(&socket, 1, static_cast<int>(timeout.count())) < 0 && errno != EINTR) {
    throw DatabaseError(kLost, "postgresql: poll failed while listening",
                        DatabaseError::Kind::kUnavailable);
  }
  if (PQconsumeInput(conn_) == 0 || PQstatus(conn_) != CONNECTION_OK) {
    throw DatabaseError(kLost, "postgresql: the listening connection was lost",
                        DatabaseError::Kind::kUnavailable);
  }
  int notices = 0;
  while (PGnotify* notice = PQnotifies(conn_)) {
    PQfreemem(notice);
    ++notices;
  }
  return notices;
}

}  // namespace vorel::db
