// Whether a request's header frames it, from any header fields: the first
// byte gives the version, how many Host, Content-Length and
// Transfer-Encoding fields came and whether the parser reads the body as
// chunked; the first line after it is the Transfer-Encoding value, the
// second a request target. A request is read on exactly when its body's
// end can be told (no Transfer-Encoding and not read as chunked, or in
// HTTP/1.1 without Content-Length a Transfer-Encoding of chunked alone,
// read as chunked) and it names one host (HTTP/1.0 may name none); any
// refusal is a 400 or 501 with words for the visitor and the log. An
// absolute target's path starts with "/" and is the target's own tail.
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_target.h"
#include "base/ascii_case.h"
#include "http/request_framing.h"

namespace {

// The list's items split at commas, spaces and tabs trimmed, empty ones dropped.
std::vector<std::string> ListItems(std::string_view list) {
  std::vector<std::string> items;
  std::string item;
  for (std::size_t i = 0; i <= list.size(); ++i) {
    if (i == list.size() || list[i] == ',') {
      const std::size_t first = item.find_first_not_of(" \t");
      if (first != std::string::npos) {
        items.push_back(item.substr(first, item.find_last_not_of(" \t") - first + 1));
      }
      item.clear();
    } else {
      item.push_back(list[i]);
    }
  }
  return items;
}

std::string_view NextLine(std::string_view& input) {
  const std::size_t end = input.find('\n');
  const std::string_view line = input.substr(0, end);
  input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
  return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vorel::http;
  if (size == 0) return 0;
  const unsigned flags = data[0];
  std::string_view input = vorel::fuzz::AsText(data + 1, size - 1);
  FramingFields fields;
  fields.version = (flags & 1) != 0 ? 10 : 11;
  fields.host_fields = static_cast<int>((flags >> 1) & 3);
  fields.content_length_fields = static_cast<int>((flags >> 3) & 1);
  fields.transfer_encoding_fields = static_cast<int>((flags >> 4) & 3);
  fields.read_as_chunked = (flags & 0x40) != 0;
  const std::string transfer_encoding(NextLine(input));
  fields.transfer_encoding = transfer_encoding;
  const std::string_view target = NextLine(input);

  const std::vector<std::string> codings = ListItems(transfer_encoding);
  const bool end_can_be_told = fields.transfer_encoding_fields == 0
                                   ? !fields.read_as_chunked
                                   : fields.version == 11 && fields.content_length_fields == 0 &&
                                         fields.read_as_chunked && codings.size() == 1 &&
                                         vorel::EqualsIgnoringCase(codings.front(), "chunked");
  const bool names_its_host =
      fields.host_fields == 1 || (fields.host_fields == 0 && fields.version == 10);

  const std::optional<FramingRefusal> refusal = CheckFraming(fields);
  VOREL_FUZZ_CHECK(refusal.has_value() == !(end_can_be_told && names_its_host));
  if (refusal) {
    VOREL_FUZZ_CHECK(refusal->status == HttpStatus::kBadRequest ||
                     refusal->status == HttpStatus::kNotImplemented);
    VOREL_FUZZ_CHECK(!refusal->message.empty() && !refusal->detail.empty());
  }

  if (const std::optional<std::string> path = PathOfAbsoluteTarget(target)) {
    VOREL_FUZZ_CHECK(!path->empty() && path->front() == '/');
    VOREL_FUZZ_CHECK(vorel::StartsWithIgnoringCase(target, "http://") ||
                     vorel::StartsWithIgnoringCase(target, "https://"));
    const std::string_view tail = std::string_view(*path).substr(target.ends_with(*path) ? 0 : 1);
    VOREL_FUZZ_CHECK(target.ends_with(tail));
  } else {
    VOREL_FUZZ_CHECK(!vorel::StartsWithIgnoringCase(target, "http://") &&
                     !vorel::StartsWithIgnoringCase(target, "https://"));
  }
  return 0;
}
