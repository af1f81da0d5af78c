/*
 * Prints one entry in either of two forms, both built from the same shortened message. The JSON
 * form leaves escaping to the library, while the text form flattens the typed fields itself.
 */
#include "operators/post_lines.h"

#include <nlohmann/json.hpp>

#include "base/one_line.h"

namespace vorel::operators {
namespace {

constexpr std::size_t kExcerptCharacters = 60;

}  // namespace

void PrintPost(const store::PostSummary& post, bool json, std::ostream& out) {
  const std::string excerpt = store::MessageExcerpt(post.message, kExcerptCharacters);
  if (json) {
    // An ordered_json keeps the keys in the order written here; an entry without an address gets
    // null, where the text form shows "-".
    const nlohmann::ordered_json line = {
        {"id", post.id},
        {"time", post.added},
        {"name", post.name},
        {"mail", post.mail},
        {"address",
         post.address.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(post.address)},
        {"topic", post.topic},
        {"message", excerpt},
        {"hidden", post.hidden}};
    // Indent -1 keeps the object on one line, and `replace` puts U+FFFD for invalid UTF-8, where
    // the default handler would throw.
    out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
  } else {
    out << post.id << "  " << post.added << "  " << OnOneLine(post.name, OneLine::kTypedText)
        << " <" << OnOneLine(post.mail, OneLine::kTypedText) << ">  "
        << (post.address.empty() ? "-" : post.address) << "  "
        << OnOneLine(post.topic, OneLine::kTypedText) << ": "
        << OnOneLine(excerpt, OneLine::kTypedText) << (post.hidden ? "  [hidden]" : "") << "\n";
  }
}

}  // namespace vorel::operators
