#include "lists/search/NumberingGaps.h"

#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <optional>

namespace kel::gaps {

namespace {

// The kinds searched in their order (kind, subtype, table, condition). Cash
// documents and VAT invoices are split further by NumberingSeries.
struct TFixedSeries {
    int Kind;
    int Subtype;
    const char* Table;
    const char* Condition;
};

const TFixedSeries kSeries[] = {
    {1, 0, "BP", ""},
    {2, 0, "BW", ""},
    {3, 0, "FS", "B_FS = TRUE AND COALESCE(B_PROFORMA, FALSE) = FALSE"},
    {3, 2, "FS", "B_PROFORMA = TRUE"},
    {4, 0, "FZ", ""},
    {5, 0, "KFS", ""},
    {6, 0, "KFZ", ""},
    {7, 0, "KP", ""},
    {8, 0, "KW", ""},
    {9, 0, "MM", ""},
    {10, 0, "PZ", "TYP_PRZYJECIA = 0"},
    {10, 1, "PZ", "TYP_PRZYJECIA = 1"},
    {10, 2, "PZ", "TYP_PRZYJECIA = 2"},
    {11, 0, "WZ", "TYP_WYDANIA = 0"},
    {11, 1, "WZ", "TYP_WYDANIA = 1"},
    {11, 2, "WZ", "TYP_WYDANIA = 2"},
    {11, 3, "WZ", "TYP_WYDANIA = 3"},
    {11, 4, "WZ", "TYP_WYDANIA = 4"},
    {12, 0, "FSE", ""},
    {13, 0, "FZW", ""},
    {14, 0, "IW", ""},
    {17, 0, "DZ", ""},
    {18, 0, "DD", ""},
    {19, 0, "UZ", ""},
    {20, 0, "ZO", ""},
};

QString andCondition(const QString& Condition)
{
    return Condition.isEmpty() ? QString() : QStringLiteral(" AND (%1)").arg(Condition);
}

// The gaps of one series: every number from 1 to its largest in the year
// except those taken, in order.
QList<int> seriesGaps(db::Connection& C, const TNumberingSeries& S, int Year)
{
    const QString rows = QStringLiteral("FROM %1 D WHERE D.DATA >= :OD AND D.DATA < :DO%2")
                             .arg(db::Connection::quoteIdentifier(S.Table.toLower()), andCondition(S.Condition));
    db::Query q(C, QStringLiteral("SELECT N.IDX FROM generate_series(1, (SELECT COALESCE(MAX(D.IDX), 0) %1)) "
                                  "AS N(IDX) EXCEPT SELECT D.IDX %1 ORDER BY 1")
                       .arg(rows));
    const QDateTime from(QDate(Year, 1, 1), QTime(0, 0));
    const QDateTime until(QDate(Year + 1, 1, 1), QTime(0, 0));
    // By name: both selections take the year and the series' own values.
    QVariantList params{from, until};
    params += S.Params;
    q.setParams(params);
    q.open();
    QList<int> out;
    for (bool more = q.first(); more; more = q.next())
        out << q.field(0).asInteger();
    return out;
}

QString abbreviation(db::Connection& C, int Kind, int Subtype)
{
    db::Query q(C, QStringLiteral("SELECT GetSkrotTypuDokumentu(:K, :S)"));
    q.setParams({Kind, Subtype});
    q.open();
    return q.field(0).asString();
}

} // namespace

QList<TNumberingSeries> NumberingSeries(db::Connection& C, int Year)
{
    // Invoices are numbered afresh after the change date: a date within
    // the year splits the year's invoices into two series, as the saving
    // of an invoice counts them (after the date, by its day).
    db::Query change(C, QStringLiteral("SELECT MAX(ZMIANANR_DATA) FROM MIRT"));
    change.open();
    const QDate changed = change.field(0).isNull() ? QDate() : change.field(0).asDate();
    const bool split = changed.isValid() && changed >= QDate(Year, 1, 1) && changed < QDate(Year, 12, 31);

    // Each cash desk numbers its own receipts and payouts.
    struct TDesk {
        int Id;
        QString Name;
    };
    QList<TDesk> desks;
    db::Query k(C, QStringLiteral("SELECT ID, COALESCE(NULLIF(TRIM(SYMBOL), ''), CASE WHEN ID = -1 THEN '' "
                                  "ELSE NAZWA END, '') FROM KASA ORDER BY ID"));
    k.open();
    for (bool more = k.first(); more; more = k.next())
        desks.append({k.field(0).asInteger(), k.field(1).asString()});

    QList<TNumberingSeries> out;
    for (const TFixedSeries& f : kSeries) {
        TNumberingSeries s{f.Kind, f.Subtype, QString::fromLatin1(f.Table), QString::fromLatin1(f.Condition), {}, {}};
        if (f.Kind == 7 || f.Kind == 8) {
            for (const TDesk& d : desks) {
                TNumberingSeries desk = s;
                desk.Condition = QStringLiteral("D.X_KASA = :KASA");
                desk.Params = {d.Id};
                desk.Suffix = d.Name;
                out << desk;
            }
            continue;
        }
        if (f.Kind == 3 && f.Subtype == 0 && split) {
            const QString day = changed.toString(QStringLiteral("dd.MM.yyyy"));
            TNumberingSeries before = s;
            before.Condition += QStringLiteral(" AND CAST(D.DATA AS date) <= :ZMIANA");
            before.Params = {changed};
            before.Suffix = QStringLiteral("do %1").arg(day);
            TNumberingSeries after = s;
            after.Condition += QStringLiteral(" AND CAST(D.DATA AS date) > :ZMIANA");
            after.Params = {changed};
            after.Suffix = QStringLiteral("po %1").arg(day);
            out << before << after;
            continue;
        }
        out << s;
    }
    return out;
}

TGapSearch FindNumberingGaps(db::Connection& C, int Year)
{
    // One snapshot of the whole year; nothing is written. A transaction the
    // caller holds is only joined: it stays open with what it holds.
    std::optional<db::TransactionGuard> read;
    if (!C.inTransaction())
        read.emplace(C, db::TransactionGuard::Mode::ReadOnly);
    TGapSearch result;
    const QList<TNumberingSeries> series = NumberingSeries(C, Year);
    for (const TNumberingSeries& s : series) {
        db::Savepoint step(C);
        try {
            const QList<int> gaps = seriesGaps(C, s, Year);
            QString group = abbreviation(C, s.Kind, s.Subtype);
            if (!s.Suffix.isEmpty())
                group += QLatin1Char(' ') + s.Suffix;
            for (int idx : gaps)
                result.Gaps.append({group, idx, QStringLiteral("%1/%2").arg(idx).arg(Year)});
            step.release();
        } catch (const db::DbError& e) {
            // The savepoint takes the failed statement back; the next
            // series is searched on.
            result.Errors << e.message();
        }
    }
    if (read)
        read->commit();
    return result;
}

} // namespace kel::gaps
