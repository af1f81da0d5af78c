#include "http/file_backed_texts.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <thread>
#include <vector>

namespace vorel::http {
namespace {

SharedText TextOf(std::size_t size, char fill) {
  std::string text(size, fill);
  text.front() = '<';
  text.back() = '>';
  return MakeSharedText(std::move(text));
}

// The whole file, read from its start without moving its offset.
std::string Contents(const TextFile& file) {
  std::string bytes(file.size() + 1, '\0');  // one more, to see a longer file
  const ssize_t got = ::pread(file.fd(), bytes.data(), bytes.size(), 0);
  bytes.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
  return bytes;
}

constexpr std::size_t kLarge = FileBackedTexts::kMinTextBytes;

TEST(FileBackedTextsTest, LargeTextGetsOneFileWithItsBytesSmallOrMissingGetsNone) {
  KeptMemory memory;
  FileBackedTexts texts(memory);
  EXPECT_EQ(texts.FileFor(nullptr), nullptr);
  EXPECT_EQ(texts.FileFor(TextOf(kLarge - 1, 'a')), nullptr);

  const auto text = TextOf(kLarge, 'b');
  const auto file = texts.FileFor(text);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->size(), text->size());
  EXPECT_EQ(Contents(*file), *text);
  EXPECT_EQ(texts.FileFor(text), file) << "the same text is filed once";

  const auto same_bytes = MakeSharedText(*text);
  const auto other = texts.FileFor(same_bytes);
  ASSERT_NE(other, nullptr);
  EXPECT_NE(other, file) << "another text is known by its own address";
  EXPECT_EQ(memory.entry_count(), 2u);
}

// A run of a page's pieces is filed on its second send, in one file of its
// texts one after another; a run too small together gets none.
TEST(FileBackedTextsTest, ARunOfTextsGetsOneFileOnItsSecondSend) {
  KeptMemory memory;
  FileBackedTexts texts(memory);
  const std::vector<BodyChunks::Chunk> small{{{}, TextOf(100, 'a')}, {{}, TextOf(100, 'b')}};
  EXPECT_EQ(texts.FileFor(small), nullptr);
  EXPECT_EQ(texts.FileFor(small), nullptr);
  const std::vector<BodyChunks::Chunk> run{
      {{}, TextOf(kLarge / 2, 'c')}, {{}, TextOf(10, 'd')}, {{}, TextOf(kLarge / 2, 'e')}};
  EXPECT_EQ(texts.FileFor(run), nullptr) << "sent once";
  const auto file = texts.FileFor(run);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(Contents(*file), *run[0].shared + *run[1].shared + *run[2].shared);
  EXPECT_EQ(texts.FileFor(run), file);
  // It goes with any of its texts.
  memory.SetBudget(memory.kept_bytes() - 1);
  EXPECT_EQ(memory.entry_count(), 0u);
}

TEST(FileBackedTextsTest, LeastRecentlyUsedGoesFirstAndAHeldFileStaysReadable) {
  KeptMemory memory;
  FileBackedTexts texts(memory, /*max_files=*/2);
  const auto first = TextOf(kLarge, '1');
  const auto second = TextOf(kLarge, '2');
  const auto held = texts.FileFor(first);
  ASSERT_NE(held, nullptr);
  const auto second_file = texts.FileFor(second);
  EXPECT_EQ(texts.FileFor(first), held);  // now the most recent

  texts.FileFor(TextOf(kLarge, '3'));
  EXPECT_EQ(memory.entry_count(), 2u);
  EXPECT_EQ(texts.FileFor(first), held) << "the recently used one stays";
  EXPECT_NE(texts.FileFor(second), second_file) << "the least recently used one went";

  // Evicting the first while a sender holds its file leaves the file open.
  texts.FileFor(TextOf(kLarge, '4'));
  texts.FileFor(TextOf(kLarge, '5'));
  EXPECT_EQ(Contents(*held), *first);
}

TEST(FileBackedTextsTest, EntryKeepsItsTextAliveUntilEvicted) {
  KeptMemory memory;
  FileBackedTexts texts(memory, /*max_files=*/1);
  std::weak_ptr<const std::string> watched;
  {
    const auto text = TextOf(kLarge, 'w');
    watched = text;
    ASSERT_NE(texts.FileFor(text), nullptr);
  }
  EXPECT_FALSE(watched.expired()) << "its address must not be reused while filed";
  texts.FileFor(TextOf(kLarge, 'x'));
  EXPECT_TRUE(watched.expired());
}

// A file of a text no other entry keeps is charged its file and its text.
TEST(FileBackedTextsTest, TheBudgetEvictsAndATextBeyondItIsServedButNotKept) {
  constexpr std::size_t kBudget = 2 * (2 * kLarge + 1024);
  KeptMemory memory(kBudget);
  FileBackedTexts texts(memory);
  texts.FileFor(TextOf(kLarge, 'a'));
  texts.FileFor(TextOf(kLarge, 'b'));
  texts.FileFor(TextOf(kLarge, 'c'));
  EXPECT_EQ(memory.entry_count(), 2u);
  EXPECT_LE(memory.kept_bytes(), kBudget);

  const auto huge = TextOf(3 * kLarge, 'h');
  const auto file = texts.FileFor(huge);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(Contents(*file), *huge);
  EXPECT_EQ(memory.entry_count(), 2u);
}

TEST(FileBackedTextsTest, ConcurrentRequestsForOneTextShareOneFile) {
  KeptMemory memory;
  FileBackedTexts texts(memory);
  const auto text = TextOf(4 * kLarge, 'c');
  std::vector<std::shared_ptr<const TextFile>> files(8);
  std::vector<std::thread> threads;
  for (auto& file : files) threads.emplace_back([&] { file = texts.FileFor(text); });
  for (auto& thread : threads) thread.join();
  for (const auto& file : files) EXPECT_EQ(file, files.front());
  EXPECT_EQ(memory.entry_count(), 1u);
  EXPECT_EQ(Contents(*files.front()), *text);
}

}  // namespace
}  // namespace vorel::http
