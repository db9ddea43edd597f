-- Import receipt map (Q_RelMapaRecImp): the weight received in the period
-- from foreign senders (state code 'EX'), one row per SIF category,
-- inspection record, edibility, origin type, SIF of origin and the sender's
-- country, dated with the latest reception. A sender without a country, or
-- with one missing from the country table, is listed with an empty country.
--
-- The items of the chosen company, period, closing state and receipt type
-- are first summed per product, sender and SIF of origin of their box (a);
-- those sums are then grouped by the printed columns. Summing in two steps
-- gives the same weights and latest dates as summing every item per printed
-- line, while the per-item work stays on integer keys.
--
-- SIF of origin: the code of the box's "REC" entry lot with the highest id;
-- empty when the box has none (or the item no box). Each item reads it with
-- one probe of the box's REC lots in the lot index, newest first, taking the
-- first entry; the item rows (i) carry it into the first grouping. A probe
-- per item keeps the work in step with the period's items on both engines,
-- where a join would have PostgreSQL hash every REC lot it holds, whatever
-- the period.
-- Products without an inspection record or a category are never listed:
-- the SIF group filter compares the inspection code even when every group
-- is asked for, so the record is joined as required.
-- Codes of 0 mean every company, group or category. The codes (bound as
-- floating-point numbers) are cast to integers so that PostgreSQL compares
-- the integer columns directly and uses their indexes.
-- :todos1 = 0 lifts the closing-state filter, :todos2 = 0 the receipt-type
-- filter (both or neither state, all or none of the six types ticked).
-- Permission: worked out once per company, not once per item.
-- Only the receipts of foreign senders reach the items (and their SIF
-- probes): most of a plant's receipts are domestic.
-- The period: from :data_inicial up to, not including, :data_final_excl.
-- Order: category, inspection code, then the other columns so that equal
-- keys come in the same order on every engine; empty values last.
select max(a.data_recepcao) as data_recepcao,
       cat.id_categoria_sif as id_categoria_sif,
       cat.descricao as descricao,
       insp.codigo_inspecao as codigo_inspecao,
       insp.descricao as desc_sif,
       case when prod.comestivel = 1 then 'SIM' else 'NÃO' end as comestivel,
       'ESTABELECIMENTO ESTRANGEIRO' as tipo_procedencia,
       a.sif as sif,
       pais.descricao as pais,
       sum(a.quantidade) as quantidade
  from (select i.sequencial_produto as sequencial_produto,
               i.id_entidade as id_entidade,
               i.sif as sif,
               max(i.data_recepcao) as data_recepcao,
               sum(i.peso) as quantidade
          from (select irp.sequencial_produto as sequencial_produto,
                       rp.id_entidade as id_entidade,
                       rp.data_recepcao as data_recepcao,
                       irp.peso as peso,
                       (select le.codigo_sif
                          from kelmo_pcp.lote_entrada le
                         where le.numero_caixa = irp.numero_caixa
                           and le.especie_movimento = 'REC'
                         order by le.id_lote_entrada desc {first row}) as sif
                  from kelmo_ven.recepcao_produto rp
                  join kelmo_ven.item_recepcao_produto irp on irp.id_recepcao_produto = rp.id_recepcao_produto
                 where (:codigo_empresa = 0 or rp.codigo_empresa = cast(:codigo_empresa as integer))
                   and rp.id_entidade in (select ex.id_entidade from kelmo_ven.entidade ex where ex.uf = 'EX')
                   and rp.data_recepcao >= :data_inicial and rp.data_recepcao < :data_final_excl
                   and rp.codigo_empresa in (select e.codigo_empresa
                                               from kelmo_fis.empresa e
                                              where {fn KELMO.PERMISSAO_EMPRESA(e.codigo_empresa)} = 1)
                   and ((:abertos = 1 and rp.data_encerramento is null)
                        or (:encerrados = 1 and rp.data_encerramento is not null)
                        or :todos1 = 0)
                   and ((:transf_p = 1 and rp.tipo_recepcao = 'E')
                        or (:retorno_e = 1 and rp.tipo_recepcao = 'N')
                        or (:transf_t = 1 and rp.tipo_recepcao = 'X')
                        or (:comp_p = 1 and rp.tipo_recepcao = 'C')
                        or (:retorno_a = 1 and rp.tipo_recepcao = 'A')
                        or (:prod_r = 1 and rp.tipo_recepcao = 'R')
                        or :todos2 = 0)) i
         group by i.sequencial_produto, i.id_entidade, i.sif) a
  join kelmo_ven.entidade ent on ent.id_entidade = a.id_entidade
  join kelmo_ven.produto prod on prod.sequencial_produto = a.sequencial_produto
  join kelmo_pec.inspecao_federal insp on insp.id_inspecao_federal = prod.id_inspecao_federal
  join kelmo_ven.v_categoria_sif cat on cat.id_categoria_sif = prod.id_categoria_sif
  left join kelmo_fis.pais pais on pais.id_pais = ent.id_pais
 where ent.uf = 'EX'
   and (:codigo_insp = 0 or insp.codigo_inspecao = cast(:codigo_insp as integer))
   and (:codigo_categoria = 0 or cat.id_categoria_sif = cast(:codigo_categoria as integer))
 group by cat.id_categoria_sif, cat.descricao, insp.codigo_inspecao, insp.descricao,
          case when prod.comestivel = 1 then 'SIM' else 'NÃO' end, a.sif, pais.descricao
 order by id_categoria_sif nulls last, codigo_inspecao nulls last, sif nulls last,
          pais nulls last, comestivel nulls last
