// Where a posted form came from, told by the request's Origin header or,
// without one, its Referer, against the host the request was sent to (its
// Host header): the board's own pages, another site, or not said (old
// browsers, scripts and tests send neither). An Origin of "null" (a
// sandboxed frame, a local file, a redirect from elsewhere) and any value
// that is no http or https URL count as another site. Pure function; any
// thread.
#pragma once

#include <string_view>

namespace vorel::component {

enum class PostSource { kNotSaid, kThisBoard, kOtherSite };

// `origin`, `referer`, `host` as sent; an empty one was not sent. Host
// names compare without regard to case; a missing port is the scheme's
// own (80 for http, 443 for https), for the Host header too.
PostSource WherePostedFrom(std::string_view origin, std::string_view referer,
                           std::string_view host);

}  // namespace vorel::component
