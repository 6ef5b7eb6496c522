#pragma once

#include "gui/Editions.h"

#include <QDialog>

namespace harbex {

struct Context;

// The about box, also shown as the start-up splash.
class AboutBox : public QDialog {
    Q_OBJECT
public:
    AboutBox(Context& ctx, Language language, QWidget* parent = nullptr);
    ~AboutBox() override;

private:
    Context& m_ctx;
};

} // namespace harbex
