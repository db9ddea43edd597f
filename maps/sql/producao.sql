-- Production map (Q_RelMapaProd): kilograms produced per SIF category and SIF
-- group in the period, with the leftover part beside it, from production
-- lots and product weighings; plus by-products from the source that
-- :tipo_producao picks (0 "Automática": stock-ledger entries, 1 "Manual":
-- produced quantities of production-order items), counted only for category
-- and SIF-group pairs without lot or weighing production in the period.
--
-- Optional filters stand in named sections, /*NAME(I)*/ ... /*NAME(F)*/,
-- switched off and on by the section rewrite of the database layer before
-- each run (an off section is a comment; its parameters are gone). Sections
-- hold no comments and no other sections. Names in use: NRO_LOTE, TABELA,
-- GRUPO, FAMILIA, FAMILIA_REND, LINHA, LINHA_PRODUCAO, LINHA_PRODUCAO_NAO,
-- INSP_CODIGO_NAO, and CODIGO_INSPECAO, CATEGORIA_SIF (always on).
-- Lists of codes come from KELMO.CLAUSULA_IN: key 1 production lines to
-- list, key 2 SIF groups not to list, key 3 production lines not to list.
--
-- The user's line grant compares the login in the ERP's stored case (upper,
-- as the ERP's own database reports it). The SIF-group and category filters
-- compare the column with itself when their code is 0, so a product whose
-- category has no row never passes, whatever the filter.
-- The user's line grant and the company's permission are tested in
-- subqueries that do not depend on the row (the line's company is the
-- chosen one), so the session's user and the permission routine are asked
-- once per run, not once per movement.
-- How the rows are read: a plant weighs thousands of boxes a day of a few
-- dozen products, so every engine must walk the period's movements once, in
-- the order of an index, and join the reference tables to far fewer rows.
--  * Lots are joined to their lot parameter and order item as they are read
--    (by production day and product, the order of their index) and added
--    up per production day and product, with the day of their earliest
--    label. Their production order (operation, line, yield family) is
--    tested against the list of the run's orders, built once ("+ 0" keeps
--    SQLite from walking lots by order).
--  * Weighings are first added up per day, product, line, lot and company,
--    in the order of the index on the weighing's day, and only those sums
--    meet the line and lot tables (the yield family, when chosen, is tested
--    on each weighing, which the index also holds). A weighing counts only
--    with its lot parameter: one without a lot number, or with a number the
--    company has no parameter for, is left out (its leftover flag, when the
--    parameter has none, counts as 0). The parameter is outer-joined and its
--    absence tested in a CASE, which PostgreSQL estimates as it does the
--    outer join; as an inner join on the two-column key it expected ten
--    day sums where 44,000 come, and took a year a half longer in nested loops.
--    The period is tested on the weighing's day, which bounds the walk on
--    that index: the bounds are whole days (midnight to midnight), so the
--    day is in the period exactly when the movement is.
--  * Both are then added up per day and product (latest site, earliest label
--    day). The products the GRUPO, FAMILIA, LINHA, SIF-group and category
--    filters leave are listed once (produtos) with their category, SIF group
--    and edibility, and one number per printed group (the smallest of its
--    products); the day sums meet that list and are added up per day and
--    group, then per group, and only the group rows meet their descriptions.
-- Figures: production rows are summed per day (latest site, earliest label
-- day of that day), then per category, SIF group and edibility (latest
-- production day, latest of those label days).
-- The period: from :data_inicial up to, not including, :data_final_excl.
with lotes_pesagens as (
  select max(le.id_local_producao) as id_local_producao,
         le.data_producao as dia,
         {day(min(le.data_etiqueta))} as dia_etiqueta,
         le.sequencial_produto as sequencial_produto,
         sum(le.peso) as peso,
         sum(case when pl.sobra_producao = 1 then le.peso else 0 end) as peso_sobra
    from kelmo_pcp.lote_entrada le
    join kelmo_pcp.parametro_lote pl
      on pl.codigo_empresa = le.codigo_empresa and pl.numero_lote = le.numero_lote
    join kelmo_pcp.item_tabela_pcp it on it.id_item_tabela_pcp = le.id_item_tabela_pcp
   where le.data_producao >= :data_inicial and le.data_producao < :data_final_excl
     and le.producao = 1
     and le.especie_movimento = :especie_movimento
     and le.item_pedido_lote_armazenagem is null
     and (le.data_cancelamento is null
          or {day(le.data_cancelamento)} > {day(le.data_producao)}
          or exists (select 1 from kelmo_pec.pesagem_desossa pd
                      where pd.id_lote_entrada = le.id_lote_entrada))
     and le.id_tabela_pcp + 0 in
         (select op.id_tabela_pcp
            from kelmo_pcp.tabela_pcp op
            left join kelmo_pcp.familia fr on fr.codigo_familia = op.codigo_familia
            join kelmo_pcp.linha_producao lp on lp.id_linha_producao = op.id_linha_producao
           where op.operacao = :operacao
             and lp.codigo_empresa = cast(:codigo_empresa as integer)
             and lp.id_linha_producao in (select u.id_linha_producao from kelmo_pcp.usuario_linha_producao u
                                           where u.usuario = upper(trim({user})))
             /*FAMILIA_REND(I)*/ and fr.codigo_familia = :CODIGO_FAMILIA_REND /*FAMILIA_REND(F)*/
             /*LINHA_PRODUCAO(I)*/ and lp.id_linha_producao in (select ci.numero from kelmo.clausula_in ci where ci.chave = 1) /*LINHA_PRODUCAO(F)*/
             /*LINHA_PRODUCAO_NAO(I)*/ and lp.id_linha_producao not in (select ci.numero from kelmo.clausula_in ci where ci.chave = 3 and ci.numero is not null) /*LINHA_PRODUCAO_NAO(F)*/
         )
     and exists (select 1 from kelmo_fis.empresa e
                  where e.codigo_empresa = cast(:codigo_empresa as integer)
                    and {fn KELMO.PERMISSAO_EMPRESA(e.codigo_empresa)} = 1)
     /*NRO_LOTE(I)*/ and pl.numero_lote = :P_NUMERO_LOTE /*NRO_LOTE(F)*/
     /*TABELA(I)*/ and le.id_tabela_pcp = :ID_TABELA_PCP /*TABELA(F)*/
   group by le.data_producao, le.sequencial_produto
  union all
  select cast(null as integer) as id_local_producao,
         pp.dia as dia,
         pp.dia as dia_etiqueta,
         pp.sequencial_produto as sequencial_produto,
         pp.peso as peso,
         case when coalesce(pl.sobra_producao, 0) = 1 then pp.peso else 0 end as peso_sobra
    from (select p.codigo_empresa, p.sequencial_produto, p.id_linha_producao, p.numero_lote,
                 {day(p.data_movimento)} as dia, sum(p.peso) as peso
            from kelmo_pcp.pesagem_produto p
           where {day(p.data_movimento)} >= :data_inicial and {day(p.data_movimento)} < :data_final_excl
             and (p.data_estorno is null or {day(p.data_estorno)} > p.data_movimento)
             /*FAMILIA_REND(I)*/ and p.codigo_familia = :CODIGO_FAMILIA_REND /*FAMILIA_REND(F)*/
           group by {day(p.data_movimento)}, p.sequencial_produto, p.id_linha_producao, p.numero_lote,
                    p.codigo_empresa) pp
    left join kelmo_pcp.parametro_lote pl
      on pl.codigo_empresa = pp.codigo_empresa and pl.numero_lote = pp.numero_lote
    join kelmo_pcp.linha_producao lp on lp.id_linha_producao = pp.id_linha_producao
   where case when pl.numero_lote is null then 0 else 1 end <> 0
     and lp.codigo_empresa = cast(:codigo_empresa as integer)
     and lp.id_linha_producao in (select u.id_linha_producao from kelmo_pcp.usuario_linha_producao u
                                   where u.usuario = upper(trim({user})))
     and exists (select 1 from kelmo_fis.empresa e
                  where e.codigo_empresa = cast(:codigo_empresa as integer)
                    and {fn KELMO.PERMISSAO_EMPRESA(e.codigo_empresa)} = 1)
     /*NRO_LOTE(I)*/ and pl.numero_lote = :P_NUMERO_LOTE /*NRO_LOTE(F)*/
     /*FAMILIA_REND(I)*/ and exists (select 1 from kelmo_pcp.familia fr where fr.codigo_familia = :CODIGO_FAMILIA_REND) /*FAMILIA_REND(F)*/
     /*LINHA_PRODUCAO(I)*/ and lp.id_linha_producao in (select ci.numero from kelmo.clausula_in ci where ci.chave = 1) /*LINHA_PRODUCAO(F)*/
     /*LINHA_PRODUCAO_NAO(I)*/ and lp.id_linha_producao not in (select ci.numero from kelmo.clausula_in ci where ci.chave = 3 and ci.numero is not null) /*LINHA_PRODUCAO_NAO(F)*/
),
-- The products the filters leave, each with its category, SIF group and
-- edibility, and one number per such group (its smallest product), so that
-- the movements are added up per day and group on two narrow keys and the
-- descriptions are met by the few group rows only.
produtos as (
  select k.sequencial_produto, k.id_categoria_sif, k.descricao, k.codigo_inspecao, k.desc_sif, k.comestivel,
         min(k.sequencial_produto) over (partition by k.id_categoria_sif, k.descricao, k.codigo_inspecao,
                                                      k.desc_sif, k.comestivel) as grupo
    from (select pr.sequencial_produto,
                 tmp.id_categoria_sif as id_categoria_sif,
                 tmp.descricao as descricao,
                 insp.codigo_inspecao as codigo_inspecao,
                 insp.descricao as desc_sif,
                 case when pr.comestivel = 1 then 'SIM' else 'NÃO' end as comestivel
            from kelmo_ven.produto pr
            join kelmo_mat.material m on m.codigo_material = pr.codigo_material
            join kelmo_ven.linha li on li.sequencial_linha = pr.sequencial_linha
            join kelmo_pec.inspecao_federal insp on insp.id_inspecao_federal = pr.id_inspecao_federal
            left join kelmo_ven.v_categoria_sif tmp on tmp.id_categoria_sif = pr.id_categoria_sif
           where 1 = 1
             /*GRUPO(I)*/ and m.codigo_grupo = :CODIGO_GRUPO /*GRUPO(F)*/
             /*FAMILIA(I)*/ and m.codigo_familia = :CODIGO_FAMILIA /*FAMILIA(F)*/
             /*LINHA(I)*/ and li.codigo_linha = :CODIGO_LINHA /*LINHA(F)*/
             /*INSP_CODIGO_NAO(I)*/ and insp.codigo_inspecao not in (select ci.numero from kelmo.clausula_in ci where ci.chave = 2 and ci.numero is not null) /*INSP_CODIGO_NAO(F)*/
             /*CODIGO_INSPECAO(I)*/ and insp.codigo_inspecao = case when :CODIGO_INSP = 0 then insp.codigo_inspecao else :CODIGO_INSP end /*CODIGO_INSPECAO(F)*/
             /*CATEGORIA_SIF(I)*/ and tmp.id_categoria_sif = case when :CODIGO_CATEGORIA = 0 then tmp.id_categoria_sif else :CODIGO_CATEGORIA end /*CATEGORIA_SIF(F)*/
         ) k
),
-- Production per day and group (latest site, earliest label day), then per
-- group (latest day, latest of those label days), with its descriptions.
producao_dia as (
  select x.dia, x.sequencial_produto,
         max(x.id_local_producao) as id_local_producao,
         min(x.dia_etiqueta) as dia_etiqueta,
         sum(x.peso) as peso, sum(x.peso_sobra) as peso_sobra
    from lotes_pesagens x
   group by x.dia, x.sequencial_produto
),
producao_grupo_dia as (
  select d.dia, k.grupo,
         max(d.id_local_producao) as id_local_producao,
         min(d.dia_etiqueta) as dia_etiqueta,
         sum(d.peso) as peso, sum(d.peso_sobra) as peso_sobra
    from producao_dia d
    join produtos k on k.sequencial_produto = d.sequencial_produto
   group by d.dia, k.grupo
),
producao as (
  select g.id_local_producao, g.dia, g.dia_etiqueta, g.peso, g.peso_sobra,
         k.id_categoria_sif, k.descricao, k.codigo_inspecao, k.desc_sif, k.comestivel
    from (select d.grupo, max(d.id_local_producao) as id_local_producao, max(d.dia) as dia,
                 max(d.dia_etiqueta) as dia_etiqueta, sum(d.peso) as peso, sum(d.peso_sobra) as peso_sobra
            from producao_grupo_dia d
           group by d.grupo) g
    join produtos k on k.sequencial_produto = g.grupo
),
-- By-products, one row per movement. "Automática": entries ("E") of the
-- stock ledger, (a) linked to a product account entry of the same product
-- made for a production order, dated by that entry (the period is tested on
-- the entry's day alone: a ledger row of 31 May whose entry is of 15 June
-- counts in June), or (b) linked to none,
-- for offal and by-products (MIU, SUB), dated by the ledger; the product's
-- group calculates its yield by hand ("M"). A ledger entry counts once
-- (its first product entry by day and id; its first product by id).
-- "Manual": produced quantities of production-order items of hand-moved
-- products or of orders from by-products ("B"), dated by the order's day.
-- They are added up per day and group before the groups with production are
-- left out, so that no engine repeats the movements once per group.
subprodutos_mov as (
  select a.dia, a.sequencial_produto, a.peso
    from (select {day(ccp.data_saldo)} as dia,
                 pr.sequencial_produto as sequencial_produto,
                 coalesce(cc.quantidade, 0) as peso,
                 row_number() over (partition by cc.sequencial_material
                                    order by ccp.data_saldo, ccp.id_conta_corrente_produto) as n
            from kelmo_mat.v_conta_corrente_estoque cc
            join kelmo_ven.conta_corrente_produto ccp
              on ccp.conta_corrente_estoque = cc.sequencial_material
            join kelmo_ven.produto pr
              on pr.sequencial_produto = ccp.sequencial_produto and pr.codigo_material = cc.codigo_material
            join kelmo_pcp.grupo g on g.codigo_grupo = pr.codigo_grupo_pcp
            join kelmo_pcp.tabela_pcp op on op.id_tabela_pcp = ccp.id_tabela_pcp
            left join kelmo_pcp.familia fr on fr.codigo_familia = op.codigo_familia
            left join kelmo_ven.linha li on li.sequencial_linha = pr.sequencial_linha
           where :tipo_producao = 0
             and cc.operacao = 'E'
             and cc.codigo_empresa = cast(:codigo_empresa as integer)
             and ccp.data_saldo >= :data_inicial and ccp.data_saldo < :data_final_excl
             and g.apuracao_rendimento = 'M'
             /*LINHA(I)*/ and li.codigo_linha = :CODIGO_LINHA /*LINHA(F)*/
             /*LINHA_PRODUCAO(I)*/ and coalesce(op.id_linha_producao, 0) in (select ul.id_linha_producao from kelmo_pcp.usuario_linha_producao ul join kelmo_pcp.linha_producao lx on lx.id_linha_producao = ul.id_linha_producao where ul.usuario = upper(trim({user})) and lx.codigo_empresa = cast(:codigo_empresa as integer) and ul.id_linha_producao in (select ci.numero from kelmo.clausula_in ci where ci.chave = 1)) /*LINHA_PRODUCAO(F)*/
             /*LINHA_PRODUCAO_NAO(I)*/ and coalesce(op.id_linha_producao, 0) not in (select ul.id_linha_producao from kelmo_pcp.usuario_linha_producao ul join kelmo_pcp.linha_producao lx on lx.id_linha_producao = ul.id_linha_producao where ul.usuario = upper(trim({user})) and lx.codigo_empresa = cast(:codigo_empresa as integer) and ul.id_linha_producao in (select ci.numero from kelmo.clausula_in ci where ci.chave = 3)) /*LINHA_PRODUCAO_NAO(F)*/
          union all
          select {day(cc.data_saldo)} as dia,
                 pr.sequencial_produto as sequencial_produto,
                 coalesce(cc.quantidade, 0) as peso,
                 row_number() over (partition by cc.sequencial_material
                                    order by pr.sequencial_produto) as n
            from kelmo_mat.v_conta_corrente_estoque cc
            join kelmo_ven.produto pr on pr.codigo_material = cc.codigo_material
            join kelmo_pcp.grupo g on g.codigo_grupo = pr.codigo_grupo_pcp
            left join kelmo_ven.linha li on li.sequencial_linha = pr.sequencial_linha
           where :tipo_producao = 0
             and cc.operacao = 'E'
             and cc.codigo_empresa = cast(:codigo_empresa as integer)
             and cc.data_saldo >= :data_inicial and cc.data_saldo < :data_final_excl
             and pr.tipo_classificacao in ('MIU', 'SUB')
             and g.apuracao_rendimento = 'M'
             and not exists (select 1 from kelmo_ven.conta_corrente_produto x
                              where x.conta_corrente_estoque = cc.sequencial_material)
             /*LINHA(I)*/ and li.codigo_linha = :CODIGO_LINHA /*LINHA(F)*/
         ) a
   where a.n <= 1
  union all
  select {day(t.data_programacao)} as dia,
         pr.sequencial_produto as sequencial_produto,
         i.quantidade_produzida as peso
    from kelmo_pcp.item_tabela_pcp i
    join kelmo_pcp.tabela_pcp t on t.id_tabela_pcp = i.id_tabela_pcp
    left join kelmo_pcp.processo pc on pc.id_processo = t.id_processo
    join kelmo_ven.produto pr on pr.sequencial_produto = i.sequencial_produto
    left join kelmo_ven.linha li on li.sequencial_linha = pr.sequencial_linha
   where :tipo_producao = 1
     and (pr.movimentacao_producao = 'M' or t.origem = 'B')
     and t.data_programacao >= :data_inicial and t.data_programacao < :data_final_excl
     and coalesce(i.quantidade_produzida, 0) <> 0
     and i.codigo_empresa = cast(:codigo_empresa as integer)
     /*LINHA(I)*/ and li.codigo_linha = :CODIGO_LINHA /*LINHA(F)*/
),
subprodutos as (
  select s.dia, s.peso,
         tmp.id_categoria_sif as id_categoria_sif,
         tmp.descricao as descricao,
         insp.codigo_inspecao as codigo_inspecao,
         insp.descricao as desc_sif,
         case when pr.comestivel = 1 then 'SIM' else 'NÃO' end as comestivel
    from subprodutos_mov s
    join kelmo_ven.produto pr on pr.sequencial_produto = s.sequencial_produto
    join kelmo_pec.inspecao_federal insp on insp.id_inspecao_federal = pr.id_inspecao_federal
    left join kelmo_ven.v_categoria_sif tmp on tmp.id_categoria_sif = pr.id_categoria_sif
   where 1 = 1
     /*INSP_CODIGO_NAO(I)*/ and insp.codigo_inspecao not in (select ci.numero from kelmo.clausula_in ci where ci.chave = 2 and ci.numero is not null) /*INSP_CODIGO_NAO(F)*/
     /*CODIGO_INSPECAO(I)*/ and insp.codigo_inspecao = case when :CODIGO_INSP = 0 then insp.codigo_inspecao else :CODIGO_INSP end /*CODIGO_INSPECAO(F)*/
     /*CATEGORIA_SIF(I)*/ and tmp.id_categoria_sif = case when :CODIGO_CATEGORIA = 0 then tmp.id_categoria_sif else :CODIGO_CATEGORIA end /*CATEGORIA_SIF(F)*/
)
select max(t.id_local_producao) as id_local_producao,
       max(t.dia) as data_producao,
       max(t.dia_etiqueta) as data_etiqueta,
       t.id_categoria_sif as id_categoria_sif,
       t.descricao as descricao,
       t.codigo_inspecao as codigo_inspecao,
       t.desc_sif as desc_sif,
       t.comestivel as comestivel,
       sum(t.peso) as quantidade,
       sum(t.peso_sobra) as peso_sobra
  from (select p.id_local_producao, p.dia, p.dia_etiqueta,
               p.id_categoria_sif, p.descricao, p.codigo_inspecao, p.desc_sif, p.comestivel,
               p.peso, p.peso_sobra
          from producao p
        union all
        select cast(null as integer), b.dia, b.dia,
               b.id_categoria_sif, b.descricao, b.codigo_inspecao, b.desc_sif, b.comestivel,
               b.peso, 0
          from (select s.dia, s.id_categoria_sif, s.descricao, s.codigo_inspecao, s.desc_sif, s.comestivel,
                       sum(s.peso) as peso
                  from subprodutos s
                 group by s.dia, s.id_categoria_sif, s.descricao, s.codigo_inspecao, s.desc_sif, s.comestivel) b
         where not exists (select 1 from producao p
                            where p.id_categoria_sif = b.id_categoria_sif
                              and p.codigo_inspecao = b.codigo_inspecao)) t
 group by t.id_categoria_sif, t.descricao, t.codigo_inspecao, t.desc_sif, t.comestivel
 order by id_categoria_sif nulls last, codigo_inspecao nulls last, comestivel nulls last
