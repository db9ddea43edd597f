/*
 * Supplies Spanish button captions through a Qt translator and two dialog titles through plain
 * functions. Both ask the language dispatcher on every call, so a language change needs no
 * reinstallation.
 */
#include "forms/MessageTexts.h"

#include "forms/Language.h"

#include <QCoreApplication>
#include <QHash>
#include <QTranslator>

namespace ded {

namespace {

class MessageTranslator : public QTranslator {
public:
    using QTranslator::QTranslator;
    // No translation file is loaded, so the base class would report itself as empty.
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char *,
                      int) const override
    {
        // A null string tells Qt that this translator has no entry, and the lookup goes on to the
        // others and then the source text.
        if (LangDispatcher::instance().language() != LangDispatcher::Spanish || !context
            || !sourceText || qstrcmp(context, "QPlatformTheme") != 0)
            return {};
        static const QHash<QByteArray, QString> spanish = {
            {"&Yes", QStringLiteral("&Sí")},
            {"Cancel", QStringLiteral("Cancelar")},
            {"Abort", QStringLiteral("&Abortar")},
            {"Retry", QStringLiteral("&Reintente")},
            {"Ignore", QStringLiteral("&Pasar por alto")},
            {"N&o to All", QStringLiteral("N&o a todo")},
            {"Yes to &All", QStringLiteral("Sí &a todo")},
            {"Help", QStringLiteral("&Ayudar")},
        };
        // A caption missing from the table gives a null string, which again means not translated.
        return spanish.value(QByteArray(sourceText));
    }
};

} // namespace

void installMessageTexts()
{
    static MessageTranslator *installed = nullptr;
    if (installed || !QCoreApplication::instance())
        return;
    // The application is the parent and deletes the translator.
    installed = new MessageTranslator(QCoreApplication::instance());
    QCoreApplication::installTranslator(installed);
}

QString warningTitle()
{
    return LangDispatcher::instance().language() == LangDispatcher::Spanish
               ? QStringLiteral("Advertencia")
               : QStringLiteral("Warning");
}

QString confirmTitle()
{
    return LangDispatcher::instance().language() == LangDispatcher::Spanish
               ? QStringLiteral("Confirmar")
               : QStringLiteral("Confirm");
}

} // namespace ded
