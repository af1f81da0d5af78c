/*
 * Looks up the text after the last dot in a small fixed table, falling back to a general binary
 * type.
 */
#include "http/content_types.h"

#include <array>
#include <utility>

#include "base/ascii_case.h"

namespace vorel::http {

std::string_view ContentTypeForFileName(std::string_view file_name) {
  // Keep the count equal to the rows: a spare, empty row would match a name ending in a dot and
  // return an empty type.
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 10> kTypes{{
      {"gif", "image/gif"},
      {"png", "image/png"},
      {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},
      {"css", "text/css"},
      {"js", "text/javascript"},
      {"html", "text/html"},
      {"htm", "text/html"},
      {"ico", "image/x-icon"},
      {"txt", "text/plain"},
  }};
  const std::size_t dot = file_name.rfind('.');
  if (dot != std::string_view::npos) {
    const std::string_view extension = file_name.substr(dot + 1);
    for (const auto& [known, type] : kTypes) {
      if (EqualsIgnoringCase(extension, known)) return type;
    }
  }
  return "application/octet-stream";
}

}  // namespace vorel::http
