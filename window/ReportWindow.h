#pragma once
// The SIGSIF report window: company, period, filters and the map check boxes
// with the rules that keep them consistent. Every control carries its
// component name as object name.
#include "DriverPortsWidgets.h"
#include "WindowBase.h"
#include "WindowWidgets.h"
#include "driver/Driver.h"
#include "driver/MapParams.h"
#include "driver/Ports.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QToolButton>

#include <functional>
#include <memory>

namespace ded::db {
class Query;
}

namespace ded::report {

// Refusals of a press whose company or line can no longer be used (the lists
// were closed under the window by a second DOVovo, and the grants changed).
namespace msg {
inline const QString kEmpresaIndisponivel =
    QStringLiteral("A empresa escolhida não está mais disponível para o usuário. Escolha a empresa novamente.");
inline const QString kLinhaIndisponivel =
    QStringLiteral("A linha de produção escolhida não está mais disponível para o usuário. Escolha a linha novamente.");
// A period field left with a text that is not a date.
inline const QString kDataDigitadaInvalida = QStringLiteral("Data inválida!");
inline const QString kSemEmpresa = QStringLiteral("Nenhuma empresa disponível para o usuário!");
} // namespace msg

class TF_RMapa_SIGSIF_DED063 : public PrintFormBase, public MessagePort, public FocusPort {
    Q_OBJECT
    friend class CodeChecks; // the code fields' checks and lookups (CodeChecks.cpp)
public:
    explicit TF_RMapa_SIGSIF_DED063(QWidget *parent = nullptr);
    ~TF_RMapa_SIGSIF_DED063() override;

    // The window's parameters as plain values for the driver and the maps.
    MapParams snapshot() const;

    // The map sections the driver walks; the maps add theirs. They live as
    // long as the window.
    MapRegistry &mapRegistry() { return m_mapRegistry; }
    // Where reports go: the preview window and the printer unless another
    // output (not owned, outliving the presses) is given; null restores them.
    void setOutputPort(OutputPort *port) { m_output = port ? port : m_widgetOutput.get(); }

    // The window as the driver's message and focus ports: a dialog with the
    // icon and one OK button; focus to the control of that object name.
    void showMessage(MessageKind kind, const QString &text) override;
    void requestFocus(const QString &controlName) override;

    // The tool bar follows the interface language; the window's own caption
    // and controls keep their Portuguese texts.
    void retranslate() override;

    // Both report buttons: the sender tells preview (B_Visualiza) from
    // print (B_Imprime). Closed lists are reopened first, on the user's
    // choice; a company or line no longer offered, or no company at all,
    // refuses the press with a message and the focus on that list.
    void B_VisualizaClick(QObject *sender) override;
    void B_ImprimeClick(QObject *sender) override;

    // List queries behind dbLookEmpresa and DBLookLinha; null until shown.
    // Each list entry carries its row's code as item data.
    db::Query *Q_Empresa() const { return m_qEmpresa.get(); }
    db::Query *Q_Linha() const { return m_qLinha.get(); }

    // Reopens Q_Linha for the company of Q_Empresa's current row and selects
    // its first row ("<Todas>").
    void reloadLinhas();
    // Opens Q_Empresa on its first row, Q_Linha on "<Todas>", and sets
    // today's date in both date fields.
    void FormShow() override;

    // Set by the code-field checks: the description of the last family,
    // yield family, group, lot or order check, and the sequence number of the
    // sales line typed in NumLinha (-1 when that line does not exist).
    QString wRetorno;
    double sequencial_linha = -1;

    // Common parameters
    QComboBox *dbLookEmpresa = nullptr;
    DateField *cxDataInicial = nullptr;
    DateField *cxDataFinal = nullptr;
    CodeField *NumCategoria = nullptr;
    QToolButton *b_Categoria = nullptr;
    QLabel *lbCategoria = nullptr;
    CodeField *NumSIF = nullptr;
    QToolButton *b_GrupoSif = nullptr;
    QLabel *lbGrupoSIF = nullptr;

    // Slaughter map
    QGroupBox *gbMapaAbate = nullptr;
    QCheckBox *ckMapaAbate = nullptr;
    QComboBox *DBLookLinha = nullptr;
    QCheckBox *ckOrdMunicipio = nullptr;

    // Receipt maps
    QGroupBox *gbMapaRecebimento = nullptr;
    QCheckBox *CkMapaRecebimento = nullptr;
    QCheckBox *chkRetEst = nullptr, *chkComp = nullptr, *chkRetArm = nullptr, *chkTransP = nullptr,
              *chkTransTri = nullptr, *chkProdRast = nullptr;
    QCheckBox *chkAbertos = nullptr, *ChkEncerrados = nullptr;
    QCheckBox *ckInterMapRec = nullptr, *ckImpMapRec = nullptr;

    // Sales maps
    QGroupBox *gbMapaVendas = nullptr;
    QCheckBox *ckMapaVendas = nullptr;
    QLineEdit *edDestino = nullptr;
    QToolButton *b_Destino = nullptr;
    QLabel *lbDestino = nullptr;
    QCheckBox *ckEstadualMapaVendas = nullptr, *ckInternacionalMapaVendas = nullptr;

    // Production map
    QGroupBox *gbMapaProducao = nullptr;
    QCheckBox *ckMapaProducao = nullptr;
    QPlainTextEdit *memoLinhaProd = nullptr;
    QToolButton *b_LinhaProducao = nullptr;
    QLabel *lbLinhaProducao = nullptr;
    QComboBox *cbTipoProd = nullptr;
    CodeField *NumLote = nullptr, *NumFamilia = nullptr, *NumFamiliaREND = nullptr, *NumGrupo = nullptr,
              *NumLinha = nullptr, *NumOrdem = nullptr;
    QToolButton *b_Lote = nullptr, *b_Familia = nullptr, *b_familiaRend = nullptr, *b_Grupo = nullptr,
                *b_Linha = nullptr, *b_Ordem = nullptr;
    QLabel *lbLote = nullptr, *lbFamilia = nullptr, *lbFamiliaRend = nullptr, *lbGrupo = nullptr, *lbLinha = nullptr,
           *lbOrdem = nullptr;
    QCheckBox *ckvisualizaSobras = nullptr;
    QFrame *pnNaoListar = nullptr;
    QPlainTextEdit *MemoLinhaProdNao = nullptr, *MemoGrupoSIFNao = nullptr;
    QToolButton *b_LinhaProducaoNao = nullptr, *b_grupoSifNao = nullptr;

    // Stock map
    QCheckBox *ckMapaEstoque = nullptr;

    // Product verification
    QGroupBox *gbProdutos = nullptr;
    QCheckBox *ckProdutos = nullptr;
    CodeField *NumCategoriaProd = nullptr, *NumSIFProd = nullptr;
    QCheckBox *ckSifBr = nullptr;

protected:
    // Shows a dialog with the icon and one OK button (an information box is
    // titled with the window's caption); tests replace it.
    virtual void message(QMessageBox::Icon icon, const QString &text);

    // Exit handlers (run when the focus leaves the control). Leaving the
    // company list reopens a closed list first, as a press does.
    void dbLookEmpresaExit();
    void cxDataFinalExit();
    // Refuses a period field whose text is neither blank nor a date.
    void dateFieldExit(DateField *field);

private:
    void buildControls();
    void buildCommonControls();
    void buildVerificationGroup();
    void buildSlaughterGroup();
    void buildReceiptGroup();
    void buildSalesGroup();
    void buildProductionGroup();
    void buildNaoListarPanel(QWidget *group);
    void setTabOrderChain();
    void connectRules();

    // Check-box rules, run on every change of the box's state.
    void ckMapaAbateClick();
    void CkMapaRecebimentoClick();
    void ckInterMapRecClick();
    void ckImpMapRecClick();
    void ckMapaVendasClick();
    void salesVariantClick(QCheckBox *self, QCheckBox *other);
    void ckMapaProducaoClick();
    void ckMapaEstoqueClick();
    void ckProdutosClick();

    // Controls that follow their map's check box (enabled while ticked).
    QList<QWidget *> slaughterControls() const;
    QList<QWidget *> receiptControls() const;
    QList<QWidget *> salesControls() const;
    QList<QWidget *> productionControls() const;

    // (Re)open a list query and refill its list box, codes as item data.
    void fillEmpresas();
    void fillLinhas();
    void selectEmpresaRow(int row);
    void selectLinhaRow(int row);
    // Reopens Q_Empresa keeping the chosen company; when it is no longer
    // offered, selects the first one, reloads the lines and refuses.
    void reopenEmpresas(QWidget *focusOnRefusal);
    // Reopens whichever list is closed, keeping the user's company and line.
    void reopenClosedLists();
    // Error message, focus to `focus` (when given), silent abort.
    [[noreturn]] void refuse(const QString &text, QWidget *focus);

    std::unique_ptr<db::Query> m_qEmpresa;
    std::unique_ptr<db::Query> m_qLinha;
    MapRegistry m_mapRegistry;
    std::unique_ptr<WidgetOutput> m_widgetOutput;
    OutputPort *m_output = nullptr;
};

} // namespace ded::report
