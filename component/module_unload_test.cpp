// Unloading the component module while the host still keeps what its pages
// made: the kept pages, their gzip forms and in-memory files are the
// platform's and the host's own, so they are used and let go after the
// module's code is gone, and the module loaded again finds them.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "com/object_factory.h"
#include "com/registry.h"
#include "http/file_backed_texts.h"
#include "http/request_handler.h"
#include "base/kept_memory.h"
#include "base/settings.h"
#include "base/testing/gunzip.h"
#include "base/testing/temp_folder.h"
#include "store/test_database.h"

namespace vorel {
namespace {

namespace fs = std::filesystem;
using com::HResult;

fs::path ModuleFile() {
  // The module is built next to the test executable.
  return fs::read_symlink("/proc/self/exe").parent_path() / "libvorel_book.so";
}

bool ModuleIsLoaded() {
  void* handle = ::dlopen(ModuleFile().c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr) return false;
  ::dlclose(handle);
  return true;
}

// The bytes of a memfd-backed text.
std::string FileText(const http::TextFile& file) {
  std::string text(file.size(), '\0');
  EXPECT_EQ(::pread(file.fd(), text.data(), text.size(), 0), static_cast<ssize_t>(text.size()));
  return text;
}

class ModuleUnloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    settings::Set(com::registry::kRegistryFileSetting, (folder_.path() / "registry.ini").string());
    settings::Set("vorel.book.ConnectString", db_.connect_string());
    {
      // Registered as `vorel register` does; the handle goes, so only
      // object creation holds the module.
      com::ModuleHandle registration;
      ASSERT_EQ(com::ModuleHandle::Load(ModuleFile(), &registration), HResult::kOk);
      ASSERT_EQ(registration.RegisterServer(), HResult::kOk);
    }
    // Forty entries with long messages: the first page is a large text,
    // kept in an in-memory file when sent.
    const std::string message(4000, 'm');
    for (int i = 0; i < 40; ++i) {
      db_.Run(
          "INSERT INTO sort (NAME, TOPIC, MESSAGE, ORDER1, ORDER2, ORDER3, LINE, EXPER, PRO) "
          "VALUES ('poster', 'topic', ?, ?, 0, 0, 'ASP', 1, 'novice')",
          {Value(message), Value(std::to_string(100000 + i) + "0000")});
    }
  }
  void TearDown() override {
    com::FreeUnusedModules();
    settings::Clear("vorel.book.ConnectString");
    settings::Clear(com::registry::kRegistryFileSetting);
  }

  // The first board page in gzip form, made on a thread of its own that
  // ends before this returns (as the server's workers end before the
  // module is let go).
  http::Reply BoardPage(const http::RequestHandler& handler) {
    http::Reply reply;
    std::thread worker([&] {
      http::IncomingRequest request;
      request.target = "/sort.asp";
      request.accepts_gzip = true;
      reply = handler.Handle(request);
    });
    worker.join();
    return reply;
  }

  vorel::testing::TempFolder folder_;
  store::testing::TestDatabase db_;
};

std::vector<const std::string*> SharedPieces(const http::Reply& reply) {
  std::vector<const std::string*> pieces;
  for (const http::BodyChunks::Chunk& chunk : reply.body.chunks()) {
    if (chunk.shared) pieces.push_back(chunk.shared.get());
  }
  return pieces;
}

TEST_F(ModuleUnloadTest, KeptPagesOutliveTheModuleThatMadeThem) {
  auto files = std::make_unique<http::FileBackedTexts>();
  auto handler = std::make_unique<http::RequestHandler>(http::SiteFiles(folder_.path(), fs::path()),
                                                        RunPageScript);
  auto first = std::make_unique<http::Reply>(BoardPage(*handler));
  ASSERT_EQ(first->status, http::HttpStatus::kOk) << first->log_detail;
  ASSERT_TRUE(first->encoded_body);
  const std::string page = first->body.Text();
  EXPECT_EQ(vorel::testing::Gunzip(*first->encoded_body), page);
  // The host keeps an in-memory file of the page's pieces (all but the head
  // the page wrote itself).
  const std::span<const http::BodyChunks::Chunk> pieces =
      std::span(first->body.chunks()).subspan(1);
  std::string shared_text;
  for (const http::BodyChunks::Chunk& chunk : pieces) shared_text += *chunk.shared;
  files->FileFor(pieces);  // a run is filed on its second send
  ASSERT_NE(files->FileFor(pieces), nullptr);

  // The page is done with, its reply still on its way, and the module goes.
  com::FreeUnusedModules();
  ASSERT_FALSE(ModuleIsLoaded());

  // The host goes on using what it kept.
  const std::shared_ptr<const http::TextFile> file = files->FileFor(pieces);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(FileText(*file), shared_text);
  // Loaded again, the module finds the page kept.
  http::Reply second = BoardPage(*handler);
  ASSERT_EQ(second.status, http::HttpStatus::kOk) << second.log_detail;
  EXPECT_EQ(SharedPieces(second), SharedPieces(*first));
  EXPECT_EQ(second.encoded_body, first->encoded_body);

  // With the module gone again, the host lets go of everything it kept.
  second = http::Reply();
  com::FreeUnusedModules();
  ASSERT_FALSE(ModuleIsLoaded());
  first.reset();
  KeptMemory::Process().Clear();
  files.reset();
  handler.reset();

  // And the module, loaded once more, makes the same page afresh.
  handler = std::make_unique<http::RequestHandler>(http::SiteFiles(folder_.path(), fs::path()),
                                                   RunPageScript);
  http::Reply third = BoardPage(*handler);
  ASSERT_EQ(third.status, http::HttpStatus::kOk) << third.log_detail;
  EXPECT_EQ(third.body.Text(), page);
  ASSERT_TRUE(third.encoded_body);
  EXPECT_EQ(vorel::testing::Gunzip(*third.encoded_body), page);
}

}  // namespace
}  // namespace vorel
