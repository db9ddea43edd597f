// Utility functions over Data_Base on both engines.
#include "DbFixture.h"

#include "db/Kelmo.h"
#include "db/Query.h"
#include "db/Session.h"
#include "db/SqlText.h"

#include <QBuffer>
#include <QImage>

using namespace ded::db;
using ded::test::DbTest;

namespace {

// Runs the module's utility functions (company name, value lookup, in-lists, session parameters,
// logo) against a database and compares what they return or leave behind. SetUp puts the module's
// Database on the fixture's native connection and seeds three companies. Tests call the functions
// through the module and prepare or check rows either with Query or directly on the native
// connection. Both ways use the same session, so what one writes the other can read. Checks that
// need no database are plain tests without this fixture.
class KelmoTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip in the base SetUp returns only from that function, so this one has to stop by
        // itself before it attaches and inserts for a skipped engine.
        if (IsSkipped())
            return;
        attach();
        // Company 1 has lower-case accented letters, company 2 a capital one and a NULL SIF.
        // CODIGO_TEXTO differs from the company number, so a search on the wrong key column would
        // find another row or none.
        native->exec(
            QString::fromUtf8("INSERT INTO kelmo_fis.empresa (codigo_empresa, razao_social, sif, codigo_texto) VALUES "
                              "(1, 'frigorífico são joão ltda', '1234', '12'),"
                              "(2, 'Matadouro Ágil', NULL, '7'),"
                              "(3, 'Sem Logo', '99', '8')"));
    }

    // Values of one column of kelmo.clausula_in for a key, ordered.
    QStringList listOf(int chave, const QString &column)
    {
        // A column name cannot be bound as a parameter, so it is joined into the text. Sorting is
        // left to the database and follows the column's type.
        Query q;
        q.setSql("select " + column + " v from kelmo.clausula_in where chave = :c order by " + column);
        q.setInteger("c", chave);
        q.open();
        QStringList out;
        for (; !q.eof(); q.next())
            out << (q.isNull("v") ? QString("null") : q.asString("v"));
        // Null becomes the word "null", because asString alone would give the same empty string as
        // an empty text.
        return out;
    }

    void setLogo(int empresa, const QByteArray &bytes)
    {
        Query q;
        q.setSql("update kelmo_fis.empresa set logotipo = :l where codigo_empresa = :e");
        q.setNull("l");
        q.setFloat("e", empresa);
        q.execSql();
        // Blobs are written natively: the statement layer binds no blobs.
        if (native->engine() == Engine::Sqlite) {
            sqlite3_stmt *st = nullptr;
            sqlite3_prepare_v2(native->lite(), "update kelmo_fis.empresa set logotipo = ?1 where codigo_empresa = ?2",
                               -1, &st, nullptr);
            // SQLITE_TRANSIENT makes SQLite take its own copy of the bytes during the bind.
            sqlite3_bind_blob(st, 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(st, 2, empresa);
            ASSERT_EQ(sqlite3_step(st), SQLITE_DONE);
            sqlite3_finalize(st);
        } else {
            const QByteArray id = QByteArray::number(empresa);
            const char *values[] = {bytes.constData(), id.constData()};
            const int lengths[] = {int(bytes.size()), int(id.size())};
            // Format 1 sends the picture as binary with its explicit length, since image data may
            // hold zero bytes that would end a text value. The id goes as text, format 0.
            const int formats[] = {1, 0};
            PGresult *r =
                PQexecParams(native->pg(), "update kelmo_fis.empresa set logotipo = $1 where codigo_empresa = $2", 2,
                             nullptr, values, lengths, formats, 0);
            ASSERT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQresultErrorMessage(r);
            PQclear(r);
        }
    }
};

// Zero and negative numbers are answered before any query is made. Number 1 needs a lookup and
// fails without a database, while the logo function turns the same situation into a null image.
TEST(KelmoNoDatabase, NomeEmpresaOfZeroOrLessNeedsNoDatabase)
{
    // Precondition: if a Database were still registered under this alias, the calls below would
    // not show the behaviour without one.
    ASSERT_EQ(Database::find(kDataBase), nullptr);
    EXPECT_EQ(NomeEmpresa(0), "<Todas>");
    EXPECT_EQ(NomeEmpresa(-5), "<Todas>");
    EXPECT_THROW(NomeEmpresa(1), DbError);
    EXPECT_TRUE(LogotipoEmpresa().isNull()); // never throws
}

// Accented letters keep the case they have: "são" becomes "SãO", and the "Á" of company 2 was
// already a capital. A number without a row, such as 42, gives an empty text.
TEST_P(KelmoTest, NomeEmpresaUpperCasesOnlyAtoZ)
{
    EXPECT_EQ(NomeEmpresa(1), QString::fromUtf8("FRIGORíFICO SãO JOãO LTDA"));
    EXPECT_EQ(NomeEmpresa(2), QString::fromUtf8("MATADOURO ÁGIL"));
    EXPECT_EQ(NomeEmpresa(42), "");
}

TEST_P(KelmoTest, BuscaValor)
{
    const QString e = "KELMO_FIS.EMPRESA";
    // A whole floating-point key binds as "12": a text key column only
    // matches it without decimals.
    EXPECT_EQ(BuscaValor(e, "SIF", "CODIGO_TEXTO", QVariant(12.0)).toString(), "1234");
    // A text key against a number column is converted by the database.
    EXPECT_EQ(BuscaValor(e, "SIF", "CODIGO_EMPRESA", QVariant(QString("3"))).toString(), "99");
    // The extra condition is a parenthesised second line: its OR cannot
    // widen the key's match.
    EXPECT_EQ(BuscaValorSql(e, "SIF", "CODIGO_EMPRESA", "1 = 1 OR 2 = 2"),
              (QStringList{"SELECT SIF FROM KELMO_FIS.EMPRESA WHERE CODIGO_EMPRESA = :1", "AND (1 = 1 OR 2 = 2)"}));
    // An empty extra condition adds no second line, so no "AND ()" reaches the database.
    EXPECT_EQ(BuscaValorSql(e, "SIF", "CODIGO_EMPRESA", "").size(), 1);
    // No company 42 exists. Without the parentheses the OR would hold for every row and a value
    // would come back.
    EXPECT_FALSE(BuscaValor(e, "SIF", "CODIGO_EMPRESA", 42.0, "1 = 1 OR 2 = 2").isValid());
    EXPECT_EQ(BuscaValor(e, "SIF", "CODIGO_EMPRESA", 1.0, "SIF IS NOT NULL").toString(), "1234");
    EXPECT_FALSE(BuscaValor(e, "SIF", "CODIGO_EMPRESA", 1.0, "SIF IS NULL").isValid());
    // A null value in the row and a null key both give null.
    EXPECT_TRUE(BuscaValor(e, "SIF", "CODIGO_EMPRESA", 2.0).isNull());
    EXPECT_TRUE(BuscaValor(e, "SIF", "CODIGO_TEXTO", QVariant()).isNull());
    // A typed key is data, never SQL.
    EXPECT_TRUE(BuscaValor(e, "SIF", "CODIGO_TEXTO", QString("12' OR '1'='1")).isNull());
}

TEST(KelmoText, ValueTextForms)
{
    // Whole doubles lose their decimals, a uchar is written as a number and not as a character,
    // and a plain date is completed with midnight.
    const struct {
        QVariant v;
        const char *text;
    } cases[] = {{12.0, "12"},
                 {12.5, "12.5"},
                 {-3.0, "-3"},
                 {7, "7"},
                 {QVariant(), ""},
                 {QVariant::fromValue<uchar>(200), "200"},
                 {QDate(2026, 11, 30), "2026-11-30 00:00:00"},
                 {QString("abc"), "abc"}};
    for (const auto &c : cases)
        EXPECT_EQ(valorComoTexto(c.v), c.text) << c.v.toString().toStdString();
}

// Numbers go to numero, strings and byte arrays to caracter, dates and date-times to data. The
// columns not chosen stay null.
TEST_P(KelmoTest, InsereClausulaInChoosesTheColumnByType)
{
    InsereClausulaIn(1, 12.5);
    InsereClausulaIn(1, 3);
    InsereClausulaIn(1, QVariant::fromValue<uchar>(200));
    InsereClausulaIn(1, QVariant::fromValue<short>(-4));
    InsereClausulaIn(2, QString::fromUtf8("AÇÚCAR"));
    InsereClausulaIn(2, QByteArray("bytes"));
    InsereClausulaIn(3, QDate(2026, 11, 30));
    InsereClausulaIn(3, QDateTime(QDate(2026, 11, 1), QTime(6, 0)));

    // This is numeric order. Sorted as text, "200" would come before "3".
    EXPECT_EQ(listOf(1, "numero"), (QStringList{"-4", "3", "12.5", "200"}));
    EXPECT_EQ(listOf(1, "caracter"), (QStringList{"null", "null", "null", "null"}));
    EXPECT_EQ(listOf(2, "caracter"), (QStringList{QString::fromUtf8("AÇÚCAR"), "bytes"}));
    Query q;
    q.setSql("select data from kelmo.clausula_in where chave = 3 order by data");
    q.open();
    ASSERT_EQ(q.recordCount(), 2);
    // The date-time of 1 November was inserted last but sorts first. The plain date in the next
    // row reads back as midnight.
    EXPECT_EQ(q.asDateTime("data"), calendarDateTime(QDate(2026, 11, 1), QTime(6, 0)));
    q.next();
    EXPECT_EQ(q.asDateTime("data"), calendarDateTime(QDate(2026, 11, 30), QTime(0, 0)));

    // The accepted types are narrow: int and short pass above, but a 64-bit or unsigned integer, a
    // bool, an invalid value and a list are refused.
    const QVariant invalid[] = {QVariant(true), QVariant(qlonglong(5)), QVariant(5u), QVariant(),
                                QVariant(QStringList{"a"})};
    for (const QVariant &v : invalid) {
        try {
            InsereClausulaIn(4, v);
            ADD_FAILURE() << "accepted " << v.typeName();
        } catch (const DbError &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8("Tipo de dado inválido!"));
        }
    }
    // The type is refused before anything is inserted, so key 4 has no rows.
    EXPECT_TRUE(listOf(4, "chave").isEmpty());

    // Clearing works by key: key 1 is emptied and the two rows of key 2 stay.
    LimpaClausulaIn(1);
    EXPECT_TRUE(listOf(1, "numero").isEmpty());
    EXPECT_EQ(listOf(2, "caracter").size(), 2);
}

TEST_P(KelmoTest, SincronizaSessaoReadsInOrderAndDeletes)
{
    // The host writes in its own session, through the same connection.
    native->exec("INSERT INTO " + native->sessionTable("kelmo_session") +
                 " (name, c_value, n_value) VALUES "
                 "('*BDE*USER NAME', 'fulano', 2),"
                 "('*BDE*LANGUAGE', '2', 1),"
                 "('*BDE*SERVER *BDE*NAME', 'srv', 3),"
                 "('*BDE*VAZIO', NULL, 4),"
                 "('OUTRO', 'fica', 0),"
                 "('x*BDE*', 'fica', 5)");
    // Lines follow n_value, not the order of insertion. The mark is removed wherever it stands in
    // the name, so "*BDE*SERVER *BDE*NAME" gives "SERVER NAME", and a null value leaves nothing
    // after the equals sign.
    EXPECT_EQ(SincronizaSessao(), "LANGUAGE=2\nUSER NAME=fulano\nSERVER NAME=srv\nVAZIO=");
    // Only names that begin with the mark are read and deleted. "OUTRO" and "x*BDE*" remain.
    EXPECT_EQ(native->scalar("select count(*) from " + native->sessionTable("kelmo_session")), "2");
}

// The delete must run even when the read found nothing. The result is empty either way, so the
// fixture is asked whether the statement ran.
TEST_P(KelmoTest, SincronizaSessaoWithoutRowsStillDeletes)
{
    EXPECT_EQ(SincronizaSessao(), "");
    EXPECT_TRUE(native->sessionDeleteRan());
}

TEST_P(KelmoTest, SessionFunctions)
{
    setEmpresa(3);
    EXPECT_EQ(EmpresaAtual(), 3);
    EXPECT_EQ(UsuarioBanco(), native->engine() == Engine::Sqlite ? "KELMO" : "POSTGRES");
    const QDateTime server = DataServidor();
    ASSERT_TRUE(server.isValid());
    // The local clock is brought to the same calendar form before the two are compared. Less than
    // a minute of difference is accepted, since the calls are not simultaneous.
    EXPECT_LT(std::llabs(server.secsTo(asCalendar(QDateTime::currentDateTime()))), 60);
}

TEST_P(KelmoTest, LogotipoEmpresaOfTheCurrentCompany)
{
    // PNG is lossless, so the size and the colour of a pixel can be compared exactly after the
    // round trip.
    QImage logo(24, 12, QImage::Format_RGB32);
    logo.fill(Qt::red);
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    ASSERT_TRUE(logo.save(&buf, "PNG"));
    setLogo(1, png);
    setLogo(2, QByteArray("not a picture"));

    setEmpresa(1);
    const QImage got = LogotipoEmpresa();
    EXPECT_EQ(got.size(), QSize(24, 12));
    EXPECT_EQ(got.pixelColor(0, 0), QColor(Qt::red));
    // From here on there is no usable picture, for three different reasons: bytes that are no
    // image, a null column and a missing row. The caller sees the same null image for each.
    setEmpresa(2);
    EXPECT_TRUE(LogotipoEmpresa().isNull());
    setEmpresa(3); // null LOGOTIPO
    EXPECT_TRUE(LogotipoEmpresa().isNull());
    setEmpresa(42); // no row
    EXPECT_TRUE(LogotipoEmpresa().isNull());
}

INSTANTIATE_TEST_SUITE_P(Engines, KelmoTest, ded::test::bothEngines(), ded::test::engineName);

} // namespace
