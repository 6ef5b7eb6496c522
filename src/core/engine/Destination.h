#pragma once

#include <QString>

namespace harbex {

struct Context;

// The default destination: the setting "BackupTo" (default home + "/Backup"),
// created one level deep when it is missing; home + "/Backup" uncreated when
// that fails.
QString BackupToDefault(Context& ctx);

} // namespace harbex
