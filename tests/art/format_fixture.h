#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "art/art.h"
#include "art/format_error.h"
#include "art/sauce_record.h"

namespace glyphsmith::art {

// The message of the FormatError `read` throws, or a note that it threw none.
template <typename Read>
std::string FormatErrorOf(Read read) {
  try {
    read();
  } catch (const FormatError& error) {
    return error.what();
  }
  return "(read without an error)";
}

// Art of the size in which every cell names its place: glyph and attribute
// run through all 256 values, so a writer that drops, shifts or masks any
// of them shows it.
inline Art EveryCellDifferent(std::size_t width, std::size_t height) {
  Art art = BlankArt(width, height);
  for (std::size_t i = 0; i < art.cells.size(); ++i)
    art.cells[i] = {static_cast<std::uint8_t>(i * 7), static_cast<std::uint8_t>(i * 3 / 2)};
  return art;
}

// A font whose glyph n is n in every row, unlike any real one.
inline std::string CountingFont(std::size_t height) {
  std::string font;
  for (int glyph = 0; glyph < 256; ++glyph)
    font.append(height, static_cast<char>(glyph));
  return font;
}

// What a reader made of a file: the art and its warnings, or its refusal.
struct ReadOutcome {
  ReadArt read;
  std::string error;

  bool operator==(const ReadOutcome& other) const {
    return read.art == other.read.art && read.warnings == other.read.warnings &&
           error == other.error;
  }
};

template <typename Read>
ReadOutcome OutcomeOf(Read read) {
  ReadOutcome outcome;
  try {
    outcome.read = read();
  } catch (const FormatError& error) {
    outcome.error = error.what();
  }
  return outcome;
}

// The ways of feeding `file`'s bytes before its SAUCE record to a streaming
// reader (made by `make` from the record) that read otherwise than `whole`:
// cut in two at each place in turn, and in pieces of one byte. Empty when
// every one reads alike.
template <typename MakeReader>
std::vector<std::string> PiecesReadingOtherwise(std::string_view file, const ReadOutcome& whole,
                                                MakeReader make) {
  const std::optional<FoundSauce> sauce = FindSauce(file);
  const std::string_view data = sauce ? file.substr(0, sauce->artLength) : file;
  std::vector<std::string> otherwise;
  const auto check = [&](const std::string& name, std::size_t piece, std::size_t first) {
    const ReadOutcome read = OutcomeOf([&] {
      auto reader = make(sauce);
      reader->Feed(data.substr(0, first));
      for (std::size_t at = first; at < data.size(); at += piece)
        reader->Feed(data.substr(at, piece));
      return reader->Finish();
    });
    if (!(read == whole)) otherwise.push_back(name + (read.error.empty() ? "" : ": " + read.error));
  };
  for (std::size_t cut = 0; cut <= data.size(); ++cut)
    check("cut at " + std::to_string(cut), data.size(), cut);
  check("pieces of one byte", 1, 0);
  return otherwise;
}

inline std::string BigEndian(std::uint32_t value) {
  std::string out;
  for (const int shift : {24, 16, 8, 0})
    out += static_cast<char>((value >> shift) & 0xFF);
  return out;
}

}  // namespace glyphsmith::art
