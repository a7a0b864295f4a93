#pragma once

// The queries the goods windows share: the text filter of the goods list
// and the goods picker, the picker's list, and the collective codes with
// the look-up of a scanned code.

#include "core/vornIntegerDynArray.h"
#include "platform/base/Decimal.h"
#include "platform/db/Connection.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kel::goods {

// The text filter on the goods of alias Alias, with the list parameters
// :FILTER and :FILTER_WORDS. With FILTER_WORDS the text is wrapped in "%",
// every run of white space becomes "% %" and the text is split at the
// blanks: a row matches when its name matches every part, or its symbol
// does, or its barcode does (letter case ignored; the parts are never
// spread over the three). Without it the whole text must occur in one of
// them.
QString GoodsTextFilterSql(const QString& Alias = QStringLiteral("T"));
// The same filter over the given columns (expressions of the statement,
// never the user's text): a row matches when any of them matches.
QString FieldsTextFilterSql(const QStringList& Fields);
// The parts of the word filter as a text array: '%a%', '%b%' for "a b".
QString GoodsFilterPartsSql();

// The goods picker's list: every TOWAR column of the goods above the
// predefined rows that pass the text filter, the group (:GRUPA_ID, or all
// with :WSZYSTKIE), the hidden switch (:POKAZUKRYTYCH), leave out one goods
// item (:WITHOUT_ID, 0 for none) and, with :BEZ_NUMSEROW, the goods with
// serial numbers; ordered by name, then symbol. MatchedOnly limits it to
// the goods of :IDS (an integer array such as "{1,2}"), the form document
// windows give it when a scanned code fits several goods.
QString GoodsPickerSql(bool MatchedOnly = false);
// "{1,2,3}" for an :IDS parameter.
QString IdArrayParam(const TIntegerDynArray& Ids);

// ---- collective codes (KODZBIORCZY)

// The goods' codes containing :FILTER (letter case ignored), with the
// goods name (ID, KOD, X_TOWAR, ILOSC, NAZWA); :TOWAR the goods.
QString CollectiveCodesSql();
// Writes of the collective-codes list; a refusal of the server throws
// kel::db::DbError.
int InsertCollectiveCode(kel::db::Connection& Connection, int GoodsId, const QString& Code, const kel::Decimal& Quantity);
void UpdateCollectiveCode(kel::db::Connection& Connection, int Id, const QString& Code, const kel::Decimal& Quantity);
void DeleteCollectiveCode(kel::db::Connection& Connection, int Id);

// A code as the document windows resolve it through V_TOWAR_KOD: a goods
// barcode stands for one unit, a collective code for its quantity. Every
// goods item the code fits, in id order.
struct TGoodsCodeMatch {
    int GoodsId = 0;
    kel::Decimal Quantity;
};
QList<TGoodsCodeMatch> ResolveGoodsCode(kel::db::Connection& Connection, const QString& Code);

} // namespace kel::goods
