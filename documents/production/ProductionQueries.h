#pragma once

// The statements of the recipe and production order windows and of the
// production logic: the lists, the recipe with its ingredients, the order's
// header, its recipes, realisation and linked documents. Every value goes
// as a bound parameter.

#include <QString>

namespace kel::production {

// ---- recipes

// The recipe list: RE with its warehouse, product and the product's unit,
// by the list's :FILTER on the recipe's or the product's name.
QString RecipeListSql();
// The recipe editor's row (:RECORD_ID) with the product's and the
// warehouse's names.
QString RecipeSql();
// The ingredients of :X_RE with their goods, symbol, unit and warehouse,
// in the order they were added.
QString IngredientsSql();
QString InsertIngredientSql();  // :X_RE, :X_TOWAR, :X_MAGAZYN, :ILOSC
QString UpdateIngredientSql();  // :X_TOWAR, :X_MAGAZYN, :ILOSC, :OLD_ID
QString DeleteIngredientSql();  // :OLD_ID
QString DeleteRecipeSql();      // :ID
// A production order of one unit of the recipe's product, dated today;
// :NR, :X_UZYTKOWNIK, :IMIENAZWISKO, :X_RE. Returns its ID.
QString InsertOrderFromRecipeSql();

// ---- production orders

// The order list by :FILTER on the remarks, the product's name and symbol.
QString OrderListSql();
QString DeleteOrderSql();  // :ID
// The order window's header row (:ID) with the product's name and unit.
QString OrderHeaderSql();
QString TouchOrderSql();  // MODIFY_DATE of the order :ID
// The recipes of the product :X_TOWAR.
QString ProductRecipesSql();
// The product's name and unit (:ID).
QString ProductSql();
// Per ingredient of the order :ZP: the goods, symbol, unit, quantity per
// unit, what the order needs ("Do wydania"), what its issues took from the
// ingredient's warehouse ("Wydano"), the warehouse and its stock now.
QString RealisationSql();
// The order's receipts and issues (:ZP) with their shown numbers.
QString OrderReceiptsSql();
QString OrderIssuesSql();
// The related documents of the order window (:DOC_ID).
QString OrderRelatedDocumentsSql();
// 1 when the order (:ZP) has a receipt or an issue.
QString OrderHasDocumentsSql();
// What is still to issue per goods item and warehouse of the order (:ZP)
// at the moment :AT, with the stock before that moment, the goods' unit
// and VAT rate; only what has something left and stock to take it from,
// by warehouse in the order the recipe names them, then by ingredient.
QString IssueNeedsSql();
// What is still to issue per goods item and warehouse of the order (:ZP),
// whatever the stock: X_TOWAR, X_MAGAZYN, POZOSTALO.
QString IssueRemainderSql();
// The order's quantity and price, the recipe's warehouse, the quantity
// of the product the issues make (the least over the ingredients of what
// was issued of it from its warehouse by what one unit takes), the value
// of the issues and whether the order has a receipt already (:ZP).
QString ReceiptBasisSql();
// An internal issue (subtype 1) of the order's run: :IDX, :NR, :U (user),
// :N (the user's name), :D (date), :M (warehouse). Returns its ID.
QString InsertIssueSql();
QString LinkIssueSql();  // :ZP, :WZ
// The lines of the run's issues from bound arrays (:WZ, :T goods, :Q
// quantity, :J unit and :V VAT rate with 0 for none, :K and :S the
// batch's kind and line), numbered within their issue in the order of the
// arrays. Returns their IDs in that order.
QString InsertIssueLinesSql();
// An internal receipt (subtype 1, not numbered, in the home currency)
// dated now: :NR, :U, :N, :M (warehouse). Returns its ID.
QString InsertReceiptSql();
QString LinkReceiptSql();  // :ZP, :PZ
// The receipt's only line: :PZ, the goods :T with its unit, :C price, :Q
// quantity.
QString InsertReceiptLineSql();

} // namespace kel::production
