#pragma once
// The module's shared data module: the one connection `Database1` (alias
// Data_Base) and the session services around it.
#include "db/Database.h"

#include <QObject>
#include <QString>

namespace ded {

class TDataModule_Library : public QObject {
    Q_OBJECT
public:
    // hostExecutableDir: folder of the running program (where the control
    // kit's translation file would be looked for).
    explicit TDataModule_Library(const QString &hostExecutableDir, QObject *parent = nullptr);
    ~TDataModule_Library() override;

    db::Database &Database1() { return m_database; }

    // Makes `empresa` the session's current company on the ERP side.
    void SetEmpresa(double empresa);

    // Path the translation file of the control kit is looked for at
    // ("traducaodevexpress.ini" beside the host executable) and whether it
    // was found. Qt's own widgets keep their texts; the file is not read.
    const QString &localizerPath() const { return m_localizerPath; }

private:
    db::Database m_database;
    QString m_localizerPath;
};

} // namespace ded
