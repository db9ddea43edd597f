/*
 * Shows the dialogs' one-button messages, or passes them to an installed handler when there is
 * one.
 */
#include "Messages.h"

#include "forms/MessageTexts.h"

namespace ded::lookup {

namespace {
// The local static is built on the first call, so a handler can be installed at any moment without
// depending on the initialisation order of other statics.
MessageHandler &handlerRef()
{
    static MessageHandler handler;
    return handler;
}
} // namespace

MessageHandler setMessageHandler(MessageHandler handler)
{
    MessageHandler previous = std::move(handlerRef());
    handlerRef() = std::move(handler);
    return previous;
}

void showMessage(QWidget *parent, QMessageBox::Icon icon, const QString &text)
{
    if (handlerRef()) {
        handlerRef()(parent, icon, text);
        return;
    }
    const QString title = icon == QMessageBox::Critical      ? QStringLiteral("Error")
                          : icon == QMessageBox::Information ? QStringLiteral("Information")
                                                             : warningTitle();
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.exec();
}

} // namespace ded::lookup
