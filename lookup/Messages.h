#pragma once
// Message boxes of the search dialogs (one OK button). Tests replace the
// handler to record the texts instead of showing a modal box.
#include <QMessageBox>
#include <QString>
#include <functional>

namespace ded::lookup {

using MessageHandler = std::function<void(QWidget *parent, QMessageBox::Icon icon, const QString &text)>;

// Installs a handler (an empty one restores the message box); returns the previous one.
MessageHandler setMessageHandler(MessageHandler handler);
void showMessage(QWidget *parent, QMessageBox::Icon icon, const QString &text);

} // namespace ded::lookup
