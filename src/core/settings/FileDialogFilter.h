#pragma once

#include "core/runtime/Interaction.h"

namespace harbex {

struct Context;

// The file-dialog kinds of the program.
enum FileDialogKind {
    kAddFiles = 0,   // choosing files to add (several at once, or a typed pattern)
    kOpenList = 1,   // opening a backup list
    kNewList = 2,    // naming a new backup list
    kAddFolder = 3,  // choosing a folder to add
    kAddRule = 4,    // choosing the folder of a rule
};

// Prepares the dialog request for a kind of choice. Any other kind is refused
// with error 1000 (common error box) and false.
bool Filter(Context& ctx, FileDialogRequest& dialog, int kind);

} // namespace harbex
