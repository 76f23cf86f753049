#include "terminal/key_sequences.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "console/key_names.h"

namespace glyphsmith::terminal {

namespace {

// The PC scan codes of one key alone and with each modifier. Shift with a
// cursor or editing key gives the unshifted code, as on the PC; 0 where a form
// is no extended key.
struct KeyCodes {
  std::uint8_t plain;
  std::uint8_t shift;
  std::uint8_t ctrl;
  std::uint8_t alt;
};

constexpr KeyCodes kUp{72, 72, 141, 152};
constexpr KeyCodes kDown{80, 80, 145, 160};
constexpr KeyCodes kLeft{75, 75, 115, 155};
constexpr KeyCodes kRight{77, 77, 116, 157};
constexpr KeyCodes kHome{71, 71, 119, 151};
constexpr KeyCodes kEnd{79, 79, 117, 159};
constexpr KeyCodes kPgUp{73, 73, 132, 153};
constexpr KeyCodes kPgDn{81, 81, 118, 161};
constexpr KeyCodes kIns{82, 82, 146, 162};
constexpr KeyCodes kDel{83, 83, 147, 163};
constexpr KeyCodes kF11{133, 135, 137, 139};
constexpr KeyCodes kF12{134, 136, 138, 140};
// Tab alone is the ordinary code 9; terminals send only its Shift form as a sequence.
constexpr KeyCodes kTab{0, 15, 148, 165};

// F1-F10: 59-68 alone, 84-93 with Shift, 94-103 with Ctrl, 104-113 with Alt.
constexpr KeyCodes F(int n) {
  const auto code = [n](int base) { return static_cast<std::uint8_t>(base + n); };
  return {code(console::keys::kF1Scan - 1), code(console::keys::kShiftF1Scan - 1),
          code(console::keys::kCtrlF1Scan - 1), code(console::keys::kAltF1Scan - 1)};
}

// How a row names its modifier. In a template the byte '_' stands for xterm's
// modifier parameter, 1 + (1 Shift | 2 Alt | 4 Ctrl), and the row is expanded
// for the digits 2-8.
enum class Mod { kNone, kShift, kCtrl, kAlt, kDigit };

struct Row {
  std::string_view bytes;
  KeyCodes key;
  Mod mod;
};

constexpr Row kSequenceRows[] = {
    // VT100 and xterm cursor keys, in normal (CSI) and application (SS3) mode.
    {"\x1b[A", kUp, Mod::kNone},
    {"\x1b[B", kDown, Mod::kNone},
    {"\x1b[C", kRight, Mod::kNone},
    {"\x1b[D", kLeft, Mod::kNone},
    {"\x1b[H", kHome, Mod::kNone},
    {"\x1b[F", kEnd, Mod::kNone},
    {"\x1bOA", kUp, Mod::kNone},
    {"\x1bOB", kDown, Mod::kNone},
    {"\x1bOC", kRight, Mod::kNone},
    {"\x1bOD", kLeft, Mod::kNone},
    {"\x1bOH", kHome, Mod::kNone},
    {"\x1bOF", kEnd, Mod::kNone},
    // xterm's modified cursor keys.
    {"\x1b[1;_A", kUp, Mod::kDigit},
    {"\x1b[1;_B", kDown, Mod::kDigit},
    {"\x1b[1;_C", kRight, Mod::kDigit},
    {"\x1b[1;_D", kLeft, Mod::kDigit},
    {"\x1b[1;_H", kHome, Mod::kDigit},
    {"\x1b[1;_F", kEnd, Mod::kDigit},
    // Older xterm and konsole put the modifier straight after SS3.
    {"\x1bO_A", kUp, Mod::kDigit},
    {"\x1bO_B", kDown, Mod::kDigit},
    {"\x1bO_C", kRight, Mod::kDigit},
    {"\x1bO_D", kLeft, Mod::kDigit},
    {"\x1bO_H", kHome, Mod::kDigit},
    {"\x1bO_F", kEnd, Mod::kDigit},
    // rxvt: Shift+cursor as CSI a-d, Ctrl+cursor as SS3 a-d.
    {"\x1b[a", kUp, Mod::kShift},
    {"\x1b[b", kDown, Mod::kShift},
    {"\x1b[c", kRight, Mod::kShift},
    {"\x1b[d", kLeft, Mod::kShift},
    {"\x1bOa", kUp, Mod::kCtrl},
    {"\x1bOb", kDown, Mod::kCtrl},
    {"\x1bOc", kRight, Mod::kCtrl},
    {"\x1bOd", kLeft, Mod::kCtrl},
    // VT100 PF1-PF4 as xterm's F1-F4, and their modified forms. CSI 1;mR has
    // the shape of a cursor position report for row 1, column m; the terminal
    // binding takes the one report it asks for at start-up before any key is
    // decoded, so here it is a modified F3 (and every other report is dropped).
    {"\x1bOP", F(1), Mod::kNone},
    {"\x1bOQ", F(2), Mod::kNone},
    {"\x1bOR", F(3), Mod::kNone},
    {"\x1bOS", F(4), Mod::kNone},
    {"\x1b[1;_P", F(1), Mod::kDigit},
    {"\x1b[1;_Q", F(2), Mod::kDigit},
    {"\x1b[1;_R", F(3), Mod::kDigit},
    {"\x1b[1;_S", F(4), Mod::kDigit},
    {"\x1bO_P", F(1), Mod::kDigit},
    {"\x1bO_Q", F(2), Mod::kDigit},
    {"\x1bO_R", F(3), Mod::kDigit},
    {"\x1bO_S", F(4), Mod::kDigit},
    // The Linux console's F1-F5.
    {"\x1b[[A", F(1), Mod::kNone},
    {"\x1b[[B", F(2), Mod::kNone},
    {"\x1b[[C", F(3), Mod::kNone},
    {"\x1b[[D", F(4), Mod::kNone},
    {"\x1b[[E", F(5), Mod::kNone},
    {"\x1b[Z", kTab, Mod::kShift},
};

// VT220 numbered keys, CSI n ~. Home and End come as 1 and 4 (VT220 Find and
// Select; screen, tmux and the Linux console) or as 7 and 8 (rxvt). Numbers
// from 25 on depend on the dialect (below); xterm's F13-F20 are left out.
struct NumberedKey {
  std::string_view number;
  KeyCodes key;
};

constexpr NumberedKey kNumberedKeys[] = {
    {"1", kHome}, {"2", kIns},  {"3", kDel},   {"4", kEnd},  {"5", kPgUp},
    {"6", kPgDn}, {"7", kHome}, {"8", kEnd},   {"11", F(1)}, {"12", F(2)},
    {"13", F(3)}, {"14", F(4)}, {"15", F(5)},  {"17", F(6)}, {"18", F(7)},
    {"19", F(8)}, {"20", F(9)}, {"21", F(10)}, {"23", kF11}, {"24", kF12},
};

// How a numbered key ends: plain, xterm's ;m, and rxvt's $ (Shift), ^ (Ctrl)
// and @ (Ctrl+Shift).
struct NumberedSuffix {
  std::string_view text;
  Mod mod;
};

constexpr NumberedSuffix kNumberedSuffixes[] = {
    {"~", Mod::kNone}, {";_~", Mod::kDigit}, {"$", Mod::kShift},
    {"^", Mod::kCtrl}, {"@", Mod::kCtrl},
};

// A Shift+F key that a dialect sends as one of the VT220 numbers from 25 on.
struct ShiftedFunctionKey {
  std::string_view number;
  int n;  // the F key, 1-10
};

// The Linux console's keymaps give Shift+F1-F8 the strings of F13-F20, and
// nothing else carries Shift, Ctrl or Alt on that console.
constexpr ShiftedFunctionKey kLinuxShiftedKeys[] = {
    {"25", 1}, {"26", 2}, {"28", 3}, {"29", 4}, {"31", 5}, {"32", 6}, {"33", 7}, {"34", 8},
};

// rxvt counts Shift+F1-F10 as F11-F20, so Shift+F3-F10 take 25-34; with Ctrl
// as well they end on '^' (Ctrl wins, as on the PC).
constexpr ShiftedFunctionKey kRxvtShiftedKeys[] = {
    {"25", 3}, {"26", 4}, {"28", 5}, {"29", 6}, {"31", 7}, {"32", 8}, {"33", 9}, {"34", 10},
};

// The numeric keypad in application mode: SS3 and a letter for ordinary keys.
constexpr std::string_view kKeypadFinals = "jklmnopqrstuvwxyXM";
constexpr std::string_view kKeypadKeys = "*+,-./0123456789=\r";

// Of several modifiers held together the PC reports one: Alt over Ctrl over Shift.
std::uint8_t CodeFor(const KeyCodes& key, Mod mod) {
  switch (mod) {
    case Mod::kShift:
      return key.shift;
    case Mod::kCtrl:
      return key.ctrl;
    case Mod::kAlt:
      return key.alt;
    case Mod::kNone:
    case Mod::kDigit:
      break;
  }
  return key.plain;
}

Mod ModFromDigit(char digit) {
  const int bits = digit - '1';
  if (bits & 2) return Mod::kAlt;
  if (bits & 4) return Mod::kCtrl;
  if (bits & 1) return Mod::kShift;
  return Mod::kNone;
}

void AddRow(std::vector<KeySequence>& out, std::string_view bytes, const KeyCodes& key, Mod mod) {
  if (mod != Mod::kDigit) {
    out.push_back({std::string(bytes), ExtendedKey(CodeFor(key, mod)), ExtendedKey(key.alt)});
    return;
  }
  const std::size_t slot = bytes.find('_');
  for (char digit = '2'; digit <= '8'; ++digit) {
    std::string expanded(bytes);
    expanded[slot] = digit;
    out.push_back({std::move(expanded), ExtendedKey(CodeFor(key, ModFromDigit(digit))),
                   ExtendedKey(key.alt)});
  }
}

// A Shift+F key sent as CSI n and `suffix`; its code is that of the key with
// Shift, or with Ctrl where `mod` says so.
void AddShiftedFunctionKey(std::vector<KeySequence>& out, const ShiftedFunctionKey& key,
                           std::string_view suffix, Mod mod) {
  const KeyCodes codes = F(key.n);
  const KeyCodes shifted{codes.shift, codes.shift, codes.ctrl, codes.alt};
  AddRow(out, "\x1b[" + std::string(key.number) + std::string(suffix), shifted, mod);
}

std::vector<KeySequence> BuildTable(KeyDialect dialect) {
  std::vector<KeySequence> table;
  for (const Row& row : kSequenceRows)
    AddRow(table, row.bytes, row.key, row.mod);
  for (const NumberedKey& numbered : kNumberedKeys) {
    for (const NumberedSuffix& suffix : kNumberedSuffixes) {
      const std::string bytes = "\x1b[" + std::string(numbered.number) + std::string(suffix.text);
      AddRow(table, bytes, numbered.key, suffix.mod);
    }
  }
  for (std::size_t i = 0; i < kKeypadFinals.size(); ++i) {
    table.push_back({std::string("\x1bO") + kKeypadFinals[i], std::string(1, kKeypadKeys[i]), ""});
  }
  switch (dialect) {
    case KeyDialect::kXterm:
      break;
    case KeyDialect::kLinuxConsole:
      for (const ShiftedFunctionKey& key : kLinuxShiftedKeys)
        AddShiftedFunctionKey(table, key, "~", Mod::kNone);
      break;
    case KeyDialect::kRxvt:
      for (const ShiftedFunctionKey& key : kRxvtShiftedKeys) {
        AddShiftedFunctionKey(table, key, "~", Mod::kNone);
        AddShiftedFunctionKey(table, key, "^", Mod::kCtrl);
      }
      break;
  }
  std::sort(table.begin(), table.end(),
            [](const KeySequence& a, const KeySequence& b) { return a.bytes < b.bytes; });
  return table;
}

// Each dialect's table is built the first time it is asked for: a program
// only ever uses its own terminal's.
const std::vector<KeySequence>& Table(KeyDialect dialect) {
  switch (dialect) {
    case KeyDialect::kLinuxConsole: {
      static const std::vector<KeySequence> linuxConsole = BuildTable(KeyDialect::kLinuxConsole);
      return linuxConsole;
    }
    case KeyDialect::kRxvt: {
      static const std::vector<KeySequence> rxvt = BuildTable(KeyDialect::kRxvt);
      return rxvt;
    }
    case KeyDialect::kXterm:
      break;
  }
  static const std::vector<KeySequence> xterm = BuildTable(KeyDialect::kXterm);
  return xterm;
}

// The PC keyboard's letter rows, each starting at its first key's scan code.
struct LetterRow {
  std::string_view letters;
  std::uint8_t firstCode;
};

constexpr LetterRow kLetterRows[] = {{"QWERTYUIOP", 16}, {"ASDFGHJKL", 30}, {"ZXCVBNM", 44}};

// Alt with a key that types a control byte: Backspace, which terminals send as
// DEL or as BS.
struct AltControlKey {
  char byte;
  std::uint8_t code;
};

constexpr AltControlKey kAltControlKeys[] = {{'\x7f', 14}, {'\b', 14}};

}  // namespace

std::string ExtendedKey(std::uint8_t scanCode) {
  return std::string{'\0', static_cast<char>(scanCode)};
}

std::span<const KeySequence> KeySequences(KeyDialect dialect) {
  return Table(dialect);
}

const KeySequence* FindKeySequence(std::string_view bytes, KeyDialect dialect) {
  const auto& table = Table(dialect);
  const auto it = std::lower_bound(
      table.begin(), table.end(), bytes,
      [](const KeySequence& row, std::string_view wanted) { return row.bytes < wanted; });
  if (it == table.end() || it->bytes != bytes) return nullptr;
  return &*it;
}

std::string AltKeyOf(char c) {
  // Alt+1 to Alt+4 are taken as F1-F4 (the PC's 120-123 are not used), so that
  // every dialog opens on terminals that keep the function keys for themselves.
  if (c >= '1' && c <= '4')
    return ExtendedKey(static_cast<std::uint8_t>(console::keys::kF1Scan + (c - '1')));
  if (c >= '5' && c <= '9') return ExtendedKey(static_cast<std::uint8_t>(124 + (c - '5')));
  if (c == '0') return ExtendedKey(129);
  for (const AltControlKey& key : kAltControlKeys) {
    if (c == key.byte) return ExtendedKey(key.code);
  }
  const char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  for (const LetterRow& row : kLetterRows) {
    const std::size_t at = row.letters.find(upper);
    if (at != std::string_view::npos) {
      return ExtendedKey(static_cast<std::uint8_t>(row.firstCode + at));
    }
  }
  return "";
}

}  // namespace glyphsmith::terminal
