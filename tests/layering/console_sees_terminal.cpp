// Compiled with exactly the include paths of the console library. The
// terminal binding is not among them, so this include must not resolve: if it
// ever builds, the console has started to depend on the terminal it is shown
// on. The same file is also compiled with the terminal library's paths, where
// it must build, so the header it names is there and the refusal is the
// console's.
#include "console/keyboard.h"
#include "terminal/key_decoder.h"
