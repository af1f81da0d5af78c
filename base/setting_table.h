// The one table of the board's settings, the options of `vorel serve`: each
// row's key (the option --KEY, and KEY under [serve] in a config file), its
// default, how its value is read, its help text, and the process setting
// (settings.h) that hands it to the module or the database layer. The
// command line makes its options from the rows; the module and the database
// layer read their settings with the rows' defaults. Constant; any thread.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>

#include "base/installation.h"
#include "base/kept_memory.h"

namespace vorel::settings {

// How a row's value is written and checked.
enum class Parser {
  kWholeNumber,     // from `min` to `max`
  kText,            // anything
  kTexts,           // a list of texts: the option repeats, a config file gives [..]
  kAddresses,       // a list of texts, each an IPv4 or IPv6 address (no host name)
  kExistingFolder,  // the name of a folder that exists
  kExistingFile,    // the name of a file that exists
  kRateLimit,       // "COUNT/SECONDS", both whole numbers from 1, or "0"
  kAddressRanges,   // a list of addresses or ADDR/BITS ranges; "" names none
  kListenAddress,   // ADDRESS:PORT, an IPv6 address in brackets; "" for none
  kFlag,            // on when given (a config file: true or false)
  kOnOff,           // "on" or "off"
};

inline constexpr std::int64_t kNoMin = std::numeric_limits<std::int64_t>::min();
inline constexpr std::int64_t kNoMax = std::numeric_limits<std::int64_t>::max();

struct Setting {
  std::string_view key;
  Parser parser = Parser::kText;
  std::string_view help;
  // The default: a whole number's `number`, else `text` (for a list, its one
  // element; "" for none), else what `found` finds where the board is installed.
  std::int64_t number = 0;
  std::string_view text = {};
  std::filesystem::path (*found)() = nullptr;
  std::int64_t min = kNoMin, max = kNoMax;  // kWholeNumber
  bool empty_is_default = false;            // an empty text given means the default
  // What --help shows as the default where the default is not plain to see.
  std::string_view shown_default = {};
  std::string_view environment = {};      // a variable that gives the value, else empty
  std::string_view process_setting = {};  // empty: the host alone reads it
};

inline constexpr Setting kPort{.key = "port",
                               .parser = Parser::kWholeNumber,
                               .help = "Port to listen on (0 takes a free one)",
                               .number = 8080,
                               .min = 0,
                               .max = 65535};
inline constexpr Setting kAddress{
    .key = "address",
    .parser = Parser::kAddresses,
    .help = "Address to listen on; repeat it for several (\"::\" takes IPv6 only)",
    .text = "127.0.0.1"};
inline constexpr Setting kData{
    .key = "data",
    .parser = Parser::kText,
    .help = "Folder of the board's database and class registry (made if missing)",
    .text = "./data",
    .environment = "STATE_DIRECTORY",
    .process_setting = "vorel.db.DataFolder"};
inline constexpr Setting kSite{.key = "site",
                               .parser = Parser::kExistingFolder,
                               .help = "Folder of the site's static files",
                               .found = &installation::ShippedSite};
inline constexpr Setting kModule{.key = "module",
                                 .parser = Parser::kExistingFile,
                                 .help = "The component module vorel.book is served from",
                                 .found = &installation::ShippedModule};
// The component's own connection string: Jet's file name means book.db in
// the data folder.
inline constexpr Setting kConnectString{
    .key = "connect-string",
    .parser = Parser::kText,
    .help = "Replaces the component's connection string as a whole",
    .text = "Provider=Microsoft.Jet.OLEDB.4.0; Data Source=c:\\inetpub\\wwwroot\\vorel\\book.mdb",
    .empty_is_default = true,
    .shown_default =
        "Provider=Microsoft.Jet.OLEDB.4.0; Data Source=...\\book.mdb (book.db in --data)",
    .process_setting = "vorel.book.ConnectString"};
inline constexpr Setting kStatementTimeout{
    .key = "statement-timeout",
    .parser = Parser::kWholeNumber,
    .help =
        "Milliseconds a statement on a PostgreSQL server may take, the waits for the writer "
        "lock and for a synchronous standby included (0: no limit)",
    .number = 5000,
    .min = 0,
    .process_setting = "vorel.db.StatementTimeoutMs"};
inline constexpr Setting kPageFreshness{
    .key = "page-freshness",
    .parser = Parser::kWholeNumber,
    .help =
        "Milliseconds a kept board page may be served on a check of the board's version made "
        "that recently; a PostgreSQL server's writes are heard of at once (LISTEN/NOTIFY), and "
        "a poster's next view shows their save (0: check at every view)",
    .number = 0,
    .min = 0,
    .max = 3600000,
    .process_setting = "vorel.book.PageFreshnessMs"};
inline constexpr Setting kStaleIfError{
    .key = "stale-if-error",
    .parser = Parser::kWholeNumber,
    .help =
        "Seconds a kept board page is still served (with Age) after its last check while the "
        "database cannot be reached (0: never)",
    .number = 300,
    .min = 0,
    .max = 86400,
    .process_setting = "vorel.book.StaleIfErrorSeconds"};
inline constexpr Setting kThreads{.key = "threads",
                                  .parser = Parser::kWholeNumber,
                                  .help = "Worker threads (0: one per core, at least 4)",
                                  .number = 0};
inline constexpr Setting kCacheMb{
    .key = "cache-mb",
    .parser = Parser::kWholeNumber,
    .help = "MiB for kept pages, their gzip forms and in-memory files (0 keeps none)",
    .number = KeptMemory::kDefaultBudgetBytes >> 20,
    .min = 0,
    .max = 1 << 20};
inline constexpr Setting kStopTimeout{
    .key = "stop-timeout",
    .parser = Parser::kWholeNumber,
    .help = "Seconds a stop waits for the connections under way before closing them",
    .number = 10,
    .min = 0};
inline constexpr Setting kCookieDays{.key = "cookie-days",
                                     .parser = Parser::kWholeNumber,
                                     .help = "Days the poster's cookie is kept after a save",
                                     .number = 365,
                                     .min = 0,
                                     .process_setting = "vorel.book.CookieDays"};
inline constexpr Setting kSaveLimit{
    .key = "save-limit",
    .parser = Parser::kRateLimit,
    .help =
        "Saves one client address may make in any SECONDS seconds, COUNT/SECONDS (0: no "
        "limit)",
    .text = "6/60",
    .process_setting = "vorel.book.SaveLimit"};
inline constexpr Setting kMaxLinks{
    .key = "max-links",
    .parser = Parser::kWholeNumber,
    .help = "Web links (http://, https://, www.) allowed in an entry's topic and message",
    .number = 3,
    .min = 0,
    .process_setting = "vorel.book.MaxLinks"};
inline constexpr Setting kAddressDays{
    .key = "address-days",
    .parser = Parser::kWholeNumber,
    .help = "Days each entry's client address and time are kept, then erased",
    .number = 30,
    .min = 1,
    .process_setting = "vorel.book.AddressDays"};
inline constexpr Setting kReplyAuthor{
    .key = "reply-author",
    .parser = Parser::kText,
    .help = "Author name in the reply cards' send-to-a-friend form",
    .text = "ZENTAK",
    .process_setting = "vorel.book.ReplyCardAuthor"};
inline constexpr Setting kReplyMail{
    .key = "reply-mail",
    .parser = Parser::kText,
    .help = "E-mail address in the reply cards' send-to-a-friend form",
    .text = "webmaster@example.com",
    .process_setting = "vorel.book.ReplyCardMail"};
inline constexpr Setting kAccessLog{
    .key = "access-log",
    .parser = Parser::kText,
    .help = "File of the access log (combined format; SIGHUP reopens it)",
    .shown_default = "standard error"};
inline constexpr Setting kTrustedProxy{
    .key = "trusted-proxy",
    .parser = Parser::kAddressRanges,
    .help =
        "Address or ADDR/BITS of a reverse proxy whose X-Forwarded-For names the client; "
        "repeat it for several"};

inline constexpr Setting kSearch{
    .key = "search",
    .parser = Parser::kOnOff,
    .help = "The search page, /opensearch.xml and the links to them (on or off)",
    .text = "on",
    .process_setting = "vorel.book.Search"};
inline constexpr Setting kBoardSearchBox{
    .key = "board-search-box",
    .parser = Parser::kOnOff,
    .help = "A small search form in the board page's head (on or off; needs --search on)",
    .text = "off",
    .process_setting = "vorel.book.BoardSearchBox"};

inline constexpr Setting kMetricsAddress{
    .key = "metrics-address",
    .parser = Parser::kListenAddress,
    .help =
        "ADDRESS:PORT serving /metrics for Prometheus, and nothing else (\"[::1]:9464\" "
        "for IPv6); off unless given",
    .text = ""};
inline constexpr Setting kAccessLogFormat{
    .key = "access-log-format",
    .parser = Parser::kText,
    .help =
        "Form of the access log's lines and of the reports: combined, or json (one object "
        "per line)",
    .text = "combined"};
inline constexpr Setting kAdminAddress{
    .key = "admin-address",
    .parser = Parser::kListenAddress,
    .help =
        "ADDR:PORT of the moderators' console, a listener of its own ([::1]:8081 for IPv6; "
        "empty: no console)"};
inline constexpr Setting kAdminCookieSecure{
    .key = "admin-cookie-secure",
    .parser = Parser::kFlag,
    .help =
        "The console's session cookie only over HTTPS (it is so anyway for a request a trusted "
        "proxy reached over HTTPS)",
    .text = "false"};
inline constexpr Setting kAdminIdleHours{
    .key = "admin-idle-hours",
    .parser = Parser::kWholeNumber,
    .help = "Hours a console session lasts unused",
    .number = 12,
    .min = 1,
    .max = 24 * 366};
inline constexpr Setting kAdminSessionDays{
    .key = "admin-session-days",
    .parser = Parser::kWholeNumber,
    .help = "Days a console session lasts at most, used or not",
    .number = 7,
    .min = 1,
    .max = 366};

// Every row, in the order --help lists them.
inline constexpr std::array<const Setting*, 28> kServeSettings = {
    &kPort,
    &kAddress,
    &kData,
    &kSite,
    &kModule,
    &kConnectString,
    &kStatementTimeout,
    &kPageFreshness,
    &kStaleIfError,
    &kThreads,
    &kCacheMb,
    &kStopTimeout,
    &kCookieDays,
    &kSaveLimit,
    &kMaxLinks,
    &kAddressDays,
    &kReplyAuthor,
    &kReplyMail,
    &kSearch,
    &kBoardSearchBox,
    &kAccessLog,
    &kAccessLogFormat,
    &kTrustedProxy,
    &kMetricsAddress,
    &kAdminAddress,
    &kAdminCookieSecure,
    &kAdminIdleHours,
    &kAdminSessionDays,
};

// The default as text: the number in decimal, the text, or what `found` finds.
std::string DefaultText(const Setting& row);
// The row's process setting, or its default when it was never set.
std::string Text(const Setting& row);
// REQUIRES: a kWholeNumber row. The row's process setting as a whole number
// from its `min` to its `max`; its default when it was never set or is not one.
std::int64_t WholeNumber(const Setting& row);
// REQUIRES: a kOnOff row. Whether the row's process setting is "on"; its
// default when it was never set or is neither.
bool IsOn(const Setting& row);

}  // namespace vorel::settings
