/*
 * Reads customer texts, prices and related documents from the database and sets small display
 * details of widgets and grids. The price functions and the grid total turn their values into
 * Decimal through one shared converter, so amounts never pass through floating point here.
 * Functions that take a Connection read on it and so see what the caller's transaction has
 * written, while the others use the main connection. The two functions that catch a database error
 * show it and hand back an empty result.
 */
#include "documents/base/DocumentUtils.h"

#include "core/MirtDM.h"
#include "core/MirtTransactions.h"
#include "core/vornConversion.h"
#include "ui/MirtDialog.h"
#include "platform/db/Query.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QTableView>
#include <QVector>
#include <QWidget>

using kel::Decimal;
using kel::db::Connection;

namespace {

// Accepts whatever a query or a grid cell delivers: a Decimal is taken as it is, other values go
// through their trimmed text, first by parse and then by parseUserText. Null, empty or unreadable
// values count as 0, so one bad cell does not stop a total.
Decimal decimalOf(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return Decimal();
    if (value.metaType() == QMetaType::fromType<Decimal>())
        return value.value<Decimal>();
    const QString text = value.toString().trimmed();
    if (auto d = Decimal::parse(text))
        return *d;
    if (auto d = Decimal::parseUserText(text))
        return *d;
    return Decimal();
}

// Removes breaks at the two ends only: "\r\nA\nB\r\n" becomes "A\nB".
QString stripLineBreaks(QString text)
{
    auto isBreak = [](QChar c) { return c == QLatin1Char('\r') || c == QLatin1Char('\n'); };
    while (!text.isEmpty() && isBreak(text.front()))
        text.remove(0, 1);
    while (!text.isEmpty() && isBreak(text.back()))
        text.chop(1);
    return text;
}

} // namespace

int GetSessionId(Connection& Connection)
{
    return VarAsInteger(DM->QueryValueOn(QStringLiteral("SELECT KEL_SESSION_ID()"), TNullAs::Zero, Connection));
}

void SetControlHint(const QString& Text, QWidget* Edit)
{
    if (Edit)
        Edit->setToolTip(Text);
}

void GetCustomerAddressText(int CustomerId, Connection& Connection, QString& Text)
{
    // Cleared first, so a failed read or an unknown customer leaves no text of an earlier customer
    // behind.
    Text.clear();
    auto q = DM->CreateQueryOn(
        QStringLiteral("SELECT NAZWA, FIRMAULICA, ADRESMIASTO, NIP FROM V_FIRMA WHERE ID = :ID"), Connection);
    q->setParam(0, CustomerId);
    // Windows call this on their own transaction: a failed read must not
    // take what the window wrote there with it.
    kel::db::DbError error{QString()};
    if (!RunKeepingTransaction(Connection, [&] { q->open(); }, &error)) {
        ShowError(error.message(), nullptr, QStringLiteral("Kel"));
        return;
    }
    if (q->isEmpty())
        return;
    const QString nip = q->field(QStringLiteral("NIP")).asString();
    // The four parts keep their places: an empty street leaves an empty line, and without a tax
    // number the text ends in CR LF.
    Text = QStringList{stripLineBreaks(q->field(QStringLiteral("NAZWA")).asString()),
                       stripLineBreaks(q->field(QStringLiteral("FIRMAULICA")).asString()),
                       stripLineBreaks(q->field(QStringLiteral("ADRESMIASTO")).asString()),
                       nip.isEmpty() ? QString() : QStringLiteral("NIP ") + nip}
               .join(QStringLiteral("\r\n"));
}

void SetGridAutoRowHeight(QTableView* View)
{
    if (!View)
        return;
    // Both settings are needed: wrapping lets long text take several lines, and ResizeToContents
    // makes the row tall enough for them. The user can then no longer drag the row height.
    View->setWordWrap(true);
    View->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
}

// The first matching WHEN ends the choice, even when its price is 0. With a base price of 200, a
// customer markup of 15 and a special price of 190, the markup flag gives 200 * 115 / 100 = 230
// and the special price is not looked at. LIMIT 1 takes the customer's price row with the lowest
// ID, and the LEFT JOIN keeps goods that have none. The values are passed in the order their names
// first appear (:F, :B, :T), so moving a branch can change that order.
Decimal GetCustomerSalePrice(int TowarId, int CustomerId, const Decimal& BasePrice)
{
    // One statement decides in the order of the rules; the arithmetic stays
    // in numeric, so a markup of 12.30 by 10 % is 13.53 exactly.
    const QVariant v = DM->QueryValueParams(
        QStringLiteral(
            "SELECT trim_scale(CASE "
            "  WHEN COALESCE(T.B_CENA_PROMOCYJNA, false) THEN COALESCE(CENA_TOWAR_FIRMA(T.ID, :F), 0) "
            "  WHEN COALESCE(C.B_NARZUT, false) THEN CAST(:B AS numeric) * (100 + COALESCE(C.NARZUT, 0)) / 100 "
            "  WHEN COALESCE(C.CENASPECJALNA, 0) > 0 THEN C.CENASPECJALNA "
            "  WHEN COALESCE(T.B_NARZUT, false) THEN CAST(:B AS numeric) * (100 + COALESCE(T.NARZUT, 0)) / 100 "
            "  WHEN COALESCE(CENA_TOWAR_FIRMA(T.ID, :F), 0) > 0 THEN CENA_TOWAR_FIRMA(T.ID, :F) "
            "  ELSE 0 END) "
            "FROM TOWAR T "
            "LEFT JOIN LATERAL (SELECT X.B_NARZUT, X.NARZUT, X.CENASPECJALNA FROM FIRMA_X_CENA X "
            "                    WHERE X.X_FIRMA = :F AND X.X_TOWAR = T.ID ORDER BY X.ID LIMIT 1) C ON true "
            "WHERE T.ID = :T"),
        {CustomerId, BasePrice.toString(), TowarId}, TNullAs::Zero);
    // Goods that do not exist give no row, which ends up as a price of 0.
    return decimalOf(v);
}

Decimal GetCustomerGrossPrice(int TowarId, int CustomerId)
{
    return decimalOf(DM->QueryValueParams(QStringLiteral("SELECT CENABRUTTO_TOWAR_FIRMA(:T, :F) AS CENA"),
                                          {TowarId, CustomerId}, TNullAs::Zero));
}

QString NbpRateHint(int Rule)
{
    switch (Rule) {
    case 0:
        return QStringLiteral("Pobierz ostatnio publikowany kurs średni ze strony NBP.");
    case 1:
        return QStringLiteral("Pobierz kurs średni ze strony NBP, z dnia poprzedzającego dzień wystawienia "
                              "dokumentu.\r\nPrzy braku notowania na dany dzień pobierany jest ostanio opublikowany "
                              "kurs.");
    case 2:
        return QStringLiteral("Pobierz kurs średni ze strony NBP, z dnia następnego liczony od dnia wystawienia "
                              "dokumentu.\r\nPrzy braku notowania na dany dzień pobierany jest ostanio opublikowany "
                              "kurs.");
    default:
        return QString();
    }
}

void SetNbpRateHint(int Rule, QWidget* Control)
{
    // A rule outside 0..2 gives an empty text, which removes the tooltip the control had.
    SetControlHint(NbpRateHint(Rule), Control);
}

void SumGridByCurrency(QTableView* View, int CurrencyColumn, int AmountColumn, QString& Text)
{
    // Two parallel lists: sums[i] belongs to currencies[i]. A linear search keeps the order of
    // first appearance, which a hash would lose.
    QVector<QString> currencies;
    QVector<Decimal> sums;
    if (QAbstractItemModel* model = View ? View->model() : nullptr) {
        // Models may load rows in portions. Without fetching the rest, the total would cover only
        // the rows loaded so far.
        while (model->canFetchMore(QModelIndex()))
            model->fetchMore(QModelIndex());
        for (int row = 0; row < model->rowCount(); ++row) {
            const QString currency = model->data(model->index(row, CurrencyColumn), Qt::DisplayRole).toString();
            // The edit value is used because the display text may be rounded or formatted. Rows of
            // 10.50 PLN, 3 EUR and 2 PLN give 12,50 PLN and then 3,00 EUR.
            const Decimal amount = decimalOf(model->data(model->index(row, AmountColumn), Qt::EditRole));
            const int at = int(currencies.indexOf(currency));
            if (at < 0) {
                currencies.append(currency);
                sums.append(amount);
            } else {
                sums[at] += amount;
            }
        }
    }
    QStringList parts;
    for (int i = 0; i < currencies.size(); ++i) {
        // "%8.2f": two decimals with the Polish decimal comma, right-aligned in 8.
        QString amount = sums[i].toString(2);
        amount.replace(QLatin1Char('.'), QLatin1Char(','));
        parts << QStringLiteral("%1 %2").arg(amount, 8).arg(currencies[i]);
    }
    Text = QStringLiteral("razem: ") + parts.join(QStringLiteral("; "));
}

bool HasKFSForFS(int FsId)
{
    // One row is enough to answer. No row reads as 0, which is taken as no correction.
    return VarAsInteger(DM->QueryValueParams(QStringLiteral("SELECT ID FROM KFS WHERE X_FS = :FS ORDER BY ID LIMIT 1"),
                                             {FsId}, TNullAs::Zero)) != 0;
}

int FindPayableOfDocument(int DocumentId, int Kind, int& PayableId, Connection& Connection)
{
    PayableId = 0;
    auto q = DM->CreateQueryOn(QStringLiteral("SELECT ID FROM ZOBOWIAZANIE WHERE X_DOKUMENT = :D AND TYPDOKUMENTU = :K "
                                              "ORDER BY ID"),
                               Connection);
    q->setParams({DocumentId, Kind});
    // A failed read is shown to the user and then returns 0, the same result as a document without
    // payables.
    try {
        q->open();
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), nullptr, QStringLiteral("Kel"));
        return 0;
    }
    if (q->recordCount() == 1)
        PayableId = q->field(0).asInteger();
    return q->recordCount();
}
