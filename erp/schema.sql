-- The substitute ERP schema, written once for SQLite and PostgreSQL.
--
-- Conventions the per-engine translation (schema.cpp) relies on:
--   * one statement per block, ended by ";" at the end of a line;
--   * types: INTEGER, NUMBER, NUMBER(p,s), VARCHAR(n), CLOB, DATE (date and
--     time), BLOB;
--   * foreign keys stand on their own line starting with ", FOREIGN KEY" and
--     name the referenced table with its schema; SQLite keeps only those
--     within one schema (an attached file cannot reference another);
--   * CREATE INDEX name ON schema.table (...);
--   * a view reads only tables of its own schema.

-- ---------------------------------------------------------------- kelmo_fis
CREATE TABLE kelmo_fis.pais (
  id_pais INTEGER NOT NULL PRIMARY KEY,
  descricao VARCHAR(60) NOT NULL,
  sigla VARCHAR(3)
);

CREATE TABLE kelmo_fis.empresa (
  codigo_empresa INTEGER NOT NULL PRIMARY KEY,
  razao_social VARCHAR(100) NOT NULL,
  nome_fantasia VARCHAR(60),
  cnpj VARCHAR(18),
  sif INTEGER,
  cidade VARCHAR(60),
  uf VARCHAR(2),
  logotipo BLOB
);

CREATE TABLE kelmo_fis.inconsistencia_contabilizacao (
  codigo_empresa INTEGER,
  data DATE,
  chave INTEGER,
  especie VARCHAR(30),
  documento VARCHAR(30),
  descricao_erro CLOB
);
CREATE INDEX ix_inconsist_data ON kelmo_fis.inconsistencia_contabilizacao (data, especie);

-- ---------------------------------------------------------------- kelmo
CREATE TABLE kelmo.usuario (
  usuario VARCHAR(30) NOT NULL PRIMARY KEY,
  nome VARCHAR(100) NOT NULL
);

CREATE TABLE kelmo.usuario_empresa (
  usuario VARCHAR(30) NOT NULL,
  codigo_empresa INTEGER NOT NULL,
  PRIMARY KEY (usuario, codigo_empresa)
  , FOREIGN KEY (usuario) REFERENCES kelmo.usuario (usuario)
  , FOREIGN KEY (codigo_empresa) REFERENCES kelmo_fis.empresa (codigo_empresa)
);

-- kelmo.kelmo_session (name, c_value, n_value) and kelmo.clausula_in
-- (chave, numero, data, caracter) are private to each database session: the
-- session setup creates them as temporary tables (SQLite: erp_sqlite.cpp;
-- PostgreSQL: kelmo.iniciar_sessao() in schema.cpp).

-- ---------------------------------------------------------------- kelmo_fin
CREATE TABLE kelmo_fin.cidade (
  id_cidade INTEGER NOT NULL PRIMARY KEY,
  descricao VARCHAR(60) NOT NULL,
  uf VARCHAR(2) NOT NULL,
  codigo_ibge INTEGER
);

CREATE TABLE kelmo_fin.cep (
  cep VARCHAR(9) NOT NULL PRIMARY KEY,
  codigo_cidade INTEGER NOT NULL,
  logradouro VARCHAR(100),
  bairro VARCHAR(60)
  , FOREIGN KEY (codigo_cidade) REFERENCES kelmo_fin.cidade (id_cidade)
);
CREATE INDEX ix_cep_cidade ON kelmo_fin.cep (codigo_cidade);

CREATE TABLE kelmo_fin.cliente (
  codigo_cliente INTEGER NOT NULL PRIMARY KEY,
  id_entidade INTEGER NOT NULL,
  nome VARCHAR(100),
  uf VARCHAR(2)
  , FOREIGN KEY (id_entidade) REFERENCES kelmo_ven.entidade (id_entidade)
);
CREATE INDEX ix_cliente_entidade ON kelmo_fin.cliente (id_entidade);

-- ---------------------------------------------------------------- kelmo_mat
CREATE TABLE kelmo_mat.estado (
  uf VARCHAR(2) NOT NULL PRIMARY KEY,
  nome VARCHAR(60) NOT NULL,
  id_pais INTEGER
  , FOREIGN KEY (id_pais) REFERENCES kelmo_fis.pais (id_pais)
);

CREATE TABLE kelmo_mat.familia (
  codigo_familia INTEGER NOT NULL PRIMARY KEY,
  nome VARCHAR(60) NOT NULL
);

CREATE TABLE kelmo_mat.grupo (
  codigo_familia INTEGER NOT NULL,
  codigo_grupo INTEGER NOT NULL,
  nome VARCHAR(60) NOT NULL,
  PRIMARY KEY (codigo_familia, codigo_grupo)
  , FOREIGN KEY (codigo_familia) REFERENCES kelmo_mat.familia (codigo_familia)
);

CREATE TABLE kelmo_mat.material (
  codigo_material INTEGER NOT NULL PRIMARY KEY,
  descricao VARCHAR(100) NOT NULL,
  codigo_familia INTEGER,
  codigo_grupo INTEGER,
  tipo_material VARCHAR(1),
  situacao VARCHAR(1),
  unidade VARCHAR(3)
  , FOREIGN KEY (codigo_familia, codigo_grupo) REFERENCES kelmo_mat.grupo (codigo_familia, codigo_grupo)
);
CREATE INDEX ix_material_grupo ON kelmo_mat.material (codigo_familia, codigo_grupo);

CREATE VIEW kelmo_mat.v_material AS
  SELECT m.codigo_material, m.descricao, m.codigo_familia, m.codigo_grupo,
         m.tipo_material, m.situacao, m.unidade
    FROM kelmo_mat.material m;

CREATE TABLE kelmo_mat.nota_entrada (
  sequencial_nota_entrada INTEGER NOT NULL PRIMARY KEY,
  codigo_empresa INTEGER NOT NULL,
  numero_nota INTEGER,
  data_entrada DATE NOT NULL
  , FOREIGN KEY (codigo_empresa) REFERENCES kelmo_fis.empresa (codigo_empresa)
);
CREATE INDEX ix_nota_entrada_data ON kelmo_mat.nota_entrada (data_entrada);

CREATE TABLE kelmo_mat.conta_corrente_estoque (
  sequencial_material INTEGER NOT NULL PRIMARY KEY,
  codigo_empresa INTEGER NOT NULL,
  codigo_material INTEGER NOT NULL,
  operacao VARCHAR(1) NOT NULL,
  tipo_movimento VARCHAR(3),
  data_saldo DATE NOT NULL,
  quantidade NUMBER(15,3)
  , FOREIGN KEY (codigo_material) REFERENCES kelmo_mat.material (codigo_material)
  , FOREIGN KEY (codigo_empresa) REFERENCES kelmo_fis.empresa (codigo_empresa)
);
CREATE INDEX ix_cce_data ON kelmo_mat.conta_corrente_estoque (codigo_empresa, data_saldo);
CREATE INDEX ix_cce_material ON kelmo_mat.conta_corrente_estoque (codigo_material);

CREATE VIEW kelmo_mat.v_conta_corrente_estoque AS
  SELECT c.sequencial_material, c.codigo_empresa, c.codigo_material, c.operacao,
         c.tipo_movimento, c.data_saldo, c.quantidade
    FROM kelmo_mat.conta_corrente_estoque c;

-- ---------------------------------------------------------------- kelmo_pec
CREATE TABLE kelmo_pec.inspecao_federal (
  id_inspecao_federal INTEGER NOT NULL PRIMARY KEY,
  codigo_inspecao INTEGER NOT NULL UNIQUE,
  descricao VARCHAR(100) NOT NULL
);

CREATE TABLE kelmo_pec.especie_gado (
  id_especie_gado INTEGER NOT NULL PRIMARY KEY,
  descricao VARCHAR(60) NOT NULL,
  sexo VARCHAR(1)
);

CREATE TABLE kelmo_pec.classificacao_pesagem (
  id_classificacao_pesagem INTEGER NOT NULL PRIMARY KEY,
  id_especie_gado INTEGER NOT NULL,
  descricao VARCHAR(60) NOT NULL
  , FOREIGN KEY (id_especie_gado) REFERENCES kelmo_pec.especie_gado (id_especie_gado)
);
CREATE INDEX ix_classif_especie ON kelmo_pec.classificacao_pesagem (id_especie_gado);

CREATE TABLE kelmo_pec.propriedade_rural (
  id_propriedade_rural INTEGER NOT NULL PRIMARY KEY,
  nome VARCHAR(100) NOT NULL,
  id_entidade_proprietario INTEGER,
  cep VARCHAR(9)
  , FOREIGN KEY (cep) REFERENCES kelmo_fin.cep (cep)
  , FOREIGN KEY (id_entidade_proprietario) REFERENCES kelmo_ven.entidade (id_entidade)
);
CREATE INDEX ix_propriedade_cep ON kelmo_pec.propriedade_rural (cep);

CREATE TABLE kelmo_pec.ordem_compra_gado (
  id_ordem_compra_gado INTEGER NOT NULL PRIMARY KEY,
  codigo_empresa INTEGER NOT NULL,
  id_linha_producao INTEGER NOT NULL,
  id_entidade_acessor INTEGER,
  data_compra DATE NOT NULL,
  quantidade INTEGER
  , FOREIGN KEY (codigo_empresa) REFERENCES kelmo_fis.empresa (codigo_empresa)
  , FOREIGN KEY (id_linha_producao) REFERENCES kelmo_pcp.linha_producao (id_linha_producao)
  , FOREIGN KEY (id_entidade_acessor) REFERENCES kelmo_ven.entidade (id_entidade)
);
CREATE INDEX ix_ocg_empresa ON kelmo_pec.ordem_compra_gado (codigo_empresa);
CREATE INDEX ix_ocg_linha ON kelmo_pec.ordem_compra_gado (id_linha_producao);

CREATE TABLE kelmo_pec.recebimento_gado (
  id_recebimento_gado INTEGER NOT NULL PRIMARY KEY,
  id_ordem_compra_gado INTEGER NOT NULL,
  id_propriedade_rural INTEGER NOT NULL,
  id_entidade_proprietario INTEGER,
  data_recebimento DATE NOT NULL,
  quantidade INTEGER
  , FOREIGN KEY (id_ordem_compra_gado) REFERENCES kelmo_pec.ordem_compra_gado (id_ordem_compra_gado)
  , FOREIGN KEY (id_propriedade_rural) REFERENCES kelmo_pec.propriedade_rural (id_propriedade_rural)
  , FOREIGN KEY (id_entidade_proprietario) REFERENCES kelmo_ven.entidade (id_entidade)
);
CREATE INDEX ix_receb_ordem ON kelmo_pec.recebimento_gado (id_ordem_compra_gado);
CREATE INDEX ix_receb_propriedade ON kelmo_pec.recebimento_gado (id_propriedade_rural);

CREATE TABLE kelmo_pec.lote_abate (
  id_lote_abate INTEGER NOT NULL PRIMARY KEY,
  id_ordem_compra_gado INTEGER,
  sequencia INTEGER NOT NULL,
  data DATE NOT NULL,
  quantidade INTEGER
  , FOREIGN KEY (id_ordem_compra_gado) REFERENCES kelmo_pec.ordem_compra_gado (id_ordem_compra_gado)
);
CREATE INDEX ix_lote_abate_data ON kelmo_pec.lote_abate (data);
CREATE INDEX ix_lote_abate_ordem ON kelmo_pec.lote_abate (id_ordem_compra_gado);

CREATE TABLE kelmo_pec.lote_abate_curral (
  id_lote_abate_curral INTEGER NOT NULL PRIMARY KEY,
  id_lote_abate INTEGER NOT NULL,
  numero_curral INTEGER NOT NULL,
  quantidade INTEGER NOT NULL,
  quantidade_morto INTEGER NOT NULL,
  quantidade_emergencia INTEGER NOT NULL
  , FOREIGN KEY (id_lote_abate) REFERENCES kelmo_pec.lote_abate (id_lote_abate)
);
CREATE INDEX ix_lac_lote ON kelmo_pec.lote_abate_curral (id_lote_abate);

CREATE TABLE kelmo_pec.gta (
  id_gta INTEGER NOT NULL PRIMARY KEY,
  id_lote_abate INTEGER NOT NULL,
  numero_gta INTEGER NOT NULL,
  serie VARCHAR(5),
  quantidade INTEGER
  , FOREIGN KEY (id_lote_abate) REFERENCES kelmo_pec.lote_abate (id_lote_abate)
);
CREATE INDEX ix_gta_lote ON kelmo_pec.gta (id_lote_abate, numero_gta);

CREATE TABLE kelmo_pec.carcaca_pesagem (
  id_carcaca_pesagem INTEGER NOT NULL PRIMARY KEY,
  id_lote_abate INTEGER NOT NULL,
  id_classificacao_pesagem INTEGER NOT NULL,
  sequencia_carcaca INTEGER NOT NULL,
  peso1 NUMBER(15,3) NOT NULL,
  peso2 NUMBER(15,3) NOT NULL,
  data_pesagem DATE
  , FOREIGN KEY (id_lote_abate) REFERENCES kelmo_pec.lote_abate (id_lote_abate)
  , FOREIGN KEY (id_classificacao_pesagem) REFERENCES kelmo_pec.classificacao_pesagem (id_classificacao_pesagem)
);
-- Slaughter map: the carcasses of a lot come in order of weighing
-- classification, so the map sums them per lot and classification straight
-- from this index; lookups by lot alone use it as well.
CREATE INDEX ix_carcaca_lote ON kelmo_pec.carcaca_pesagem (id_lote_abate, id_classificacao_pesagem);
CREATE INDEX ix_carcaca_classif ON kelmo_pec.carcaca_pesagem (id_classificacao_pesagem);

CREATE TABLE kelmo_pec.pesagem_desossa (
  id_pesagem_desossa INTEGER NOT NULL PRIMARY KEY,
  id_lote_entrada INTEGER NOT NULL,
  data DATE NOT NULL,
  peso NUMBER(15,3)
  , FOREIGN KEY (id_lote_entrada) REFERENCES kelmo_pcp.lote_entrada (id_lote_entrada)
);
CREATE INDEX ix_desossa_lote ON kelmo_pec.pesagem_desossa (id_lote_entrada);

-- ---------------------------------------------------------------- kelmo_ven
CREATE TABLE kelmo_ven.entidade (
  id_entidade INTEGER NOT NULL PRIMARY KEY,
  nome VARCHAR(100) NOT NULL,
  cnpj_cpf VARCHAR(18),
  cidade VARCHAR(60),
  uf VARCHAR(2),
  id_pais INTEGER
  , FOREIGN KEY (id_pais) REFERENCES kelmo_fis.pais (id_pais)
);

CREATE TABLE kelmo_ven.linha (
  sequencial_linha INTEGER NOT NULL PRIMARY KEY,
  codigo_linha VARCHAR(10) NOT NULL UNIQUE,
  descricao VARCHAR(60) NOT NULL
);

CREATE TABLE kelmo_ven.categoria_sif (
  id_categoria_sif INTEGER NOT NULL PRIMARY KEY,
  descricao VARCHAR(100) NOT NULL
);

CREATE VIEW kelmo_ven.v_categoria_sif AS
  SELECT c.id_categoria_sif, c.descricao FROM kelmo_ven.categoria_sif c;

CREATE TABLE kelmo_ven.produto (
  sequencial_produto INTEGER NOT NULL PRIMARY KEY,
  codigo_produto VARCHAR(20),
  codigo_material INTEGER,
  descricao VARCHAR(100) NOT NULL,
  data_criacao DATE,
  sequencial_linha INTEGER,
  codigo_grupo_pcp INTEGER,
  id_inspecao_federal INTEGER,
  id_categoria_sif INTEGER,
  comestivel INTEGER,
  tipo_classificacao VARCHAR(3),
  movimentacao_producao VARCHAR(1)
  , FOREIGN KEY (codigo_material) REFERENCES kelmo_mat.material (codigo_material)
  , FOREIGN KEY (sequencial_linha) REFERENCES kelmo_ven.linha (sequencial_linha)
  , FOREIGN KEY (codigo_grupo_pcp) REFERENCES kelmo_pcp.grupo (codigo_grupo)
  , FOREIGN KEY (id_inspecao_federal) REFERENCES kelmo_pec.inspecao_federal (id_inspecao_federal)
  , FOREIGN KEY (id_categoria_sif) REFERENCES kelmo_ven.categoria_sif (id_categoria_sif)
);
CREATE INDEX ix_produto_codigo ON kelmo_ven.produto (codigo_produto);
CREATE INDEX ix_produto_material ON kelmo_ven.produto (codigo_material);
CREATE INDEX ix_produto_inspecao ON kelmo_ven.produto (id_inspecao_federal);
CREATE INDEX ix_produto_categoria ON kelmo_ven.produto (id_categoria_sif);

CREATE TABLE kelmo_ven.recepcao_produto (
  id_recepcao_produto INTEGER NOT NULL PRIMARY KEY,
  codigo_empresa INTEGER NOT NULL,
  id_entidade INTEGER NOT NULL,
  tipo_recepcao VARCHAR(1) NOT NULL,
  data_recepcao DATE NOT NULL,
  data_encerramento DATE
  , FOREIGN KEY (codigo_empresa) REFERENCES kelmo_fis.empresa (codigo_empresa)
  , FOREIGN KEY (id_entidade) REFERENCES kelmo_ven.entidade (id_entidade)
);
CREATE INDEX ix_recepcao_data ON kelmo_ven.recepcao_produto (codigo_empresa, data_recepcao);
CREATE INDEX ix_recepcao_entidade ON kelmo_ven.recepcao_produto (id_entidade);

CREATE TABLE kelmo_ven.item_recepcao_produto (
  id_item_recepcao_produto INTEGER NOT NULL PRIMARY KEY,
  id_recepcao_produto INTEGER NOT NULL,
  sequencial_produto INTEGER NOT NULL,
  numero_caixa INTEGER,
  peso NUMBER(15,3)
  , FOREIGN KEY (id_recepcao_produto) REFERENCES kelmo_ven.recepcao_produto (id_recepcao_produto)
  , FOREIGN KEY (sequencial_produto) REFERENCES kelmo_ven.produto (sequencial_produto)
);
CREATE INDEX ix_irp_recepcao ON kelmo_ven.item_recepcao_produto (id_recepcao_produto);
CREATE INDEX ix_irp_produto ON kelmo_ven.item_recepcao_produto (sequencial_produto);
CREATE INDEX ix_irp_caixa ON kelmo_ven.item_recepcao_produto (numero_caixa);

CREATE TABLE kelmo_ven.categoria_pedido (
  sequencial_categoria_pedido INTEGER NOT NULL PRIMARY KEY,
  descricao VARCHAR(60) NOT NULL,
  operacao VARCHAR(1)
);

CREATE TABLE kelmo_ven.pedido (
  sequencial_pedido INTEGER NOT NULL PRIMARY KEY,
  codigo_empresa INTEGER NOT NULL,
  codigo_cliente INTEGER NOT NULL,
  sequencial_categoria_pedido INTEGER,
  situacao VARCHAR(1) NOT NULL,
  origem VARCHAR(1),
  data_pedido DATE,
  data_faturamento DATE
  , FOREIGN KEY (codigo_empresa) REFERENCES kelmo_fis.empresa (codigo_empresa)
  , FOREIGN KEY (codigo_cliente) REFERENCES kelmo_fin.cliente (codigo_cliente)
  , FOREIGN KEY (sequencial_categoria_pedido) REFERENCES kelmo_ven.categoria_pedido (sequencial_categoria_pedido)
);
CREATE INDEX ix_pedido_faturamento ON kelmo_ven.pedido (codigo_empresa, data_faturamento);
CREATE INDEX ix_pedido_cliente ON kelmo_ven.pedido (codigo_cliente);

CREATE TABLE kelmo_ven.item_pedido (
  sequencial_item_pedido INTEGER NOT NULL PRIMARY KEY,
  sequencial_pedido INTEGER NOT NULL,
  sequencial_produto INTEGER NOT NULL,
  quantidade INTEGER,
  quantidade_peso NUMBER(15,3)
  , FOREIGN KEY (sequencial_pedido) REFERENCES kelmo_ven.pedido (sequencial_pedido)
  , FOREIGN KEY (sequencial_produto) REFERENCES kelmo_ven.produto (sequencial_produto)
);
CREATE INDEX ix_item_pedido_pedido ON kelmo_ven.item_pedido (sequencial_pedido);
CREATE INDEX ix_item_pedido_produto ON kelmo_ven.item_pedido (sequencial_produto);

CREATE TABLE kelmo_ven.ordem_venda (
  id_ordem_venda INTEGER NOT NULL PRIMARY KEY,
  codigo_empresa INTEGER,
  pais_destino INTEGER
  , FOREIGN KEY (pais_destino) REFERENCES kelmo_fis.pais (id_pais)
);

CREATE TABLE kelmo_ven.invoice (
  id_invoice INTEGER NOT NULL PRIMARY KEY,
  id_ordem_venda INTEGER,
  numero_invoice VARCHAR(20)
  , FOREIGN KEY (id_ordem_venda) REFERENCES kelmo_ven.ordem_venda (id_ordem_venda)
);
CREATE INDEX ix_invoice_ordem ON kelmo_ven.invoice (id_ordem_venda);

CREATE TABLE kelmo_ven.container (
  id_container INTEGER NOT NULL PRIMARY KEY,
  sequencial_pedido INTEGER NOT NULL,
  id_invoice INTEGER,
  numero_container VARCHAR(20)
  , FOREIGN KEY (sequencial_pedido) REFERENCES kelmo_ven.pedido (sequencial_pedido)
  , FOREIGN KEY (id_invoice) REFERENCES kelmo_ven.invoice (id_invoice)
);
CREATE INDEX ix_container_pedido ON kelmo_ven.container (sequencial_pedido);
CREATE INDEX ix_container_invoice ON kelmo_ven.container (id_invoice);

CREATE TABLE kelmo_ven.boletim_ocorrencia_dev (
  id_boletim_ocorrencia_dev INTEGER NOT NULL PRIMARY KEY,
  sequencial_nota_entrada INTEGER,
  sequencial_pedido INTEGER,
  codigo_cliente INTEGER
  , FOREIGN KEY (sequencial_nota_entrada) REFERENCES kelmo_mat.nota_entrada (sequencial_nota_entrada)
  , FOREIGN KEY (sequencial_pedido) REFERENCES kelmo_ven.pedido (sequencial_pedido)
  , FOREIGN KEY (codigo_cliente) REFERENCES kelmo_fin.cliente (codigo_cliente)
);
CREATE INDEX ix_bo_nota ON kelmo_ven.boletim_ocorrencia_dev (sequencial_nota_entrada);
CREATE INDEX ix_bo_pedido ON kelmo_ven.boletim_ocorrencia_dev (sequencial_pedido);

CREATE TABLE kelmo_ven.lote_devolucao (
  id_lote_devolucao INTEGER NOT NULL PRIMARY KEY,
  id_boletim_ocorrencia_dev INTEGER NOT NULL
  , FOREIGN KEY (id_boletim_ocorrencia_dev) REFERENCES kelmo_ven.boletim_ocorrencia_dev (id_boletim_ocorrencia_dev)
);
CREATE INDEX ix_lote_dev_bo ON kelmo_ven.lote_devolucao (id_boletim_ocorrencia_dev);

CREATE TABLE kelmo_ven.item_lote_devolucao (
  id_item_lote_devolucao INTEGER NOT NULL PRIMARY KEY,
  id_lote_devolucao INTEGER NOT NULL,
  sequencial_produto INTEGER NOT NULL,
  peso NUMBER(15,3)
  , FOREIGN KEY (id_lote_devolucao) REFERENCES kelmo_ven.lote_devolucao (id_lote_devolucao)
  , FOREIGN KEY (sequencial_produto) REFERENCES kelmo_ven.produto (sequencial_produto)
);
CREATE INDEX ix_ild_lote ON kelmo_ven.item_lote_devolucao (id_lote_devolucao);

CREATE TABLE kelmo_ven.conta_corrente_produto (
  id_conta_corrente_produto INTEGER NOT NULL PRIMARY KEY,
  sequencial_produto INTEGER NOT NULL,
  conta_corrente_estoque INTEGER,
  id_tabela_pcp INTEGER,
  tipo_movimento VARCHAR(3),
  data_saldo DATE NOT NULL,
  quantidade NUMBER(15,3)
  , FOREIGN KEY (sequencial_produto) REFERENCES kelmo_ven.produto (sequencial_produto)
  , FOREIGN KEY (conta_corrente_estoque) REFERENCES kelmo_mat.conta_corrente_estoque (sequencial_material)
  , FOREIGN KEY (id_tabela_pcp) REFERENCES kelmo_pcp.tabela_pcp (id_tabela_pcp)
);
CREATE INDEX ix_ccp_estoque ON kelmo_ven.conta_corrente_produto (conta_corrente_estoque);
CREATE INDEX ix_ccp_data ON kelmo_ven.conta_corrente_produto (data_saldo);

-- kelmo_ven.mapa_sif_ded063_tmp, the stock map's work table, is private to
-- each database session as well (see kelmo.kelmo_session above).

-- ---------------------------------------------------------------- kelmo_pcp
CREATE TABLE kelmo_pcp.linha_producao (
  id_linha_producao INTEGER NOT NULL PRIMARY KEY,
  codigo_empresa INTEGER NOT NULL,
  descricao VARCHAR(60) NOT NULL,
  tipo_processo VARCHAR(1) NOT NULL
  , FOREIGN KEY (codigo_empresa) REFERENCES kelmo_fis.empresa (codigo_empresa)
);
CREATE INDEX ix_linha_prod_empresa ON kelmo_pcp.linha_producao (codigo_empresa);

CREATE TABLE kelmo_pcp.usuario_linha_producao (
  usuario VARCHAR(30) NOT NULL,
  id_linha_producao INTEGER NOT NULL,
  PRIMARY KEY (usuario, id_linha_producao)
  , FOREIGN KEY (id_linha_producao) REFERENCES kelmo_pcp.linha_producao (id_linha_producao)
  , FOREIGN KEY (usuario) REFERENCES kelmo.usuario (usuario)
);
CREATE INDEX ix_ulp_linha ON kelmo_pcp.usuario_linha_producao (id_linha_producao);

CREATE TABLE kelmo_pcp.local_producao (
  id_local_producao INTEGER NOT NULL PRIMARY KEY,
  codigo_empresa INTEGER,
  descricao VARCHAR(60) NOT NULL
);

CREATE TABLE kelmo_pcp.familia (
  codigo_familia INTEGER NOT NULL PRIMARY KEY,
  descricao VARCHAR(60) NOT NULL,
  ativo INTEGER NOT NULL
);

CREATE TABLE kelmo_pcp.grupo (
  codigo_grupo INTEGER NOT NULL PRIMARY KEY,
  descricao VARCHAR(60) NOT NULL,
  apuracao_rendimento VARCHAR(1)
);

CREATE TABLE kelmo_pcp.parametro_lote (
  codigo_empresa INTEGER NOT NULL,
  numero_lote INTEGER NOT NULL,
  descricao VARCHAR(60) NOT NULL,
  sobra_producao INTEGER,
  PRIMARY KEY (codigo_empresa, numero_lote)
);

CREATE TABLE kelmo_pcp.processo (
  id_processo INTEGER NOT NULL PRIMARY KEY,
  descricao VARCHAR(60) NOT NULL
);

CREATE TABLE kelmo_pcp.tabela_pcp (
  id_tabela_pcp INTEGER NOT NULL PRIMARY KEY,
  codigo_empresa INTEGER NOT NULL,
  descricao VARCHAR(100),
  id_linha_producao INTEGER,
  codigo_familia INTEGER,
  id_processo INTEGER,
  operacao VARCHAR(1),
  origem VARCHAR(1),
  data_programacao DATE
  , FOREIGN KEY (id_linha_producao) REFERENCES kelmo_pcp.linha_producao (id_linha_producao)
  , FOREIGN KEY (codigo_familia) REFERENCES kelmo_pcp.familia (codigo_familia)
  , FOREIGN KEY (id_processo) REFERENCES kelmo_pcp.processo (id_processo)
);
CREATE INDEX ix_tabela_pcp_data ON kelmo_pcp.tabela_pcp (codigo_empresa, data_programacao);
CREATE INDEX ix_tabela_pcp_linha ON kelmo_pcp.tabela_pcp (id_linha_producao);

CREATE TABLE kelmo_pcp.item_tabela_pcp (
  id_item_tabela_pcp INTEGER NOT NULL PRIMARY KEY,
  id_tabela_pcp INTEGER NOT NULL,
  codigo_empresa INTEGER,
  sequencial_produto INTEGER NOT NULL,
  id_ordem_venda INTEGER,
  quantidade_programada NUMBER(15,3),
  quantidade_produzida NUMBER(15,3)
  , FOREIGN KEY (id_tabela_pcp) REFERENCES kelmo_pcp.tabela_pcp (id_tabela_pcp)
  , FOREIGN KEY (sequencial_produto) REFERENCES kelmo_ven.produto (sequencial_produto)
  , FOREIGN KEY (id_ordem_venda) REFERENCES kelmo_ven.ordem_venda (id_ordem_venda)
);
CREATE INDEX ix_item_pcp_tabela ON kelmo_pcp.item_tabela_pcp (id_tabela_pcp);
CREATE INDEX ix_item_pcp_produto ON kelmo_pcp.item_tabela_pcp (sequencial_produto);

CREATE TABLE kelmo_pcp.lote_entrada (
  id_lote_entrada INTEGER NOT NULL PRIMARY KEY,
  codigo_empresa INTEGER NOT NULL,
  sequencial_produto INTEGER NOT NULL,
  numero_lote INTEGER,
  id_tabela_pcp INTEGER,
  id_item_tabela_pcp INTEGER,
  id_local_producao INTEGER,
  numero_caixa INTEGER,
  especie_movimento VARCHAR(3) NOT NULL,
  codigo_sif INTEGER,
  producao INTEGER NOT NULL,
  item_pedido_lote_armazenagem INTEGER,
  data_producao DATE,
  data_etiqueta DATE,
  data_cancelamento DATE,
  peso NUMBER(15,3)
  , FOREIGN KEY (codigo_empresa, numero_lote) REFERENCES kelmo_pcp.parametro_lote (codigo_empresa, numero_lote)
  , FOREIGN KEY (id_tabela_pcp) REFERENCES kelmo_pcp.tabela_pcp (id_tabela_pcp)
  , FOREIGN KEY (id_item_tabela_pcp) REFERENCES kelmo_pcp.item_tabela_pcp (id_item_tabela_pcp)
  , FOREIGN KEY (id_local_producao) REFERENCES kelmo_pcp.local_producao (id_local_producao)
  , FOREIGN KEY (sequencial_produto) REFERENCES kelmo_ven.produto (sequencial_produto)
);
CREATE INDEX ix_lote_entrada_producao ON kelmo_pcp.lote_entrada (codigo_empresa, data_producao);
CREATE INDEX ix_lote_entrada_caixa ON kelmo_pcp.lote_entrada (numero_caixa, especie_movimento);
CREATE INDEX ix_lote_entrada_tabela ON kelmo_pcp.lote_entrada (id_tabela_pcp);
CREATE INDEX ix_lote_entrada_produto ON kelmo_pcp.lote_entrada (sequencial_produto);

CREATE TABLE kelmo_pcp.pesagem_produto (
  id_pesagem_produto INTEGER NOT NULL PRIMARY KEY,
  codigo_empresa INTEGER NOT NULL,
  sequencial_produto INTEGER NOT NULL,
  id_linha_producao INTEGER,
  numero_lote INTEGER,
  data_movimento DATE NOT NULL,
  data_estorno DATE,
  peso NUMBER(15,3),
  codigo_familia INTEGER
  , FOREIGN KEY (id_linha_producao) REFERENCES kelmo_pcp.linha_producao (id_linha_producao)
  , FOREIGN KEY (sequencial_produto) REFERENCES kelmo_ven.produto (sequencial_produto)
);
CREATE INDEX ix_pesagem_produto_data ON kelmo_pcp.pesagem_produto (codigo_empresa, data_movimento);
CREATE INDEX ix_pesagem_produto_produto ON kelmo_pcp.pesagem_produto (sequencial_produto);

-- ---------------------------------------------------------------- production map
-- The yield family of a weighing is pesagem_produto.codigo_familia (above).
-- The map reads lots and weighings by day whatever their own company (the
-- company is the production line's). Lots are added up per production day
-- and product in the order of their index. Weighings are added up per day
-- (the day of data_movimento) through an index on that day followed by every
-- column the map reads:
--   ix_pesagem_produto_dia ON kelmo_pcp.pesagem_produto ({day(data_movimento)},
--     sequencial_produto, id_linha_producao, numero_lote, codigo_empresa,
--     codigo_familia, data_movimento, data_estorno, peso)
-- The day is an expression of each engine's own (TRUNC on the ERP's server),
-- so the demo writer (demo_production.cpp) creates that index per engine. The
-- index below serves plain date-range reads of weighings.
CREATE INDEX ix_lote_entrada_data ON kelmo_pcp.lote_entrada (data_producao, sequencial_produto);
CREATE INDEX ix_pesagem_produto_mov ON kelmo_pcp.pesagem_produto (codigo_empresa, data_movimento, sequencial_produto, id_linha_producao, numero_lote, codigo_familia, data_estorno, peso);

-- ---------------------------------------------------------------- receipt maps
-- Every received item looks up the latest "REC" entry lot of its box. This
-- index holds the lot id and its SIF code beside the box, so one probe read
-- backwards from the box's last REC entry gives the latest lot's SIF from the
-- index alone.
CREATE INDEX ix_lote_entrada_rec ON kelmo_pcp.lote_entrada (numero_caixa, especie_movimento, id_lote_entrada, codigo_sif);
