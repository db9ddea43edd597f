-- Interstate sales map (Q_RelMapaVendEst): net weight sold per SIF category,
-- SIF group (federal inspection record), edibility and the customer's state.
--
-- Day rows (b), one per movement kind:
--   * invoiced orders of the period (situation :sit_ped) without a container,
--     and container orders whose order category has operation :sit_op, add
--     their items' weight; the same orders with origin 'R' subtract it. These
--     four kinds are read in one pass over the orders (v): each order's sign
--     (origin) and whether a container names it (cx) are grouping keys, so
--     that the edibility text of each kind is decided from its own products
--     before the kinds meet. The items are first summed per day, product
--     category, inspection record id, state and kind; the category and the
--     inspection record (both 1:1 with the ids) are joined to those sums;
--   * returns whose entry invoice lies in the period subtract the returned
--     weight, grouped under the invoicing date of the order they return;
--     returns of customers registered as 'EX' and of origin-'R' orders are
--     left out.
-- An order without origin code counts as an ordinary sale (coalesce to ' ').
-- Only products with both an inspection record and a SIF category count
-- (the filters compare the joined codes), hence inner joins.
-- The destination: the entity's state equals :uf, or, when :uf is '0', any
-- state; an entity without state never matches. Text comparisons are exact
-- (case included) on every engine. The filter is written so that the planner
-- sees "uf is not null" once the value is known (it estimates the rows well).
-- Company permission is asked once per company row, not once per order row.
-- Codes bound as floating-point numbers are cast to integers so that
-- PostgreSQL compares the integer columns directly; codes are whole numbers.
--
-- Then: net weight per day, category, inspection record and state (d), a
-- negative day becomes 0; the days are added per category, inspection
-- record, state and edibility, dated with the latest day.
-- The period: from :data_inicial up to, not including, :data_final_excl.
-- Order: empty values last on every engine; edibility breaks ties.
select max(d.data_faturamento) as data_faturamento,
       d.id_categoria_sif as id_categoria_sif,
       d.descricao as descricao,
       d.codigo_inspecao as codigo_inspecao,
       d.desc_sif as desc_sif,
       d.uf as uf,
       d.comestivel as comestivel,
       sum(d.quantidade) as quantidade
  from (select b.data_faturamento,
               b.id_categoria_sif,
               max(b.descricao) as descricao,
               b.codigo_inspecao,
               max(b.desc_sif) as desc_sif,
               b.uf,
               max(b.comestivel) as comestivel,
               case when sum(b.peso) < 0 then 0 else sum(b.peso) end as quantidade
          from (select v.data_faturamento,
                       cat.id_categoria_sif,
                       cat.descricao,
                       insp.codigo_inspecao,
                       insp.descricao as desc_sif,
                       v.uf,
                       case when v.comestivel_max = 1 then 'SIM' else 'NÃO' end as comestivel,
                       v.sinal * v.peso as peso
                  from (select p.data_faturamento,
                               prod.id_categoria_sif,
                               prod.id_inspecao_federal,
                               ent.uf,
                               case when coalesce(p.origem, ' ') = 'R' then -1 else 1 end as sinal,
                               case when cx.sequencial_pedido is null then 0 else 1 end as com_container,
                               max(prod.comestivel) as comestivel_max,
                               sum(ip.quantidade_peso) as peso
                          from kelmo_ven.pedido p
                          join kelmo_fis.empresa emp
                            on emp.codigo_empresa = p.codigo_empresa
                           and {fn KELMO.PERMISSAO_EMPRESA(emp.codigo_empresa)} = :emp_permissao
                          left join (select distinct sequencial_pedido from kelmo_ven.container) cx
                            on cx.sequencial_pedido = p.sequencial_pedido
                          left join kelmo_ven.categoria_pedido cp
                            on cp.sequencial_categoria_pedido = p.sequencial_categoria_pedido
                          join kelmo_ven.item_pedido ip on ip.sequencial_pedido = p.sequencial_pedido
                          join kelmo_ven.produto prod on prod.sequencial_produto = ip.sequencial_produto
                          join kelmo_fin.cliente cl on cl.codigo_cliente = p.codigo_cliente
                          join kelmo_ven.entidade ent on ent.id_entidade = cl.id_entidade
                         where p.situacao = :sit_ped
                           and (:codigo_empresa = 0 or p.codigo_empresa = cast(:codigo_empresa as integer))
                           and p.data_faturamento >= :data_inicial and p.data_faturamento < :data_final_excl
                           and (cx.sequencial_pedido is null or cp.operacao = :sit_op)
                           and (:uf = '0' and ent.uf is not null or ent.uf = :uf)
                         group by p.data_faturamento, prod.id_categoria_sif, prod.id_inspecao_federal, ent.uf,
                                  case when coalesce(p.origem, ' ') = 'R' then -1 else 1 end,
                                  case when cx.sequencial_pedido is null then 0 else 1 end) v
                  join kelmo_pec.inspecao_federal insp on insp.id_inspecao_federal = v.id_inspecao_federal
                  join kelmo_ven.v_categoria_sif cat on cat.id_categoria_sif = v.id_categoria_sif
                 where (:codigo_insp = 0 or insp.codigo_inspecao = cast(:codigo_insp as integer))
                   and (:codigo_categoria = 0 or cat.id_categoria_sif = cast(:codigo_categoria as integer))
                union all
                select p.data_faturamento,
                       cat.id_categoria_sif,
                       cat.descricao,
                       insp.codigo_inspecao,
                       insp.descricao as desc_sif,
                       ent.uf,
                       case when max(prod.comestivel) = 1 then 'SIM' else 'NÃO' end as comestivel,
                       -sum(ild.peso) as peso
                  from kelmo_mat.nota_entrada n
                  join kelmo_ven.boletim_ocorrencia_dev bo on bo.sequencial_nota_entrada = n.sequencial_nota_entrada
                  join kelmo_ven.pedido p on p.sequencial_pedido = bo.sequencial_pedido
                  join kelmo_fis.empresa emp
                    on emp.codigo_empresa = p.codigo_empresa
                   and {fn KELMO.PERMISSAO_EMPRESA(emp.codigo_empresa)} = :emp_permissao
                  join kelmo_ven.lote_devolucao ld on ld.id_boletim_ocorrencia_dev = bo.id_boletim_ocorrencia_dev
                  join kelmo_ven.item_lote_devolucao ild on ild.id_lote_devolucao = ld.id_lote_devolucao
                  join kelmo_ven.produto prod on prod.sequencial_produto = ild.sequencial_produto
                  join kelmo_pec.inspecao_federal insp on insp.id_inspecao_federal = prod.id_inspecao_federal
                  join kelmo_ven.v_categoria_sif cat on cat.id_categoria_sif = prod.id_categoria_sif
                  join kelmo_fin.cliente cl on cl.codigo_cliente = bo.codigo_cliente
                  join kelmo_ven.entidade ent on ent.id_entidade = cl.id_entidade
                 where n.data_entrada >= :data_inicial and n.data_entrada < :data_final_excl
                   and cl.uf <> 'EX'
                   and coalesce(p.origem, ' ') <> 'R'
                   and p.situacao = :sit_ped
                   and (:codigo_empresa = 0 or p.codigo_empresa = cast(:codigo_empresa as integer))
                   and (:codigo_insp = 0 or insp.codigo_inspecao = cast(:codigo_insp as integer))
                   and (:codigo_categoria = 0 or cat.id_categoria_sif = cast(:codigo_categoria as integer))
                   and (:uf = '0' and ent.uf is not null or ent.uf = :uf)
                 group by p.data_faturamento, cat.id_categoria_sif, cat.descricao, insp.codigo_inspecao,
                          insp.descricao, ent.uf) b
         group by b.data_faturamento, b.id_categoria_sif, b.codigo_inspecao, b.uf) d
 group by d.id_categoria_sif, d.descricao, d.codigo_inspecao, d.desc_sif, d.uf, d.comestivel
/* Clausula ORDER BY */
order by id_categoria_sif nulls last, codigo_inspecao nulls last, uf nulls last, comestivel nulls last
