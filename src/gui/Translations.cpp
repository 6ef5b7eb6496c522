#include "gui/Translations.h"

#include <QCoreApplication>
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
}

EditionTranslation::~EditionTranslation()
{
    if (m_translator && m_loaded)
        QCoreApplication::removeTranslator(m_translator.get());
}

QString EditionTranslation::fileName(Language language)
{
    return language == Language::Arabic ? QStringLiteral("harbex_ar.qm") : QString();
}

} // namespace harbex
