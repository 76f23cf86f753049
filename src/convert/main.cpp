/*
 * Passes the arguments after the program name, the standard streams and the local date to
 * RunConvert, whose result is the exit status.
 */
#include <ctime>
#include <iostream>
#include <string>
#include <vector>

#include "convert/convert_command.h"

namespace {

// The local date, as a SAUCE record carries it.
std::string Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // Eight digits and the terminator; zeros stand when local time is unavailable.
  char date[9] = "00000000";
  if (::localtime_r(&now, &local) != nullptr) std::strftime(date, sizeof date, "%Y%m%d", &local);
  return date;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return glyphsmith::convert::RunConvert(args, std::cout, std::cerr, Today());
}
