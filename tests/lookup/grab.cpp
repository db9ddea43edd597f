// DED063_LOOKUP_PNG=folder: pictures of each search dialog over the SQLite
// catalogue, taken while the dialog is open (test_lookup then stops).
#include "LookupDb.h"

#include "lookup/PesquisaGlobal.h"
#include "lookup/PesquisaGlobal5Report.h"
#include "lookup/SearchDialog.h"
#include "window/CodeChecks.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QTableView>

namespace ded::test {

// Gives 0 when every picture was saved and 1 otherwise; main returns this as the exit code of the
// process.
int grabDialogs(const QString &folder)
{
    QDir().mkpath(folder);
    // The pointer is not needed: the dialogs reach the catalogue through the attached connection.
    LookupDb::get(ded::db::Engine::Sqlite);
    bool ok = true;
    // The save stands to the left of "&& ok" so that it still runs after an earlier one has
    // failed.
    auto save = [&](QWidget *w, const char *name) {
        ok = w->grab().save(QDir(folder).filePath(QString::fromLatin1(name))) && ok;
    };
    const QString groups = QStringLiteral("SELECT codigo_inspecao AS \"Código\", descricao AS \"Descrição\" "
                                          "FROM kelmo_pec.inspecao_federal ORDER BY codigo_inspecao");
    {
        lookup::TF_PesquisaGlobal5 d;
        whileModal(
            [&](QWidget *) {
                // Several group names contain this letter. A word with one match would be accepted
                // at once and close the dialog before the picture.
                d.Word_Search->setText(QStringLiteral("c"));
                d.search();
                save(&d, "TF_PesquisaGlobal5.png");
            },
            [&] { d.Open(groups, 1, 2, 3, lookup::pgWordSearch, QString()); });
    }
    {
        lookup::TF_PesquisaGlobal2 d;
        whileModal([&](QWidget *) { save(&d, "TF_PesquisaGlobal2.png"); },
                   [&] { d.Open(groups, 1, 2, 1, lookup::pgWordSearch); });
    }
    {
        lookup::TF_PesquisaGlobal d;
        whileModal([&](QWidget *) { save(&d, "TF_PesquisaGlobal.png"); },
                   [&] {
                       // This dialog takes its statement and options from members, so they are set
                       // before Open().
                       d.Query.setSql(report::lookupStatement(QStringLiteral("b_Categoria")));
                       d.ResultField = 2;
                       d.WordSearch = true;
                       d.Open();
                   });
    }
    {
        lookup::TF_PesquisaGlobal5Report d;
        whileModal(
            [&](QWidget *) {
                QCoreApplication::processEvents();
                d.chkInativos->click();
                d.model()->setTicked(1, true);
                // Rows count from 0, so row 2 exists only when all three yield families are
                // listed, the inactive one included.
                d.cxGrid1->selectRow(2);
                save(&d, "TF_PesquisaGlobal5Report.png");
            },
            [&] {
                // SEL starts at 0 in every row, so the only tick in the picture is the one set
                // above.
                d.parametrosPesquisa.Sql = QStringLiteral("SELECT 0 AS SEL, CODIGO_FAMILIA AS \"Código\", "
                                                          "DESCRICAO AS \"Nome\", ATIVO FROM KELMO_PCP.FAMILIA");
                d.parametrosPesquisa.utilizaMultiplasSelecao = true;
                d.Open();
            });
    }
    {
        lookup::TF_PesquisaMultiplaSelecao5 d;
        whileModal(
            [&](QWidget *) {
                d.DBGrid1->selectRow(1);
                // selectRow replaces the selection, while Select adds to it. Rows 1 and 3, codes
                // 102 and 202, end up highlighted together.
                d.DBGrid1->selectionModel()->select(d.model()->index(3, 0),
                                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
                save(&d, "TF_PesquisaMultiplaSelecao5.png");
            },
            [&] { d.Open(groups, 1, 2, 3, lookup::pgWordSearchMultiplaSelecao, QString()); });
    }
    // Done here because main returns straight after this function; the QApplication still exists
    // at this point.
    LookupDb::releaseAll();
    return ok ? 0 : 1;
}

} // namespace ded::test
