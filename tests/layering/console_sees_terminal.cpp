// Compiled with exactly the include paths of the console library. The
// terminal binding is not among them, so this include must not resolve: if it
// ever builds, the console has started to depend on the terminal it is shown
// on.
#include "console/keyboard.h"
#include "terminal/key_decoder.h"
