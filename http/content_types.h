// The content type a static file of the site is sent with, by its extension
// (matched without regard to case). No character set is claimed: the
// site's files declare their own. Pure function; any thread.
#pragma once

#include <string_view>

namespace vorel::http {

// A literal with static storage; "application/octet-stream" when unknown.
std::string_view ContentTypeForFileName(std::string_view file_name);

}  // namespace vorel::http
