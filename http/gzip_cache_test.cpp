#include "http/gzip_cache.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "http/request_handler.h"
#include "base/testing/gunzip.h"
#include "base/testing/temp_folder.h"

namespace vorel::http {
namespace {

using vorel::testing::Gunzip;

std::string PageOf(char filler) {
  std::string page = "<html>";
  for (int i = 0; i < 3000; ++i) page += std::string("<td>") + filler + "魔教十大長老</td>";
  return page;
}

TEST(GzipCacheTest, EachBodyIsCompressedOnceAndUnpacksToItself) {
  KeptMemory memory;
  GzipCache cache(memory);
  const std::string first = PageOf('a');
  const std::string second = PageOf('b');
  const auto gzip = cache.Compressed(first);
  ASSERT_NE(gzip, nullptr);
  EXPECT_LT(gzip->size(), first.size() / 4);
  EXPECT_EQ(Gunzip(*gzip), first);
  EXPECT_EQ(cache.Compressed(first), gzip);  // the same text, not made again
  const auto other = cache.Compressed(second);
  EXPECT_NE(other, gzip);
  EXPECT_EQ(Gunzip(*other), second);
}

BodyChunks AroundShared(std::shared_ptr<const std::string> page, std::string_view head) {
  BodyChunks body;
  body.Append(head);
  body.AppendShared(std::move(page));
  body.Append("</html>");
  return body;
}

// The gzip form is made in a buffer of the deflate bound, about the size of
// the page; what is kept holds the gzip form's bytes, not that buffer.
TEST(GzipCacheTest, AGzipFormHoldsItsOwnBytesNotItsBuffer) {
  KeptMemory memory;
  GzipCache cache(memory);
  const std::string page = PageOf('k');
  const SharedText gzip = cache.Compressed(page);
  ASSERT_NE(gzip, nullptr);
  ASSERT_LT(gzip->size(), page.size() / 4);
  EXPECT_LT(gzip->capacity(), gzip->size() + gzip->size() / 8);
}

// A body of shared pieces is known by those pieces and by the text of its
// owned ones: the same pieces find the same gzip form, another head around
// them makes another.
TEST(GzipCacheTest, BodiesOfSharedPiecesAreKnownByThosePieces) {
  KeptMemory memory;
  GzipCache cache(memory);
  const auto page = MakeSharedText(PageOf('d'));
  const auto gzip = cache.Compressed(AroundShared(page, "<html>30"));
  ASSERT_NE(gzip, nullptr);
  EXPECT_EQ(Gunzip(*gzip), "<html>30" + *page + "</html>");
  EXPECT_EQ(cache.Compressed(AroundShared(page, "<html>30")), gzip);
  const auto other_head = cache.Compressed(AroundShared(page, "<html>60"));
  EXPECT_NE(other_head, gzip);
  EXPECT_EQ(Gunzip(*other_head), "<html>60" + *page + "</html>");
}

// A shared text the caller lets go of may leave its address to the next
// one; the cache keeps the texts it knows, so a new text never meets the
// gzip form of an old one.
TEST(GzipCacheTest, ANewTextNeverGetsTheGzipOfAnOldOne) {
  KeptMemory memory;
  GzipCache cache(memory);
  for (char filler = 'a'; filler <= 'h'; ++filler) {
    auto page = MakeSharedText(PageOf(filler));
    const auto gzip = cache.Compressed(AroundShared(page, "<html>"));
    ASSERT_NE(gzip, nullptr);
    EXPECT_EQ(Gunzip(*gzip), "<html>" + *page + "</html>") << filler;
  }
}

// The gzip form is kept beside the page it was made from and goes with it,
// even when it was used since: nothing of the page is held after.
TEST(GzipCacheTest, AGzipFormGoesWithThePageItWasMadeFrom) {
  KeptMemory memory;
  GzipCache cache(memory);
  std::weak_ptr<const std::string> watched;
  {
    const SharedText page = MakeSharedText(PageOf('p'));
    watched = page;
    KeptMemory::Parts parts;
    parts.texts = {page};
    ASSERT_TRUE(memory.Keep("page", std::move(parts)));
    ASSERT_NE(cache.Compressed(AroundShared(page, "<html>")), nullptr);
    ASSERT_NE(cache.Compressed(AroundShared(page, "<html>")), nullptr);  // the page is older
  }
  ASSERT_EQ(memory.entry_count(), 3u);  // the page, its compressed piece, the body's form
  memory.SetBudget(memory.kept_bytes() - 1);
  EXPECT_EQ(memory.entry_count(), 0u);
  EXPECT_TRUE(watched.expired());
}

// Requests arriving together for a page not yet compressed wait for one
// compression instead of each making (and keeping) their own.
TEST(GzipCacheTest, RequestsArrivingTogetherShareOneCompression) {
  KeptMemory memory;
  GzipCache cache(memory);
  const auto page = MakeSharedText(PageOf('e'));
  constexpr int kRequests = 8;
  std::vector<std::shared_ptr<const std::string>> results(kRequests);
  {
    std::vector<std::thread> requests;
    for (int i = 0; i < kRequests; ++i) {
      requests.emplace_back(
          [&, i] { results[i] = cache.Compressed(AroundShared(page, "<html>")); });
    }
    for (std::thread& request : requests) request.join();
  }
  ASSERT_NE(results[0], nullptr);
  EXPECT_EQ(Gunzip(*results[0]), "<html>" + *page + "</html>");
  for (int i = 1; i < kRequests; ++i) EXPECT_EQ(results[i], results[0]) << "request " << i;
}

TEST(GzipCacheTest, AcceptEncodingValues) {
  struct Case {
    const char* label;
    std::string_view header;
    bool accepts;
  };
  const Case cases[] = {
      {"missing", "", false},
      {"gzip alone", "gzip", true},
      {"in a list", "deflate, GZIP, br", true},
      {"with a weight", "br;q=1.0, gzip;q=0.5", true},
      {"refused", "gzip;q=0", false},
      {"refused in long form", "gzip; q=0.000, deflate", false},
      {"any coding", "*", true},
      {"others only", "deflate, br", false},
      {"a longer name", "x-gzip-not", false},
  };
  for (const Case& c : cases) EXPECT_EQ(AcceptsGzip(c.header), c.accepts) << c.label;
}

// A page goes compressed only to a request that takes gzip; errors and
// other requests get the body as written.
TEST(GzipCacheTest, HandlerCompressesPagesForRequestsThatTakeGzip) {
  vorel::testing::TempFolder site;
  const std::string page = PageOf('c');
  RequestHandler handler(SiteFiles(site.path(), {}),
                         [&](std::string_view, std::string_view, IScriptingContext& context) {
                           context.Response()->Write(page);
                           return PageScriptOutcome{};
                         });
  IncomingRequest request;
  request.target = "/sort.asp";
  const Reply plain = handler.Handle(request);
  EXPECT_EQ(plain.encoded_body, nullptr);
  EXPECT_EQ(plain.SentBody(), page);

  request.accepts_gzip = true;
  const Reply packed = handler.Handle(request);
  ASSERT_NE(packed.encoded_body, nullptr);
  EXPECT_EQ(packed.content_encoding, "gzip");
  EXPECT_EQ(Gunzip(packed.SentBody()), page);

  request.target = "/missing.gif";
  EXPECT_EQ(handler.Handle(request).encoded_body, nullptr);
}

}  // namespace
}  // namespace vorel::http
