#pragma once

// What the goods list decides without widgets: its statement (with one
// column per goods feature), the delete of several goods with the names
// the database kept, and the texts of its cell hints. Each takes the
// connection it runs on and returns values or throws kel::db::DbError.

#include "platform/db/Connection.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

namespace kel::goodslist {

QString GoodsAuditGroup();  // "Kartoteka towarów"

// ---- feature columns

// One goods feature as a column of the list. The column is named after
// the definition's id (C_<id>, C_M<n> for a predefined negative id), so
// that any name a user gives a feature (blanks, quotation marks, Polish
// letters, more than an identifier may hold) only ever is a caption.
struct TFeatureColumn {
    int Id = 0;
    QString Name;   // caption
    QString Field;  // column of the list's statement
};
QString FeatureField(int DefinitionId);
// Every feature definition, ordered by name (then id).
QVector<TFeatureColumn> FeatureColumns(kel::db::Connection& C);

// ---- the list

// The goods list over the parameters X_UZYTKOWNIK, X_PRAWA, MAGAZYN_ID,
// MAGAZYN_ALL, FILTER, FILTER_WORDS, POKAZUKRYTYCH, B_USLUGA, GRUPA_ID,
// GRUPA_ALL, BEZ_GRUPY, ZEROWE and PRZEKR_ALL (see the window), with one
// column per feature of Features. One row per goods item, by name, then
// symbol.
// The features of Unread (definition ids) come as Null, in the same rows,
// order and columns: a column nobody looks at costs the server no look-up
// of the goods' features.
QString GoodsListSql(const QVector<TFeatureColumn>& Features, const QSet<int>& Unread = {});
// The list's text filter on the goods of alias Alias (:FILTER, :FILTER_WORDS):
// exactly the rows kel::goods::GoodsTextFilterSql takes, its candidates
// found through the trigram index of the three texts.
QString GoodsListFilterSql(const QString& Alias);
// The goods whose replacement is :TOWAR, with their stock in the warehouses
// of :MAGAZYN_ID (every warehouse with :MAGAZYN_ALL).
QString ReplacementsSql();
// Warehouses the user may see for right 410 that are in use, by name.
QString WarehousePanelSql();

// "3,17,42" for the list parameters that GET_IDS splits.
QString JoinIds(const QList<int>& Ids);
QList<int> SplitIdList(const QString& Text);

// ---- delete

struct TGoodsDeleteOutcome {
    QList<int> Deleted;
    QStringList Refused;  // NAZWA of each goods item the database kept, once each
};
// Deletes each goods item on its own on C (the main connection): a refusal
// of the server, a wait for a lock that ran out included (another window
// has the item open), only adds the name to Refused. Each deletion is
// audited under right 524.
TGoodsDeleteOutcome DeleteGoods(kel::db::Connection& C, const QList<int>& Ids, int UserId,
                                const std::function<void()>& Step = {});
QString RefusedGoodsMessage(const QStringList& Names);
QString GoodsDeletionAuditText(const QString& Name);

// ---- cell hints

QString PackagingHint(kel::db::Connection& C, int Goods);
QString BatteryHint(kel::db::Connection& C, int Goods);
// At most 21 serial numbers of the goods in the warehouses (every
// warehouse when AllWarehouses), then "..." when 21 were listed.
QString SerialNumbersHint(kel::db::Connection& C, int Goods, const QList<int>& Warehouses, bool AllWarehouses);
// The remarks of the purchase documents behind the goods' stock in the
// warehouses (every warehouse with stock when AllWarehouses). Needs a
// session that may create a temporary table.
QString RemarksHint(kel::db::Connection& C, int Goods, const QList<int>& Warehouses, bool AllWarehouses);

} // namespace kel::goodslist
