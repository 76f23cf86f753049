// Compiled with exactly the include paths of the console library. It names a
// header of the console's own folder, so it builds: the control case for its
// twin, which differs only in the folder it reaches for.
#include "console/keyboard.h"
