-- Import receipt map (Q_RelMapaRecImp): the weight received in the period
-- from foreign senders (state code 'EX'), one row per SIF category,
-- inspection record, edibility, origin type, SIF of origin and the sender's
-- country, dated with the latest reception. A sender without a country, or
-- with one missing from the country table, is listed with an empty country.
--
-- Item level (i): one row per receipt item of the chosen company, SIF group,
-- category, period, closing state and receipt type, with the SIF code of
-- origin of its box. The per-day totals and the map's totals of the same
-- descriptive columns come out of one grouping: the sum of the days' sums is
-- the sum of the items, and the latest day's date is the latest date.
--
-- Products without an inspection record or a category are never listed:
-- the SIF group filter compares the inspection code even when every group
-- is asked for, so the record is joined as required.
-- Codes of 0 mean every company, group or category. The codes (bound as
-- floating-point numbers) are cast to integers so that PostgreSQL compares
-- the integer columns directly and uses their indexes.
-- :todos1 = 0 lifts the closing-state filter, :todos2 = 0 the receipt-type
-- filter (both or neither state, all or none of the six types ticked).
-- Permission: worked out once per company, not once per item.
-- SIF of origin: the code of the box's "REC" entry lot with the highest id;
-- empty when the box has none.
-- The period: from :data_inicial up to, not including, :data_final_excl.
-- Order: category, inspection code, then the other columns so that equal
-- keys come in the same order on every engine; empty values last.
select max(i.data_recepcao) as data_recepcao,
       i.id_categoria_sif as id_categoria_sif,
       i.descricao as descricao,
       i.codigo_inspecao as codigo_inspecao,
       i.desc_sif as desc_sif,
       i.comestivel as comestivel,
       i.tipo_procedencia as tipo_procedencia,
       i.sif as sif,
       i.pais as pais,
       sum(i.quantidade) as quantidade
  from (select rp.data_recepcao as data_recepcao,
               cat.id_categoria_sif as id_categoria_sif,
               cat.descricao as descricao,
               insp.codigo_inspecao as codigo_inspecao,
               insp.descricao as desc_sif,
               case when prod.comestivel = 1 then 'SIM' else 'NÃO' end as comestivel,
               'ESTABELECIMENTO ESTRANGEIRO' as tipo_procedencia,
               (select le.codigo_sif
                  from kelmo_pcp.lote_entrada le
                 where le.id_lote_entrada =
                       (select max(lr.id_lote_entrada)
                          from kelmo_pcp.lote_entrada lr
                         where lr.numero_caixa = irp.numero_caixa
                           and lr.especie_movimento = 'REC')) as sif,
               pais.descricao as pais,
               irp.peso as quantidade
          from kelmo_ven.recepcao_produto rp
          join kelmo_ven.item_recepcao_produto irp on irp.id_recepcao_produto = rp.id_recepcao_produto
          join kelmo_ven.produto prod on prod.sequencial_produto = irp.sequencial_produto
          join kelmo_pec.inspecao_federal insp on insp.id_inspecao_federal = prod.id_inspecao_federal
          join kelmo_ven.entidade ent on ent.id_entidade = rp.id_entidade
          join kelmo_ven.v_categoria_sif cat on cat.id_categoria_sif = prod.id_categoria_sif
          left join kelmo_fis.pais pais on pais.id_pais = ent.id_pais
         where ent.uf = 'EX'
           and (:codigo_empresa = 0 or rp.codigo_empresa = cast(:codigo_empresa as integer))
           and (:codigo_insp = 0 or insp.codigo_inspecao = cast(:codigo_insp as integer))
           and (:codigo_categoria = 0 or cat.id_categoria_sif = cast(:codigo_categoria as integer))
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
 group by i.id_categoria_sif, i.descricao, i.codigo_inspecao, i.desc_sif, i.comestivel,
          i.tipo_procedencia, i.sif, i.pais
 order by id_categoria_sif nulls last, codigo_inspecao nulls last, sif nulls last,
          pais nulls last, comestivel nulls last
