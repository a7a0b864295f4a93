#pragma once

// The serial numbers that stay in stock after one stocktaking line of a
// serialised goods item, without widgets: what stood in the warehouse
// before the stocktaking, the pool of the line's numbers out of stock, the
// numbers chosen to stay, and the changes to them. Every statement runs on
// the stocktaking window's connection, each change under a savepoint of
// its transaction: it becomes permanent only when the stocktaking is
// saved, and a refused change is undone alone.

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

namespace kel::db {
class Connection;
}

namespace kel::stockhistory {

struct TSerialNumberRow {
    int Id = 0;
    QString Number;
    bool FromStocktaking = false;  // made by the stocktaking (D_STAN 14)
};

struct TStocktakingLineHeader {
    bool Found = false;
    QString Number;     // KEL_DOC_NR(14, 0, NR)
    QString Warehouse;
    int WarehouseId = 0;
    QDateTime Date;
    QString Goods;      // "name [symbol]", the symbol when there is one
};

class TStocktakingSerials {
public:
    TStocktakingSerials(kel::db::Connection& Connection, int GoodsId, int LineId, int StocktakingId, int Counted);

    // Reads the header and the three lists. Throws DbError.
    void Reload();

    const TStocktakingLineHeader& Header() const { return m_header; }
    const QList<TSerialNumberRow>& Before() const { return m_before; }
    const QList<TSerialNumberRow>& Pool() const { return m_pool; }
    const QList<TSerialNumberRow>& Chosen() const { return m_chosen; }
    int Counted() const { return m_counted; }
    // The chosen numbers match the counted quantity.
    bool Complete() const { return m_chosen.size() == m_counted; }
    // "Uporządkowano %d z %d elementów   "
    QString ProgressText() const;

    // What may be done now (in a window that is not read-only).
    bool CanInclude() const { return m_chosen.size() < m_counted && !m_pool.isEmpty(); }
    bool CanRemove() const { return !m_chosen.isEmpty(); }
    bool CanFill() const { return m_chosen.size() < m_counted; }

    // A pool number stays in the stocktaking's warehouse; nothing when the
    // counted quantity is reached. Reloads.
    void Include(int SerialId);
    // A chosen number made by the stocktaking is deleted; any other leaves
    // the warehouse and returns to the pool. Reloads.
    void Remove(int SerialId);
    // Adds as many numbers with an empty text as the counted quantity
    // lacks, each with its history row of the line. Reloads; the count added.
    int FillEmpty();
    // The chosen number's new text, as typed. Reloads.
    void Rename(int SerialId, const QString& Number);

private:
    void step(const std::function<void()>& Write);
    QList<TSerialNumberRow> read(const QString& Sql);

    kel::db::Connection& m_c;
    int m_goods;
    int m_line;
    int m_stocktaking;
    int m_counted;
    int m_sourceKind = 0;
    int m_sourceLine = 0;
    bool m_sourceRead = false;
    TStocktakingLineHeader m_header;
    QList<TSerialNumberRow> m_before;
    QList<TSerialNumberRow> m_pool;
    QList<TSerialNumberRow> m_chosen;
};

}  // namespace kel::stockhistory
