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
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        if (LangDispatcher::instance().language() != LangDispatcher::Spanish || !context || !sourceText ||
            qstrcmp(context, "QPlatformTheme") != 0)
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
        return spanish.value(QByteArray(sourceText));
    }
};

} // namespace

namespace {
// Not a child of the application object: the application may outlive this
// code (a host unloads the library and destroys its application later).
MessageTranslator *g_installed = nullptr;

// When the code leaves memory without removeMessageTexts() (a host that
// unloads the library without LibExit), the translator goes with it.
struct RemoveAtUnload {
    ~RemoveAtUnload() { removeMessageTexts(); }
} g_removeAtUnload;
} // namespace

void installMessageTexts()
{
    if (g_installed || !QCoreApplication::instance())
        return;
    g_installed = new MessageTranslator;
    QCoreApplication::installTranslator(g_installed);
}

void removeMessageTexts()
{
    MessageTranslator *t = g_installed;
    g_installed = nullptr;
    if (t && QCoreApplication::instance())
        QCoreApplication::removeTranslator(t);
    delete t;
}

QString warningTitle()
{
    return LangDispatcher::instance().language() == LangDispatcher::Spanish ? QStringLiteral("Advertencia")
                                                                            : QStringLiteral("Warning");
}

} // namespace ded
