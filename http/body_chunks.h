// The body of a reply as the list of pieces it was written in: texts the
// host owns (small writes, joined into one piece while they follow each
// other) and shared texts that nobody changes again (a cached page), held by
// reference so they reach the socket without being copied. Plain value
// type; a shared piece may be read on any thread.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vorel::http {

class BodyChunks {
 public:
  // One piece: owned text, or a shared text when `shared` is set.
  struct Chunk {
    std::string owned;
    std::shared_ptr<const std::string> shared;

    std::string_view text() const { return shared ? std::string_view(*shared) : owned; }
  };

  BodyChunks() = default;
  // A body of one owned piece; not explicit, as a body stands for its text.
  BodyChunks(std::string text);
  BodyChunks(const char* text) : BodyChunks(std::string(text)) {}

  // Copies `text` onto the end (into the last piece when that one is owned).
  void Append(std::string_view text);
  // Appends `text` by reference; an empty or missing text adds nothing.
  void AppendShared(std::shared_ptr<const std::string> text);

  const std::vector<Chunk>& chunks() const { return chunks_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // The whole body in one text (a copy).
  std::string Text() const;

  friend bool operator==(const BodyChunks& body, std::string_view text);

 private:
  std::vector<Chunk> chunks_;
  std::size_t size_ = 0;
};

// Prints the whole text (for test failures).
std::ostream& operator<<(std::ostream& out, const BodyChunks& body);

}  // namespace vorel::http
