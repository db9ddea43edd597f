-- International sales map (Q_RelMapaVendInt): net weight exported per SIF
-- category, SIF group (federal inspection record), edibility and destination
-- country, with the selected company's SIF number as origin.
--
-- Day rows (b):
--   * shipped orders (s): invoiced orders of the period (situation :sit_ped),
--     joined to every container that names them, the container's invoice, its
--     sales order and the sales order's destination country; s keeps one row
--     per order and country with the number of its containers, and the items
--     count once per container (an order in two containers counts twice).
--     Origin-'R' orders always count; the others only when their order
--     category's operation is not :sit_op (those belong to the interstate
--     map; an order without category counts here). Both kinds add their
--     items' weight and are read in one pass; the day rows are grouped per
--     kind (ramo), so that each kind's edibility text is decided from its own
--     products before the kinds meet;
--   * returns of customers registered as 'EX' for orders invoiced in the
--     period subtract the returned weight, under the country of the
--     customer's entity (empty when that country is not in the country
--     table). Plain joins: the planner starts from the returns or from the
--     orders of the period, whichever its statistics find smaller.
-- The shipped order set is a grouped subquery so that every engine starts
-- from the orders of the period (the date index), not from the small tables.
-- An order without origin code counts as an ordinary one (coalesce to ' ').
-- The country filter compares the joined country: every country when :pais
-- is '0', else the country whose code :pais holds (a whole number, checked
-- before binding). A sales order without destination country, or with one
-- missing from the country table, never passes; hence inner joins there.
-- The filters are written so that the planner sees "is not null" once the
-- value is known. The rows carry the product's category and inspection record
-- ids (1:1 with the category and the inspection code) through every
-- grouping; the inspection record and the category are joined to the few
-- result rows at the end, where their filters apply, so only products with
-- both count. Keeping the texts out of the groupings keeps them small.
-- Company permission is asked once per company row, not once
-- per order row. Codes bound as floating-point numbers are cast to integers
-- so that PostgreSQL compares the integer columns directly; codes are whole
-- numbers.
--
-- Then: net weight per day, category, inspection record and country (d), a
-- negative day becomes 0; the days are added per category, inspection
-- record, country and edibility, dated with the latest day (f). Every row
-- gets the SIF number of company :codigo_empresa (empty when there is none).
-- The period: from :data_inicial up to, not including, :data_final_excl.
-- Order: empty values last on every engine; edibility breaks ties.
select f.data_faturamento as data_faturamento,
       cat.id_categoria_sif as id_categoria_sif,
       cat.descricao as descricao,
       insp.codigo_inspecao as codigo_inspecao,
       insp.descricao as desc_sif,
       f.pais_desc as pais_desc,
       (select e.sif
          from kelmo_fis.empresa e
         where e.codigo_empresa = cast(:codigo_empresa as integer)) as sif,
       f.comestivel as comestivel,
       f.quantidade as quantidade
  from (select max(d.data_faturamento) as data_faturamento,
               d.id_categoria_sif,
               d.id_inspecao_federal,
               d.pais_desc,
               d.comestivel,
               sum(d.quantidade) as quantidade
          from (select b.data_faturamento,
                       b.id_categoria_sif,
                       b.id_inspecao_federal,
                       b.pais_desc,
                       max(b.comestivel) as comestivel,
                       case when sum(b.peso) < 0 then 0 else sum(b.peso) end as quantidade
                  from (select s.data_faturamento,
                               prod.id_categoria_sif,
                               prod.id_inspecao_federal,
                               s.pais_desc,
                               case when max(prod.comestivel) = 1 then 'SIM' else 'NÃO' end as comestivel,
                               sum(ip.quantidade_peso * s.containers) as peso
                          from (select p.sequencial_pedido,
                                       p.data_faturamento,
                                       pais.descricao as pais_desc,
                                       case when coalesce(p.origem, ' ') = 'R' then 3 else 1 end as ramo,
                                       count(*) as containers
                                  from kelmo_ven.pedido p
                                  join kelmo_fis.empresa emp
                                    on emp.codigo_empresa = p.codigo_empresa
                                   and {fn KELMO.PERMISSAO_EMPRESA(emp.codigo_empresa)} = :emp_permissao
                                  join kelmo_ven.container c on c.sequencial_pedido = p.sequencial_pedido
                                  join kelmo_ven.invoice i on i.id_invoice = c.id_invoice
                                  join kelmo_ven.ordem_venda ov on ov.id_ordem_venda = i.id_ordem_venda
                                  join kelmo_fis.pais pais on pais.id_pais = ov.pais_destino
                                  left join kelmo_ven.categoria_pedido cp
                                    on cp.sequencial_categoria_pedido = p.sequencial_categoria_pedido
                                 where p.situacao = :sit_ped
                                   and (:codigo_empresa = 0 or p.codigo_empresa = cast(:codigo_empresa as integer))
                                   and p.data_faturamento >= :data_inicial and p.data_faturamento < :data_final_excl
                                   and (:pais = '0' and pais.id_pais is not null or pais.id_pais = cast(:pais as integer))
                                   and (coalesce(p.origem, ' ') = 'R' or cp.operacao is null or cp.operacao <> :sit_op)
                                 group by p.sequencial_pedido, p.data_faturamento, pais.descricao,
                                          case when coalesce(p.origem, ' ') = 'R' then 3 else 1 end) s
                          join kelmo_ven.item_pedido ip on ip.sequencial_pedido = s.sequencial_pedido
                          join kelmo_ven.produto prod on prod.sequencial_produto = ip.sequencial_produto
                         group by s.data_faturamento, prod.id_categoria_sif, prod.id_inspecao_federal, s.pais_desc, s.ramo
                        union all
                        select p.data_faturamento,
                               prod.id_categoria_sif,
                               prod.id_inspecao_federal,
                               pais.descricao as pais_desc,
                               case when max(prod.comestivel) = 1 then 'SIM' else 'NÃO' end as comestivel,
                               -sum(ild.peso) as peso
                          from kelmo_ven.pedido p
                          join kelmo_fis.empresa emp
                            on emp.codigo_empresa = p.codigo_empresa
                           and {fn KELMO.PERMISSAO_EMPRESA(emp.codigo_empresa)} = :emp_permissao
                          join kelmo_ven.boletim_ocorrencia_dev bo on bo.sequencial_pedido = p.sequencial_pedido
                          join kelmo_ven.lote_devolucao ld on ld.id_boletim_ocorrencia_dev = bo.id_boletim_ocorrencia_dev
                          join kelmo_ven.item_lote_devolucao ild on ild.id_lote_devolucao = ld.id_lote_devolucao
                          join kelmo_ven.produto prod on prod.sequencial_produto = ild.sequencial_produto
                          join kelmo_fin.cliente cl on cl.codigo_cliente = bo.codigo_cliente
                          join kelmo_ven.entidade ent on ent.id_entidade = cl.id_entidade
                          left join kelmo_fis.pais pais on pais.id_pais = ent.id_pais
                         where p.situacao = :sit_ped
                           and coalesce(p.origem, ' ') <> 'R'
                           and (:codigo_empresa = 0 or p.codigo_empresa = cast(:codigo_empresa as integer))
                           and p.data_faturamento >= :data_inicial and p.data_faturamento < :data_final_excl
                           and cl.uf = 'EX'
                           and (:pais = '0' and ent.id_pais is not null or ent.id_pais = cast(:pais as integer))
                         group by p.data_faturamento, prod.id_categoria_sif, prod.id_inspecao_federal, pais.descricao) b
                 group by b.data_faturamento, b.id_categoria_sif, b.id_inspecao_federal, b.pais_desc) d
         group by d.id_categoria_sif, d.id_inspecao_federal, d.pais_desc, d.comestivel) f
  join kelmo_pec.inspecao_federal insp on insp.id_inspecao_federal = f.id_inspecao_federal
  join kelmo_ven.v_categoria_sif cat on cat.id_categoria_sif = f.id_categoria_sif
 where (:codigo_insp = 0 or insp.codigo_inspecao = cast(:codigo_insp as integer))
   and (:codigo_categoria = 0 or cat.id_categoria_sif = cast(:codigo_categoria as integer))
/* Clausula ORDER BY */
order by id_categoria_sif nulls last, codigo_inspecao nulls last, pais_desc nulls last, comestivel nulls last
