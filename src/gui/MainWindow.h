#pragma once

#include "gui/Editions.h"

#include <QMainWindow>

class QTreeView;

namespace harbex {

struct Context;
class WindowSet;
class BackupListModel;

// The main window in the edition of the interface language. For now it
// shows the open backup list; closing it saves the list and ends the program
// (through closeRequested).
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(Context& ctx, WindowSet& windows, Language language);
    ~MainWindow() override;

    Language language() const { return m_language; }
    void setList(BackupListModel* list);
    QTreeView* backupListView() const { return m_backupListView; }

signals:
    void closeRequested();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    Context& m_ctx;
    WindowSet& m_windows;
    Language m_language;
    QTreeView* m_backupListView = nullptr;
};

} // namespace harbex
