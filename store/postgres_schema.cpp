// The database server's statements beside its schema files
// (store/schema/postgres/): the save's raise and the checks of the
// triggers and the ranking. The schema version is kept in the one-row
// table sort_schema.
#include <string>
#include <vector>

#include "store/table_schema.h"

namespace vorel::store {
namespace {

using Texts = std::vector<std::string>;

// A trigger disabled by another tool counts as missing, and so does one of
// each row where one of each statement is due.
constexpr std::string_view kCountVersionTriggers =
    "SELECT count(*) FROM pg_catalog.pg_trigger WHERE tgrelid IN (to_regclass('sort_entries'), "
    "to_regclass('sort_posters')) AND tgenabled = 'A' AND (tgname IN ('sort_version_reorder', "
    "'sort_version_truncate', 'sort_version_raise_first', 'sort_version_raise', "
    "'sort_version_unraise', 'sort_version_posters_truncate') OR "
    "(tgname IN ('sort_version_insert', 'sort_version_update', 'sort_version_delete') AND "
    "tgtype & 1 = 0))";
constexpr std::string_view kCountWriteTriggers =
    "SELECT count(*) FROM pg_catalog.pg_trigger WHERE tgrelid = to_regclass('sort') AND "
    "tgenabled <> 'D' AND tgname IN ('sort_write_insert', 'sort_write_update', "
    "'sort_write_delete')";

constexpr std::string_view kClearVersion[] = {
    "CREATE TABLE IF NOT EXISTS sort_schema (VERSION integer NOT NULL)",
    "DELETE FROM sort_schema"};

// A raise first writes the poster's rows without EXPER as 0 at the raises
// so far (a NULL counts as 0), then counts one raise more.
const Texts kRaisePosterEntries = {
    "UPDATE sort_entries SET EXPER = 0, RAISED = coalesce(sort_raises(NAME, MAIL), 0) "
    "WHERE NAME = ? AND MAIL = ? AND EXPER IS NULL",
    "INSERT INTO sort_posters AS p (NAME, MAIL, RAISES) VALUES (?, ?, 1) "
    "ON CONFLICT (NAME, MAIL) DO UPDATE SET RAISES = p.RAISES + 1",
};

// Whether the poster's count stands at the largest whole number, where a
// raise would leave the whole numbers (NAME, MAIL bound twice over): the
// poster's highest group and their raises.
constexpr std::string_view kCountPosterAtLargestCount =
    "SELECT count(*) FROM (SELECT BASE FROM sort_poster_groups WHERE NAME = ? AND MAIL = ? "
    "ORDER BY BASE DESC LIMIT 1) g WHERE g.BASE::numeric + coalesce(sort_raises(?, ?), 0) >= "
    "9223372036854775807";

// Each poster's groups as the rows give them: NAME, MAIL, BASE, ENTRIES.
constexpr std::string_view kPosterGroupsOfRows =
    "SELECT s.NAME, s.MAIL, s.EXPER - coalesce(p.RAISES, 0), count(*) FROM sort s "
    "LEFT JOIN sort_posters p ON p.NAME = s.NAME AND p.MAIL = s.MAIL "
    "WHERE s.EXPER IS NOT NULL AND s.NAME IS NOT NULL AND s.MAIL IS NOT NULL GROUP BY 1, 2, 3";
constexpr std::string_view kRankingOfRows =
    "SELECT EXPER, NAME, count(*) FROM sort GROUP BY EXPER, NAME";

const Texts kRecountRanking = {
    "DELETE FROM sort_ranking",
    "INSERT INTO sort_ranking (EXPER, NAME, ENTRIES) " + std::string(kRankingOfRows),
    "DELETE FROM sort_poster_groups",
    "INSERT INTO sort_poster_groups (NAME, MAIL, BASE, ENTRIES) " +
        std::string(kPosterGroupsOfRows),
};

std::string CountRankingFaults() {
  // (What the rows give is worked out once for both ways.)
  const std::string ranking = "SELECT EXPER, NAME, ENTRIES FROM sort_ranking";
  const std::string groups = "SELECT NAME, MAIL, BASE, ENTRIES FROM sort_poster_groups";
  auto count = [](const std::string& a, const std::string& b) {
    return "(SELECT count(*) FROM (" + a + " EXCEPT " + b + ") d)";
  };
  return "WITH ranking_of_rows AS MATERIALIZED (" + std::string(kRankingOfRows) +
         "), groups_of_rows AS MATERIALIZED (" + std::string(kPosterGroupsOfRows) + ") SELECT " +
         count(ranking, "SELECT * FROM ranking_of_rows") + " + " +
         count("SELECT * FROM ranking_of_rows", ranking) + " + " +
         count(groups, "SELECT * FROM groups_of_rows") + " + " +
         count("SELECT * FROM groups_of_rows", groups);
}

const std::string kCountRankingFaults = CountRankingFaults();

}  // namespace

const TableSchema kPostgresSchema{
    .files = kPostgresSchemaFiles,
    .version_table = "sort_schema",
    .read_version = "SELECT VERSION FROM sort_schema",
    .clear_version = kClearVersion,
    .write_version = "INSERT INTO sort_schema (VERSION) SELECT ",
    .raise_poster_entries = kRaisePosterEntries,
    .count_posters_at_largest_count = kCountPosterAtLargestCount,
    .count_version_triggers = kCountVersionTriggers,
    .version_triggers = 9,
    .count_write_triggers = kCountWriteTriggers,
    .write_triggers = 3,
    .recount_ranking = kRecountRanking,
    .count_ranking_faults = kCountRankingFaults,
};

}  // namespace vorel::store
