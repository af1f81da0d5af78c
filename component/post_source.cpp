#include "component/post_source.h"

#include <uriparser/Uri.h>

#include <optional>
#include <string>

#include "base/ascii_case.h"

namespace vorel::component {
namespace {

struct Authority {
  std::string host;  // folded to lower case, IPv6 without brackets
  std::string port;  // never empty
};

std::string_view RangeText(const UriTextRangeA& range) {
  if (range.first == nullptr || range.afterLast == nullptr) return {};
  return {range.first, static_cast<std::size_t>(range.afterLast - range.first)};
}

std::string_view DefaultPort(std::string_view scheme) {
  return EqualsIgnoringCase(scheme, "https") ? "443" : "80";
}

// The host and port of an http or https URL; nullopt for anything else.
// `default_scheme` gives the port when the URL names none.
std::optional<Authority> AuthorityOf(std::string_view url,
                                     std::optional<std::string_view> default_scheme = {}) {
  UriUriA uri;
  const char* error = nullptr;
  if (uriParseSingleUriExA(&uri, url.data(), url.data() + url.size(), &error) != URI_SUCCESS) {
    return std::nullopt;
  }
  std::optional<Authority> authority;
  const std::string_view scheme = RangeText(uri.scheme);
  const std::string_view host = RangeText(uri.hostText);
  if ((EqualsIgnoringCase(scheme, "http") || EqualsIgnoringCase(scheme, "https")) &&
      !host.empty()) {
    const std::string_view port = RangeText(uri.portText);
    authority =
        Authority{FoldedAsciiCase(host),
                  std::string(port.empty() ? DefaultPort(default_scheme.value_or(scheme)) : port)};
  }
  uriFreeUriMembersA(&uri);
  return authority;
}

std::string_view SchemeOf(std::string_view url) {
  const auto colon = url.find(':');
  return colon == std::string_view::npos ? std::string_view() : url.substr(0, colon);
}

}  // namespace

PostSource WherePostedFrom(std::string_view origin, std::string_view referer,
                           std::string_view host) {
  const std::string_view named = origin.empty() ? referer : origin;
  if (named.empty()) return PostSource::kNotSaid;
  const std::optional<Authority> from = AuthorityOf(named);
  if (!from || host.empty()) return PostSource::kOtherSite;
  // The Host header is an authority alone; read as a URL of the same scheme.
  const std::optional<Authority> to =
      AuthorityOf("http://" + std::string(host) + "/", SchemeOf(named));
  if (!to) return PostSource::kOtherSite;
  return from->host == to->host && from->port == to->port ? PostSource::kThisBoard
                                                          : PostSource::kOtherSite;
}

}  // namespace vorel::component
