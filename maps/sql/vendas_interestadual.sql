-- Interstate sales map (Q_RelMapaVendEst): net weight sold per SIF category,
-- SIF group (federal inspection record), edibility and the customer's state.
--
-- Movement rows (b), one per order item or returned item, each with its kind
-- (tipo) and signed weight:
--   * invoiced orders of the period (situation :sit_ped) without a container
--     (tipo 0), and container orders whose order category has operation
--     :sit_op (tipo 1), add their items' weight; the same orders with origin
--     'R' (tipo 2 and 3) subtract it. Orders without and with a container
--     are read by two selects, so that the container is looked up once per
--     order (in the filter) and never per item;
--   * returns whose entry invoice lies in the period (tipo 4) subtract the
--     returned weight, dated with the invoicing date of the order they
--     return; returns of customers registered as 'EX' and of origin-'R'
--     orders are left out.
-- An order without origin code counts as an ordinary sale (coalesce to ' ').
-- The rows carry the product's category and inspection record ids (1:1 with
-- the category and the inspection code) through every grouping; the
-- inspection record and the category are joined to the few result rows at
-- the end, where their filters apply, so only products with both count.
-- The destination: the entity's state equals :uf, or, when :uf is '0', any
-- state; an entity without state never matches. Text comparisons are exact
-- (case included) on every engine. The filter is written so that the planner
-- sees "uf is not null" once the value is known (it estimates the rows well).
-- Company permission is asked once per company row, not once per order row.
-- Codes bound as floating-point numbers are cast to integers so that
-- PostgreSQL compares the integer columns directly; codes are whole numbers.
--
-- Then, in one grouping of the movement rows (d): the net weight per day,
-- category, inspection record and state, 0 when negative. A day is edible
-- ('SIM') when, for some kind, the largest edible flag of that kind's
-- products is 1: the flag is taken per kind (tipo) inside the day's group,
-- so that the movement rows need no grouping of their own. Last (f), the
-- days are added per category, inspection record, state and edibility,
-- dated with the latest day.
-- The period: from :data_inicial up to, not including, :data_final_excl.
-- Order: empty values last on every engine; edibility breaks ties.
select f.data_faturamento as data_faturamento,
       cat.id_categoria_sif as id_categoria_sif,
       cat.descricao as descricao,
       insp.codigo_inspecao as codigo_inspecao,
       insp.descricao as desc_sif,
       f.uf as uf,
       f.comestivel as comestivel,
       f.quantidade as quantidade
  from (select max(d.data_faturamento) as data_faturamento,
               d.id_categoria_sif,
               d.id_inspecao_federal,
               d.uf,
               d.comestivel,
               sum(d.quantidade) as quantidade
          from (select b.data_faturamento,
                       b.id_categoria_sif,
                       b.id_inspecao_federal,
                       b.uf,
                       case when max(case when b.tipo = 0 then b.comestivel end) = 1
                              or max(case when b.tipo = 1 then b.comestivel end) = 1
                              or max(case when b.tipo = 2 then b.comestivel end) = 1
                              or max(case when b.tipo = 3 then b.comestivel end) = 1
                              or max(case when b.tipo = 4 then b.comestivel end) = 1
                            then 'SIM' else 'NÃO' end as comestivel,
                       case when sum(b.peso) < 0 then 0 else sum(b.peso) end as quantidade
                  from (select p.data_faturamento,
                               prod.id_categoria_sif,
                               prod.id_inspecao_federal,
                               ent.uf,
                               case when coalesce(p.origem, ' ') = 'R' then 2 else 0 end as tipo,
                               prod.comestivel,
                               case when coalesce(p.origem, ' ') = 'R' then -ip.quantidade_peso
                                    else ip.quantidade_peso end as peso
                          from kelmo_ven.pedido p
                          join kelmo_fis.empresa emp
                            on emp.codigo_empresa = p.codigo_empresa
                           and {fn KELMO.PERMISSAO_EMPRESA(emp.codigo_empresa)} = :emp_permissao
                          join kelmo_ven.item_pedido ip on ip.sequencial_pedido = p.sequencial_pedido
                          join kelmo_ven.produto prod on prod.sequencial_produto = ip.sequencial_produto
                          join kelmo_fin.cliente cl on cl.codigo_cliente = p.codigo_cliente
                          join kelmo_ven.entidade ent on ent.id_entidade = cl.id_entidade
                         where p.situacao = :sit_ped
                           and (:codigo_empresa = 0 or p.codigo_empresa = cast(:codigo_empresa as integer))
                           and p.data_faturamento >= :data_inicial and p.data_faturamento < :data_final_excl
                           and not exists (select 1 from kelmo_ven.container c
                                            where c.sequencial_pedido = p.sequencial_pedido)
                           and (:uf = '0' and ent.uf is not null or ent.uf = :uf)
                        union all
                        select p.data_faturamento,
                               prod.id_categoria_sif,
                               prod.id_inspecao_federal,
                               ent.uf,
                               case when coalesce(p.origem, ' ') = 'R' then 3 else 1 end as tipo,
                               prod.comestivel,
                               case when coalesce(p.origem, ' ') = 'R' then -ip.quantidade_peso
                                    else ip.quantidade_peso end as peso
                          from kelmo_ven.pedido p
                          join kelmo_fis.empresa emp
                            on emp.codigo_empresa = p.codigo_empresa
                           and {fn KELMO.PERMISSAO_EMPRESA(emp.codigo_empresa)} = :emp_permissao
                          join kelmo_ven.categoria_pedido cp
                            on cp.sequencial_categoria_pedido = p.sequencial_categoria_pedido
                          join kelmo_ven.item_pedido ip on ip.sequencial_pedido = p.sequencial_pedido
                          join kelmo_ven.produto prod on prod.sequencial_produto = ip.sequencial_produto
                          join kelmo_fin.cliente cl on cl.codigo_cliente = p.codigo_cliente
                          join kelmo_ven.entidade ent on ent.id_entidade = cl.id_entidade
                         where p.situacao = :sit_ped
                           and (:codigo_empresa = 0 or p.codigo_empresa = cast(:codigo_empresa as integer))
                           and p.data_faturamento >= :data_inicial and p.data_faturamento < :data_final_excl
                           and cp.operacao = :sit_op
                           and exists (select 1 from kelmo_ven.container c
                                        where c.sequencial_pedido = p.sequencial_pedido)
                           and (:uf = '0' and ent.uf is not null or ent.uf = :uf)
                        union all
                        select p.data_faturamento,
                               prod.id_categoria_sif,
                               prod.id_inspecao_federal,
                               ent.uf,
                               4,
                               prod.comestivel,
                               -ild.peso
                          from kelmo_mat.nota_entrada n
                          join kelmo_ven.boletim_ocorrencia_dev bo on bo.sequencial_nota_entrada = n.sequencial_nota_entrada
                          join kelmo_ven.pedido p on p.sequencial_pedido = bo.sequencial_pedido
                          join kelmo_fis.empresa emp
                            on emp.codigo_empresa = p.codigo_empresa
                           and {fn KELMO.PERMISSAO_EMPRESA(emp.codigo_empresa)} = :emp_permissao
                          join kelmo_ven.lote_devolucao ld on ld.id_boletim_ocorrencia_dev = bo.id_boletim_ocorrencia_dev
                          join kelmo_ven.item_lote_devolucao ild on ild.id_lote_devolucao = ld.id_lote_devolucao
                          join kelmo_ven.produto prod on prod.sequencial_produto = ild.sequencial_produto
                          join kelmo_fin.cliente cl on cl.codigo_cliente = bo.codigo_cliente
                          join kelmo_ven.entidade ent on ent.id_entidade = cl.id_entidade
                         where n.data_entrada >= :data_inicial and n.data_entrada < :data_final_excl
                           and cl.uf <> 'EX'
                           and coalesce(p.origem, ' ') <> 'R'
                           and p.situacao = :sit_ped
                           and (:codigo_empresa = 0 or p.codigo_empresa = cast(:codigo_empresa as integer))
                           and (:uf = '0' and ent.uf is not null or ent.uf = :uf)) b
                 group by b.data_faturamento, b.id_categoria_sif, b.id_inspecao_federal, b.uf) d
         group by d.id_categoria_sif, d.id_inspecao_federal, d.uf, d.comestivel) f
  join kelmo_pec.inspecao_federal insp on insp.id_inspecao_federal = f.id_inspecao_federal
  join kelmo_ven.v_categoria_sif cat on cat.id_categoria_sif = f.id_categoria_sif
 where (:codigo_insp = 0 or insp.codigo_inspecao = cast(:codigo_insp as integer))
   and (:codigo_categoria = 0 or cat.id_categoria_sif = cast(:codigo_categoria as integer))
/* Clausula ORDER BY */
order by id_categoria_sif nulls last, codigo_inspecao nulls last, uf nulls last, comestivel nulls last
