#pragma once

#include "gui/Editions.h"

#include <QString>

#include <memory>

class QLocale;
class QTranslator;

namespace harbex {

// The translation of the windows' texts for an edition: the Arabic edition
// loads harbex_ar.qm from the program's translations folder (and Qt's own
// Arabic texts, where the system has them) and makes Arabic the default
// locale of dates and numbers, for as long as this object lives;
// the English edition needs none (its texts are the source texts).
class EditionTranslation {
public:
    EditionTranslation(Language language, const QString& translationsDir);
    ~EditionTranslation();
    EditionTranslation(const EditionTranslation&) = delete;
    EditionTranslation& operator=(const EditionTranslation&) = delete;

    // false when the edition needs a translation that could not be loaded.
    bool isLoaded() const { return m_loaded; }

    static QString fileName(Language language);

private:
    std::unique_ptr<QTranslator> m_translator;
    std::unique_ptr<QTranslator> m_qtTranslator; // Qt's own texts
    std::unique_ptr<QLocale> m_previousLocale;   // the default locale before the edition's
    bool m_loaded = true;
};

} // namespace harbex
