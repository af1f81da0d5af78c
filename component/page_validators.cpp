/*
 * Builds entity tags from the inputs that determine a page's bytes, and passes them to the host
 * with the other headers. A tag starts with a letter for its kind of page, followed by hexadecimal
 * parts joined by dashes. Texts enter through TextHash, whose value is mixed with the module's
 * generation; the feed, which has no texts to hash, carries the generation as a part of its own.
 */
#include "component/page_validators.h"

#include <cinttypes>
#include <cstdio>
#include <functional>
#include <random>

#include "com/unknown.h"

namespace vorel::component {
namespace {

// Drawn when the module is loaded.
std::uint64_t Generation() {
  // A static local is set once, even with several threads calling, so equal inputs give equal tags
  // for as long as the module stays loaded.
  static const std::uint64_t generation = [] {
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
  }();
  return generation;
}

// A hash of texts that keeps them apart: each goes in with its length.
class TextHash {
 public:
  TextHash& Add(std::string_view text) {
    // The length keeps neighbours from running together: "ab", "c" becomes "2:ab1:c", while "a",
    // "bc" becomes "1:a2:bc". The order of the calls counts too.
    joined_ += std::to_string(text.size());
    joined_ += ':';
    joined_ += text;
    return *this;
  }
  std::uint64_t Value() const { return std::hash<std::string>()(joined_) ^ Generation(); }

 private:
  std::string joined_;
};

std::string Hex(std::uint64_t number) {
  // Room for the longest result, 16 digits and the closing null.
  char text[20];
  std::snprintf(text, sizeof text, "%" PRIx64, number);
  return text;
}

std::string VersionPart(const store::TableVersion& version) {
  // The casts make a negative number print without a minus sign that could pass for a separator:
  // -1 gives ffffffffffffffff.
  return Hex(static_cast<std::uint64_t>(version.stamp)) + "-" +
         Hex(static_cast<std::uint64_t>(version.version));
}

}  // namespace

std::string BoardPageTag(const store::TableVersion& version, std::int64_t nextrecord,
                         const pages::ReplyCardSettings& reply_card, bool search_box) {
  const std::uint64_t settings = TextHash()
                                     .Add(reply_card.author_name)
                                     .Add(reply_card.mail_address)
                                     .Add(search_box ? "box" : "")
                                     .Value();
  // With stamp 10, version 255 and nextrecord 16 the tag is "ba-ff-10-" and the settings hash.
  return "b" + VersionPart(version) + "-" + Hex(static_cast<std::uint64_t>(nextrecord)) + "-" +
         Hex(settings);
}

std::string ThreadPageTag(const store::TableVersion& version, std::int64_t id,
                          const pages::ReplyCardSettings& reply_card, bool links_search) {
  const std::uint64_t settings = TextHash()
                                     .Add(reply_card.author_name)
                                     .Add(reply_card.mail_address)
                                     .Add(links_search ? "search" : "")
                                     .Value();
  return "t" + VersionPart(version) + "-" + Hex(static_cast<std::uint64_t>(id)) + "-" +
         Hex(settings);
}

std::string SearchPageTag(const store::TableVersion& version, std::string_view typed,
                          std::int64_t nextrecord) {
  return "s" + VersionPart(version) + "-" + Hex(static_cast<std::uint64_t>(nextrecord)) + "-" +
         Hex(TextHash().Add(typed).Value());
}

std::string EntryFormTag(const pages::EntryFormInput& input) {
  TextHash hash;
  // A field that changes the form's bytes has to be in this list, or two different forms would
  // share a tag.
  for (const Value* value : {&input.windows, &input.replyid, &input.topic, &input.cookie_name,
                             &input.cookie_mail, &input.cookie_icq}) {
    hash.Add(value->ToText());
  }
  return "f" + Hex(hash.Value());
}

std::string FeedTag(const store::TableVersion& version) {
  return "a" + VersionPart(version) + "-" + Hex(Generation());
}

void Describe(IResponse& response, const PageDescription& page) {
  com::ComPtr<IResponseHeaders> headers;
  if (com::Failed(response.QueryInterface(IResponseHeaders::kIid, headers.PutVoid()))) return;
  // Empty fields are skipped, leaving the host's own values in place.
  if (!page.content_type.empty()) headers->SetContentType(page.content_type);
  if (!page.entity_tag.empty()) headers->SetEntityTag(page.entity_tag);
  if (!page.cache_control.empty()) headers->SetCacheControl(page.cache_control);
  if (page.links_feed) headers->AddHeader("Link", kFeedLink);
}

}  // namespace vorel::component
