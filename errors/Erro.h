#pragma once
// The module's error dialog: a small borderless window that shows the ERP's
// readable message for an error and keeps the error's own text to copy. One
// instance lives from start-up to LibExit; DOVovo installs Translate as the
// handler of every error that reaches the module's guard.
#include <QDialog>
#include <QString>
#include <exception>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QToolButton;

namespace ded::errors {

class TF_ProcessarContabilizacaoInconsistencia;

class TF_Erro : public QDialog {
    Q_OBJECT
public:
    explicit TF_Erro(QWidget *parent = nullptr);
    ~TF_Erro() override;

    // The handler of errors: an accounting error (its text holds the marker
    // "CTB_ONLINE") lists the recorded inconsistencies; any other error is
    // shown with its readable text. Returns when the user closed the window.
    void Translate(const std::exception &e);

    // The text "Copiar informações técnicas" puts on the clipboard.
    QString informacoesTecnicas() const;
    void Copiarinformaestcnicas1Click();

    // Components, by their names.
    QLabel *Image1 = nullptr;
    QToolButton *SpeedButton1 = nullptr;
    QLabel *Image2 = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *Copiarinformaestcnicas1 = nullptr;
    QAction *Fechar1 = nullptr;

    // The error's own text (secrets taken out) of the last error shown.
    QString sMensagemTecnica;

    // The artwork, drawn by the module itself.
    static QPixmap backgroundArtwork(); // 479 x 209
    static QPixmap iconArtwork();       // 48 x 49

protected:
    // The inconsistency report of an accounting error (a window for one use).
    virtual std::unique_ptr<TF_ProcessarContabilizacaoInconsistencia> createInconsistencyWindow();
    // Shows the dialog modally (tests replace the showing of the report).
    virtual void showInconsistencies(TF_ProcessarContabilizacaoInconsistencia &window);

private:
    void showError(const std::exception &e);
    void handleAccountingError();
};

// Statements of the accounting branch.
void gravaInconsistencia();
// Resets the package's state and empties the inconsistency table.
void zeraInconsistencia();

} // namespace ded::errors
