// The console's one style sheet, served at /console.css on the console's
// listener: the board's colours (its blue and green panels, grey rules,
// black borders), a column that fits a phone's 390 px, and no style in any
// page itself. Constant; any thread.
#pragma once

#include <string_view>

namespace vorel::console {

inline constexpr std::string_view kStyleSheet = R"css(
body { margin: 0; background: #ffffff; color: #000000; font: 15px/1.45 "Noto Sans CJK TC",
  "PingFang TC", "Microsoft JhengHei", sans-serif; }
header { background: #CAE2FF; border-bottom: 1px solid #000000; padding: 8px 12px; }
header h1 { font-size: 18px; margin: 0 0 6px; }
nav { display: flex; flex-wrap: wrap; gap: 4px 12px; align-items: center; }
nav a { color: #000000; }
nav a.here { font-weight: bold; }
main { padding: 10px 12px; max-width: 1100px; }
.en { color: #555555; font-size: 0.85em; }
h2 { font-size: 16px; background: #ccffcc; border: 1px solid #000000; padding: 4px 8px; }
form.inline { display: inline; }
fieldset { border: 1px solid #000000; margin: 0 0 10px; padding: 6px 8px; background: #ffffcc; }
label { display: inline-block; margin: 2px 10px 2px 0; }
input, select, button { font: inherit; max-width: 100%; }
input[type=text], input[type=password] { width: 14em; }
button { background: #dddddd; border: 1px solid #000000; padding: 2px 10px; cursor: pointer; }
button.danger { background: #ffd2a4; }
table { border-collapse: collapse; width: 100%; }
th, td { border: 1px solid #000000; padding: 4px 6px; vertical-align: top; text-align: left; }
th { background: #dddddd; }
tr.hidden td { background: #eeeeee; color: #555555; }
.message { background: #ffccff; border: 1px solid #000000; padding: 6px 8px; }
.excerpt { word-break: break-word; }
pre { white-space: pre-wrap; background: #f4f4f4; border: 1px solid #cccccc; padding: 8px; }
@media (max-width: 700px) {
  table, tbody, tr, td { display: block; width: auto; }
  thead { display: none; }
  tr { border: 1px solid #000000; margin: 0 0 8px; }
  td { border: none; border-bottom: 1px solid #dddddd; }
  input[type=text], input[type=password] { width: 100%; box-sizing: border-box; }
}
)css";

}  // namespace vorel::console
