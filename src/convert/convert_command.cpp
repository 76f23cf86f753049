/*
 * Runs the converter's command line from arguments to exit status. RunConvert picks a row of
 * kCommands, or kAnyToAny for the plain IN OUT form, and RunCommand parses the options, checks the
 * operand count and calls the row's function. A conversion then takes two steps: ReadInput settles
 * the input's format and turns it into an Art, and WriteArt trims, credits and encodes that Art
 * before it writes the output. The show command prints to the output stream instead, and info only
 * describes. Problems travel as exceptions: UsageError ends in RunCommand, ConvertFailure in
 * RunConvert.
 */
#include "convert/convert_command.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <exception>
#include <optional>
#include <span>

#include "art/ansi_reader.h"
#include "art/ansi_writer.h"
#include "art/artworx_format.h"
#include "art/avatar_format.h"
#include "art/bin_format.h"
#include "art/cp437_text.h"
#include "art/format_error.h"
#include "art/html_writer.h"
#include "art/icedraw_format.h"
#include "art/pcboard_format.h"
#include "art/picture_cells.h"
#include "art/plain_text.h"
#include "art/sauce_record.h"
#include "art/terminal_text.h"
#include "art/tundra_format.h"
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

namespace glyphsmith::convert {

using namespace art;

namespace {

constexpr std::string_view kProgram = "glyphsmith-convert";
constexpr std::size_t kReadChunk = 64 * 1024;

// RunConvert prints this for --help as the first argument. The text is typed out, not built from
// kCommands or kFormatNames, so a new command, extension or format name has to be added here by
// hand as well.
constexpr std::string_view kOverview = R"(Usage: glyphsmith-convert [OPTION]... IN OUT
  or:  glyphsmith-convert COMMAND [OPTION]... FILE...

Converts character art of any size between ANSI art, .bin, XBin, Artworx,
iCE Draw, TundraDraw, PCBoard, Avatar, plain text and Glyphsmith pictures
(the editor's 80 x 24 picture files), and draws it as a PNG image or a web
page. IN OUT converts by OUT's extension (.ans .ansi .asc .nfo .diz, .bin,
.xb, .adf, .idf, .tnd, .pcb, .avt, .txt, .gsm, .png, .html) and IN's
content; --from and --to name a format where a name cannot (ans, bin, xbin,
adf, idf, tnd, pcb, avt, txt, gsm, png, html).

Commands:
  show ART                  print the art as terminal text
  to-ans ART OUT.ans        write the art as ANSI art with a SAUCE record
  from-ans IN.ans OUT       read ANSI art into a picture file
  to-png ART OUT.png        draw the art as a PNG image
  to-bin ART OUT.bin        write the art as .bin with a SAUCE record
  from-bin IN.bin OUT       read a .bin file into a picture file
  to-xbin ART OUT.xb        write the art as XBin with a SAUCE record
  from-xbin IN.xb OUT       read an XBin file into a picture file
  to-html ART OUT.html      write the art as a self-contained web page
  info FILE                 tell what a file is, its size and its SAUCE record

'glyphsmith-convert --help-convert' describes IN OUT and its options,
'glyphsmith-convert COMMAND --help' a command and its options.

Examples:
  glyphsmith-convert welcome.ans welcome.png
  glyphsmith-convert --rows 25-48 tall.xb second-screen.gsm
  glyphsmith-convert show --color=always cat.gsm | less -R
  glyphsmith-convert to-ans --title Cat --author me cat.gsm cat.ans
  glyphsmith-convert from-ans cat.ans cat.gsm
  glyphsmith-convert to-png --scale 2 cat.gsm cat.png
  glyphsmith-convert to-bin --title Cat cat.gsm cat.bin
  glyphsmith-convert from-bin cat.bin cat.gsm
  glyphsmith-convert to-xbin --group "Cat club" cat.gsm cat.xb
  glyphsmith-convert from-xbin cat.xb cat.gsm
  glyphsmith-convert to-html --title "A cat" cat.gsm cat.html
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

// Printed alone by --help-convert. When --help comes later among the arguments of the IN OUT form,
// RunCommand prints this text with kCreditNotes and kArtNotes behind it, because kAnyToAny sets
// both flags.
constexpr std::string_view kConvertHelp =
    R"(Usage: glyphsmith-convert [OPTION]... IN OUT

Converts IN to OUT, art of any size from any format to any: ANSI art (ans),
.bin (bin), XBin (xbin), Artworx (adf), iCE Draw (idf), TundraDraw (tnd),
PCBoard (pcb), Avatar (avt), plain text (txt), a Glyphsmith picture (gsm),
and, only written, a PNG image (png) and a web page (html). OUT's format is
its extension's (.ans .ansi .asc .nfo .diz, .bin, .xb, .adf, .idf, .tnd,
.pcb, .avt, .txt, .gsm, .png, .html .htm); IN's is known by its content as
'info' tells it, then by its extension. A file that says neither, and '-',
need --from or --to.

What a format cannot hold is said in a warning: a palette or font of the
art's own (kept by XBin, Artworx and iCE Draw; the palette also by
TundraDraw, PNG and the web page, the font by PNG), columns past 80
(Artworx, TundraDraw), blink or bright backgrounds where the format has
only one of them, glyphs the format takes as codes (written as blanks).

  --from FORMAT   read IN as FORMAT
  --to FORMAT     write OUT as FORMAT
  --rows F-L      only rows F to L of the art (1-based); a picture takes the
                  24 rows from F on (from 1 by default)
  --utf8          ANSI for terminals: .ans read as UTF-8 that wraps as a
                  terminal does; written as 'show --color=always' prints it,
                  without a SAUCE record
  --encoding ENC  for plain text written: utf-8 (LF line ends, the default)
                  or cp437 (DOS text: CR LF and a SAUCE record)
  --title TEXT, --author TEXT, --group TEXT
                  the SAUCE credits written, in place of those the art has
  --scale N, --9px
                  for a PNG, as to-png takes them
  -h, --help      show this help and exit
)";

// What every command that reads art says of it, after its help.
constexpr std::string_view kArtNotes = R"(
ART is any format 'info' knows (ANSI art, .bin, XBin, Artworx, iCE Draw,
TundraDraw, PCBoard, Avatar, plain text, a picture), known by its content
and then its extension; a file that says neither is read as a picture.
--from FORMAT (ans, bin, xbin, adf, idf, tnd, pcb, avt, txt, gsm) names it
instead.

ANSI art is read as it was made: with a SAUCE record, CR LF line ends or
code page 437 bytes, for DOS, where a glyph in the last column moves the
cursor on at once; with LF line ends or as UTF-8, for a terminal, where the
wrap waits for the next glyph. Its width is the SAUCE record's, else 80.
  --width N         the width of ANSI art, .bin, PCBoard or Avatar
  --utf8            ANSI art as UTF-8 that wraps as a terminal does
  --wrap WHEN       dos or terminal, in place of what the art says
  --encoding ENC    cp437 or utf-8, in place of what the art says
  --rows F-L        only rows F to L of the art (1-based)

A picture is read as the editor loads it: three lines, the glyphs (code page
437), then 100 + each foreground (0-31, 16-31 blinking), then 100 + each
background (0-7); a file of exactly 5766 bytes with CR LF after each layer is
read by position. A line longer than 16 MiB is refused. A malformed picture
is shown as the editor holds it, with a warning: cells that a short or
missing layer does not reach are blank in 7 on 0, and a colour code out of
range is shown as the screen takes it: foreground modulo 16, blinking from 16
on, background modulo 8.
)";

// The options of the commands that write a SAUCE record, after their help.
constexpr std::string_view kCreditNotes = R"(
  --title TEXT    the SAUCE title, at most 35 characters
  --author TEXT   the SAUCE author, at most 20 characters
  --group TEXT    the SAUCE group, at most 20 characters
  -h, --help      show this help and exit

TEXT is UTF-8 in which every character has a code page 437 form; it is stored
in code page 437, padded with blanks. Credits, comments and the date the art
brings from its own record are kept where no option replaces them; art
without a record is dated today.
)";

constexpr std::string_view kShowHelp =
    R"(Usage: glyphsmith-convert show [--color=WHEN] [OPTION]... ART

Prints the art to standard output as lines of UTF-8, one a row; the blanks
on colour 0 that end a row are left off. Colours and blinking are ANSI SGR
sequences (bright foregrounds as 90-97, with iCE colours bright backgrounds
as 100-107), and every line ends with the attributes reset, so the art pages
in a pipe and reads back with from-ans:
  glyphsmith-convert show --color=always art.ans | less -R
The control codes show in their graphic forms, code 0 as a blank.

  --color=WHEN   auto (the default): colours when standard output is a
                 terminal and NO_COLOR is not set to a non-empty value;
                 always; or never
  --no-color     the same as --color=never
  -h, --help     show this help and exit
)";

constexpr std::string_view kToAnsHelp =
    R"(Usage: glyphsmith-convert to-ans [--title TEXT] [--author TEXT] [--group TEXT] ART OUT.ans

Writes the art as classic ANSI art: code page 437 bytes, SGR colours (30-37
and 40-47, 1 for a bright foreground, 5 for blink or, with iCE colours, a
bright background), CR LF line ends, then the end-of-file byte 26, the art's
SAUCE comments and a SAUCE record (Character, ANSi, its width x height, the
iCE flag and letter spacing as the art has them, font "IBM VGA" unless it
names another). A line ends after its last cell that is not a blank in 7 on
0; a line that fills all its columns has no line end, so that viewers which
wrap at once and terminals which wrap at the next character show the same
lines.

The glyphs an ANSI viewer takes as controls (codes 7-10, 12, 13, 26 and 27)
cannot be stored: a blank is written in their place, and a warning names the
cells as (row,col).
)";

// The 5766 bytes are three layers of 80 x 24 = 1920 cells, each followed by CR LF: 3 x 1922.
constexpr std::string_view kFromAnsHelp =
    R"(Usage: glyphsmith-convert from-ans [OPTION]... IN.ans OUT

Reads ANSI art into a picture file in the editor's own format (5766 bytes).
Understood are code page 437 or UTF-8 text; SGR 0, 1 (bright foreground), 5
(blink), 7 (reverse), 22, 25, 27, 30-37, 39, 40-47, 49, 90-97, 100-107,
38;5;N and 48;5;N, 38;2;R;G;B and 48;2;R;G;B, and ESC[0;R;G;Bt and
ESC[1;R;G;Bt; the cursor moves CUU, CUD, CUF, CUB, CUP and HVP, ESC[s and
ESC[u; erasing with ED and EL; CR, LF, backspace, and tabs to the next
multiple of 8 columns. Other sequences are skipped. The end-of-file byte 26
ends the art. A SAUCE record gives the art's width (80 without one) and its
iCE-colour flag, with which blink selects a bright background.

Colours beyond the PC's 16 become the nearest of them by the "redmean"
distance, (2 + r/256) dR^2 + 4 dG^2 + (2 + (255 - r)/256) dB^2 with r the
mean red of the two: of 16 for the foreground, of 8 for the background
unless the art has iCE colours. A cursor put past the last column stands
outside the art: what is drawn there is cut. A UTF-8 character without a
code page 437 form is read as '?'. Each is counted in a warning.

A picture has 80 x 24 cells and backgrounds 0-7: it takes the first 24 rows
(--rows F-L: those from F) and 80 columns, cuts the rest, and shows a bright
background on its dark form (8-15 as 0-7), each with a warning.

  --width N        the art's width in columns, in place of the record's
  --wrap WHEN      dos: a glyph in the last column moves the cursor on at
                   once; terminal: the wrap waits for the next glyph
  --encoding ENC   cp437 or utf-8
  --rows F-L       the picture takes its rows from F on
  -h, --help       show this help and exit
)";

// The sizes follow from the cell: 80 x 8 = 640 by 24 x 16 = 384 pixels for a picture, and 80 x 9 =
// 720 with --9px. The range given for --scale is typed here and again in ScaleOption's message,
// while the check itself uses kMinPngScale and kMaxPngScale, so the three change together.
constexpr std::string_view kToPngHelp =
    R"(Usage: glyphsmith-convert to-png [--scale N] [--9px] [OPTION]... ART OUT.png

Draws the art as a PNG image with libansilove, in the IBM VGA 8 x 16 font
and the VGA palette: 8 x 16 pixels a cell (640 x 384 for a picture), with
every code 0-255 drawn as its glyph, the control codes too. Blinking cells
are drawn steady; with iCE colours bit 7 is a bright background. An image of
more than 64 million pixels is refused: draw fewer rows with --rows F-L.

  --scale N   draw each pixel as N x N (1-8, default 1)
  --9px       9-pixel-wide cells as VGA text mode shows them (720 x 384);
              the line-drawing glyphs 192-223 reach into the ninth column
  -h, --help  show this help and exit
)";

// A cell takes two bytes, so a picture is 80 x 24 x 2 = 3840 bytes. The 510 columns come from the
// single byte of FileType, which holds half the width: 2 x 255.
constexpr std::string_view kToBinHelp =
    R"(Usage: glyphsmith-convert to-bin [--title TEXT] [--author TEXT] [--group TEXT] ART OUT.bin

Writes the art as a .bin file: the character and attribute byte of each
cell, row after row (3840 bytes for a picture), then the end-of-file byte
26, the art's SAUCE comments and a SAUCE record (BinaryText, FileType half
the width, the iCE flag as the art has it, font "IBM VGA"). An attribute is
foreground (0-15) + 16 x background, plus 128 for a blinking foreground or,
with iCE colours, a bright background. .bin is an even number of columns
wide, at most 510: art of an odd width gets a blank column more.
)";

constexpr std::string_view kFromBinHelp =
    R"(Usage: glyphsmith-convert from-bin [OPTION]... IN.bin OUT

Reads a .bin file (character and attribute pairs, row after row, no header)
into a picture file in the editor's own format (5766 bytes). A SAUCE record
of BinaryText gives the width (2 x FileType) and the iCE-colour flag, with
which attribute bit 7 selects a bright background instead of blink; the
cells end where the record begins, so a byte 26 among them is a cell. Without
a record the file is 80 columns wide (--width N says otherwise) and all of
it is cells.

A picture has 80 x 24 cells and backgrounds 0-7: it takes the first 24 rows
(--rows F-L: those from F) and 80 columns, cuts the rest, leaves what the art
does not reach blank, and shows a bright background on its dark form (8-15
as 0-7), each with a warning.

  -h, --help   show this help and exit
)";

// The 3851 bytes are the 11 of the XBin header and the 3840 of a picture's cells.
constexpr std::string_view kToXBinHelp =
    R"(Usage: glyphsmith-convert to-xbin [--title TEXT] [--author TEXT] [--group TEXT] ART OUT.xb

Writes the art as an XBin file: the header (its width x height, font height
16 or its own font's, its own palette and font if it has them, not
compressed, blink or iCE colours as it has them) and the character and
attribute byte of each cell (3851 bytes for a picture), then the end-of-file
byte 26, the art's SAUCE comments and a SAUCE record (XBin, width x height).
)";

constexpr std::string_view kFromXBinHelp =
    R"(Usage: glyphsmith-convert from-xbin [OPTION]... IN.xb OUT

Reads an XBin file into a picture file in the editor's own format (5766
bytes): compressed or not, with or without its own palette and font, in
blink or non-blink (iCE colour) mode, with 256 or 512 characters.

A picture has 80 x 24 cells, the PC's palette, code page 437 and backgrounds
0-7, so a warning says what was left out: a palette or font of the file's
own, rows and columns beyond the first 24 (--rows F-L: from F) and 80 (cut),
bright backgrounds (shown on their dark form), and in 512-character mode
attribute bit 3 (dropped: the glyph is the character byte). A file that ends
early or holds a run that crosses a row end is refused, naming the offset.

  -h, --help   show this help and exit
)";

constexpr std::string_view kToHtmlHelp =
    R"(Usage: glyphsmith-convert to-html [--title TEXT] [OPTION]... ART OUT.html

Writes the art as one self-contained HTML5 page, which fetches nothing: its
cells as text in a fixed monospace grid, each glyph in UTF-8 as "show"
prints it, in the PC's 16 colours or the art's own palette. The text can be
selected and copied as the art's characters. Blinking cells blink by a CSS
animation, except for readers who ask for reduced motion.

  --title TEXT   the page's title (UTF-8; "Glyphsmith picture" if not given)
  -h, --help     show this help and exit
)";

constexpr std::string_view kInfoHelp = R"(Usage: glyphsmith-convert info FILE

Tells what FILE is, known in this order by: an XBin, iCE Draw or TundraDraw
header; the DataType of a SAUCE record (1 ANSI art, or by its FileType
PCBoard 4, Avatar 5 and TundraDraw 8; 5 .bin; 6 XBin); the shape of a
picture file as the editor saves it; the extension (.ans, .ansi, .asc, .nfo
and .diz ANSI or text art, .bin, .xb, .adf, .idf, .tnd, .pcb, .avt, .txt,
.gsm). Then the size of the art as it draws and, labelled apart, as its SAUCE
record states it, for XBin, Artworx and iCE Draw its palette and whether it
has a font of its own, its size in bytes and every field of its SAUCE record,
with the comment lines. Text from the file is shown through the code page 437
table.

  -h, --help   show this help and exit
)";

// Where a run prints and what it takes as today's date, handed down from RunConvert. It holds two
// references and a view and owns nothing, so the streams and the date's text must outlive the run.
struct Streams {
  std::ostream& out;
  std::ostream& err;
  std::string_view today;

  // This can be const although it writes, as only the stream behind the reference changes. A
  // warning does not touch the exit status: a conversion that lost something still returns
  // kStatusDone.
  void Warn(const std::string& text) const { err << kProgram << ": warning: " << text << '\n'; }
};

// The formats, by the names --from and --to take.
enum class Format {
  kAnsi,
  kBin,
  kXBin,
  kPicture,
  kPng,
  kHtml,
  kArtworx,
  kIceDraw,
  kTundra,
  kPcBoard,
  kAvatar,
  kText
};

struct FormatName {
  std::string_view name;
  Format format;
};
// The size is spelled out, so it must equal the number of entries. With a larger number the spare
// entries would have an empty name and the enum's first value, and an empty option value would
// match them as ANSI art. Several names may stand for one format.
constexpr std::array<FormatName, 21> kFormatNames = {{
    {"ans", Format::kAnsi},        {"ansi", Format::kAnsi},       {"bin", Format::kBin},
    {"xb", Format::kXBin},         {"xbin", Format::kXBin},       {"gsm", Format::kPicture},
    {"picture", Format::kPicture}, {"png", Format::kPng},         {"html", Format::kHtml},
    {"adf", Format::kArtworx},     {"artworx", Format::kArtworx}, {"idf", Format::kIceDraw},
    {"icedraw", Format::kIceDraw}, {"tnd", Format::kTundra},      {"tundra", Format::kTundra},
    {"pcb", Format::kPcBoard},     {"pcboard", Format::kPcBoard}, {"avt", Format::kAvatar},
    {"avatar", Format::kAvatar},   {"txt", Format::kText},        {"text", Format::kText},
}};

// The wording is made for the middle of a sentence, hence the articles: WarnOwnLooks puts it
// before "is shown in the PC's colours", ReadInput before "is written, not read".
std::string_view FormatTitle(Format format) {
  switch (format) {
    case Format::kAnsi:
      return "ANSI art";
    case Format::kBin:
      return ".bin";
    case Format::kXBin:
      return "XBin";
    case Format::kPicture:
      return "a picture";
    case Format::kPng:
      return "PNG";
    case Format::kHtml:
      return "the web page";
    case Format::kArtworx:
      return "Artworx";
    case Format::kIceDraw:
      return "iCE Draw";
    case Format::kTundra:
      return "TundraDraw";
    case Format::kPcBoard:
      return "PCBoard";
    case Format::kAvatar:
      return "Avatar";
    case Format::kText:
      return "plain text";
  }
  return "";
}

// Looks the option's value up in kFormatNames, where case counts. No value means that the option
// was not given, which leaves the caller to work the format out. A name that is not in the table
// throws instead, so a misspelled one cannot slip into that guessing.
std::optional<Format> FormatOption(const ParsedArgs& args, std::string_view option) {
  const auto found = args.options.find(option);
  if (found == args.options.end()) return std::nullopt;
  for (const FormatName& named : kFormatNames) {
    if (named.name == found->second) return named.format;
  }
  throw UsageError(std::string(option) + ": '" + ShownName(found->second, found->second) +
                   "' is not ans, bin, xbin, gsm, adf, idf, tnd, pcb, avt, txt, png or html");
}

// Turns what detection found into a format, and kUnknown into no value, from which ReadInput and
// FormatOfOutput go on in their own ways. No kind maps to kPng or kHtml, which is why
// FormatOfOutput tests those extensions itself.
std::optional<Format> FormatOfKind(FileKind kind) {
  switch (kind) {
    case FileKind::kAnsiArt:
      return Format::kAnsi;
    case FileKind::kBin:
      return Format::kBin;
    case FileKind::kXBin:
      return Format::kXBin;
    case FileKind::kPicture:
      return Format::kPicture;
    case FileKind::kArtworx:
      return Format::kArtworx;
    case FileKind::kIceDraw:
      return Format::kIceDraw;
    case FileKind::kTundra:
      return Format::kTundra;
    case FileKind::kPcBoard:
      return Format::kPcBoard;
    case FileKind::kAvatar:
      return Format::kAvatar;
    case FileKind::kText:
      return Format::kText;
    case FileKind::kUnknown:
      break;
  }
  return std::nullopt;
}

// The output's format by its name's extension.
std::optional<Format> FormatOfOutput(std::string_view name) {
  if (const std::optional<Format> art = FormatOfKind(KindOfExtension(name))) return art;
  std::string lower(name);
  // Only ASCII letters are lowered, without regard to the locale: 'P' is 80 and becomes 112, 'p',
  // so "CAT.PNG" counts as .png, while the bytes of other UTF-8 characters in the name stay as
  // they are.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
  if (lower.ends_with(".png")) return Format::kPng;
  if (lower.ends_with(".html") || lower.ends_with(".htm")) return Format::kHtml;
  return std::nullopt;
}

// Reads a decimal number and refuses whatever lies outside `lowest` to `highest`. Empty text,
// signs and blanks fail the digit test. The limit of nine characters holds before the conversion,
// so std::stoul cannot overflow: the largest value it gets is 999999999. Leading zeros count
// towards the nine, so "0012" is 12, but a 1 behind nine zeros is refused.
std::size_t WholeNumber(const std::string& text, std::string_view option, std::size_t lowest,
                        std::size_t highest) {
  const bool digits = !text.empty() && text.size() <= 9 &&
                      text.find_first_not_of("0123456789") == std::string::npos;
  const std::size_t value = digits ? std::stoul(text) : 0;
  if (!digits || value < lowest || value > highest) {
    throw UsageError(std::string(option) + ": '" + ShownName(text, text) +
                     "' is not a whole number from " + std::to_string(lowest) + " to " +
                     std::to_string(highest));
  }
  return value;
}

// Turns the reading options into AnsiOptions and leaves what was not given at its default.
// ReadInput calls this whatever the input's format is, so a bad --width, --wrap or --encoding is
// refused even where that format has no use for it.
AnsiOptions AnsiOptionsOf(const ParsedArgs& args) {
  AnsiOptions options;
  // ANSI for terminals: UTF-8, wrapping as a terminal does.
  if (args.options.contains("--utf8")) {
    // --utf8 is applied first and the single options after it, so they win wherever they stand on
    // the command line: --utf8 with --wrap dos gives UTF-8 that wraps the DOS way.
    options.encoding = AnsiEncoding::kUtf8;
    options.wrap = AnsiWrap::kTerminal;
  }
  if (const auto width = args.options.find("--width"); width != args.options.end())
    options.width = WholeNumber(width->second, "--width", 1, 65535);
  if (const auto wrap = args.options.find("--wrap"); wrap != args.options.end()) {
    if (wrap->second == "dos") {
      options.wrap = AnsiWrap::kDos;
    } else if (wrap->second == "terminal") {
      options.wrap = AnsiWrap::kTerminal;
    } else {
      throw UsageError("--wrap: '" + ShownName(wrap->second, wrap->second) +
                       "' is not dos or terminal");
    }
  }
  if (const auto encoding = args.options.find("--encoding"); encoding != args.options.end()) {
    if (encoding->second == "cp437") {
      options.encoding = AnsiEncoding::kCp437;
    } else if (encoding->second == "utf-8" || encoding->second == "utf8") {
      options.encoding = AnsiEncoding::kUtf8;
    } else {
      throw UsageError("--encoding: '" + ShownName(encoding->second, encoding->second) +
                       "' is not cp437 or utf-8");
    }
  }
  return options;
}

// --rows FIRST-LAST, 1-based and both included.
struct RowRange {
  // RowsOption keeps `first` at 1 or more and fills `last` with `first` or more. As a half-open
  // range from 0, the rows run from first - 1 up to `last`, which needs no adjustment.
  std::size_t first = 1;
  std::optional<std::size_t> last;
};

// Takes "F-L", or "F" for that row alone; without a dash, substr up to npos is the whole text. The
// second number is checked with the first as its lowest value, so "25-48" gives 25 and 48 and
// "9-5" is refused. "25-" and "-5" are refused too, since one of their parts is empty.
std::optional<RowRange> RowsOption(const ParsedArgs& args) {
  const auto found = args.options.find("--rows");
  if (found == args.options.end()) return std::nullopt;
  const std::string& text = found->second;
  const std::size_t dash = text.find('-');
  RowRange range;
  range.first = WholeNumber(text.substr(0, dash), "--rows", 1, kMaxArtCells);
  range.last = dash == std::string::npos
                   ? range.first
                   : WholeNumber(text.substr(dash + 1), "--rows", range.first, kMaxArtCells);
  return range;
}

// The art as it streams in, so no more than a chunk of it is held (but for
// input that cannot seek, which ArtInput holds to find the record).
template <typename Reader>
ReadArt ReadStreamed(ArtInput& input, Reader& reader) {
  std::string chunk;
  while (true) {
    // A reader that has an ended() method can stop the loop before the data runs out. For one
    // without it the test is not compiled in, and it is fed everything.
    if constexpr (requires { reader.ended(); }) {
      if (reader.ended()) break;
    }
    // ReadData appends, so without this the reader would be fed the earlier chunks again.
    chunk.clear();
    if (!input.ReadData(chunk, kReadChunk)) break;
    reader.Feed(chunk);
  }
  // Reached for empty input as well; Finish then works with nothing fed.
  return reader.Finish();
}

ReadArt ReadAnsiArtInput(ArtInput& input, const AnsiOptions& options) {
  // The record can go to the constructor because ArtInput has found it before the first chunk of
  // art is read.
  AnsiArtReader reader(input.sauce(), options);
  return ReadStreamed(input, reader);
}

// A picture held from a pipe that overflowed, then read on as it streams, so
// no more than what was held and a line's first cells is in memory.
LoadedPicture ReadOverflowedPicture(ArtInput& input) {
  // A view of the input's own buffer. ReadOn fills `chunk` and leaves that buffer alone, so the
  // view stays good throughout. With 8 MiB and one byte held, 128 full chunks and one of a single
  // byte go out before the stream is read any further.
  std::string_view held = input.held();
  return ReadPictureFrom(input.name(), [&](std::string& chunk) {
    chunk.clear();
    if (!held.empty()) {
      const std::size_t n = std::min(held.size(), kReadChunk);
      chunk.assign(held.substr(0, n));
      held.remove_prefix(n);
      return true;
    }
    return input.ReadOn(chunk, kReadChunk);
  });
}

// A font that is the PC's own is not the art's: nothing is lost without it.
void DropPcFont(Art& art) {
  // All three tests must hold: a font of another height, or one that differs in a single byte,
  // stays with the art. Once emptied, the font counts as absent, so WarnOwnLooks has nothing to
  // say about it.
  if (!art.font.empty() && art.fontHeight == 16 && art.font == PcFont()) art.font.clear();
}

// The art of the input, read as `format` or as what it is, and what it lost,
// said as warnings naming it. `pictureByDefault`: an input that says nothing
// of its format is a picture, as the commands that took only pictures read it.
// The rows of the art a writer of `to` takes: a picture its 24 from --rows'
// first, any other what --rows says, or all. ANSI art, which may be of any
// height, is read only as far as it needs to be held.
void KeepWindow(AnsiOptions& options, Format to, const ParsedArgs& args) {
  // Rows count from 1 on the command line and from 0 in the options: --rows 25-40 becomes firstRow
  // 24 and 40 - 25 + 1 = 16 rows. For a picture the last row is not looked at, so 25-30 still asks
  // for kPictureRows rows from index 24.
  const std::optional<RowRange> rows = RowsOption(args);
  if (to == Format::kPicture) {
    options.firstRow = rows ? rows->first - 1 : 0;
    options.rows = kPictureRows;
  } else if (rows) {
    options.firstRow = rows->first - 1;
    options.rows = rows->last ? *rows->last - rows->first + 1 : SIZE_MAX;
  }
}

// Opens the input, settles its format and returns its art, with what was lost sent out as
// warnings. `format` is what --from or the command fixed; without it the content and the name
// decide, then pictureByDefault. `to` only shapes the window of rows. A FormatError from a reader
// becomes a ConvertFailure that names the input, while a UsageError passes through unchanged.
Art ReadInput(const std::string& path, std::optional<Format> format, Format to,
              const ParsedArgs& args, bool pictureByDefault, const Streams& io) {
  // The command line is checked whole before any file is opened.
  AnsiOptions ansiOptions = AnsiOptionsOf(args);
  KeepWindow(ansiOptions, to, args);
  // An overlong pipe is let through only where it may end up as a picture by default. With a
  // format named, or in the IN OUT form, ArtInput refuses it. Such an input skips the detection
  // below, as its end, where a record would stand, has not been reached.
  ArtInput input(path, pictureByDefault && !format);
  if (input.overflowed()) {
    const LoadedPicture picture = ReadOverflowedPicture(input);
    for (const std::string& warning : picture.warnings)
      io.Warn(warning);
    return ArtFromPicture(picture.cells);
  }
  if (!format) {
    // One byte more than a picture file has, so that a file of just that length and a longer one
    // do not give the same head.
    const std::string head = input.Head(kPictureFileLength + 1);
    // Standard input has no extension to judge by, so an empty name goes in place of "-". The
    // default below applies only after this has found nothing, so a pipe whose content shows its
    // format is not taken for a picture.
    format = FormatOfKind(
        KindOf(path == kStandardStreamName ? "" : path, head, input.size(), input.sauce()));
    if (!format && pictureByDefault) format = Format::kPicture;
    if (!format) {
      throw UsageError(ShownInput(path) +
                       ": cannot tell its format from its content or its name; give --from");
    }
  }
  ReadArt read;
  try {
    // For the readers that are not set up through AnsiOptions; no value when the option is absent.
    // The number has already passed the same check in AnsiOptionsOf, before the input was opened.
    const auto widthOption = [&]() -> std::optional<std::size_t> {
      const auto found = args.options.find("--width");
      if (found == args.options.end()) return std::nullopt;
      return WholeNumber(found->second, "--width", 1, 65535);
    };
    switch (*format) {
      // Plain text goes through the ANSI reader with the same options, so --from txt and --from
      // ans read a file alike.
      case Format::kAnsi:
      case Format::kText:
        read = ReadAnsiArtInput(input, ansiOptions);
        break;
      case Format::kArtworx:
        // The limit given here counts for regular files. Input that cannot seek is already in
        // memory, held up to kMaxHeldInput.
        read = ReadArtworx(input.TakeWhole(kMaxInputBytes));
        DropPcFont(read.art);
        break;
      case Format::kIceDraw:
        read = ReadIceDraw(input.TakeWhole(kMaxInputBytes));
        DropPcFont(read.art);
        break;
      case Format::kTundra:
        // A record that leaves no room for the header is read as art, as
        // ReadTundra reads it; such a file is a few bytes and its record.
        if (input.sauce() && input.sauce()->artLength < kTundraMagic.size()) {
          read = ReadTundra(input.TakeWhole(kMaxInputBytes));
        } else {
          TundraReader reader(input.sauce());
          read = ReadStreamed(input, reader);
        }
        break;
      case Format::kPcBoard: {
        PcBoardReader reader(input.sauce(), widthOption());
        read = ReadStreamed(input, reader);
        break;
      }
      case Format::kAvatar: {
        AvatarReader reader(input.sauce(), widthOption());
        read = ReadStreamed(input, reader);
        break;
      }
      case Format::kBin:
        read = ReadBin(input.TakeWhole(kMaxInputBytes), widthOption());
        break;
      case Format::kXBin:
        read = ReadXBin(input.TakeWhole(kMaxInputBytes));
        break;
      case Format::kPicture: {
        // A regular file is loaded by its path, while the bytes of a pipe are already consumed and
        // can come only from what is held. The picture's warnings are passed on as they stand, and
        // the return skips the loop below that puts the input's name before each one.
        const LoadedPicture picture = input.seekable()
                                          ? LoadPicture(path)
                                          : ReadPictureBytes(input.name(), input.TakeWhole());
        for (const std::string& warning : picture.warnings)
          io.Warn(warning);
        return ArtFromPicture(picture.cells);
      }
      // FormatOption accepts these names because --to needs them, so --from png gets this far
      // before it is refused.
      case Format::kPng:
      case Format::kHtml:
        throw UsageError(std::string(FormatTitle(*format)) + " is written, not read");
    }
  } catch (const FormatError& error) {
    throw ConvertFailure(input.name() + ": " + error.what());
  }
  for (const std::string& warning : read.warnings)
    io.Warn(input.name() + ": " + warning);
  // A plain return does not move a member out of a local object, so without std::move all the
  // cells would be copied.
  return std::move(read.art);
}

// A SAUCE text option in code page 437, checked against its field.
std::optional<std::string> CreditText(const ParsedArgs& args, std::string_view option,
                                      std::size_t length) {
  const auto found = args.options.find(option);
  if (found == args.options.end()) return std::nullopt;
  // Converted before it is measured, because the limit counts code page 437 bytes, one for each
  // character: "é" is two bytes in UTF-8 and counts as one here.
  const std::optional<std::string> text = Cp437FromUtf8(found->second);
  if (!text) {
    throw UsageError(std::string(option) +
                     ": the text must be UTF-8 with a code page 437 form for every character");
  }
  if (text->size() > length) {
    throw UsageError(std::string(option) + ": " + std::to_string(text->size()) +
                     " characters; the SAUCE field holds " + std::to_string(length));
  }
  return text;
}

// The credits the art brings, with those given on the command line in their
// place and today's date where it has none.
void CreditArt(Art& art, const ParsedArgs& args, const Streams& io) {
  // CreditText throws for text that does not fit, and WriteArt calls this before it encodes
  // anything, so a bad credit ends the run before the output is touched.
  if (auto title = CreditText(args, "--title", kSauceTitleLength)) art.credits.title = *title;
  if (auto author = CreditText(args, "--author", kSauceAuthorLength)) art.credits.author = *author;
  if (auto group = CreditText(args, "--group", kSauceGroupLength)) art.credits.group = *group;
  if (art.credits.date.empty()) art.credits.date = io.today;
}

// Colours for --color=auto go only to a terminal, and not where the user
// asked for none (https://no-color.org).
TextColours ShowColours(const ParsedArgs& args) {
  // The order of the tests is the order of precedence. --no-color beats --color, whatever value
  // that has. "always" and "never" are settled before the environment is read, so "always" gives
  // colours even with NO_COLOR set. Only "auto" goes on to the last two questions.
  if (args.options.contains("--no-color")) return TextColours::kNone;
  const auto found = args.options.find("--color");
  const std::string when = found == args.options.end() ? "auto" : found->second;
  if (when == "always") return TextColours::kSgr;
  if (when == "never") return TextColours::kNone;
  if (when != "auto") {
    throw UsageError("--color: '" + ShownName(when, when) + "' is not auto, always or never");
  }
  const char* noColor = std::getenv("NO_COLOR");
  // A variable set to the empty string counts as not set, so it leaves the decision to the
  // terminal test.
  const bool refused = noColor != nullptr && *noColor != '\0';
  return !refused && ::isatty(STDOUT_FILENO) ? TextColours::kSgr : TextColours::kNone;
}

// The page title: any UTF-8 text but controls, which HTML does not allow.
std::string HtmlTitle(const ParsedArgs& args) {
  const auto found = args.options.find("--title");
  if (found == args.options.end()) return "Glyphsmith picture";
  std::string_view text = found->second;
  // Goes by characters and not by bytes, since the values 0x80-0x9F also occur as bytes inside
  // good characters and only the code points of that range are controls. A tab or a line end falls
  // below 0x20. A character cut short at the end of the text is not kValid, so it is refused like
  // a stray byte.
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

int ScaleOption(const ParsedArgs& args) {
  const auto found = args.options.find("--scale");
  if (found == args.options.end()) return 1;
  const std::string& text = found->second;
  // Two characters are enough for the range and keep std::stoi from overflowing. "08" is read as
  // 8. Text that is not a number becomes 0, which lies below the range and so ends in the same
  // message as a number that is too large.
  const bool digits = !text.empty() && text.size() <= 2 &&
                      text.find_first_not_of("0123456789") == std::string::npos;
  const int scale = digits ? std::stoi(text) : 0;
  if (scale < kMinPngScale || scale > kMaxPngScale) {
    throw UsageError("--scale: '" + ShownName(text, text) + "' is not a whole number from 1 to 8");
  }
  return scale;
}

// The rows the user chose, the rest cut with a warning. A picture takes its 24
// rows from the first chosen, so it is not cut here.
void KeepRows(Art& art, const std::optional<RowRange>& rows, const std::string& source,
              const Streams& io) {
  if (!rows) return;
  // These fields show that the reader was given a window of rows, as ReadInput does for ANSI art.
  // The cells are then the chosen rows already, and cutting them by the same numbers again would
  // take the wrong ones. Both fields are cleared so that the art counts as complete from here on.
  if (art.firstRow != 0 || art.wholeHeight != 0) {
    // Read only in part: the rows kept are all there is.
    const std::size_t whole = art.wholeHeight;
    art.firstRow = 0;
    art.wholeHeight = 0;
    if (art.height != whole) {
      io.Warn(source + ": --rows keeps " + Counted(art.height, "row", "rows") + " of the " +
              std::to_string(whole));
    }
    return;
  }
  // A half-open range from 0, held within the art. For art of 30 rows, --rows 25-28 gives first
  // 24, last 28 and kept 4. Rows wholly past the end, such as 40-50, give 30 and 30: nothing is
  // kept, and the art goes on with a height of 0.
  const std::size_t first = std::min(rows->first - 1, art.height);
  const std::size_t last = std::min(rows->last.value_or(art.height), art.height);
  const std::size_t kept = last > first ? last - first : 0;
  if (kept == art.height) return;
  const auto from = art.cells.begin() + static_cast<std::ptrdiff_t>(first * art.width);
  // The front is cut by the erase and the tail by the resize. In the example, at 80 columns, 24 x
  // 80 = 1920 cells go, 480 are left and 4 x 80 = 320 stay. The height changes only after the
  // warning, which still names the old one.
  art.cells.erase(art.cells.begin(), from);
  art.cells.resize(kept * art.width);
  io.Warn(source + ": --rows keeps " + Counted(kept, "row", "rows") + " of the " +
          std::to_string(art.height));
  art.height = kept;
}

// What a format holds of an art's own palette and font.
void WarnOwnLooks(const Art& art, Format format, const std::string& source, const Streams& io) {
  // Each list names the formats that can hold the part, so a format added to the enum is warned
  // about until it is entered here. The two are judged apart: TundraDraw and the web page keep a
  // palette but not a font, while ANSI art and a picture keep neither.
  const bool palette = format == Format::kXBin || format == Format::kHtml ||
                       format == Format::kPng || format == Format::kArtworx ||
                       format == Format::kIceDraw || format == Format::kTundra;
  // Fonts other than 8 x 16 are said by the writers that hold only those.
  const bool font = format == Format::kXBin || format == Format::kPng ||
                    format == Format::kArtworx || format == Format::kIceDraw;
  if (art.palette && !palette) {
    io.Warn(source + ": the art's own palette is left out: " + std::string(FormatTitle(format)) +
            " is shown in the PC's colours");
  }
  if (!art.font.empty() && !font) {
    io.Warn(source + ": the art's own font is left out: " + std::string(FormatTitle(format)) +
            " is drawn in code page 437");
  }
}

// Plain text is written as UTF-8 unless --encoding asks for DOS text.
TextEncoding TextEncodingOf(const ParsedArgs& args) {
  // No unknown value gets here, as AnsiOptionsOf has refused it during reading: what is not cp437
  // is utf-8, utf8 or absent.
  const auto found = args.options.find("--encoding");
  return found != args.options.end() && found->second == "cp437" ? TextEncoding::kCp437
                                                                 : TextEncoding::kUtf8;
}

// ANSI for terminals and UTF-8 text are the text forms of formats that carry
// a SAUCE record, and end where the art does; credits that came with the art
// or were given for it would otherwise vanish unsaid.
void WarnCreditsLeftOut(const Art& art, Format format, const ParsedArgs& args,
                        const std::string& source, const Streams& io) {
  const bool terminalAnsi = format == Format::kAnsi && args.options.contains("--utf8");
  const bool utf8Text = format == Format::kText && TextEncodingOf(args) == TextEncoding::kUtf8;
  if (!terminalAnsi && !utf8Text) return;
  // The record and the options are asked about, not the credit texts, so a record with blank
  // fields counts too.
  const bool credited = art.hasSauce || args.options.contains("--title") ||
                        args.options.contains("--author") || args.options.contains("--group");
  if (!credited) return;
  io.Warn(source + ": " + (terminalAnsi ? "ANSI for terminals" : "UTF-8 text") +
          " has no SAUCE record: the art's title, author, group, date and comments are left out");
}

// Writes the art as `format` to `out`.
void WriteArt(Art art, Format format, const std::string& out, const ParsedArgs& args,
              const std::string& source, const Streams& io) {
  // The order of the steps matters. Rows are cut first, so that the writer sees only those kept;
  // the credits go in before encoding; WriteOutputFile comes last, so a failure in any step before
  // it leaves the output as it was. The art is taken by value, and these changes stay within the
  // function.
  const std::optional<RowRange> rows = RowsOption(args);
  if (format != Format::kPicture) KeepRows(art, rows, source, io);
  WarnOwnLooks(art, format, source, io);
  WarnCreditsLeftOut(art, format, args, source, io);
  CreditArt(art, args, io);
  WrittenArt written;
  try {
    switch (format) {
      case Format::kAnsi:
        if (args.options.contains("--utf8")) {
          // This way fills only the bytes, as the PNG and web page cases do, so written.warnings
          // stays empty and the loop below prints nothing.
          written.bytes = TerminalText(art, TextColours::kSgr);
        } else {
          written = WriteAnsiArt(art);
        }
        break;
      case Format::kArtworx:
        written = WriteArtworx(art, PcFont());
        break;
      case Format::kIceDraw:
        written = WriteIceDraw(art, PcFont());
        break;
      case Format::kTundra:
        written = WriteTundra(art);
        break;
      case Format::kPcBoard:
        written = WritePcBoard(art);
        break;
      case Format::kAvatar:
        written = WriteAvatar(art);
        break;
      case Format::kText:
        written = WritePlainText(art, TextEncodingOf(args));
        break;
      case Format::kBin:
        written = WriteBin(art);
        break;
      case Format::kXBin:
        written = WriteXBin(art);
        break;
      case Format::kPicture:
        // The rows were not cut above, so the writer is told where to begin, counted from 0:
        // --rows 25-48 passes 24. The last row has no part in it.
        written = WritePicture(art, rows ? rows->first - 1 : 0);
        break;
      case Format::kPng:
        // A bad --scale throws a UsageError, which the handler below does not catch, so it keeps
        // its own message and ends in kStatusUsage and not in a conversion failure.
        written.bytes = RenderPng(art, {ScaleOption(args), args.options.contains("--9px")});
        break;
      case Format::kHtml:
        written.bytes = WriteHtml(art, HtmlTitle(args));
        break;
    }
  } catch (const FormatError& error) {
    throw ConvertFailure(source + ": " + error.what());
  }
  for (const std::string& warning : written.warnings)
    io.Warn(source + ": " + warning);
  WriteOutputFile(out, written.bytes);
}

// The options every command that reads art takes, and those of the writers.
constexpr std::array<OptionRule, 7> kReadOptions = {{{"--from", true},
                                                     {"--utf8", false},
                                                     {"--width", true},
                                                     {"--wrap", true},
                                                     {"--encoding", true},
                                                     {"--rows", true},
                                                     {"--to", true}}};
constexpr std::array<OptionRule, 3> kCreditOptions = {
    {{"--title", true}, {"--author", true}, {"--group", true}}};
constexpr std::array<OptionRule, 2> kPngOptions = {{{"--scale", true}, {"--9px", false}}};
constexpr std::array<OptionRule, 2> kShowOnlyOptions = {{{"--color", true}, {"--no-color", false}}};

// Joins option lists at compile time into one array as long as all of them together. The comma
// fold runs from left to right, so each list lands where the one before it ended: for
// kConvertOptions at 0, 7 and 10, with 12 entries in all.
template <std::size_t... Sizes>
constexpr auto Joined(const std::array<OptionRule, Sizes>&... parts) {
  std::array<OptionRule, (Sizes + ...)> all{};
  std::size_t at = 0;
  ((std::copy(parts.begin(), parts.end(), all.begin() + static_cast<std::ptrdiff_t>(at)),
    at += parts.size()),
   ...);
  return all;
}

// These joined lists need static lifetime, because the rows of kCommands hold only spans of them.
constexpr auto kConvertOptions = Joined(kReadOptions, kCreditOptions, kPngOptions);
constexpr auto kShowOptions = Joined(kShowOnlyOptions, kReadOptions);
constexpr auto kCreditedOptions = Joined(kCreditOptions, kReadOptions);
constexpr auto kToPngOptions = Joined(kPngOptions, kReadOptions);
constexpr auto kToHtmlOptions =
    Joined(std::array<OptionRule, 1>{{{"--title", true}}}, kReadOptions);

int RunShow(const ParsedArgs& args, const Streams& io) {
  // Settled before the input is opened, so a bad --color is reported before any reading is done or
  // any warning about the art is printed.
  const TextColours colours = ShowColours(args);
  const std::string& source = args.operands[0];
  // kAnsi as the target makes the reader keep the rows that --rows names, not a picture's 24. The
  // art then goes straight to the output stream without passing through WriteArt, so KeepRows and
  // WarnOwnLooks are called from here.
  Art art = ReadInput(source, FormatOption(args, "--from"), Format::kAnsi, args, true, io);
  KeepRows(art, RowsOption(args), ShownInput(source), io);
  WarnOwnLooks(art, Format::kAnsi, ShownInput(source), io);
  io.out << TerminalText(art, colours);
  // Text may still sit in the stream's buffer, and only after the flush does the stream's state
  // tell whether it got out. Without this a full disk could still end in kStatusDone.
  io.out.flush();
  if (!io.out) throw ConvertFailure("standard output: write error");
  return kStatusDone;
}

// A command that writes one format, from art of any.
template <Format kTo>
int RunTo(const ParsedArgs& args, const Streams& io) {
  // RunCommand has checked the number of operands, so both indexes exist. The `true` below lets an
  // input that shows no format of its own be read as a picture.
  const std::string& source = args.operands[0];
  Art art = ReadInput(source, FormatOption(args, "--from"), kTo, args, true, io);
  WriteArt(std::move(art), kTo, args.operands[1], args, ShownInput(source), io);
  return kStatusDone;
}

// A command that reads one format into a picture.
template <Format kFrom>
int RunFrom(const ParsedArgs& args, const Streams& io) {
  const std::string& source = args.operands[0];
  // The command fixes the format, so ReadInput detects nothing, and a pipe that brings more than
  // kMaxHeldInput is refused.
  Art art = ReadInput(source, kFrom, Format::kPicture, args, false, io);
  WriteArt(std::move(art), Format::kPicture, args.operands[1], args, ShownInput(source), io);
  return kStatusDone;
}

int RunInfo(const ParsedArgs& args, const Streams& io) {
  const std::string& path = args.operands[0];
  ArtInput input(path);
  // The whole input is held under TakeWhole's default limit, so a regular file larger than
  // kMaxHeldInput is refused just as a pipe is.
  io.out << FileInfoText(DescribeFile(path, input.TakeWhole()));
  io.out.flush();
  if (!io.out) throw ConvertFailure("standard output: write error");
  return kStatusDone;
}

// IN OUT: any format to any, by OUT's name and IN's content.
int RunAnyToAny(const ParsedArgs& args, const Streams& io) {
  const std::string& source = args.operands[0];
  const std::string& out = args.operands[1];
  // The output's format is settled before the input is opened. --to wins over the extension, and
  // an OUT of "-" has no extension to look at, so it needs --to. On the input's side the `false`
  // passed to ReadInput has the same effect: what cannot be placed is an error and not a picture.
  std::optional<Format> to = FormatOption(args, "--to");
  const std::optional<Format> from = FormatOption(args, "--from");
  if (!to && out != kStandardStreamName) to = FormatOfOutput(out);
  if (!to) {
    throw UsageError(ShownOutput(out) +
                     ": cannot tell the format to write from its name; give "
                     "--to");
  }
  Art art = ReadInput(source, from, *to, args, false, io);
  WriteArt(std::move(art), *to, out, args, ShownInput(source), io);
  return kStatusDone;
}

// One way to run the program. `readsArt` and `credits` only choose the notes printed after the
// help; what is accepted is set by `options`, and `operands` is the exact number of files. An
// empty name stands for the IN OUT form and drops out of the messages. The views and the span own
// nothing, so they must refer to constants.
struct Command {
  std::string_view name;
  std::string_view help;
  bool readsArt;
  bool credits;
  std::span<const OptionRule> options;
  std::size_t operands;
  // A plain function pointer is enough, since RunTo and RunFrom take their format as a template
  // argument and so share this signature.
  int (*run)(const ParsedArgs&, const Streams&);
};

// RunConvert looks the first argument up here. The empty option list of info leaves it only --help
// and -h beside its file.
const std::array<Command, 10> kCommands = {{
    {"show", kShowHelp, true, false, kShowOptions, 1, RunShow},
    {"to-ans", kToAnsHelp, true, true, kCreditedOptions, 2, RunTo<Format::kAnsi>},
    {"from-ans", kFromAnsHelp, false, false, kReadOptions, 2, RunFrom<Format::kAnsi>},
    {"to-png", kToPngHelp, true, false, kToPngOptions, 2, RunTo<Format::kPng>},
    {"to-bin", kToBinHelp, true, true, kCreditedOptions, 2, RunTo<Format::kBin>},
    {"from-bin", kFromBinHelp, false, false, kReadOptions, 2, RunFrom<Format::kBin>},
    {"to-xbin", kToXBinHelp, true, true, kCreditedOptions, 2, RunTo<Format::kXBin>},
    {"from-xbin", kFromXBinHelp, false, false, kReadOptions, 2, RunFrom<Format::kXBin>},
    {"to-html", kToHtmlHelp, true, false, kToHtmlOptions, 2, RunTo<Format::kHtml>},
    {"info", kInfoHelp, false, false, {}, 1, RunInfo},
}};

// Kept out of kCommands, where its empty name would match an empty first argument and RunConvert
// would then drop that argument as if it were a command's name.
const Command kAnyToAny{"", kConvertHelp, true, true, kConvertOptions, 2, RunAnyToAny};

int RunCommand(const Command& command, std::span<const std::string> rest, const Streams& io) {
  // The two forms of the name serve the two lines of an error: "to-ans: " goes before the message
  // and " to-ans" after the program in the hint. For the IN OUT form both are empty, and the hint
  // points to the general help.
  const std::string shownName = command.name.empty() ? "" : std::string(command.name) + ": ";
  const std::string helpName = command.name.empty() ? "" : " " + std::string(command.name);
  try {
    const ParsedArgs args = ParseArgs(rest, command.options);
    // Answered before the operands are counted, so "to-ans --help" works with no files named.
    if (args.help) {
      io.out << command.help << (command.credits ? kCreditNotes : "")
             << (command.readsArt ? kArtNotes : "");
      return kStatusDone;
    }
    if (args.operands.size() != command.operands) {
      throw UsageError(std::string("expects ") +
                       (command.operands == 1 ? "one file" : "two files") + ", not " +
                       std::to_string(args.operands.size()));
    }
    return command.run(args, io);
  } catch (const UsageError& error) {
    // This also takes what a command finds wrong with its options later on, such as a bad --scale
    // after the input has been read. Other exceptions go on to RunConvert, so only mistakes on the
    // command line end in kStatusUsage.
    io.err << kProgram << ": " << shownName << error.what() << "\nTry '" << kProgram << helpName
           << " --help'.\n";
    return kStatusUsage;
  }
}

}  // namespace

// `args` comes without the program's name: args[0] is a command or the first argument of the IN
// OUT form. The result is the exit status, and exceptions that derive from std::exception are
// turned into a message and kStatusFailed.
int RunConvert(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               std::string_view today) {
  const Streams io{out, err, today};
  try {
    if (args.empty()) {
      err << kProgram << ": no command given\nTry '" << kProgram << " --help'.\n";
      return kStatusUsage;
    }
    const std::string& name = args[0];
    // These options are known here only as the first argument. Further on, --help is left to
    // ParseArgs and prints the text of the command in question, while --version and --help-convert
    // are in none of the option lists.
    if (name == "--help" || name == "-h") {
      out << kOverview;
      return kStatusDone;
    }
    if (name == "--help-convert") {
      out << kConvertHelp;
      return kStatusDone;
    }
    if (name == "--version" || name == "-V") {
      out << kProgram << ' ' << GLYPHSMITH_VERSION << '\n';
      return kStatusDone;
    }
    // Only an exact match is a command, so an input file called "show" has to be given as ./show
    // to be converted. The command's name is dropped before parsing; the IN OUT form has none, so
    // it keeps all the arguments.
    for (const Command& command : kCommands) {
      if (command.name == name) {
        return RunCommand(command, std::span<const std::string>(args).subspan(1), io);
      }
    }
    // Anything else is the start of IN OUT and their options.
    return RunCommand(kAnyToAny, args, io);
  } catch (const ConvertFailure& failure) {
    err << kProgram << ": " << failure.what() << '\n';
  } catch (const std::bad_alloc&) {
    // std::bad_alloc is itself a std::exception, so its handler must stand before the general one
    // to give this message. Each handler goes on to the kStatusFailed below.
    err << kProgram << ": out of memory\n";
  } catch (const std::exception& other) {
    err << kProgram << ": " << other.what() << '\n';
  }
  return kStatusFailed;
}

}  // namespace glyphsmith::convert
