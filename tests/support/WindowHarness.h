#pragma once

// For window tests: the window set of one run in one edition, the progress
// module over it, and a recorder in place of the program's end.

#include "TestContext.h"

#include "gui/MBusyDialog.h"
#include "gui/WindowSet.h"

#include <memory>

namespace harbex::test {

struct WindowHarness {
    explicit WindowHarness(Language language = Language::English, bool unattended = false)
    {
        t.app.bArabic = language == Language::Arabic;
        t.app.bUnattended = unattended;
        CreateForms(t.ctx, windows);
        windows.unloadAll = [this] { ++unloadAllCalls; };
        report = std::make_unique<MBusyDialog>(t.ctx, windows);
        t.ctx.busy = report.get();
    }

    TestContext t;
    WindowSet windows;
    std::unique_ptr<MBusyDialog> report;
    int unloadAllCalls = 0;
};

} // namespace harbex::test
