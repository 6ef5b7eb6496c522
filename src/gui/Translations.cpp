#include "gui/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace harbex {

EditionTranslation::EditionTranslation(Language language, const QString& translationsDir)
{
    if (language != Language::Arabic)
        return;
    m_translator = std::make_unique<QTranslator>();
    m_loaded = m_translator->load(fileName(language), translationsDir);
    if (m_loaded)
        QCoreApplication::installTranslator(m_translator.get());
    // Qt's own texts (the buttons of message boxes, the file dialog), where
    // the system has their Arabic translation; without it they stay English.
    m_qtTranslator = std::make_unique<QTranslator>();
    if (m_qtTranslator->load(QStringLiteral("qtbase_ar.qm"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(m_qtTranslator.get());
    else
        m_qtTranslator.reset();
}

EditionTranslation::~EditionTranslation()
{
    if (m_qtTranslator)
        QCoreApplication::removeTranslator(m_qtTranslator.get());
    if (m_translator && m_loaded)
        QCoreApplication::removeTranslator(m_translator.get());
}

QString EditionTranslation::fileName(Language language)
{
    return language == Language::Arabic ? QStringLiteral("harbex_ar.qm") : QString();
}

} // namespace harbex
