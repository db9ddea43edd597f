/*
 * Stops exceptions at the edge of the event loop and passes them to one replaceable handler.
 * guarded() runs an action, turns failure into a false result and leaves reporting to
 * handleError(). The cursor class follows the same idea of cleaning up on each way out of a scope.
 */
#include "forms/Guard.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <mutex>
#include <utility>

namespace ded {

namespace {

void defaultHandler(const std::exception &e)
{
    // No widgets without an application object (e.g. command-line use).
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        qWarning("%s", e.what());
        return;
    }
    QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), QString::fromUtf8(e.what()),
                    QMessageBox::Ok);
    box.exec();
}

ErrorHandler &currentHandler()
{
    // A local static exists from the first call on, so a handler can be installed even during
    // static initialisation.
    static ErrorHandler handler = defaultHandler;
    return handler;
}

} // namespace

ErrorHandler setErrorHandler(ErrorHandler handler)
{
    ErrorHandler previous = std::move(currentHandler());
    // An empty handler brings the message box back, so there is always something to call.
    currentHandler() = handler ? std::move(handler) : ErrorHandler(defaultHandler);
    return previous;
}

void handleError(const std::exception &e)
{
    // Needed for direct callers; guarded() has already filtered this case.
    if (dynamic_cast<const SilentAbort *>(&e))
        return;
    // Copy: the handler may replace itself while it runs.
    ErrorHandler handler = currentHandler();
    try {
        handler(e);
    } catch (...) {
        // An error handler that fails must not take the event loop down.
        qWarning("error handler failed while reporting: %s", e.what());
    }
}

bool guarded(const std::function<void()> &fn)
{
    try {
        fn();
        return true;
    } catch (const SilentAbort &) {
        return false;
    } catch (const std::exception &e) {
        handleError(e);
        return false;
    } catch (...) {
        // A thrown value outside std::exception carries no readable text, so a general one takes
        // its place.
        handleError(std::runtime_error("Unknown error"));
        return false;
    }
}

} // namespace ded

namespace ded {

WaitCursor::WaitCursor()
{
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Remembers that this object pushed a cursor, so the destructor pops one only if it did.
        m_active = true;
    }
}

WaitCursor::~WaitCursor()
{
    if (m_active && QCoreApplication::instance())
        QApplication::restoreOverrideCursor();
}

} // namespace ded
