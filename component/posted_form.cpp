#include "component/posted_form.h"

#include <string>

#include "pagehost/page_errors.h"

namespace vorel::component {
namespace {

// Decoded request text is valid UTF-8 (the host refuses any other): every
// byte but a continuation byte starts a character.
std::size_t CharacterCount(std::string_view text) {
  std::size_t count = 0;
  for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

}  // namespace

store::PostedEntry ReadPostedForm(IRequest& request) {
  store::PostedEntry entry;
  for (const FieldLimit& limit : kFieldLimits) {
    std::string& value = entry.*limit.value;
    value = request.Form(limit.field).ToText();
    if (CharacterCount(value) > limit.most_characters) {
      throw BadInputError(std::string(limit.too_long));
    }
  }
  return entry;
}

}  // namespace vorel::component
