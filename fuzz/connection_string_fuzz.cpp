// Connection strings: reading one either fails with DatabaseError or names
// a known provider and a data source without blanks around it; the file it
// opens is absolute and lexically normal, and for the Jet provider it is a
// plain ".db" file right inside the data folder, whatever the data source
// says, or DatabaseError. No other exception ever comes out.
#include <string>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_target.h"
#include "db/connection_string.h"
#include "db/database_error.h"

namespace {

const std::filesystem::path kDataFolder = "/srv/vorel/data";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vorel::db;
  ConnectionTarget target;
  try {
    target = ParseConnectString(vorel::fuzz::AsText(data, size));
  } catch (const DatabaseError&) {
    return 0;
  }
  const std::string& source = target.data_source;
  VOREL_FUZZ_CHECK(!source.empty() && !IsBlank(source.front()) && !IsBlank(source.back()));

  std::filesystem::path file;
  try {
    file = DatabaseFileOf(target, kDataFolder);
  } catch (const DatabaseError&) {
    VOREL_FUZZ_CHECK(target.provider == Provider::kJet);
    return 0;
  }
  VOREL_FUZZ_CHECK(file.is_absolute() && file == file.lexically_normal());
  if (target.provider == Provider::kJet) {
    const std::string name = file.filename().string();
    VOREL_FUZZ_CHECK(file.parent_path() == kDataFolder);
    VOREL_FUZZ_CHECK(file.extension() == ".db" && name.size() > 3 && name.front() != '.');
    VOREL_FUZZ_CHECK(name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                            "0123456789_-.") == std::string::npos);
  }
  return 0;
}
