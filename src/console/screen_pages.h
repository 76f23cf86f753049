#pragma once

namespace glyphsmith::console {

// What each of the four pages is for. Page 0 is the one the terminal shows;
// the others are kept out of sight until they are copied back onto it.
inline constexpr int kShownPage = 0;
// The screen under an open dialog or filename prompt; the import's scratch page.
inline constexpr int kDialogPage = 1;
// The screen found at start-up, brought back at the end.
inline constexpr int kStartScreenPage = 2;
// The screen under the error bar.
inline constexpr int kErrorBarPage = 3;

}  // namespace glyphsmith::console
