#pragma once

#include "core/cleaner/CleanerFolders.h"
#include "core/cleaner/TempCleaner.h"
#include "core/runtime/RunStatus.h"

#include <QList>

namespace harbex {

struct Context;
class ProgressReport;

// "Delete all temp files" and "/D": cleans the temporary folders, reporting
// each file as it goes, and finishes the progress report. No question is
// asked and nothing cancels it.
//
// The folders are the ones the process environment names (cleanerFolders):
// $TMPDIR or /tmp, $HARBEX_VAR_TMP or /var/tmp, and the thumbnail cache under
// $XDG_CACHE_HOME. Anything that calls this in a test must point all three at
// folders of its own first.
RunStatus cleanTemporaryFiles(Context& ctx, ProgressReport& progress);

// The same run over the folders given, with what was learnt of the running
// system (or the failure to learn it, which stops the run before anything is
// touched: the report then finishes without its pause). Returns Ok when
// everything went as the cleaner's rules say, ItemFailed when a folder could
// not be listed, the system refused a deletion or could not be read.
RunStatus cleanTemporaryFiles(Context& ctx, ProgressReport& progress, const QList<CleanerFolder>& folders,
                              FsResult<CleanerFacts> facts);

} // namespace harbex
