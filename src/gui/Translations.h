#pragma once

#include "gui/Editions.h"

#include <QString>

#include <memory>

class QTranslator;

namespace harbex {

// The translation of the windows' texts for an edition: the Arabic edition
// loads harbex_ar.qm from the program's translations folder for as long as
// this object lives; the English edition needs none (its texts are the
// source texts).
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
    bool m_loaded = true;
};

} // namespace harbex
