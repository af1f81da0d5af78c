// The words of a search marked where they are found, with <mark> and
// </mark> around them: in an entry's stored message markup (which is found
// by its text: "<br>" a line break, character references decoded, folded as
// base/search_folding.h folds) and in a plain column (topic, name, category),
// found folded and written HTML-escaped. Marks go around whole characters and
// whole character references, never inside a tag or a reference, and close
// before a tag and open again after it. Pure functions; any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vorel::pages {

// `markup` with every place where one of `folded_words` (each folded, not
// empty) is found marked; the markup is otherwise unchanged.
std::string MarkedMarkup(std::string_view markup, const std::vector<std::string>& folded_words);

// `plain` HTML-escaped, with every place where one of `folded_words` is found marked.
std::string MarkedText(std::string_view plain, const std::vector<std::string>& folded_words);

}  // namespace vorel::pages
