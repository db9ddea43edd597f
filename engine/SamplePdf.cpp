// engine-sample-pdf OUT.pdf [TEMPLATE]: renders engine/samples/sample.report over a
// generated data set to a PDF file; with TEMPLATE, renders that built-in
// template over made-up rows of its declared fields (DATA* fields get dates,
// fields summed by a calc get numbers, the rest text) to look at its layout.
#include "engine/Devices.h"
#include "engine/Template.h"

#include <QDate>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <cstdio>

using namespace ded::engine;

int main(int argc, char **argv)
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: engine-sample-pdf OUT.pdf [TEMPLATE]\n");
        return 2;
    }
    // The platform is chosen while QGuiApplication is built, so the variable has to be set before
    // it. A platform already named, or a DISPLAY, is left alone.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    try {
        if (argc == 3) {
            auto report = loadTemplate(QString::fromLocal8Bit(argv[2]));
            QStringList numeric;
            // Collects the fields that need numbers. A DBText with a display format counts too,
            // since its format would have nothing to work on in plain text.
            for (Component *c : report->allComponents()) {
                if (c->kind() == ComponentKind::Calc)
                    numeric << static_cast<Calc *>(c)->field.toUpper();
                if (c->kind() == ComponentKind::DBText && !static_cast<DBText *>(c)->displayFormat.isEmpty())
                    numeric << static_cast<DBText *>(c)->field.toUpper();
            }
            MemoryRowSource rows;
            rows.setFields(report->declaredFields);
            for (int i = 0; i < 150; ++i) {
                QVariantList row;
                for (const QString &f : report->declaredFields) {
                    // Tested before the numeric list, so a DATA field gets a date even when it is
                    // formatted. i / 40 spreads 150 rows over four days: rows 0 to 39 fall on 1
                    // March, rows 120 to 149 on 4 March.
                    if (f.toUpper().startsWith("DATA"))
                        row << QDate(2025, 3, 1 + i / 40);
                    else if (numeric.contains(f.toUpper()))
                        row << 1000.0 + i * 12.345;
                    else
                        row << QStringLiteral("%1 %2").arg(f).arg(i + 1);
                }
                rows.addRow(row);
            }
            // The report is given a pointer to a local, so print() has to run before this scope
            // ends.
            report->setPipeline(&rows);
            report->deviceType = DeviceType::PDFFile;
            report->pdfFileName = QString::fromLocal8Bit(argv[1]);
            report->print();
            return 0;
        }
        auto report = loadTemplate(QStringLiteral("sample"));

        MemoryRowSource rows;
        rows.setFields({"DATA", "SEQUENCIA", "CIDADE", "SEXO", "QUANTIDADE", "PESO_TOTAL", "OBSERVACAO"});
        const QStringList cidades = {"São José - SC", "Chapecó - SC", "Concórdia - SC", "Xanxerê - SC"};
        const QStringList sexos = {"BOVINO FÊMEA", "BOVINO MACHO", "SUINO FÊMEA", "SUINO MACHO"};
        int seq = 1;
        for (int day = 0; day < 6; ++day) {
            const QDate d(2025, 3, 3 + day);
            // Days grow from 12 to 47 rows (12, 19, 26, 33, 40, 47), 177 in all, so the groups
            // differ in length.
            const int lots = 12 + day * 7;
            // seq is not reset per day: the second day starts at 13.
            for (int i = 0; i < lots; ++i, ++seq) {
                QString obs;
                // Rows 0, 5, 10 of a day get the long text and rows 7, 14, 21 the one with a blank
                // line; row 35 fits both tests and gets the long one. The others stay empty.
                if (i % 5 == 0)
                    obs = "Lote com observação longa que quebra em várias linhas para mostrar a memória esticando a "
                          "banda.";
                else if (i % 7 == 0)
                    obs = "Primeira linha\n\nTerceira linha após uma vazia";
                // Adding the day shifts the pairing: the first city goes with the first kind on
                // day 0 and with the second on day 1.
                rows.addRow({d, seq, cidades[i % 4], sexos[(i + day) % 4], 10 + i % 9, 1234.5 + i * 17.25, obs});
            }
        }
        report->setPipeline(&rows);

        QImage logo(400, 250, QImage::Format_RGB32);
        {
            // The inner block ends the painter before the image is used.
            QPainter p(&logo);
            QLinearGradient g(0, 0, 400, 250);
            g.setColorAt(0, QColor(20, 60, 140));
            g.setColorAt(1, QColor(120, 200, 255));
            p.fillRect(logo.rect(), g);
            p.setPen(Qt::white);
            QFont f("Arial", 40, QFont::Bold);
            p.setFont(f);
            p.drawText(logo.rect(), Qt::AlignCenter, "LOGO");
        }
        report->label("rlblEmpresa").setText(" 01 - FRIGORÍFICO EXEMPLO LTDA");
        report->label("rlblPeriodo").setText("03/03/2025 à 08/03/2025");
        report->setBeforePrint([&](Report &r) {
            r.label("pplNomeUsuario").setText("Usuário: JOÃO");
            auto &img = r.image("ppImageLogo");
            // The tag marks a picture already set, so a further call does not set it again.
            if (img.isVisible() && img.tag() == 0) {
                img.setTag(1);
                img.setPicture(logo);
            }
            r.label("ppLabel1").setText("SIF: 1234");
        });
        report->deviceType = DeviceType::PDFFile;
        report->pdfFileName = QString::fromLocal8Bit(argv[1]);
        report->print();
    } catch (const std::exception &e) {
        // A failed run exits with 1, wrong arguments with 2.
        std::fprintf(stderr, "engine-sample-pdf: %s\n", e.what());
        return 1;
    }
    return 0;
}
