#pragma once

#include "gui/Editions.h"

#include <QList>

#include <functional>
#include <memory>

class QComboBox;
class QString;
class QWidget;

namespace harbex {

struct Context;
class MainWindow;
class BusyDialogForm;
class TrayIconForm;
class AboutBox;

// The window set of the chosen interface language: the four window
// references of the program. Creating a window object does not load or show
// it.
class WindowSet {
public:
    WindowSet();
    ~WindowSet();
    WindowSet(const WindowSet&) = delete;
    WindowSet& operator=(const WindowSet&) = delete;

    Language language = Language::English;
    MainWindow* frmMain = nullptr;
    BusyDialogForm* frmBusyDialog = nullptr;
    TrayIconForm* frmTrayIcon = nullptr;
    AboutBox* frmAbout = nullptr;

    // Unloads every loaded window, then ends the program. The program sets
    // it; tests put a recorder in its place.
    std::function<void()> unloadAll;
    void frmUnload()
    {
        if (unloadAll)
            unloadAll();
    }

    // The main window as a plain widget (null before it exists).
    QWidget* mainWidget() const;

private:
    friend void CreateForms(Context& ctx, WindowSet& windows);
    std::unique_ptr<MainWindow> m_main;
    std::unique_ptr<BusyDialogForm> m_busy;
    std::unique_ptr<TrayIconForm> m_tray;
    std::unique_ptr<AboutBox> m_about;
};

// Creates the window objects of the edition chosen by bArabic and stores them
// in the four references.
void CreateForms(Context& ctx, WindowSet& windows);

// Selects the entry of the box whose text equals text (letter case counts),
// running the box's own selection handling. false when mustFind is set and
// the box's text then differs from text (error 1000 for the caller).
bool ComboSelect(QComboBox& combo, const QString& text, bool mustFind);

} // namespace harbex
