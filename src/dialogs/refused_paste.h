#pragma once

#include <string_view>

#include "console/console.h"
#include "console/paste_keys.h"

namespace glyphsmith {

// The dialogs take no text: a paste is dropped whole, with one beep for the
// paste however many keys it came in. Any other key is left to the dialog.
inline void RefusePaste(console::Console& console, std::string_view key) {
  if (console::IsPaste(key) && console::PasteBegins(key)) console.Beep();
}

}  // namespace glyphsmith
