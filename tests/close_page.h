// The close page a save answers from the pop-up form with: loading it closes
// the window. End-to-end tests compare saves' answers with it.
#pragma once

#include <string>

namespace vorel::testing {

inline const std::string kClosePageOpening = "<html><body onload=\"javascript:window.close()\">";
inline const std::string kClosePage = kClosePageOpening + "</body></html>";

}  // namespace vorel::testing
