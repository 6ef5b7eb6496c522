#pragma once

#include "core/runtime/RunStatus.h"

namespace harbex {

struct Context;
class ProgressReport;

// "Delete all temp files" and "/D": cleans the temporary folders, reporting
// each file as it goes, and finishes the progress report. No question is
// asked and nothing cancels it.
RunStatus cleanTemporaryFiles(Context& ctx, ProgressReport& progress);

} // namespace harbex
