#include "startup/Program.h"
namespace harbex { int runHarbex(int, char**) { return 0; } }
