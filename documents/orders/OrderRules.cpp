/*
 * Checks an order before saving, reads typed discounts, builds export file names and handles the
 * pro forma behind a sales order. CheckOrder stops at the first failed check and describes it in
 * its result, showing no box itself. The pro forma deletion goes through one process-wide
 * function, which SetProFormaDeleter must install before DeleteProFormaOfOrder can work.
 */
#include "documents/orders/OrderRules.h"
#include "documents/orders/OrderQueries.h"
#include "documents/orders/OrderShape.h"

#include "core/KelException.h"
#include "core/vornUtils.h"

namespace kel::orders {

TOrderCheckResult CheckOrder(db::Connection& C, const TOrderShape& Shape, int DocumentId, const TOrderHeaderValues& Header,
                             const std::function<bool(const QString&)>& AskEmpty)
{
    TOrderCheckResult r;
    // An unset AskEmpty counts as No. A Yes only lets the empty document go on to the remaining
    // checks.
    if (LineCount(C, Shape, DocumentId) == 0 && !(AskEmpty && AskEmpty(Shape.EmptyQuestion)))
        return r;
    if (NonPositiveQuantityLines(C, Shape, DocumentId) > 0) {
        r.Message = QStringLiteral("Ilość towaru musi być większa od 0.");
        r.Error = false;
        return r;
    }
    if (Header.Counterparty.isNull() || Header.Counterparty.toInt() == 0) {
        r.Message = QStringLiteral("Nie wybrano kontrahenta");
        return r;
    }
    if (Header.PaymentForm.isNull()) {
        r.Message = QStringLiteral("Nie wybrano formy płatności");
        r.Error = false;
        return r;
    }
    if (!(Header.Rate > kel::Decimal())) {
        r.Message = QStringLiteral("Niepoprawny kurs waluty");
        r.Focus = TOrderCheckFocus::Rate;
        return r;
    }
    const bool foreign = Header.Currency != -1 && Header.Currency != 0;
    if (foreign && Header.RateDate.isNull()) {
        r.Message = QStringLiteral("Brak określonej daty dla kursu waluty.");
        r.Focus = TOrderCheckFocus::RateDate;
        return r;
    }
    r.Passed = true;
    return r;
}

std::optional<kel::Decimal> OrderDiscountNumber(const QString& Text)
{
    QString run = LeadingFloatText(Text.trimmed());
    if (run.isEmpty())
        return std::nullopt;
    run.replace(PolishLocale().decimalPoint(), QStringLiteral("."));
    // A separator alone has no digits, so it is no number; with a decimal comma, "12,5" becomes
    // "12.5" before parsing.
    if (run == QLatin1String("."))
        return std::nullopt;
    return kel::Decimal::parse(run);
}

QString OrderExportFileName(const QString& Prefix, const QString& Number)
{
    QString name = Number;
    for (QChar& ch : name) {
        const ushort u = ch.unicode();
        // Explicit ranges keep ASCII only, so Polish letters become "_" too: "12/A/ł" gives
        // "12_A__".
        const bool keep = (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
        if (!keep)
            ch = QLatin1Char('_');
    }
    return Prefix + name;
}

namespace {
TProFormaDeleter& proFormaDeleter()
{
    // Built on first use, so installing a deleter does not depend on the initialisation order of
    // other files.
    static TProFormaDeleter deleter;
    return deleter;
}
} // namespace

void SetProFormaDeleter(TProFormaDeleter Deleter)
{
    proFormaDeleter() = std::move(Deleter);
}

void DeleteProFormaOfOrder(db::Connection& Tx, int InvoiceId)
{
    // An empty std::function also lands here, so installing one amounts to removing the deleter.
    if (!proFormaDeleter())
        throw kel::KelException(QStringLiteral("Nie można usunąć faktury proforma: usuwanie dokumentów sprzedaży "
                                               "nie jest dostępne."));
    proFormaDeleter()(Tx, InvoiceId);
}

QString ProFormaDeleteQuestion(const QString& Number)
{
    return QStringLiteral("Faktura proforma %1 została przekształcona na zamówienie sprzedaży i zostanie usunięta.\r\n"
                          " Czy kontynuować operację usunięcia faktury?")
        .arg(Number);
}

std::optional<TProFormaOrigin> ProFormaOrigin(const QVariantList& Params)
{
    // The type is tested before the value because QVariant turns a text such as "AUTO" into true.
    if (Params.size() < 3 || Params.value(0).typeId() != QMetaType::Bool || !Params.value(0).toBool())
        return std::nullopt;
    TProFormaOrigin o;
    o.InvoiceId = Params.value(1).toInt();
    o.Number = Params.value(2).toString();
    return o;
}

} // namespace kel::orders
