#include "DataModule.h"

#include "db/Session.h"

#include <QDir>
#include <QFileInfo>

namespace ded {

TDataModule_Library::TDataModule_Library(const QString &hostExecutableDir, QObject *parent)
    : QObject(parent), m_database(QString::fromLatin1(db::kDataBase))
{
    setObjectName(QStringLiteral("DataModule_Library"));
    m_localizerPath = QDir(hostExecutableDir).filePath(QStringLiteral("traducaodevexpress.ini"));

    // The own login's settings, used until DOVovo replaces the list; the
    // password is read only when logging in, and never kept in the list.
    const db::OwnLoginSettings settings = db::ownLoginSettings(hostExecutableDir);
    m_database.setParams(settings.params);
    m_database.setPasswordSource([file = settings.file] { return db::ownLoginPassword(file); });

    // Runs only when the connection logs in by itself, never when the host's
    // handle is attached.
    m_database.setAfterConnect(
        [](db::Database &database) { db::runAfterConnect(database, db::rolePasswordSetting(database)); });
}

TDataModule_Library::~TDataModule_Library()
{
    // Database's destructor closes its own connection and only detaches a
    // foreign one.
}

void TDataModule_Library::SetEmpresa(double empresa)
{
    db::setEmpresa(empresa);
}

} // namespace ded
