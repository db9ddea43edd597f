/*
 * Keeps the active language number in one shared object, announces changes by signal and picks the
 * matching one of three texts.
 */
#include "forms/Language.h"

namespace ded {

LangDispatcher &LangDispatcher::instance()
{
    static LangDispatcher dispatcher;
    return dispatcher;
}

void LangDispatcher::setLanguage(int language)
{
    if (language < Portuguese || language > English)
        language = Portuguese;
    if (language == m_language)
        return;
    // Stored before the signal, so slots that call tr3() already get the new language.
    m_language = language;
    emit languageChanged(m_language);
}

QString LangDispatcher::tr3(const QString &pt, const QString &es, const QString &en) const
{
    switch (m_language) {
    case Spanish:
        return es.isEmpty() ? pt : es;
    case English:
        return en.isEmpty() ? pt : en;
    default:
        return pt;
    }
}

} // namespace ded
