#pragma once

namespace harbex {

// The program's entry: sets up the application, runs Main and the event loop,
// and returns the exit status.
int runHarbex(int argc, char** argv);

} // namespace harbex
