#include "http/gzip_pieces.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "base/testing/gunzip.h"
#include "base/testing/command_output.h"
#include "base/testing/temp_folder.h"

namespace vorel::http {
namespace {

std::string Repeated(std::string_view text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// The pieces compressed in order, each with the piece before it as its
// dictionary when `chained`, joined into one stream.
std::string Joined(const std::vector<std::string>& pieces, bool chained) {
  std::vector<std::string> packed;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const std::string_view before = chained && i > 0 ? std::string_view(pieces[i - 1]) : "";
    const std::string_view text = pieces[i];
    std::optional<std::string> piece = DeflatePiece({&text, 1}, before);
    EXPECT_TRUE(piece);
    packed.push_back(piece.value_or(""));
  }
  std::vector<std::string_view> views(packed.begin(), packed.end());
  return JoinGzipPieces(views);
}

std::string Concatenated(const std::vector<std::string>& pieces) {
  std::string all;
  for (const std::string& piece : pieces) all += piece;
  return all;
}

const std::string kCard = "<tr><td width=29 style=\"border-left: 1 solid #000000\">主題</td></tr>";

TEST(GzipPiecesTest, AStreamOfPiecesIsOneGzipStreamOfTheirText) {
  const struct {
    const char* label;
    std::vector<std::string> pieces;
  } cases[] = {
      {"no pieces", {}},
      {"one empty piece", {""}},
      {"one piece", {Repeated(kCard, 40)}},
      {"empty pieces between", {"<html>", "", Repeated(kCard, 3), "", "</html>"}},
      {"many small pieces", std::vector<std::string>(200, kCard)},
      {"a piece beyond the window after one",
       {Repeated(kCard, 1000), Repeated("x" + kCard, 900), "</html>"}},
      {"bytes of every value", {std::string("\0\x01\xff\x80", 4), Repeated("\xfe\x00", 5000)}},
  };
  vorel::testing::TempFolder folder;
  for (const auto& c : cases) {
    const std::string plain = Concatenated(c.pieces);
    for (const bool chained : {false, true}) {
      const std::string stream = Joined(c.pieces, chained);
      EXPECT_EQ(vorel::testing::Gunzip(stream), plain) << c.label << (chained ? ", chained" : "");
      // Python's gzip module and the gzip tool read it as one whole member.
      const std::string file = (folder.path() / "stream.gz").string();
      std::ofstream(file, std::ios::binary) << stream;
      EXPECT_EQ(vorel::testing::CommandOutput("/usr/bin/python3 -c \"import gzip,sys; "
                       "sys.stdout.buffer.write(gzip.open(sys.argv[1]).read())\" " +
                       file),
                plain)
          << c.label;
      EXPECT_EQ(vorel::testing::CommandOutput("gzip -dc " + file), plain) << c.label;
    }
  }
}

// A piece compressed with the piece before it as its dictionary refers back
// into it: cards that repeat the markup of the card before them cost a
// fraction of what they cost alone.
TEST(GzipPiecesTest, APieceAfterItsDictionaryRefersBackIntoIt) {
  std::vector<std::string> cards;
  for (int i = 0; i < 30; ++i) cards.push_back(Repeated(kCard, 12) + std::to_string(i * 7919));
  const std::size_t chained = Joined(cards, true).size();
  const std::size_t alone = Joined(cards, false).size();
  EXPECT_GT(alone, chained * 2) << "alone " << alone << ", chained " << chained;
}

}  // namespace
}  // namespace vorel::http
