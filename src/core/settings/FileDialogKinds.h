#pragma once

#include "core/runtime/Interaction.h"
#include "core/util/Failure.h"

namespace harbex {

struct Context;

// The file-dialog kinds of the program.
enum FileDialogKind {
    kAddFiles = 0,  // choosing files to add (several at once, or a typed pattern)
    kOpenList = 1,  // opening a backup list
    kNewList = 2,   // naming a new backup list
    kAddFolder = 3, // choosing a folder to add
    kAddRule = 4,   // choosing the folder of a rule
};

// The dialog request for a kind of choice, starting in the current folder
// (the list dialogs fall back to fallbackFolder when there is none). Any
// other kind is refused with error 1000.
Outcome<FileDialogRequest> fileDialogRequest(int kind, const QString& fallbackFolder);

// The list and add dialogs start in the folder the last one was left in
// (kept in the settings), while that folder is there.
void startInLastFolder(Context& ctx, FileDialogRequest& request);
// Keeps the folder an accepted dialog was left in for the next one.
void noteLastFolder(Context& ctx, const FileDialogResult& result);

// The list file a New or Save As dialog chose, with ".hxl" added to a name
// typed without it (a desktop's own dialog may not add it).
QString withListSuffix(const QString& path);

} // namespace harbex
