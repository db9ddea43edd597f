-- Slaughter map (Q_RelMapaAbate): per day, the slaughter lots of a company
-- and line with GTA, municipality of origin, category, head, carcass weight
-- and dead animals.
--
-- The period's lots are reduced to one row per lot first (l: the lot's day,
-- sequence and order, its carcass weight and greatest category, its head and
-- dead from the pens), grouped by the lot's own columns, so every engine
-- knows about how many rows come out (one per lot of the period) and joins
-- the orders, lines, GTA and receipts to them by hashing, not by rescanning
-- those per lot (which an estimate of one lot made PostgreSQL do). Within
-- it, cc sums the carcasses per lot and weighing classification, on numbers
-- only, reading the carcass index of (lot, classification) lot by lot; the
-- category is then worked out once per classification (k) and joined to
-- those sums, not to every carcass row. k is grouped so that SQLite keeps it
-- as a small table. A lot without pens is not listed (the pens' sums are
-- joined, not looked up).
-- Category test: REPLACE is case-sensitive on every engine (LIKE is not on
-- SQLite), and replacing by one character keeps the text non-empty.
-- Every lot row is repeated once per receipt key (property, order, owner)
-- of its purchase order, so a lot received from several properties shows
-- on each municipality's line with its full figures, and its weight counts
-- once per key when two keys share a municipality. rc gives one row per
-- key with its municipality (a property has one); grouped, it stays a
-- table of its own, which keeps SQLite from trying every property for
-- every lot.
-- GTA: the lot's greatest number (gt), and the series of one GTA of the lot
-- with that number (the smallest), looked up per printed row in the GTA
-- index of (lot, number).
-- The company and line codes (bound as floating-point numbers) are cast to
-- integers, so that PostgreSQL compares the integer columns directly and
-- estimates the filters from their statistics; both codes are whole
-- numbers. An order without a company matches only when every company is
-- asked for (code 0), which is what coalescing it to 0 would give.
-- The pens, GTA and receipt subqueries read only the lots (and their
-- purchase orders) of the period, so their cost follows the period, not the
-- size of the tables; the rows are the same as over the whole tables.
-- The period: from :data_inicial up to, not including, :data_final_excl.
-- Order: empty values last on every engine; the lot's id last, so that lots
-- equal in every key come in the same order on every engine.
select l.data as data,
       max(l.sequencia) as sequencia,
       rc.cidade as cidade,
       max(l.sexo) as sexo,
       max(l.quantidade) as quantidade,
       sum(l.peso_total) as peso_total,
       max(l.qt_morto) as qt_morto,
       gt.numero_gta as numero_gta,
       (select min(g.serie)
          from kelmo_pec.gta g
         where g.id_lote_abate = l.id_lote_abate and g.numero_gta = gt.numero_gta) as serie
  from (select la.id_lote_abate, la.data, la.sequencia, la.id_ordem_compra_gado,
               max(k.sexo) as sexo,
               sum(cc.peso) as peso_total,
               lac.quantidade as quantidade,
               lac.qt_morto as qt_morto
          from kelmo_pec.lote_abate la
          join (select c.id_lote_abate, c.id_classificacao_pesagem,
                       sum(c.peso1 + c.peso2) as peso
                  from kelmo_pec.carcaca_pesagem c
                 where c.id_lote_abate in (select lp.id_lote_abate
                                             from kelmo_pec.lote_abate lp
                                            where lp.data >= :data_inicial and lp.data < :data_final_excl)
                 group by c.id_lote_abate, c.id_classificacao_pesagem) cc
            on cc.id_lote_abate = la.id_lote_abate
          join (select p.id_classificacao_pesagem,
                       max(case
                             when replace(e.descricao, 'PORCO', '#') <> e.descricao
                               or replace(e.descricao, 'PORCA', '#') <> e.descricao
                               or replace(e.descricao, 'SUINO', '#') <> e.descricao then
                               case e.sexo when 'F' then 'SUINO FÊMEA' when 'M' then 'SUINO MACHO' end
                             else
                               case e.sexo when 'F' then 'BOVINO FÊMEA' when 'M' then 'BOVINO MACHO' end
                           end) as sexo
                  from kelmo_pec.classificacao_pesagem p
                  join kelmo_pec.especie_gado e on e.id_especie_gado = p.id_especie_gado
                 group by p.id_classificacao_pesagem) k
            on k.id_classificacao_pesagem = cc.id_classificacao_pesagem
          join (select lc.id_lote_abate,
                       sum(lc.quantidade) as quantidade,
                       sum(lc.quantidade_morto + lc.quantidade_emergencia) as qt_morto
                  from kelmo_pec.lote_abate_curral lc
                 where lc.id_lote_abate in (select lp.id_lote_abate
                                              from kelmo_pec.lote_abate lp
                                             where lp.data >= :data_inicial and lp.data < :data_final_excl)
                 group by lc.id_lote_abate) lac
            on lac.id_lote_abate = la.id_lote_abate
         where la.data >= :data_inicial and la.data < :data_final_excl
         group by la.id_lote_abate, la.data, la.sequencia, la.id_ordem_compra_gado, lac.quantidade, lac.qt_morto) l
  join kelmo_pec.ordem_compra_gado ocg on ocg.id_ordem_compra_gado = l.id_ordem_compra_gado
  join kelmo_pcp.linha_producao lo
    on lo.id_linha_producao = ocg.id_linha_producao and lo.tipo_processo = 'M'
  join kelmo_ven.entidade ent on ent.id_entidade = ocg.id_entidade_acessor
  left join (select g.id_lote_abate, max(g.numero_gta) as numero_gta
               from kelmo_pec.lote_abate lg
               join kelmo_pec.gta g on g.id_lote_abate = lg.id_lote_abate
              where lg.data >= :data_inicial and lg.data < :data_final_excl
              group by g.id_lote_abate) gt
    on gt.id_lote_abate = l.id_lote_abate
  join (select r.id_ordem_compra_gado,
                        cd.descricao || ' - ' || cd.uf as cidade
          from kelmo_pec.recebimento_gado r
          join kelmo_pec.propriedade_rural pr on pr.id_propriedade_rural = r.id_propriedade_rural
          join kelmo_fin.cep cp on cp.cep = pr.cep
          join kelmo_fin.cidade cd on cd.id_cidade = cp.codigo_cidade
         where r.id_ordem_compra_gado in (select lr.id_ordem_compra_gado
                                             from kelmo_pec.lote_abate lr
                                            where lr.data >= :data_inicial and lr.data < :data_final_excl)
         group by r.id_propriedade_rural, r.id_ordem_compra_gado, r.id_entidade_proprietario,
                  cd.descricao, cd.uf) rc
    on rc.id_ordem_compra_gado = ocg.id_ordem_compra_gado
 where (:codigo_empresa = 0 or ocg.codigo_empresa = cast(:codigo_empresa as integer))
   and (:id_linha_producao = 0 or lo.id_linha_producao = cast(:id_linha_producao as integer))
 group by l.id_lote_abate, l.data, rc.cidade, gt.numero_gta
/* Clausula ORDER BY */
order by DATA nulls last, sequencia nulls last, cidade nulls last, sexo nulls last, l.id_lote_abate
