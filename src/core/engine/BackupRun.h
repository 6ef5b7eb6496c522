#pragma once

#include "core/engine/CPackage.h"

#include <functional>

namespace harbex {

struct Context;
class BackupListModel;

// Removes from the destination the temporary copies that runs which ended
// (crashed or were killed) left behind.
void removeLeftoverCopies(Context& ctx);

// Backs up one path given on the command line to sBackupTo: a file as a
// file, a folder with its sub-folders, a rule ("…/*") as the files of its folder.
CPackage::Outcome backupOnePath(Context& ctx, const QString& sPath);

// "Backup now": saves the list and runs it.
void mnuBackupClick(Context& ctx, BackupListModel& list, const std::function<void()>& refreshRestoreLists = {});

} // namespace harbex
