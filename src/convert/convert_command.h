#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace glyphsmith::convert {

inline constexpr int kStatusDone = 0;    // done, with or without warnings
inline constexpr int kStatusFailed = 1;  // nothing was written
inline constexpr int kStatusUsage = 2;   // the command line is wrong

// The glyphsmith-convert command with its arguments (the program's name not
// among them). Help and the picture of "show" go to `out`, warnings and errors
// to `err`. `today` is the date for SAUCE records, CCYYMMDD. Gives the exit
// status.
int RunConvert(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               std::string_view today);

}  // namespace glyphsmith::convert
