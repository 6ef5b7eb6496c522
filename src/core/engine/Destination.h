#pragma once

#include "core/util/Failure.h"

#include <QString>

#include <optional>

namespace harbex {

struct Context;

// The default destination: the setting "BackupTo" (default home + "/Backup"),
// created one level deep when it is missing; home + "/Backup" uncreated when
// that fails.
QString defaultDestination(Context& ctx);

// The destination the list file names in its first "BackupTo:" line, a short
// one completed with "/Backup"; nullopt when it names none, and nullopt with
// the failure when it is not an absolute path. A missing list file is created
// empty.
Outcome<std::optional<QString>> listDestination(Context& ctx, const QString& listPath);

// Whether the destination is an existing folder. When it is not, the
// warning that the operation failed for want of it is shown, and the caller
// stops: a run cannot go on without its destination.
bool checkDestination(Context& ctx, const QString& destination);

} // namespace harbex
