-- Product verification listing, plain (Q_MAPA_VerificaProdSint): finished
-- products (material type 'P', situation 'D') with their SIF category and
-- SIF group, from the product catalogue alone (no company, no period).
-- The group and category filters compare the column with itself when their
-- code is 0 (inner joins: a product without a valid group or category never
-- appears here). Order: description, then product code (as text), then the
-- product key; empty values last on every engine.
-- The listing with blank SIF groups is verificacao_branco.sql; the section
-- swaps the two texts before each run.
select prod.sequencial_produto as sequencial_produto,
       prod.codigo_produto as codigo_produto,
       prod.descricao as desc_prod,
       'DESBLOQUEADO' as situacao,
       cat.id_categoria_sif as id_categoria_sif,
       cat.descricao as desc_cat_sif,
       insp.codigo_inspecao as codigo_inspecao,
       insp.descricao as desc_insp_sif,
       prod.data_criacao as data_criacao,
       case when prod.comestivel = 1 then 'SIM' else 'NÃO' end as comestivel
  from kelmo_ven.produto prod
  join kelmo_ven.v_categoria_sif cat on cat.id_categoria_sif = prod.id_categoria_sif
  join kelmo_pec.inspecao_federal insp on insp.id_inspecao_federal = prod.id_inspecao_federal
  join kelmo_mat.v_material mat on mat.codigo_material = prod.codigo_material
 where mat.tipo_material = 'P'
   and mat.situacao = 'D'
   and (:codigo_insp = 0 or insp.codigo_inspecao = cast(:codigo_insp as integer))
   and (:codigo_categoria = 0 or cat.id_categoria_sif = cast(:codigo_categoria as integer))
/* Clausula ORDER BY */
order by desc_prod nulls last, codigo_produto nulls last, sequencial_produto
