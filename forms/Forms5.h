#pragma once
// Base windows: TF_Global_Form5 (white tool bar strip with a line under it),
// TF_Single_Form5 (close button, Esc closes, Enter moves between fields) and
// TF_Consult_Form5 (query window: search, details, print and chart buttons,
// sorting by a clicked column title).
#include <QDialog>
#include <QString>

class QAction;
class QFrame;
class QMenu;
class QPrinter;
class QToolButton;

namespace ded {

namespace db {
class Query;
}

class EnterNavigation;

// A white, filled background for a window or panel of the module's forms.
void paintWhite(QWidget *w);

class TF_Global_Form5 : public QDialog {
    Q_OBJECT
public:
    explicit TF_Global_Form5(QWidget *parent = nullptr);

    QWidget *Panel_ToolBar = nullptr;
    QFrame *Bevel_Panel = nullptr;
    QWidget *Panel_TopToolBar = nullptr;
    QWidget *ToolBar1 = nullptr;
    QWidget *Panel_Separator_1 = nullptr;

    static constexpr int kToolBarHeight = 37;

protected:
    void resizeEvent(QResizeEvent *event) override;
};

class TF_Single_Form5 : public TF_Global_Form5 {
    Q_OBJECT
public:
    explicit TF_Single_Form5(QWidget *parent = nullptr);
    ~TF_Single_Form5() override;

    QToolButton *B_Sair = nullptr;
    QMenu *PopupMenu3 = nullptr;
    QAction *Sair1 = nullptr; // Esc

    // Descendants that extend these call the base first.
    virtual void FormShow();
    virtual void B_SairClick();
    void Sair1Click();

    // Module-wide: the object name of the single form shown last (empty once
    // it is destroyed) and whether a single form has been created.
    static QString lastShownFormName();
    static bool singleFormCreated();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    EnterNavigation *m_enter = nullptr;
};

class TF_Consult_Form5 : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_Consult_Form5(QWidget *parent = nullptr);
    ~TF_Consult_Form5() override;

    QFrame *ToolButton1 = nullptr; // divider
    QToolButton *B_Localiza = nullptr;
    QToolButton *b_detalhe = nullptr; // no handler in the base
    QToolButton *b_imprime = nullptr; // no handler in the base
    QToolButton *b_grafico = nullptr; // hidden, no handler in the base

    QPrinter *PrintDialog1Printer();

    // Leaves the focused field so that its exit check runs; descendants
    // extend it with the search itself.
    virtual void B_LocalizaClick();

    // Sorts the query (ascending) by the given field: the SQL text gets one
    // order line after the "/* Clausula ORDER BY */" marker and is reopened.
    void CliqueTitulo(db::Query &query, const QString &fieldName);
    void CliqueTitulo(db::Query &query, int column);

private:
    QPrinter *m_printer = nullptr;
};

// The text rewrite behind CliqueTitulo: drops everything from the last line
// containing "/* Clausula ORDER BY */" on (or, without that marker, adds the
// line "/* Clausula WHERE */"), then adds the marker and
// ORDER BY "<field>" NULLS LAST (double quotes in the name doubled).
QStringList rewriteOrderBy(const QStringList &sql, const QString &fieldName);

} // namespace ded
