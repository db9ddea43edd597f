/*
 * Builds the query window's extra tool buttons and sorts a query by a clicked column title. The
 * search button runs inside guarded(), so an exception from a descendant's search ends in the
 * error handler. Sorting rewrites the order clause in the SQL text, which closes the query, and
 * then opens it again.
 */
#include "forms/Forms5.h"

#include "db/Query.h"
#include "forms/Guard.h"
#include "forms/PrintForm5.h"

#include <QApplication>
#include <QFrame>
#include <QPrinter>
#include <QToolButton>

namespace ded {

TF_Consult_Form5::TF_Consult_Form5(QWidget *parent) : TF_Single_Form5(parent)
{
    setObjectName(QStringLiteral("F_Consult_Form5"));
    setWindowTitle(QStringLiteral("F_Consult_Form5"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    B_Sair->setToolTip(QStringLiteral("Fechar a janela"));

    ToolButton1 = new QFrame(ToolBar1);
    ToolButton1->setObjectName(QStringLiteral("ToolButton1"));
    ToolButton1->setFrameShape(QFrame::VLine);
    ToolButton1->setFrameShadow(QFrame::Sunken);
    ToolButton1->setGeometry(66, 0, 8, 26);

    B_Localiza = makeToolButton(ToolBar1, QStringLiteral("B_Localiza"), 74, QStringLiteral("&Localizar"),
                                QStringLiteral("Localiza um registro"));
    b_detalhe = makeToolButton(ToolBar1, QStringLiteral("b_detalhe"), 139, QStringLiteral("&Detalhes"),
                               QStringLiteral("Exibir detalhes do item selecionado"));
    b_imprime = makeToolButton(ToolBar1, QStringLiteral("b_imprime"), 204, QStringLiteral("&Imprime"),
                               QStringLiteral("Imprimir os dados da consulta"));
    b_grafico = makeToolButton(ToolBar1, QStringLiteral("b_grafico"), 269, QStringLiteral("&Gráfico"),
                               QStringLiteral("Exibir o gráfico da consulta"));
    // Hidden by default; a descendant that offers a chart has to show the button and connect it.
    b_grafico->hide();

    connect(B_Localiza, &QToolButton::clicked, this, [this] { guarded([this] { B_LocalizaClick(); }); });
}

TF_Consult_Form5::~TF_Consult_Form5()
{
    delete m_printer;
}

QPrinter *TF_Consult_Form5::PrintDialog1Printer()
{
    // Created on the first request and kept, so later calls get the same printer with its
    // settings. The window owns it and callers must not delete it.
    if (!m_printer)
        m_printer = new QPrinter(QPrinter::HighResolution);
    return m_printer;
}

void TF_Consult_Form5::B_LocalizaClick()
{
    // Moving the focus to the window itself makes the field receive its focus-out event, where
    // exit checks run. Without a focused child there is nothing to leave.
    if (QWidget *f = focusWidget(); f && f != this)
        setFocus(Qt::OtherFocusReason);
}

void TF_Consult_Form5::CliqueTitulo(db::Query &query, const QString &fieldName)
{
    // Restored on return and also when opening the query throws.
    WaitCursor wait;
    // Replacing the text closes the query; bound values carry over.
    query.setSql(rewriteOrderBy(query.sql(), fieldName));
    query.open();
}

void TF_Consult_Form5::CliqueTitulo(db::Query &query, int column)
{
    // Read the name before the rewrite closes the query.
    const QString name = query.fieldName(column);
    CliqueTitulo(query, name);
}

} // namespace ded
