/*
 * Keeps a body as an ordered list of pieces with a running total of their sizes. Empty texts are
 * dropped on every way in, so no piece added here is empty.
 */
#include "http/body_chunks.h"

#include <ostream>
#include <utility>

namespace vorel::http {

BodyChunks::BodyChunks(std::string text) {
  if (text.empty()) return;
  size_ = text.size();
  chunks_.push_back(Chunk{std::move(text), nullptr});
}

void BodyChunks::Append(std::string_view text) {
  if (text.empty()) return;
  size_ += text.size();
  // Only an owned last piece may grow; after a shared one a new piece starts, which keeps the
  // order of writes.
  if (!chunks_.empty() && !chunks_.back().shared) {
    chunks_.back().owned.append(text);
  } else {
    chunks_.push_back(Chunk{std::string(text), nullptr});
  }
}

void BodyChunks::AppendShared(std::shared_ptr<const std::string> text) {
  if (!text || text->empty()) return;
  // The size must be read before the next line moves the pointer away.
  size_ += text->size();
  chunks_.push_back(Chunk{{}, std::move(text)});
}

std::string BodyChunks::Text() const {
  std::string out;
  out.reserve(size_);
  for (const Chunk& chunk : chunks_) out.append(chunk.text());
  return out;
}

bool operator==(const BodyChunks& body, std::string_view text) {
  // With equal sizes, matching every piece uses up the text exactly, so no remainder needs
  // checking.
  if (body.size() != text.size()) return false;
  for (const BodyChunks::Chunk& chunk : body.chunks()) {
    const std::string_view piece = chunk.text();
    if (text.substr(0, piece.size()) != piece) return false;
    text.remove_prefix(piece.size());
  }
  return true;
}

std::ostream& operator<<(std::ostream& out, const BodyChunks& body) {
  for (const BodyChunks::Chunk& chunk : body.chunks()) out << chunk.text();
  return out;
}

}  // namespace vorel::http
