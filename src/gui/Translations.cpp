#include "gui/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace harbex {

EditionTranslation::EditionTranslation(Language language, const QString& translationsDir)
{
    if (language != Language::Arabic)
        return;
    // Dates, months and numbers of the Arabic edition: Arabic month names
    // with the Western digits that its paths and sizes use as well.
    m_previousLocale = std::make_unique<QLocale>();
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::UnitedArabEmirates));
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
    if (m_previousLocale)
        QLocale::setDefault(*m_previousLocale);
}

QString EditionTranslation::fileName(Language language)
{
    return language == Language::Arabic ? QStringLiteral("harbex_ar.qm") : QString();
}

} // namespace harbex
