/*
 * Copies the row and overwrites only what must not be shown, so a field not named here reaches the
 * card unchanged.
 */
#include "pages/hidden_card.h"

namespace vorel::pages {

store::MessageRow HiddenCardRow(const store::MessageRow& row) {
  store::MessageRow shown = row;
  shown.topic = Value(kHiddenPlaceholder);
  shown.message = Value(kHiddenPlaceholder);
  for (Value* left_out : {&shown.name, &shown.mail, &shown.icq, &shown.line, &shown.pro}) {
    *left_out = Value::Null();
  }
  return shown;
}

}  // namespace vorel::pages
