#pragma once

#include <string_view>

namespace glyphsmith::console::keys {

// The key strings the program tests by name. An extended key is byte 0 and
// the PC scan code; the rest are the single byte the key types.
inline constexpr std::string_view kUp{"\0H", 2};
inline constexpr std::string_view kDown{"\0P", 2};
inline constexpr std::string_view kLeft{"\0K", 2};
inline constexpr std::string_view kRight{"\0M", 2};
inline constexpr std::string_view kEnter = "\r";
inline constexpr std::string_view kEsc = "\x1b";
inline constexpr std::string_view kBackspace = "\b";
// Undo is Alt+Z or Alt+Backspace (the PC's own undo key), redo Alt+Y.
inline constexpr std::string_view kAltZ{"\0\x2c", 2};
inline constexpr std::string_view kAltBackspace{"\0\x0e", 2};
inline constexpr std::string_view kAltY{"\0\x15", 2};

// Scan codes of the function keys. F1-F10 run on from F1's code in each of
// the four forms (alone, Shift, Ctrl, Alt); F11 and F12 stand apart.
inline constexpr int kF1Scan = 59;
inline constexpr int kShiftF1Scan = 84;
inline constexpr int kCtrlF1Scan = 94;
inline constexpr int kAltF1Scan = 104;
inline constexpr int kF10Scan = kF1Scan + 9;
inline constexpr int kF11Scan = 133;
inline constexpr int kF12Scan = 134;

}  // namespace glyphsmith::console::keys
