#include "convert/convert_command.h"

#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdlib>
#include <exception>
#include <functional>
#include <optional>
#include <span>

#include "art/ansi_reader.h"
#include "art/ansi_writer.h"
#include "art/bin_format.h"
#include "art/cp437_text.h"
#include "art/format_error.h"
#include "art/html_writer.h"
#include "art/sauce_record.h"
#include "art/terminal_text.h"
#include "art/xbin_format.h"
#include "console/utf8.h"
#include "convert/art_input.h"
#include "convert/command_line.h"
#include "convert/convert_failure.h"
#include "convert/file_info.h"
#include "convert/input_file.h"
#include "convert/output_file.h"
#include "convert/picture_loading.h"
#include "convert/png_renderer.h"
#include "convert/shown_name.h"
#include "files/picture_file.h"

namespace glyphsmith::convert {

using namespace art;

namespace {

constexpr std::string_view kProgram = "glyphsmith-convert";
constexpr std::size_t kCellsNamed = 20;
constexpr std::size_t kReadChunk = 64 * 1024;

constexpr std::string_view kOverview = R"(Usage: glyphsmith-convert COMMAND [OPTION]... FILE...

Converts Glyphsmith pictures (the editor's 80 x 24 picture files) to and from
other formats.

Commands:
  show PICTURE              print the picture as terminal text
  to-ans PICTURE OUT.ans    write the picture as ANSI art with a SAUCE record
  from-ans IN.ans OUT       read ANSI art into a picture file
  to-png PICTURE OUT.png    draw the picture as a PNG image
  to-bin PICTURE OUT.bin    write the picture as .bin with a SAUCE record
  from-bin IN.bin OUT       read a .bin file into a picture file
  to-xbin PICTURE OUT.xb    write the picture as XBin with a SAUCE record
  from-xbin IN.xb OUT       read an XBin file into a picture file
  to-html PICTURE OUT.html  write the picture as a self-contained web page
  info FILE                 tell what a file is, its size and its SAUCE record

'glyphsmith-convert COMMAND --help' describes a command and its options.

Examples:
  glyphsmith-convert show cat.pic | less -R
  glyphsmith-convert to-ans --title Cat --author me cat.pic cat.ans
  glyphsmith-convert from-ans cat.ans cat.pic
  glyphsmith-convert to-png --scale 2 cat.pic cat.png
  glyphsmith-convert to-bin --title Cat cat.pic cat.bin
  glyphsmith-convert from-bin cat.bin cat.pic
  glyphsmith-convert to-xbin --group "Cat club" cat.pic cat.xb
  glyphsmith-convert from-xbin cat.xb cat.pic
  glyphsmith-convert to-html --title "A cat" cat.pic cat.html
  glyphsmith-convert info cat.xb

  -h, --help      show this help and exit
  -V, --version   show the version and exit

A FILE of '-' is standard input, an OUT of '-' standard output. Output files
are written whole or not at all: a conversion that fails leaves no partial
file, and a file it would have replaced as it was, with its permissions. A
device or a FIFO named as the output is written directly; a terminal is
refused, as the bytes would garble it. Warnings about what a format cannot
hold go to standard error.

Exit status: 0 when the conversion is done, warnings or not; 1 when it failed;
2 when the command line is wrong.
)";

constexpr std::string_view kPictureNotes = R"(
PICTURE is read as the editor loads it: three lines, the glyphs (code page
437), then 100 + each foreground (0-31, 16-31 blinking), then 100 + each
background (0-7); a file of exactly 5766 bytes with CR LF after each layer is
read by position. A pipe or a device is read too, up to the third line; a
line longer than 16 MiB is refused. A malformed picture is shown as the
editor holds it, with a warning: cells that a short or missing layer
does not reach are blank in 7 on 0, and a colour code out of range is shown
as the screen takes it: foreground modulo 16, blinking from 16 on,
background modulo 8.
)";

// The options of the commands that write a SAUCE record, after their help.
constexpr std::string_view kCreditNotes = R"(
  --title TEXT    the SAUCE title, at most 35 characters
  --author TEXT   the SAUCE author, at most 20 characters
  --group TEXT    the SAUCE group, at most 20 characters
  -h, --help      show this help and exit

TEXT is UTF-8 in which every character has a code page 437 form; it is stored
in code page 437, padded with blanks.
)";

constexpr std::string_view kShowHelp =
    R"(Usage: glyphsmith-convert show [--color=WHEN] PICTURE

Prints the picture to standard output as 24 lines of at most 80 characters
in UTF-8; the blanks on colour 0 that end a row are left off. Colours and
blinking are ANSI SGR sequences (bright foregrounds as 90-97), and every line
ends with the attributes reset, so the picture pages in a pipe:
  glyphsmith-convert show --color=always picture | less -R
The control codes show in their graphic forms, code 0 as a blank.

  --color=WHEN   auto (the default): colours when standard output is a
                 terminal and NO_COLOR is not set to a non-empty value;
                 always; or never
  --no-color     the same as --color=never
  -h, --help     show this help and exit
)";

constexpr std::string_view kToAnsHelp =
    R"(Usage: glyphsmith-convert to-ans [--title TEXT] [--author TEXT] [--group TEXT] PICTURE OUT.ans

Writes the picture as classic ANSI art for an 80-column screen: code page 437
bytes, SGR colours (30-37 and 40-47, 1 for a bright foreground, 5 for blink),
CR LF line ends, then the end-of-file byte 26 and a SAUCE record (Character,
ANSi, 80 x 24, today's date, font "IBM VGA", no flags). A line ends after its
last cell that is not a blank in 7 on 0; a line that fills all 80 columns has
no line end, so that viewers which wrap at once and terminals which wrap at
the next character both show 24 lines.

The glyphs an ANSI viewer takes as controls (codes 7-10, 12, 13, 26 and 27)
cannot be stored: a blank is written in their place, and a warning names the
cells as (row,col).
)";

constexpr std::string_view kFromAnsHelp = R"(Usage: glyphsmith-convert from-ans IN.ans OUT

Reads ANSI art into a picture file in the editor's own format (5766 bytes).
Understood are code page 437 text; SGR 0, 1 (bright foreground), 5 (blink),
7 (reverse), 22, 25, 27, 30-37, 39, 40-47, 49, 90-97, 100-107, and 38;5;N and
48;5;N with N 0-15; the cursor moves CUU, CUD, CUF, CUB, CUP and HVP, ESC[s
and ESC[u; erasing with ED and EL; CR, LF, backspace, and tabs to the next
multiple of 8 columns. Other sequences are skipped. The end-of-file byte 26
ends the art. A SAUCE record gives the art's width (80 without one) and its
iCE-colour flag, with which blink selects a bright background. The wrap after
the last column waits for the next character, as in a terminal.

A picture has 80 x 24 cells and backgrounds 0-7: what the art draws outside
the cells is cut, and a bright background is shown on its dark form (8-15 as
0-7), each with a warning.

  -h, --help   show this help and exit
)";

constexpr std::string_view kToPngHelp =
    R"(Usage: glyphsmith-convert to-png [--scale N] [--9px] PICTURE OUT.png

Draws the picture as a PNG image with libansilove, in the IBM VGA 8 x 16 font
and the VGA palette: 640 x 384 pixels, with every code 0-255 drawn as its
glyph, the control codes too. Blinking cells are drawn steady.

  --scale N   draw each pixel as N x N (1-8, default 1)
  --9px       9-pixel-wide cells as VGA text mode shows them (720 x 384);
              the line-drawing glyphs 192-223 reach into the ninth column
  -h, --help  show this help and exit
)";

constexpr std::string_view kToBinHelp =
    R"(Usage: glyphsmith-convert to-bin [--title TEXT] [--author TEXT] [--group TEXT] PICTURE OUT.bin

Writes the picture as a .bin file: the character and attribute byte of each
cell, row after row (3840 bytes), then the end-of-file byte 26 and a SAUCE
record (BinaryText, FileType 40 for 80 columns, today's date, font "IBM VGA",
no flags, so attribute bit 7 is blink). An attribute is foreground (0-15) +
16 x background, plus 128 for a blinking foreground.
)";

constexpr std::string_view kFromBinHelp = R"(Usage: glyphsmith-convert from-bin IN.bin OUT

Reads a .bin file (character and attribute pairs, row after row, no header)
into a picture file in the editor's own format (5766 bytes). A SAUCE record
of BinaryText gives the width (2 x FileType) and the iCE-colour flag, with
which attribute bit 7 selects a bright background instead of blink; the
cells end where the record begins, so a byte 26 among them is a cell. Without
a record the file is 80 columns wide and all of it is cells.

A picture has 80 x 24 cells and backgrounds 0-7: columns and rows beyond are
cut, missing ones are left blank, and a bright background is shown on its
dark form (8-15 as 0-7), each with a warning.

  -h, --help   show this help and exit
)";

constexpr std::string_view kToXBinHelp =
    R"(Usage: glyphsmith-convert to-xbin [--title TEXT] [--author TEXT] [--group TEXT] PICTURE OUT.xb

Writes the picture as an XBin file: the header (80 x 24 cells, font height
16, no palette, no font, not compressed, blink being blink) and the character
and attribute byte of each cell (3851 bytes), then the end-of-file byte 26
and a SAUCE record (XBin, 80 x 24, today's date).
)";

constexpr std::string_view kFromXBinHelp = R"(Usage: glyphsmith-convert from-xbin IN.xb OUT

Reads an XBin file into a picture file in the editor's own format (5766
bytes): compressed or not, with or without its own palette and font, in
blink or non-blink (iCE colour) mode, with 256 or 512 characters.

A picture has 80 x 24 cells, the PC's palette, code page 437 and backgrounds
0-7, so a warning says what was left out: a palette or font of the file's
own (ignored), columns and rows beyond 80 x 24 (cut) or missing (left blank),
bright backgrounds (shown on their dark form), and in 512-character mode
attribute bit 3 (dropped: the glyph is the character byte). A file that ends
early or holds a run that crosses a row end is refused, naming the offset.

  -h, --help   show this help and exit
)";

constexpr std::string_view kToHtmlHelp =
    R"(Usage: glyphsmith-convert to-html [--title TEXT] PICTURE OUT.html

Writes the picture as one self-contained HTML5 page, which fetches nothing:
the 24 x 80 cells as text in a fixed monospace grid, each glyph in UTF-8 as
"show" prints it, in the PC's 16 colours. The text can be selected and copied
as the picture's characters. Blinking cells blink by a CSS animation, except
for readers who ask for reduced motion.

  --title TEXT   the page's title (UTF-8; "Glyphsmith picture" if not given)
  -h, --help     show this help and exit
)";

constexpr std::string_view kInfoHelp = R"(Usage: glyphsmith-convert info FILE

Tells what FILE is, known in this order by: an XBin header; the DataType of a
SAUCE record (1 ANSI art, 5 .bin, 6 XBin); the shape of a picture file as the
editor saves it; the extension (.ans, .asc, .bin). Then its size in cells and
in bytes and every field of its SAUCE record, with the comment lines. Text
from the file is shown through the code page 437 table.

  -h, --help   show this help and exit
)";

struct Streams {
  std::ostream& out;
  std::ostream& err;
  std::string_view today;

  void Warn(const std::string& text) const { err << kProgram << ": warning: " << text << '\n'; }
};

LoadedPicture LoadWithWarnings(const std::string& path, const Streams& io) {
  LoadedPicture picture = LoadPicture(path);
  for (const std::string& warning : picture.warnings)
    io.Warn(warning);
  return picture;
}

std::string CellList(const std::vector<std::size_t>& cells) {
  std::string text;
  for (std::size_t i = 0; i < cells.size() && i < kCellsNamed; ++i) {
    if (i > 0) text += ' ';
    text += CellName(cells[i]);
  }
  if (cells.size() > kCellsNamed) {
    text += " and " + std::to_string(cells.size() - kCellsNamed) + " more";
  }
  return text;
}

// A SAUCE text option in code page 437, checked against its field.
std::string CreditText(const ParsedArgs& args, std::string_view option, std::size_t length) {
  const auto found = args.options.find(option);
  if (found == args.options.end()) return "";
  const std::optional<std::string> text = Cp437FromUtf8(found->second);
  if (!text) {
    throw UsageError(std::string(option) +
                     ": the text must be UTF-8 with a code page 437 form for every character");
  }
  if (text->size() > length) {
    throw UsageError(std::string(option) + ": " + std::to_string(text->size()) +
                     " characters; the SAUCE field holds " + std::to_string(length));
  }
  return *text;
}

SauceCredits CreditsOption(const ParsedArgs& args, const Streams& io) {
  return {CreditText(args, "--title", kSauceTitleLength),
          CreditText(args, "--author", kSauceAuthorLength),
          CreditText(args, "--group", kSauceGroupLength), std::string(io.today)};
}

// Colours for --color=auto go only to a terminal, and not where the user
// asked for none (https://no-color.org).
TextColours ShowColours(const ParsedArgs& args) {
  if (args.options.contains("--no-color")) return TextColours::kNone;
  const auto found = args.options.find("--color");
  const std::string when = found == args.options.end() ? "auto" : found->second;
  if (when == "always") return TextColours::kSgr;
  if (when == "never") return TextColours::kNone;
  if (when != "auto") {
    throw UsageError("--color: '" + ShownName(when, when) + "' is not auto, always or never");
  }
  const char* noColor = std::getenv("NO_COLOR");
  const bool refused = noColor != nullptr && *noColor != '\0';
  return !refused && ::isatty(STDOUT_FILENO) ? TextColours::kSgr : TextColours::kNone;
}

int RunShow(const ParsedArgs& args, const Streams& io) {
  const TextColours colours = ShowColours(args);
  const LoadedPicture picture = LoadWithWarnings(args.operands[0], io);
  io.out << TerminalText(picture.cells, colours);
  io.out.flush();
  if (!io.out) throw ConvertFailure("standard output: write error");
  return kStatusDone;
}

int RunToAns(const ParsedArgs& args, const Streams& io) {
  const SauceCredits credits = CreditsOption(args, io);
  const std::string& source = args.operands[0];
  const LoadedPicture picture = LoadWithWarnings(source, io);
  const AnsiArtFile file = WriteAnsiArt(picture.cells, credits);
  if (!file.blankedCells.empty()) {
    io.Warn(ShownInput(source) +
            ": glyphs that ANSI viewers take as controls are written as blanks at " +
            CellList(file.blankedCells));
  }
  WriteOutputFile(args.operands[1], file.bytes);
  return kStatusDone;
}

// The art as it streams in, so no more than a chunk of it is held (but for
// input that cannot seek, which ArtInput holds to find the record).
AnsiArt ReadAnsiArtInput(ArtInput& input) {
  AnsiArtReader reader(input.sauce() ? std::optional<SauceRecord>(input.sauce()->record)
                                     : std::nullopt);
  std::string chunk;
  while (!reader.ended()) {
    chunk.clear();
    if (!input.ReadData(chunk, kReadChunk)) break;
    reader.Feed(chunk);
  }
  return reader.Finish();
}

int RunFromAns(const ParsedArgs& args, const Streams& io) {
  ArtInput input(args.operands[0]);
  const AnsiArt art = ReadAnsiArtInput(input);
  for (const std::string& warning : AnsiArtWarnings(art))
    io.Warn(input.name() + ": " + warning);
  WriteOutputFile(args.operands[1], PictureFileBytes(LayersFromCells(art.cells)));
  return kStatusDone;
}

// The whole of an art file, and the reader's complaint about it with the
// file's name.
template <typename Reader>
auto ReadArtFile(ArtInput& input, Reader read) {
  const std::string bytes = input.TakeWhole();
  try {
    return read(bytes);
  } catch (const FormatError& error) {
    throw ConvertFailure(input.name() + ": " + error.what());
  }
}

// A picture written in one of the formats that carry the credits.
int RunToCreditedFormat(const ParsedArgs& args, const Streams& io,
                        std::string (*write)(const PictureCells&, const SauceCredits&)) {
  const SauceCredits credits = CreditsOption(args, io);
  const LoadedPicture picture = LoadWithWarnings(args.operands[0], io);
  WriteOutputFile(args.operands[1], write(picture.cells, credits));
  return kStatusDone;
}

// Art of one of the cell formats read into a picture file, with what the
// picture could not hold said as warnings.
template <typename Art>
int RunFromCellFormat(const ParsedArgs& args, const Streams& io, Art (*read)(std::string_view),
                      std::vector<std::string> (*warnings)(const Art&)) {
  ArtInput input(args.operands[0]);
  const Art art = ReadArtFile(input, read);
  for (const std::string& warning : warnings(art))
    io.Warn(input.name() + ": " + warning);
  WriteOutputFile(args.operands[1], PictureFileBytes(LayersFromCells(art.art.cells)));
  return kStatusDone;
}

int RunToBin(const ParsedArgs& args, const Streams& io) {
  return RunToCreditedFormat(args, io, WriteBin);
}

int RunFromBin(const ParsedArgs& args, const Streams& io) {
  return RunFromCellFormat(args, io, ReadBin, BinArtWarnings);
}

int RunToXBin(const ParsedArgs& args, const Streams& io) {
  return RunToCreditedFormat(args, io, WriteXBin);
}

int RunFromXBin(const ParsedArgs& args, const Streams& io) {
  return RunFromCellFormat(args, io, ReadXBin, XBinWarnings);
}

// The page title: any UTF-8 text but controls, which HTML does not allow.
std::string HtmlTitle(const ParsedArgs& args) {
  const auto found = args.options.find("--title");
  if (found == args.options.end()) return "Glyphsmith picture";
  std::string_view text = found->second;
  while (!text.empty()) {
    const console::Utf8 ch = console::DecodeUtf8(text);
    if (ch.status != console::Utf8Status::kValid || ch.codePoint < 0x20 ||
        (ch.codePoint >= 0x7F && ch.codePoint < 0xA0)) {
      throw UsageError("--title: the text must be UTF-8 without control characters");
    }
    text.remove_prefix(ch.length);
  }
  return found->second;
}

int RunToHtml(const ParsedArgs& args, const Streams& io) {
  const std::string title = HtmlTitle(args);
  const LoadedPicture picture = LoadWithWarnings(args.operands[0], io);
  WriteOutputFile(args.operands[1], WriteHtml(picture.cells, title));
  return kStatusDone;
}

int RunInfo(const ParsedArgs& args, const Streams& io) {
  const std::string& path = args.operands[0];
  ArtInput input(path);
  io.out << FileInfoText(DescribeFile(path, input.TakeWhole()));
  io.out.flush();
  if (!io.out) throw ConvertFailure("standard output: write error");
  return kStatusDone;
}

int ScaleOption(const ParsedArgs& args) {
  const auto found = args.options.find("--scale");
  if (found == args.options.end()) return 1;
  const std::string& text = found->second;
  const bool digits = !text.empty() && text.size() <= 2 &&
                      text.find_first_not_of("0123456789") == std::string::npos;
  const int scale = digits ? std::stoi(text) : 0;
  if (scale < kMinPngScale || scale > kMaxPngScale) {
    throw UsageError("--scale: '" + ShownName(text, text) + "' is not a whole number from 1 to 8");
  }
  return scale;
}

int RunToPng(const ParsedArgs& args, const Streams& io) {
  const PngOptions options{ScaleOption(args), args.options.contains("--9px")};
  const LoadedPicture picture = LoadWithWarnings(args.operands[0], io);
  WriteOutputFile(args.operands[1], RenderPng(picture.cells, options));
  return kStatusDone;
}

struct Command {
  std::string_view name;
  std::string_view help;
  bool readsPicture;
  std::span<const OptionRule> options;
  std::size_t operands;
  int (*run)(const ParsedArgs&, const Streams&);
};

constexpr std::array<OptionRule, 2> kShowOptions = {{{"--color", true}, {"--no-color", false}}};
// The SAUCE credits every writer of a record takes.
constexpr std::array<OptionRule, 3> kCreditOptions = {
    {{"--title", true}, {"--author", true}, {"--group", true}}};
constexpr std::array<OptionRule, 2> kToPngOptions = {{{"--scale", true}, {"--9px", false}}};
constexpr std::array<OptionRule, 1> kToHtmlOptions = {{{"--title", true}}};

const std::array<Command, 10> kCommands = {{
    {"show", kShowHelp, true, kShowOptions, 1, RunShow},
    {"to-ans", kToAnsHelp, true, kCreditOptions, 2, RunToAns},
    {"from-ans", kFromAnsHelp, false, {}, 2, RunFromAns},
    {"to-png", kToPngHelp, true, kToPngOptions, 2, RunToPng},
    {"to-bin", kToBinHelp, true, kCreditOptions, 2, RunToBin},
    {"from-bin", kFromBinHelp, false, {}, 2, RunFromBin},
    {"to-xbin", kToXBinHelp, true, kCreditOptions, 2, RunToXBin},
    {"from-xbin", kFromXBinHelp, false, {}, 2, RunFromXBin},
    {"to-html", kToHtmlHelp, true, kToHtmlOptions, 2, RunToHtml},
    {"info", kInfoHelp, false, {}, 1, RunInfo},
}};

int RunCommand(const Command& command, std::span<const std::string> rest, const Streams& io) {
  try {
    const ParsedArgs args = ParseArgs(rest, command.options);
    if (args.help) {
      const bool credits = command.options.data() == kCreditOptions.data();
      io.out << command.help << (credits ? kCreditNotes : "")
             << (command.readsPicture ? kPictureNotes : "");
      return kStatusDone;
    }
    if (args.operands.size() != command.operands) {
      throw UsageError(std::string("expects ") +
                       (command.operands == 1 ? "one file" : "two files") + ", not " +
                       std::to_string(args.operands.size()));
    }
    return command.run(args, io);
  } catch (const UsageError& error) {
    io.err << kProgram << ": " << command.name << ": " << error.what() << "\nTry '" << kProgram
           << ' ' << command.name << " --help'.\n";
    return kStatusUsage;
  }
}

}  // namespace

int RunConvert(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               std::string_view today) {
  const Streams io{out, err, today};
  try {
    if (args.empty()) {
      err << kProgram << ": no command given\nTry '" << kProgram << " --help'.\n";
      return kStatusUsage;
    }
    const std::string& name = args[0];
    if (name == "--help" || name == "-h") {
      out << kOverview;
      return kStatusDone;
    }
    if (name == "--version" || name == "-V") {
      out << kProgram << ' ' << GLYPHSMITH_VERSION << '\n';
      return kStatusDone;
    }
    for (const Command& command : kCommands) {
      if (command.name == name) {
        return RunCommand(command, std::span<const std::string>(args).subspan(1), io);
      }
    }
    err << kProgram << ": unknown command '" << ShownName(name, name) << "'\nTry '" << kProgram
        << " --help'.\n";
    return kStatusUsage;
  } catch (const ConvertFailure& failure) {
    err << kProgram << ": " << failure.what() << '\n';
  } catch (const std::bad_alloc&) {
    err << kProgram << ": out of memory\n";
  } catch (const std::exception& other) {
    err << kProgram << ": " << other.what() << '\n';
  }
  return kStatusFailed;
}

}  // namespace glyphsmith::convert
