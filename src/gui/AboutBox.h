#pragma once

#include "gui/Editions.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace harbex {

struct Context;

// The about box: the program's name, version and revision, a short
// description and the maker's web address, in a frame without title bar or
// task-bar button, centred on the screen. It serves twice: as the splash
// while an interactive start loads its main window, which a click does not
// close, and as the about box of the Help menu, with its "Close" button,
// which a click on its free area, its title or the revision closes. A click
// on the web address opens it in the browser. It is never modal.
class AboutBox : public QDialog {
    Q_OBJECT
public:
    AboutBox(Context& ctx, Language language, QWidget* parent = nullptr);
    ~AboutBox() override;

    // The start-up splash: no button, a click does not close it.
    void showAsSplash();
    // From the Help menu: with its "Close" button; a click closes it.
    void showAsAbout();
    // Closes the box when it is the splash; the about box stays.
    void closeSplash();

    bool closesOnClick() const { return m_closeOnClick; }
    // Shown as the splash (the main window closes it once it has loaded).
    bool isSplash() const { return isVisible() && m_splash; }

    QPushButton* closeButton() const { return m_close; }
    QLabel* webAddressLabel() const { return m_web; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void clicked();

    Context& m_ctx;
    QLabel* m_title = nullptr;
    QLabel* m_revision = nullptr;
    QLabel* m_web = nullptr;
    QPushButton* m_close = nullptr;
    bool m_closeOnClick = false;
    bool m_splash = false;
};

} // namespace harbex
