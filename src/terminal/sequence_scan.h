#pragma once

#include <cstddef>
#include <string_view>

namespace glyphsmith::terminal {

// How far one ECMA-48 escape sequence reaches into the bytes at hand:
//   CSI  ESC [  parameter and intermediate bytes 0x20-0x3F, one final byte 0x40-0x7E
//   SS3  ESC O  (parameter bytes, a liberty some terminals take) and one final byte
//   OSC, DCS, SOS, PM, APC  ESC ] P X ^ _  a string up to BEL or ST (ESC \)
// A CSI takes every byte from 0x20 to 0x3F up to its final, also a parameter
// byte after an intermediate one, which the standard does not allow but which
// must not end the sequence early and leave its tail to be read as typing.
// A few terminal forms that bend the grammar are taken as they are sent:
//   CSI [ x      the Linux console's F1-F5 carry one more byte after the '['
//   CSI n $      rxvt's Shift forms end on '$', an intermediate byte
//   CSI M b x y  an X10 mouse report carries three raw bytes after the 'M'
enum class Extent {
  kComplete,    // length: the whole sequence
  kIncomplete,  // the bytes end inside it
  kBroken,      // length: the bytes before one that cannot continue it
};

struct Reach {
  Extent extent;
  std::size_t length;
};

// Whether ESC and `c` begin one of the sequences above.
bool BeginsSequence(char c);

// `bytes` starts with ESC and a byte for which BeginsSequence holds. An ESC
// inside a string that does not begin ST breaks the string off, so that the
// ESC can begin what comes next.
Reach ScanSequence(std::string_view bytes);

}  // namespace glyphsmith::terminal
