// The schema on both engines and the demo database's content.
#include "ErpFixture.h"
#include "PgEnv.h"

#include <gtest/gtest.h>

#include <regex>

#include <unistd.h>

namespace ded::erp::test {
namespace {

// Reads the table list out of the SQLite schema statements, as pairs of schema and table in the
// order of creation. The tests below thus follow the schema without a list of their own.
std::vector<std::pair<std::string, std::string>> tablesOfSchema()
{
    // The match is case-sensitive and wants the qualified name right after CREATE TABLE, so
    // indexes, views and forms such as CREATE TEMP TABLE are passed over. For "CREATE TABLE
    // kelmo_fis.pais (" the groups are "kelmo_fis" and "pais".
    static const std::regex create(R"(CREATE TABLE (\w+)\.(\w+))");
    std::vector<std::pair<std::string, std::string>> out;
    for (const std::string &st : schemaStatements(Engine::Sqlite)) {
        std::smatch m;
        if (std::regex_search(st, m, create))
            out.emplace_back(m[1], m[2]);
    }
    return out;
}

// Joins the column names in the order of their declaration, for example "id_pais,descricao", so
// that one string comparison covers names, number and order. Each engine is asked through its own
// catalogue.
std::string columnsOf(Conn &c, const std::string &schema, const std::string &table)
{
    const auto v = c.engine() == Engine::Sqlite
                       ? c.scalar("SELECT group_concat(name, ',') FROM (SELECT name FROM "
                                  "pragma_table_info('" +
                                  table + "', '" + schema + "') ORDER BY cid)")
                       : c.scalar("SELECT string_agg(column_name, ',' ORDER BY ordinal_position) "
                                  "FROM information_schema.columns WHERE table_schema = '" +
                                  schema + "' AND table_name = '" + table + "'");
    // The aggregate over no rows is NULL, so an unknown table gives an empty string and no error.
    return v.value_or("");
}

// Row counts of every table and the carcass weight: what a second load of
// the demo must reproduce.
std::string fingerprint(Conn &c)
{
    std::string out;
    // One line per table, such as "kelmo_fis.pais=" and its count, so a failed comparison shows
    // which table differs. A count that fails appears as -1.
    for (const auto &[schema, table] : tablesOfSchema())
        out += schema + "." + table + "=" + std::to_string(c.count(schema + "." + table)) + "\n";
    // The sum is scaled by 1000, rounded and cast to an integer, so that the engines' different
    // ways of printing floating point cannot make equal weights look different: 250.125 would
    // appear as 250125.
    out += "peso=" +
           c.scalar("SELECT CAST(ROUND(SUM(peso1 + peso2) * 1000) AS BIGINT) "
                    "FROM kelmo_pec.carcaca_pesagem")
               .value_or("") +
           "\n";
    // SQLite's length counts the bytes of a blob, as octet_length does on PostgreSQL, so the sizes
    // can be compared across engines.
    out += "logo=" +
           c.scalar("SELECT " + std::string(c.engine() == Engine::Sqlite ? "length" : "octet_length") +
                    "(logotipo) FROM kelmo_fis.empresa WHERE codigo_empresa = 1")
               .value_or("") +
           "\n";
    return out;
}

TEST(ErpSchema, BothEnginesHaveTheSameTablesAndColumns)
{
    // A plain TEST has no SetUp here to check for PostgreSQL, so the requirement comes first,
    // before DemoDb::postgres is used.
    DED_REQUIRE_PG();
    auto lite = DemoDb::sqlite().connect();
    auto pg = DemoDb::postgres().connect();
    const auto tables = tablesOfSchema();
    // Guards the loop: if the pattern stopped matching the schema statements, the list would be
    // empty and the test would pass without comparing a table.
    ASSERT_GT(tables.size(), 40u);
    for (const auto &[schema, table] : tables) {
        const std::string l = columnsOf(*lite, schema, table);
        // Two missing tables would compare equal as empty strings, so the SQLite side must be
        // shown to have columns.
        EXPECT_FALSE(l.empty()) << schema << "." << table;
        EXPECT_EQ(l, columnsOf(*pg, schema, table)) << schema << "." << table;
    }
}

// Same arrangement as the Routines fixture: one run per engine over the shared demo, with the
// PostgreSQL requirement checked before the body.
class ErpDemo : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        if (GetParam() == Engine::PostgreSql)
            DED_REQUIRE_PG();
    }
    DemoDb &demo() { return GetParam() == Engine::Sqlite ? DemoDb::sqlite() : DemoDb::postgres(); }
};

// Statements as the module writes them (upper-case names, Oracle style
// except where the engines differ) run unchanged on the demo database.
TEST_P(ErpDemo, ObjectsTheModuleReadsAndWritesAnswerItsStatements)
{
    auto c = demo().connect();
    EXPECT_EQ(c->scalar("SELECT COUNT(*) FROM dual"), "1");
    // kelmo_session is one of the session's work tables, which the module reaches through its
    // dialect, hence asModule around these statements.
    c->exec(c->asModule("INSERT INTO kelmo.kelmo_session (name, c_value, n_value) VALUES "
                        "('*BDE*LANGUAGE', '2', 1)"));
    // The asterisks are ordinary characters to LIKE; only the percent sign is a wildcard.
    EXPECT_EQ(c->scalar(c->asModule("select c_value from kelmo.kelmo_session where name like "
                                    "'*BDE*%' order by n_value")),
              "2");
    // The work tables are emptied after use, so the connection ends as it began.
    c->exec(c->asModule("delete from kelmo.kelmo_session where name like '*BDE*%'"));
    // A list for an IN clause is stored as rows under one key, numbers in NUMERO and texts in
    // CARACTER. Columns not named in the INSERT must therefore accept NULL.
    c->exec(c->asModule("INSERT INTO KELMO.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( 1 , 12 )"));
    c->exec(c->asModule("INSERT INTO KELMO.CLAUSULA_IN ( CHAVE , CARACTER ) VALUES ( 2 , 'X' )"));
    // Key 1 has one row and the subselect returns its number, so the count is 1; the text row
    // under key 2 must not take part.
    EXPECT_EQ(c->scalar(c->asModule("SELECT COUNT(*) FROM KELMO.CLAUSULA_IN WHERE CHAVE = 1 AND "
                                    "NUMERO IN (SELECT NUMERO FROM KELMO.CLAUSULA_IN WHERE CHAVE = 1)")),
              "1");
    c->exec(c->asModule("DELETE FROM KELMO.CLAUSULA_IN WHERE CHAVE IN (1, 2)"));
    // Cleared first, so that the count below sees only the row inserted by this test.
    c->exec(c->asModule(" DELETE FROM KELMO_VEN.MAPA_SIF_DED063_TMP "));
    c->exec(c->asModule(" INSERT INTO KELMO_VEN.MAPA_SIF_DED063_TMP(DATA,ID_CATEGORIA_SIF,DESCRICAO,    "
                        "CODIGO_INSPECAO,DESCRICAO_SIF,COMESTIVEL,PESO)  VALUES ('2026-11-03 00:00:00', 1, "
                        "'Carne', 101, 'Carcaças', 'SIM', -12.5)"));
    // The weight of -12.5 has to be stored as it is: the map's table must take negative weights.
    EXPECT_EQ(c->scalar(c->asModule("SELECT COUNT(*) FROM KELMO_VEN.MAPA_SIF_DED063_TMP WHERE PESO < 0")), "1");
    c->exec(c->asModule(" DELETE FROM KELMO_VEN.MAPA_SIF_DED063_TMP "));
    // An ordinary table needs no asModule. The mixed case of the names shows that both engines
    // resolve them without regard to case.
    EXPECT_EQ(c->scalar("select RAZAO_SOCIAL NOME from KELMO_FIS.EMPRESA WHERE "
                        "Codigo_Empresa=3"),
              "Açougue e Charcutaria Modelo Ltda");
    // nullopt could also mean that there is no such company, but the query above has just found
    // it, so here it stands for a NULL column.
    EXPECT_EQ(c->scalar("SELECT SIF FROM KELMO_FIS.EMPRESA WHERE CODIGO_EMPRESA = 3"), std::nullopt)
        << "one company has no SIF number";
    // the view shows every SIF category of the table (each map's demo adds its own)
    EXPECT_EQ(c->scalar("SELECT COUNT(*) FROM KELMO_VEN.V_CATEGORIA_SIF"),
              c->scalar("SELECT COUNT(*) FROM KELMO_VEN.CATEGORIA_SIF"));
    // The equality above would hold for two empty results too, so the view must also show
    // something.
    EXPECT_NE(c->scalar("SELECT COUNT(*) FROM KELMO_VEN.V_CATEGORIA_SIF"), "0");
    // the view shows every material (the demo's maps add their own)
    EXPECT_EQ(c->scalar("SELECT COUNT(*) FROM KELMO_MAT.V_MATERIAL"),
              c->scalar("SELECT COUNT(*) FROM KELMO_MAT.MATERIAL"));
    // As with the categories, rules out that both counts are zero.
    EXPECT_NE(c->scalar("SELECT COUNT(*) FROM KELMO_MAT.V_MATERIAL"), "0");
}

// Every table, view and column that the module's statements name: a missing
// one would only show when that statement first runs against the database.
TEST_P(ErpDemo, EveryObjectAndColumnTheStatementsNameExists)
{
    // Each entry holds a table or view and the columns read from it. An entry belongs here for
    // each new object or column that a statement of the module starts to use.
    static const struct {
        const char *object, *columns;
    } named[] = {
        {"kelmo.kelmo_session", "name, c_value, n_value"},
        {"kelmo.clausula_in", "chave, numero, data, caracter"},
        {"kelmo_fis.empresa", "codigo_empresa, razao_social, logotipo, sif"},
        {"kelmo_fis.pais", "id_pais, descricao"},
        {"kelmo_fis.inconsistencia_contabilizacao", "codigo_empresa, data, chave, especie, documento, descricao_erro"},
        {"kelmo_fin.cep", "cep, codigo_cidade"},
        {"kelmo_fin.cidade", "id_cidade, descricao, uf"},
        {"kelmo_fin.cliente", "codigo_cliente, id_entidade, uf"},
        {"kelmo_mat.estado", "uf, nome"},
        {"kelmo_mat.familia", "codigo_familia, nome"},
        {"kelmo_mat.grupo", "codigo_familia, codigo_grupo, nome"},
        {"kelmo_mat.material", "codigo_material, codigo_familia, codigo_grupo"},
        {"kelmo_mat.v_material", "codigo_material, tipo_material, situacao"},
        {"kelmo_mat.nota_entrada", "sequencial_nota_entrada, data_entrada"},
        {"kelmo_mat.v_conta_corrente_estoque",
         "sequencial_material, codigo_empresa, codigo_material, operacao, tipo_movimento, "
         "data_saldo, quantidade"},
        {"kelmo_pec.inspecao_federal", "id_inspecao_federal, codigo_inspecao, descricao"},
        {"kelmo_pec.especie_gado", "id_especie_gado, descricao, sexo"},
        {"kelmo_pec.classificacao_pesagem", "id_classificacao_pesagem, id_especie_gado"},
        {"kelmo_pec.carcaca_pesagem", "id_lote_abate, id_classificacao_pesagem, peso1, peso2"},
        {"kelmo_pec.lote_abate", "id_lote_abate, id_ordem_compra_gado, sequencia, data"},
        {"kelmo_pec.lote_abate_curral", "id_lote_abate, quantidade, quantidade_morto, quantidade_emergencia"},
        {"kelmo_pec.ordem_compra_gado", "id_ordem_compra_gado, codigo_empresa, id_linha_producao, id_entidade_acessor"},
        {"kelmo_pec.recebimento_gado", "id_propriedade_rural, id_ordem_compra_gado, id_entidade_proprietario"},
        {"kelmo_pec.propriedade_rural", "id_propriedade_rural, cep"},
        {"kelmo_pec.gta", "id_lote_abate, numero_gta, serie"},
        {"kelmo_pec.pesagem_desossa", "id_lote_entrada"},
        {"kelmo_ven.entidade", "id_entidade, cidade, uf, id_pais"},
        {"kelmo_ven.linha", "sequencial_linha, codigo_linha, descricao"},
        {"kelmo_ven.v_categoria_sif", "id_categoria_sif, descricao"},
        {"kelmo_ven.produto", "sequencial_produto, codigo_produto, descricao, data_criacao, codigo_material, "
                              "sequencial_linha, codigo_grupo_pcp, id_inspecao_federal, id_categoria_sif, comestivel, "
                              "tipo_classificacao, movimentacao_producao"},
        {"kelmo_ven.recepcao_produto",
         "id_recepcao_produto, codigo_empresa, id_entidade, tipo_recepcao, data_recepcao, "
         "data_encerramento"},
        {"kelmo_ven.item_recepcao_produto", "id_recepcao_produto, sequencial_produto, numero_caixa, peso"},
        {"kelmo_ven.pedido", "sequencial_pedido, codigo_cliente, codigo_empresa, data_faturamento, situacao, origem, "
                             "sequencial_categoria_pedido"},
        {"kelmo_ven.item_pedido", "sequencial_pedido, sequencial_produto, quantidade_peso"},
        {"kelmo_ven.container", "sequencial_pedido, id_invoice"},
        {"kelmo_ven.invoice", "id_invoice, id_ordem_venda"},
        {"kelmo_ven.ordem_venda", "id_ordem_venda, pais_destino"},
        {"kelmo_ven.categoria_pedido", "sequencial_categoria_pedido, operacao"},
        {"kelmo_ven.boletim_ocorrencia_dev",
         "id_boletim_ocorrencia_dev, sequencial_nota_entrada, sequencial_pedido, codigo_cliente"},
        {"kelmo_ven.lote_devolucao", "id_lote_devolucao, id_boletim_ocorrencia_dev"},
        {"kelmo_ven.item_lote_devolucao", "id_lote_devolucao, sequencial_produto, peso"},
        {"kelmo_ven.conta_corrente_produto",
         "conta_corrente_estoque, sequencial_produto, id_tabela_pcp, tipo_movimento, data_saldo"},
        {"kelmo_ven.mapa_sif_ded063_tmp",
         "data, id_categoria_sif, descricao, codigo_inspecao, descricao_sif, comestivel, peso"},
        {"kelmo_pcp.linha_producao", "id_linha_producao, codigo_empresa, descricao, tipo_processo"},
        {"kelmo_pcp.usuario_linha_producao", "usuario, id_linha_producao"},
        {"kelmo_pcp.local_producao", "id_local_producao"},
        {"kelmo_pcp.familia", "codigo_familia, descricao, ativo"},
        {"kelmo_pcp.grupo", "codigo_grupo, apuracao_rendimento"},
        {"kelmo_pcp.parametro_lote", "codigo_empresa, numero_lote, descricao, sobra_producao"},
        {"kelmo_pcp.processo", "id_processo"},
        {"kelmo_pcp.tabela_pcp", "id_tabela_pcp, descricao, codigo_familia, id_linha_producao, id_processo, operacao, "
                                 "origem, data_programacao"},
        {"kelmo_pcp.item_tabela_pcp",
         "id_tabela_pcp, codigo_empresa, sequencial_produto, id_ordem_venda, quantidade_produzida"},
        {"kelmo_pcp.lote_entrada",
         "id_lote_entrada, codigo_empresa, sequencial_produto, numero_lote, id_tabela_pcp, "
         "id_item_tabela_pcp, id_local_producao, numero_caixa, especie_movimento, codigo_sif, "
         "producao, item_pedido_lote_armazenagem, data_producao, data_etiqueta, "
         "data_cancelamento, peso"},
        {"kelmo_pcp.pesagem_produto",
         "codigo_empresa, sequencial_produto, id_linha_producao, numero_lote, data_movimento, "
         "data_estorno, peso"},
    };
    auto c = demo().connect();
    for (const auto &n : named) {
        // WHERE 1 = 0 makes the engine resolve the names without returning a row, for example
        // "SELECT id_pais, descricao FROM kelmo_fis.pais WHERE 1 = 0". Content therefore plays no
        // part, and an empty table passes.
        const auto err =
            c->tryExec(c->asModule(std::string("SELECT ") + n.columns + " FROM " + n.object + " WHERE 1 = 0"));
        // EXPECT lets the loop go on, so one run lists each missing object together with the
        // engine's message.
        EXPECT_FALSE(err) << n.object << ": " << err.value_or("");
    }
}

// Pins the special cases in the demo data. Without them, a test of the map could pass without
// reaching the branches they are meant for, so changes to the demo have to keep these rows.
TEST_P(ErpDemo, SlaughterDataHasTheCasesTheMapDistinguishes)
{
    auto c = demo().connect();
    // receipts of one order from two municipalities, and from two properties
    // of one municipality
    const std::string municipalities =
        "SELECT COUNT(DISTINCT cp.codigo_cidade) FROM kelmo_pec.recebimento_gado r "
        "JOIN kelmo_pec.propriedade_rural pr ON pr.id_propriedade_rural = r.id_propriedade_rural "
        "JOIN kelmo_fin.cep cp ON cp.cep = pr.cep WHERE r.id_ordem_compra_gado = ";
    // The query text ends in "= " and the order number is appended. Order 2 spans two
    // municipalities; order 3 has one municipality, and the next check shows that it still has two
    // receipts.
    EXPECT_EQ(c->scalar(municipalities + "2"), "2");
    EXPECT_EQ(c->scalar(municipalities + "3"), "1");
    EXPECT_EQ(c->scalar("SELECT COUNT(*) FROM kelmo_pec.recebimento_gado WHERE "
                        "id_ordem_compra_gado = 3"),
              "2");
    // Lot 5 is the case of several GTA documents for a single lot.
    EXPECT_EQ(c->scalar("SELECT COUNT(*) FROM kelmo_pec.gta WHERE id_lote_abate = 5"), "2");
    // NOT IN skips NULL, so the one row counted has a value that is present but is neither F nor
    // M.
    EXPECT_EQ(c->scalar("SELECT COUNT(*) FROM kelmo_pec.especie_gado WHERE sexo NOT IN ('F', "
                        "'M')"),
              "1");
    // The first ten characters of the date's text are the day, which works on both engines. The
    // upper bound is exclusive, so 30 November counts in full and 1 December does not.
    EXPECT_EQ(c->scalar("SELECT COUNT(DISTINCT CAST(SUBSTR(CAST(data AS VARCHAR(30)), 1, 10) AS "
                        "VARCHAR(10))) FROM kelmo_pec.lote_abate WHERE data >= '2026-11-01 "
                        "00:00:00' AND data < '2026-12-01 00:00:00'"),
              "7");
    // Dead and emergency animals must each occur at least once; the column name is put into the
    // query to check both alike.
    for (const char *col : {"quantidade_morto", "quantidade_emergencia"})
        EXPECT_NE(c->scalar(std::string("SELECT COUNT(*) FROM kelmo_pec.lote_abate_curral WHERE ") + col + " > 0"), "0")
            << col;
    // every head of a lot has its carcass
    EXPECT_EQ(c->scalar("SELECT COUNT(*) FROM kelmo_pec.lote_abate l WHERE l.quantidade <> "
                        "(SELECT COUNT(*) FROM kelmo_pec.carcaca_pesagem c WHERE "
                        "c.id_lote_abate = l.id_lote_abate)"),
              "0");
}

TEST_P(ErpDemo, RecreatingGivesTheSameDatabase)
{
    // The temporary connection lives until the end of this statement. The shared demo is the
    // reference, so rows that another test leaves in it can show up here as a difference.
    const std::string first = fingerprint(*demo().connect());
    if (GetParam() == Engine::Sqlite) {
        // The folder outlives the connection opened below, which is a temporary and closes before
        // the database file is removed.
        TempDir dir;
        const std::string path = (dir.path / "again.db").string();
        createSqliteDemo(path);
        createSqliteDemo(path); // over a previous demo
        EXPECT_EQ(fingerprint(*openSqlite(path)), first);
    } else {
        // A separate database, because writing the demo again into the shared one would disturb
        // the other tests.
        const ded::test::ErpTestDb again(Engine::PostgreSql, /*withSchema=*/false);
        const std::string where = again.where().toStdString();
        createPgDemo(where);
        // The second run meets a filled database. It has to replace the content: added rows would
        // double the counts, and colliding keys would fail.
        createPgDemo(where);
        EXPECT_EQ(fingerprint(*openPg(where)), first);
    }
}

TEST(ErpDemoEngines, SqliteAndPostgresHoldTheSameDemo)
{
    DED_REQUIRE_PG();
    // Compares the fingerprints as text, so row counts, carcass weight and logo size must agree
    // between the engines.
    EXPECT_EQ(fingerprint(*DemoDb::sqlite().connect()), fingerprint(*DemoDb::postgres().connect()));
}

// Asks the demo writer for a larger plant and checks the lots it adds, in a database of its own so
// that the shared demo keeps its size.
TEST_P(ErpDemo, LargePlantAddsLotsOfAtMostOneHundredHead)
{
    // Three days of 250 head make 3 * 250 = 750 animals. With at most 100 in a lot, each day needs
    // at least three lots.
    const DemoSize size{3, 250};
    const ded::test::ErpTestDb large(GetParam(), /*withSchema=*/false);
    const std::string where = large.where().toStdString();
    // Declared after large and so destroyed before it: the connection is closed by the time the
    // database goes away.
    std::unique_ptr<Conn> c;
    if (GetParam() == Engine::Sqlite) {
        createSqliteDemo(where, size);
        c = openSqlite(where);
    } else {
        createPgDemo(where, size);
        c = openPg(where);
    }
    // The added lots have ids from 1000000 up, which keeps them apart from the fixed lots, such as
    // 1 and 5, that other tests name.
    const std::string bulk = " WHERE id_lote_abate >= 1000000";
    // Carcasses and the head count of the lots are totalled separately; both must reach 750, or
    // some animal would lack its carcass.
    EXPECT_EQ(c->scalar("SELECT COUNT(*) FROM kelmo_pec.carcaca_pesagem" + bulk), "750");
    EXPECT_EQ(c->scalar("SELECT SUM(quantidade) FROM kelmo_pec.lote_abate" + bulk), "750");
    // Shows that the limit is reached as well as kept: a full lot holds exactly 100.
    EXPECT_EQ(c->scalar("SELECT MAX(quantidade) FROM kelmo_pec.lote_abate" + bulk), "100");
    // MIN over no lots would be NULL; value_or turns that into an empty text, which fails the
    // comparison without a crash. The three days are 28, 29 and 30 November, ending with the
    // month.
    EXPECT_EQ(c->scalar("SELECT MIN(data) FROM kelmo_pec.lote_abate" + bulk).value_or("").substr(0, 10), "2026-11-28");
    EXPECT_EQ(c->scalar("SELECT MAX(data) FROM kelmo_pec.lote_abate" + bulk).value_or("").substr(0, 10), "2026-11-30");
}

// Only the ErpDemo tests run per engine; the schema comparison and ErpDemoEngines are plain tests
// because each needs both databases at once.
INSTANTIATE_TEST_SUITE_P(Engines, ErpDemo, ded::test::bothEngines(), engineName);

} // namespace
} // namespace ded::erp::test
