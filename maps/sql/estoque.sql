-- Stock map (Q_RelMapaEst): the work table that the stock step filled from
-- the open production, receipt and sales statements of the same press (one
-- row per source row, sales negated), summed per day, SIF category and SIF
-- group. The texts of a key are taken as their largest value (a source may
-- describe the same key differently); a negative net weight shows as 0.
-- The work table is the session's own (see db/Dialect.h): other users'
-- rows are never read. Every key of the order is a grouping key, so the
-- order is total; empty values last on every engine.
select t.data as data,
       t.id_categoria_sif as id_categoria_sif,
       max(t.descricao) as descricao,
       t.codigo_inspecao as codigo_inspecao,
       max(t.descricao_sif) as descricao_sif,
       max(t.comestivel) as comestivel,
       case when sum(t.peso) < 0 then 0 else sum(t.peso) end as peso
  from kelmo_ven.mapa_sif_ded063_tmp t
 group by t.data, t.id_categoria_sif, t.codigo_inspecao
/* Clausula ORDER BY */
order by data nulls last, id_categoria_sif nulls last, codigo_inspecao nulls last
