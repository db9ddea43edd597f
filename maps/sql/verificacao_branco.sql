-- Product verification listing with blank SIF groups
-- (Q_MAPA_VerificaProdTotal): the plain listing (verificacao.sql) united,
-- without duplicates, with the finished products of the same kind whose
-- inspection record is empty or matches no row of the inspection table: the
-- products whose weight no map would count. The two parts cannot share a
-- row (a product's record either matches an inspection row or none, and
-- every join is on a key, so each part lists a product once), so they are
-- put together as they come (union all): removing duplicates that cannot
-- exist cost a sort of every row. Those rows show the product's
-- own inspection id as the group and no group description; the SIF-group
-- filter does not apply to them, the category filter does. Product code
-- '9991' is never listed among them (a product without code is).
-- Order as the plain listing.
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
union all
select prod.sequencial_produto,
       prod.codigo_produto,
       prod.descricao,
       'DESBLOQUEADO',
       cat.id_categoria_sif,
       cat.descricao,
       prod.id_inspecao_federal,
       null,
       prod.data_criacao,
       case when prod.comestivel = 1 then 'SIM' else 'NÃO' end
  from kelmo_ven.produto prod
  join kelmo_ven.v_categoria_sif cat on cat.id_categoria_sif = prod.id_categoria_sif
  join kelmo_mat.v_material mat on mat.codigo_material = prod.codigo_material
 where mat.tipo_material = 'P'
   and mat.situacao = 'D'
   and not exists (select 1 from kelmo_pec.inspecao_federal i
                    where i.id_inspecao_federal = prod.id_inspecao_federal)
   and coalesce(prod.codigo_produto, ' ') <> '9991'
   and (:codigo_categoria = 0 or cat.id_categoria_sif = cast(:codigo_categoria as integer))
/* Clausula ORDER BY */
order by desc_prod nulls last, codigo_produto nulls last, sequencial_produto
