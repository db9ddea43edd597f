#pragma once
// The product verification listing ("Listagem de Produtos - Inconsistências
// no Cadastro Categoria/Grupo SIF", section 8): finished products with their
// SIF category and SIF group, from the product catalogue alone. Two stored
// statements, swapped in before each run: sql/verificacao.sql (plain) and,
// with "SIF em Branco" ticked, sql/verificacao_branco.sql (also the products
// whose SIF group is blank).
#include "MapDefinition.h"

namespace ded::maps {

// The statement of this press: the listing with blank SIF groups when
// ckSifBr is ticked, the plain one otherwise.
QStringList verificationStatement(const QStringList &plain, const report::MapParams &p);

// Binds CODIGO_INSP (NumSIFProd) and CODIGO_CATEGORIA (NumCategoriaProd).
void bindVerification(db::Query &q, const report::MapParams &p);

MapDefinition verificationMap();

} // namespace ded::maps
