#pragma once

#include "core/runtime/Interaction.h"
#include "core/util/Failure.h"

namespace harbex {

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

} // namespace harbex
