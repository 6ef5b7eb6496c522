#include "core/cleaner/CleanerJob.h"

#include "core/runtime/Interaction.h"

namespace harbex {

// The cleaner itself comes with its own change; until then the job only ends
// its report.
RunStatus cleanTemporaryFiles(Context& ctx, ProgressReport& progress)
{
    Q_UNUSED(ctx);
    progress.finish(false);
    return RunStatus::Ok;
}

} // namespace harbex
