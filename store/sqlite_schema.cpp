// The embedded engine's statements beside its schema files
// (store/schema/sqlite/): the save's raise and the checks of the triggers
// and the ranking.
//
// What a reader sees as a row's EXPER: the stored value while its poster
// has not been raised since it was written, else the stored value plus the
// raises since. Rows raised later than written hold whole numbers: a raise
// first writes the poster's rows that hold anything else (or a number so
// large that adding could leave the whole numbers) as their whole number.
#include <string>
#include <vector>

#include "store/table_schema.h"

namespace vorel::store {
namespace {

using Texts = std::vector<std::string>;

// The version row's triggers (on sort_entries and sort_posters) and the
// view's, by name.
constexpr std::string_view kCountVersionTriggers =
    "SELECT count(*) FROM sqlite_schema WHERE type = 'trigger' AND tbl_name IN "
    "('sort_entries', 'sort_posters') AND name IN ('sort_version_insert_over', "
    "'sort_version_insert', 'sort_version_update_over', 'sort_version_update', "
    "'sort_version_reorder', 'sort_version_delete', 'sort_version_raise_first', "
    "'sort_version_raise', 'sort_version_recount', 'sort_version_unraise')";
constexpr std::string_view kCountWriteTriggers =
    "SELECT count(*) FROM sqlite_schema WHERE type = 'trigger' AND tbl_name = 'sort' AND name "
    "IN ('sort_write_insert', 'sort_write_update', 'sort_write_delete')";

// The poster's raises for a row `x` (a table alias, NEW or OLD).
std::string Raises(std::string_view x) {
  return "(SELECT RAISES FROM sort_posters WHERE NAME = " + std::string(x) +
         ".NAME AND MAIL = " + std::string(x) + ".MAIL)";
}

// The row's EXPER as readers of `sort` see it.
std::string Shown(std::string_view x) {
  const std::string r = Raises(x);
  const std::string p(x);
  return "(CASE WHEN " + r + " IS NULL OR " + r + " = " + p + ".RAISED THEN " + p + ".EXPER ELSE " +
         p + ".EXPER + (" + r + " - " + p + ".RAISED) END)";
}

// A value raised by one, as the save raises it: a whole number plus 1
// (the largest plus 1 leaves the whole numbers for a real, as the engine's
// own addition does); a real is first rounded to the nearest whole number,
// halves to the even one, unless it lies beyond the whole numbers (9.2e18
// and more either way), where it stays a real and 1 is added to it as to
// any real; what is no number (a NULL, a text in this INTEGER column, which
// the column's affinity would have made a number if it were one) counts as
// 0.
std::string RaisedByOne(const std::string& v) {
  return "(CASE WHEN typeof(" + v + ") = 'integer' THEN " + v + " + 1 WHEN typeof(" + v +
         ") = 'real' AND abs(" + v + ") < 9.2e18 THEN CAST(" + v + " AS INTEGER) + CASE WHEN abs(" +
         v + " - CAST(" + v + " AS INTEGER)) > 0.5 OR (abs(" + v + " - CAST(" + v +
         " AS INTEGER)) = 0.5 AND CAST(" + v + " AS INTEGER) % 2 <> 0) THEN (CASE WHEN " + v +
         " < 0 THEN -1 ELSE 1 END) ELSE 0 END + 1 WHEN typeof(" + v + ") = 'real' THEN " + v +
         " + 1 ELSE 1 END)";
}

// Rows a raise writes before it counts: no whole number, or one near the
// ends of the whole numbers (where adding turns it into a real).
constexpr std::string_view kUneven =
    "(typeof(EXPER) <> 'integer' OR EXPER > 4611686018427387904 OR EXPER < -4611686018427387904)";

// Each poster's groups as the rows give them: NAME, MAIL, BASE, ENTRIES.
std::string PosterGroupsOfRows() {
  const std::string shown = Shown("x");
  return "SELECT x.NAME, x.MAIL, " + shown + " - coalesce(" + Raises("x") +
         ", 0), count(*) FROM sort_entries x WHERE typeof(" + shown +
         ") = 'integer' AND x.NAME IS NOT NULL AND x.MAIL IS NOT NULL GROUP BY 1, 2, 3";
}

constexpr std::string_view kRankingOfRows =
    "SELECT EXPER, NAME, count(*) FROM sort GROUP BY EXPER, NAME";

// The ranking's tables filled afresh from the rows.
const Texts kRecountRanking = {
    "DELETE FROM sort_ranking",
    "INSERT INTO sort_ranking (EXPER, NAME, ENTRIES) " + std::string(kRankingOfRows),
    "DELETE FROM sort_poster_groups",
    "INSERT INTO sort_poster_groups (NAME, MAIL, BASE, ENTRIES) " + PosterGroupsOfRows(),
};

// Groups the ranking's tables hold that the rows do not give, and the other
// way round.
std::string CountRankingFaults() {
  // (What the rows give is worked out once for both ways.)
  const std::string ranking = "SELECT EXPER, NAME, ENTRIES FROM sort_ranking";
  const std::string groups = "SELECT NAME, MAIL, BASE, ENTRIES FROM sort_poster_groups";
  auto count = [](const std::string& a, const std::string& b) {
    return "(SELECT count(*) FROM (" + a + " EXCEPT " + b + "))";
  };
  return "WITH ranking_of_rows AS MATERIALIZED (" + std::string(kRankingOfRows) +
         "), groups_of_rows AS MATERIALIZED (" + PosterGroupsOfRows() + ") SELECT " +
         count(ranking, "SELECT * FROM ranking_of_rows") + " + " +
         count("SELECT * FROM ranking_of_rows", ranking) + " + " +
         count(groups, "SELECT * FROM groups_of_rows") + " + " +
         count("SELECT * FROM groups_of_rows", groups);
}

const std::string kCountRankingFaults = CountRankingFaults();

// The poster's row of counts is made first (at 0), so the rows a raise
// cannot shift are written as their raised value with the count to come:
// they show it once the count is raised, and the ranking's groups, which
// hold the others, shift with the count.
const Texts kRaisePosterEntries = {
    "INSERT INTO sort_posters (NAME, MAIL, RAISES) VALUES (?, ?, 0) ON CONFLICT (NAME, MAIL) DO "
    "NOTHING",
    "UPDATE sort_entries SET EXPER = " + RaisedByOne(Shown("sort_entries")) + ", RAISED = " +
        Raises("sort_entries") + " + 1 WHERE NAME = ? AND MAIL = ? AND " + std::string(kUneven),
    "UPDATE sort_posters SET RAISES = RAISES + 1 WHERE NAME = ? AND MAIL = ?",
};

}  // namespace

const TableSchema kSqliteSchema{
    .files = kSqliteSchemaFiles,
    .version_table = {},
    .read_version = "PRAGMA user_version",
    .clear_version = {},
    .write_version = "PRAGMA user_version = ",
    .raise_poster_entries = kRaisePosterEntries,
    .count_posters_at_largest_count = {},
    .count_version_triggers = kCountVersionTriggers,
    .version_triggers = 10,
    .count_write_triggers = kCountWriteTriggers,
    .write_triggers = 3,
    .recount_ranking = kRecountRanking,
    .count_ranking_faults = kCountRankingFaults,
};

}  // namespace vorel::store
