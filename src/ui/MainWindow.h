#pragma once

#include "ui/Editions.h"

#include <QMainWindow>

namespace harbex {

struct Context;
class WindowSet;

// The main window frmMain in the edition of the interface language.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(Context& ctx, WindowSet& windows, Language language);
    ~MainWindow() override;

    Language language() const { return m_language; }

private:
    Context& m_ctx;
    WindowSet& m_windows;
    Language m_language;
};

} // namespace harbex
