#include "base/kept_memory.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

namespace vorel {
namespace {

using Parts = KeptMemory::Parts;

SharedText Text(std::size_t size, char fill = 'x') {
  return MakeSharedText(std::string(size, fill));
}

Parts Own(std::vector<SharedText> texts) {
  Parts parts;
  parts.texts = std::move(texts);
  return parts;
}

// A gzip form: its own text, and the page texts it was made from.
Parts GzipOf(std::vector<SharedText> page, SharedText gzip) {
  Parts parts;
  parts.texts = {std::move(gzip)};
  parts.uses = std::move(page);
  return parts;
}

// An in-memory file of `text`: the file stands for bytes of its own.
Parts FileOf(SharedText text, std::shared_ptr<const void> file) {
  Parts parts;
  parts.extra_bytes = text->size();
  parts.uses = {std::move(text)};
  parts.extra = std::move(file);
  return parts;
}

std::shared_ptr<const void> FileStandIn(std::size_t size) {
  return std::make_shared<const std::vector<char>>(size);
}

// What is really held: every watched thing that is still alive, by size.
class Watched {
 public:
  template <typename T>
  std::shared_ptr<T> Watch(std::shared_ptr<T> thing, std::size_t size) {
    things_.push_back({thing, size});
    return thing;
  }
  std::size_t HeldBytes() const {
    std::size_t held = 0;
    for (const auto& [thing, size] : things_) held += thing.expired() ? 0 : size;
    return held;
  }

 private:
  std::vector<std::pair<std::weak_ptr<const void>, std::size_t>> things_;
};

bool Kept(KeptMemory& memory, std::string_view key) { return memory.Find(key); }

// Pages, their gzip forms and files of either, some with texts no entry
// keeps, kept in random sizes far beyond the budget, with earlier pages
// looked up in between: neither the charge nor the bytes really held ever
// pass the budget.
TEST(KeptMemoryTest, TheBudgetHoldsUnderAMixOfPagesGzipFormsAndFiles) {
  constexpr std::size_t kBudget = std::size_t{2} << 20;
  KeptMemory memory(kBudget);
  memory.LimitEntries("file:", 6);
  Watched watched;
  std::mt19937 random(20240607);
  const auto size = [&](std::size_t low, std::size_t high) {
    return low + random() % (high - low);
  };
  for (int round = 0; round < 300; ++round) {
    const std::string n = std::to_string(round);
    const SharedText count_line = watched.Watch(Text(size(40, 200)), 0);
    const SharedText page = Text(size(1000, 400000));
    watched.Watch(page, page->size());
    memory.Keep("page:" + n, Own({count_line, page}));
    ASSERT_LE(memory.kept_bytes(), kBudget) << "round " << round;

    const SharedText gzip = Text(page->size() / 6);
    watched.Watch(gzip, gzip->size());
    memory.Keep("gzip:" + n, GzipOf({count_line, page}, gzip));
    ASSERT_LE(memory.kept_bytes(), kBudget) << "round " << round;

    for (const SharedText& text : {page, gzip}) {
      memory.Keep("file:" + n + ":" + std::to_string(text->size()),
                  FileOf(text, watched.Watch(FileStandIn(text->size()), text->size())));
      ASSERT_LE(memory.kept_bytes(), kBudget) << "round " << round;
    }
    if (round % 5 == 0) {  // a gzip form of a page nobody kept
      const SharedText lone = Text(size(1000, 200000));
      watched.Watch(lone, lone->size());
      memory.Keep("gzip:lone:" + n, GzipOf({lone}, watched.Watch(Text(100), 100)));
    }
    memory.Find("page:" + std::to_string(round / 2));
    ASSERT_LE(memory.kept_bytes(), kBudget) << "round " << round;
    ASSERT_LE(watched.HeldBytes(), memory.kept_bytes()) << "round " << round;
  }
  EXPECT_GT(memory.entry_count(), 3u);
  memory.Clear();
  EXPECT_EQ(memory.kept_bytes(), 0u);
  EXPECT_EQ(memory.entry_count(), 0u);
  EXPECT_EQ(watched.HeldBytes(), 0u);
}

TEST(KeptMemoryTest, ARecentlyUsedEntrySurvivesTheEvictionOfOlderOnes) {
  constexpr std::size_t kText = 100000;
  KeptMemory memory(3 * kText + 3 * 1024);  // room for three
  for (const char* key : {"a", "b", "c"}) ASSERT_TRUE(memory.Keep(key, Own({Text(kText)})));
  ASSERT_TRUE(Kept(memory, "a"));  // now the most recent
  ASSERT_TRUE(memory.Keep("d", Own({Text(kText)})));
  EXPECT_FALSE(Kept(memory, "b")) << "the least recently used goes first";
  EXPECT_TRUE(Kept(memory, "a"));
  EXPECT_TRUE(Kept(memory, "c"));
  EXPECT_TRUE(Kept(memory, "d"));
  ASSERT_TRUE(memory.Keep("e", Own({Text(kText)})));
  EXPECT_FALSE(Kept(memory, "a")) << "found before c and d, so older than them";
  EXPECT_TRUE(Kept(memory, "e"));
}

TEST(KeptMemoryTest, APageGoesWithItsGzipFormAndItsFiles) {
  KeptMemory memory(std::size_t{1} << 20);
  Watched watched;
  {
    const SharedText page = watched.Watch(Text(200000), 200000);
    const SharedText count_line = watched.Watch(Text(100), 100);
    const SharedText gzip = watched.Watch(Text(30000), 30000);
    ASSERT_TRUE(memory.Keep("page", Own({count_line, page})));
    ASSERT_TRUE(memory.Keep("gzip", GzipOf({count_line, page}, gzip)));
    ASSERT_TRUE(memory.Keep("file:page", FileOf(page, watched.Watch(FileStandIn(1), 200000))));
    ASSERT_TRUE(memory.Keep("file:gzip", FileOf(gzip, watched.Watch(FileStandIn(1), 30000))));
  }
  // Used since the page, yet they go with it.
  for (const char* key : {"gzip", "file:page", "file:gzip"}) ASSERT_TRUE(Kept(memory, key));
  ASSERT_TRUE(memory.Keep("other", Own({Text(600000)})));
  for (const char* key : {"page", "gzip", "file:page", "file:gzip"}) {
    EXPECT_FALSE(Kept(memory, key)) << key;
  }
  EXPECT_EQ(watched.HeldBytes(), 0u);
  EXPECT_TRUE(Kept(memory, "other"));
}

TEST(KeptMemoryTest, AGzipFormGoesWithItsFileAndLeavesItsPage) {
  KeptMemory memory(std::size_t{1} << 20);
  const SharedText page = Text(200000);
  const SharedText gzip = Text(30000);
  ASSERT_TRUE(memory.Keep("page", Own({page})));
  ASSERT_TRUE(memory.Keep("gzip", GzipOf({page}, gzip)));
  ASSERT_TRUE(memory.Keep("file:gzip", FileOf(gzip, FileStandIn(1))));
  ASSERT_TRUE(memory.Keep("file:page", FileOf(page, FileStandIn(1))));
  ASSERT_TRUE(Kept(memory, "page"));
  ASSERT_TRUE(Kept(memory, "file:page"));  // the gzip form is now the oldest
  memory.SetBudget(memory.kept_bytes() - 1);
  EXPECT_FALSE(Kept(memory, "gzip"));
  EXPECT_FALSE(Kept(memory, "file:gzip"));
  EXPECT_TRUE(Kept(memory, "page"));
  EXPECT_TRUE(Kept(memory, "file:page"));
}

// A text is charged where it is kept: once to the page that owns it, not
// again to its gzip form; to the gzip form when no page keeps it.
TEST(KeptMemoryTest, AUsedTextIsChargedOnceWhereverItIsKept) {
  KeptMemory memory(std::size_t{4} << 20);
  const SharedText page = Text(100000);
  ASSERT_TRUE(memory.Keep("page", Own({page})));
  const std::size_t with_page = memory.kept_bytes();
  EXPECT_GE(with_page, page->size());

  ASSERT_TRUE(memory.Keep("gzip", GzipOf({page, page}, Text(1000))));
  const std::size_t gzip_charge = memory.kept_bytes() - with_page;
  EXPECT_GE(gzip_charge, 1000u);
  EXPECT_LT(gzip_charge, page->size());

  const SharedText lone = Text(50000);
  ASSERT_TRUE(memory.Keep("gzip:lone", GzipOf({lone}, Text(1000))));
  EXPECT_GE(memory.kept_bytes() - with_page - gzip_charge, lone->size() + 1000);
}

// A text is charged the storage it holds, which may be more than its bytes.
TEST(KeptMemoryTest, ATextIsChargedTheStorageItHolds) {
  KeptMemory memory;
  std::string roomy;
  roomy.reserve(100000);
  roomy = "short";
  const auto text = std::make_shared<const std::string>(std::move(roomy));
  ASSERT_TRUE(memory.Keep("roomy", Own({text})));
  EXPECT_GE(memory.kept_bytes(), text->capacity());
}

TEST(KeptMemoryTest, WhatDoesNotFitBesideTheTextsItUsesIsRefusedAndTheyStay) {
  KeptMemory memory(300000);
  const SharedText page = Text(200000);
  ASSERT_TRUE(memory.Keep("page", Own({page})));
  EXPECT_FALSE(memory.Keep("file:page", FileOf(page, FileStandIn(1))));
  EXPECT_TRUE(Kept(memory, "page"));
  EXPECT_FALSE(memory.Keep("huge", Own({Text(300001)})));
  EXPECT_TRUE(Kept(memory, "page"));
  EXPECT_FALSE(memory.Keep("page", Own({Text(10)}))) << "kept already";
  SharedText found;
  ASSERT_TRUE(memory.Find("page", {&found, 1}));
  EXPECT_EQ(found, page);
}

// Room for a file is made by letting others go, not the page whose text
// it is, even when that page is the least recently used.
TEST(KeptMemoryTest, MakingRoomSparesThePagesWhoseTextsAnEntryUses) {
  KeptMemory memory(500000);
  const SharedText page = Text(200000);
  ASSERT_TRUE(memory.Keep("page", Own({page})));
  ASSERT_TRUE(memory.Keep("other", Own({Text(200000)})));
  Parts file = FileOf(page, FileStandIn(1));
  file.extra_bytes = 150000;
  ASSERT_TRUE(memory.Keep("file:page", std::move(file)));
  EXPECT_TRUE(Kept(memory, "page"));
  EXPECT_FALSE(Kept(memory, "other"));
  EXPECT_TRUE(Kept(memory, "file:page"));
}

TEST(KeptMemoryTest, EntriesBeyondTheirLimitGoOldestFirst) {
  KeptMemory memory(std::size_t{1} << 20);
  memory.LimitEntries("file:", 2);
  for (const char* key : {"file:a", "page:x", "file:b", "file:c"}) {
    ASSERT_TRUE(memory.Keep(key, Own({Text(10)}))) << key;
  }
  EXPECT_FALSE(Kept(memory, "file:a"));
  for (const char* key : {"page:x", "file:b", "file:c"}) EXPECT_TRUE(Kept(memory, key)) << key;
  memory.LimitEntries("file:", 1);
  EXPECT_FALSE(Kept(memory, "file:b"));
  EXPECT_TRUE(Kept(memory, "file:c"));
  memory.LimitEntries("file:", 0);
  EXPECT_FALSE(memory.Keep("file:d", Own({Text(10)})));
  EXPECT_TRUE(Kept(memory, "page:x"));
}

TEST(KeptMemoryTest, EachKindOfEntryCountsItsBytesHitsMissesAndEvictions) {
  KeptMemory memory(20000);
  ASSERT_TRUE(memory.Keep("board:1", Own({Text(5000)})));
  ASSERT_TRUE(memory.Keep("gzip:1", Own({Text(3000)})));
  EXPECT_TRUE(Kept(memory, "board:1"));
  EXPECT_FALSE(Kept(memory, "board:2"));
  EXPECT_FALSE(Kept(memory, "gzip:2"));
  // Room for it only once both older entries went.
  ASSERT_TRUE(memory.Keep("board:3", Own({Text(15000)})));
  memory.Clear();  // a clear lets go of entries, but evicts none

  const auto figures = memory.figures();
  ASSERT_EQ(figures.size(), 2u);
  EXPECT_EQ(figures[0].kind, "board");
  EXPECT_EQ(figures[0].hits, 1u);
  EXPECT_EQ(figures[0].misses, 1u);
  EXPECT_EQ(figures[0].evictions, 1u);
  EXPECT_EQ(figures[0].bytes, 0u);
  EXPECT_EQ(figures[1].kind, "gzip");
  EXPECT_EQ(figures[1].hits, 0u);
  EXPECT_EQ(figures[1].misses, 1u);
  EXPECT_EQ(figures[1].evictions, 1u);
}

TEST(KeptMemoryTest, AKindsBytesAreWhatItsEntriesAreCharged) {
  KeptMemory memory(std::size_t{1} << 20);
  ASSERT_TRUE(memory.Keep("board:1", Own({Text(5000)})));
  ASSERT_TRUE(memory.Keep("file:1", FileOf(Text(700), FileStandIn(1))));
  const auto figures = memory.figures();
  ASSERT_EQ(figures.size(), 2u);
  EXPECT_EQ(figures[0].bytes + figures[1].bytes, memory.kept_bytes());
  EXPECT_GE(figures[0].bytes, 5000u);
  EXPECT_GE(figures[1].bytes, 1400u);  // the file's bytes and the text no entry owned
}

TEST(KeptMemoryTest, ManyThreadsKeepingAndFindingStayWithinTheBudget) {
  constexpr std::size_t kBudget = std::size_t{1} << 20;
  KeptMemory memory(kBudget);
  memory.LimitEntries("file:", 4);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&memory, t] {
      for (int i = 0; i < 200; ++i) {
        const std::string n = std::to_string(t) + ":" + std::to_string(i % 40);
        if (SharedText page; memory.Find("page:" + n, {&page, 1})) {
          memory.Keep("gzip:" + n, GzipOf({page}, Text(500)));
          memory.Keep("file:" + n, FileOf(page, FileStandIn(1)));
        } else {
          memory.Keep("page:" + n, Own({Text(1000 + 997 * static_cast<std::size_t>(i))}));
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_LE(memory.kept_bytes(), kBudget);
  memory.Clear();
  EXPECT_EQ(memory.kept_bytes(), 0u);
}

}  // namespace
}  // namespace vorel
