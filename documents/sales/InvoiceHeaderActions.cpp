// What the invoice header does for the user: the customer applied, picked
// or made, the printed texts of the parties, recipient and payer, the
// bank's and the customs rate, the currency calculator and the document
// discount. Each posts the header row at once.

#include "documents/sales/InvoiceHeaderPanel.h"
#include "documents/sales/CustomsRates.h"
#include "documents/sales/SalesQueries.h"

#include "core/Login.h"
#include "core/MirtDM.h"
#include "core/MirtDMRoutines.h"
#include "core/MirtGlobals.h"
#include "core/MirtUtils.h"
#include "documents/base/BaseDokument.h"
#include "documents/base/DocumentUtils.h"
#include "exchange/nbp/KursyNBP.h"
#include "platform/db/Transaction.h"
#include "ui/DecimalEdit.h"
#include "ui/DiscountCombo.h"
#include "ui/InputDialogs.h"
#include "ui/MirtDialog.h"
#include "ui/MirtLaunchers.h"
#include "ui/print/MemoLaunchers.h"
#include "ui/WaitCursor.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

using kel::Decimal;
using kel::db::DbError;
using kel::db::Query;

// ------------------------------------------------------------------ the customer

void TInvoiceHeaderPanel::CustomerApplied()
{
    kel::db::Connection& c = *doc().Connection();
    try {
        // Empty when the customer does not exist; the tool tip is then cleared so that it does not
        // keep the previous customer's discounts.
        m_customer = kel::sales::InvoiceCustomer(c, doc().CustomerId);
        edtKontrahent->setToolTip(m_customer ? m_customer->DiscountText : QString());
        {
            // Clearing an editable combo box also clears its text, so what the user typed is put
            // aside and restored after the new customer's people are listed. The blocker keeps
            // this rebuild from looking like an edit.
            const QSignalBlocker block(cmbOdebral);
            const QString typed = cmbOdebral->currentText();
            cmbOdebral->clear();
            for (const QString& name : kel::sales::CustomerPeopleNames(c, doc().CustomerId))
                cmbOdebral->addItem(name);
            cmbOdebral->setEditText(typed);
        }
        // The lines show the customer's own goods symbols.
        if (m_host.LinesOpen())
            m_host.RefreshLines();
        // An existing invoice keeps its stored terms when its customer changes; a viewed one is
        // not written to. The call is inside the try block, so a database error raised while
        // taking the terms is shown here and ShowFields is skipped.
        if (doc().IsNew && !doc().ViewMode && row().isOpen())
            takeCustomerTerms();
        // After the terms, so that the fields show the values just taken.
        ShowFields();
    } catch (const DbError& e) {
        ShowError(e.message(), owner());
    }
}

// A new document takes the customer's terms; while the window loads, they
// are the document's own and do not count as a change.
void TInvoiceHeaderPanel::takeCustomerTerms()
{
    kel::db::Connection& c = *doc().Connection();
    kel::sales::TCustomerDefaultsInput in;
    in.CustomerId = doc().CustomerId;
    in.DocumentId = doc().DocumentId;
    in.Date = row().field(QStringLiteral("DATA")).asDateTime();
    in.CustomerChanged = doc().CustomerChanged;
    in.IsReceipt = m_receipt;
    in.IsAdvance = m_advance;
    in.IsExport = row().field(QStringLiteral("B_FE")).asBoolean();
    // Decides two things: CustomerDefaults then leaves out discount, currency and remarks, and the
    // row changes below are made silently.
    in.Loading = m_host.HeaderLoading();
    in.LastInvoiceGrossMode = MirtValues.B_LASTVATFS;
    in.CompanyPaymentForm = MirtValues.X_FORMAPLATNOSCI;
    const kel::sales::TCustomerDefaults d = kel::sales::CustomerDefaults(c, in);
    // Declared outside the condition so that, when loading, it lives to the end of the function
    // and covers the field changes and the post below.
    std::optional<Query::SilentChanges> silent;
    if (in.Loading)
        silent.emplace(row());
    if (d.Gross) {
        // Compared first, so an equal mode does not put the row into edit and cause a post. The
        // note is shown in both cases, since the mode agrees with the last invoice either way.
        if (row().field(QStringLiteral("B_BRUTTO")).asBoolean() != *d.Gross)
            row().setValue(QStringLiteral("B_BRUTTO"), *d.Gross);
        lblBruttoInfo->setText(kel::sales::LastInvoiceGrossNote(*d.Gross));
    }
    if (d.PaymentForm)
        row().setValue(QStringLiteral("X_FORMAPLATNOSCI"), *d.PaymentForm);
    // The last invoice's own number of days goes before the days of its form: if it had 14 days
    // and the form says 30, an invoice of 10 April is due 24 April. A form that came without a
    // date uses the form's days. An advance keeps the due date it has.
    if (d.DueDate)
        row().setValue(QStringLiteral("TERMINPLATNOSCI"), *d.DueDate);
    else if (d.PaymentForm && !m_advance)
        row().setValue(QStringLiteral("TERMINPLATNOSCI"),
                     kel::sales::DueDateAfter(in.Date, kel::sales::PaymentFormDays(c, *d.PaymentForm)));
    if (d.Account)
        row().setValue(QStringLiteral("X_KONTOBANKOWE"), *d.Account);
    // Written even when empty: a null discount clears the previous customer's, and currency -1
    // returns the invoice to the home currency.
    if (d.TakesDiscountAndCurrency) {
        row().setValue(QStringLiteral("X_RABAT"), d.Discount);
        row().setValue(QStringLiteral("X_WALUTA"), d.Currency);
    }
    if (d.Remarks)
        row().setValue(QStringLiteral("UWAGI"), *d.Remarks);
    // Skipped when nothing above changed the row. After a successful post the row is read again,
    // and the currency box follows it under a blocker so that setting it does not run the user's
    // currency change. A currency missing from the list selects the first item.
    if (row().state() != Query::State::Browse && doc().PostHeader()) {
        row().refresh();
        const QSignalBlocker block(cmbWaluta);
        const QVariant currency = row().field(QStringLiteral("X_WALUTA")).value();
        cmbWaluta->setCurrentIndex(std::max(0, cmbWaluta->findData(currency.isNull() ? -1 : currency.toInt())));
    }
    // While the window loads, this refresh is left out.
    if (!in.Loading && m_host.LinesOpen()) {
        m_host.RefreshLines();
        m_host.RefreshHeader();
    }
}

void TInvoiceHeaderPanel::PickCustomer(const QString& Filter)
{
    int id = doc().CustomerId;
    // The dialog starts on the current customer and returns the choice in the same variable.
    // Picking the same customer again changes nothing and does not mark the document modified.
    if (!ShowSelectKontrahentForm(id, owner(), Filter, 0) || id <= 0 || id == doc().CustomerId)
        return;
    doc().SetCustomer(id);
    m_host.RefreshHeader();
    doc().SetModified(true);
}

void TInvoiceHeaderPanel::NewCustomer()
{
    // Starts at 0 because there is no customer to edit yet; a positive id on return is the one to
    // put on the invoice.
    int id = 0;
    if (!ShowEditKlientForm(id, {.Owner = owner()}) || id <= 0)
        return;
    doc().SetCustomer(id);
    m_host.RefreshHeader();
    doc().SetModified(true);
}

void TInvoiceHeaderPanel::EditPartyText(int Which)
{
    if (doc().ViewMode || !row().isOpen() || doc().DocumentId == 0)
        return;
    // Pending header edits are posted first, because the seller's and buyer's texts are edited
    // straight in the FS table by document id, beside the open row. If the post fails, no editor
    // opens.
    if (row().state() != Query::State::Browse && !doc().PostHeader())
        return;
    kel::db::Connection& c = *doc().Connection();
    const auto header = [this](const char* Field) { return row().field(QString::fromLatin1(Field)); };
    // Stays true for an invoice without a customer. When the check fails, the function stops
    // rather than open the editor with a guessed form.
    bool polish = true;
    if (doc().CustomerId > 0) {
        try {
            polish = kel::sales::CustomerIsPolish(c, doc().CustomerId);
        } catch (const DbError& e) {
            ShowError(e.message(), owner());
            return;
        }
    }
    bool changed = false;
    switch (Which) {
    case 0:
        // The buyer's form depends on the customer's country, unlike the recipient's and payer's
        // below, which depend on the currency.
        changed = EditMemoInTable(c, doc().DocumentId, QStringLiteral("FS"), QStringLiteral("NABYWCA_OPIS"),
                                  QStringLiteral("Dane kontrahenta"), QStringLiteral("Kontrahent:"), doc().CustomerId,
                                  polish ? 0 : 1, owner());
        break;
    case 1:
        changed = EditMemoInTableEx(c, doc().DocumentId, QStringLiteral("FS"), QStringLiteral("SPRZEDAWCA_OPIS"),
                                    QStringLiteral("Dane sprzedawcy"), QStringLiteral("Sprzedawca:"),
                                    header("X_KONTOBANKOWE").asInteger(), polish, header("X_WALUTA").asInteger(), 0,
                                    owner());
        break;
    case 2:
    case 3: {
        const bool payer = Which == 3;
        const int party = header(payer ? "X_PLATNIK" : "X_ODBIORCA").asInteger();
        // Without a chosen recipient or payer there is no party whose text could be edited.
        if (party <= 0)
            return;
        // The foreign form follows the invoice's currency here.
        const int kind = header("X_WALUTA").asInteger() != -1 ? 1 : 0;
        // This editor works on the open row, not on the table, so the change still has to be
        // posted afterwards; a failed post leaves the document unmarked.
        changed = EditMemoField(&row(), payer ? QStringLiteral("PLATNIK_OPIS") : QStringLiteral("ODBIORCA_OPIS"),
                                payer ? QStringLiteral("Platnik:") : QStringLiteral("Odbiorca:"),
                                payer ? QStringLiteral("Dane płatnika") : QStringLiteral("Dane odbiorcy"), party, kind,
                                &c, owner());
        if (changed && !doc().PostHeader())
            return;
        break;
    }
    default:
        return;
    }
    if (!changed)
        return;
    // The first two texts were changed in the table, so the header must be read again; the other
    // two are already in the row and need only be displayed.
    if (Which < 2)
        m_host.RefreshHeader();
    else
        ShowFields();
    doc().SetModified(true);
}

void TInvoiceHeaderPanel::PickRecipientOrPayer(bool Payer)
{
    if (doc().ViewMode || !row().isOpen())
        return;
    const QString idField = Payer ? QStringLiteral("X_PLATNIK") : QStringLiteral("X_ODBIORCA");
    int id = row().field(idField).asInteger();
    // Unlike PickCustomer, choosing the same party again is accepted: its printed text is then
    // taken afresh and replaces one edited by hand.
    if (!ShowSelectKontrahentForm(id, owner(), QString(), 0) || id <= 0)
        return;
    QString text;
    GetRecipientPayerData(*DM, id, *doc().Connection(), text);
    // The id and the printed text are set together before a single post, so the stored text
    // belongs to the stored party.
    row().setValue(idField, id);
    row().setValue(Payer ? QStringLiteral("PLATNIK_OPIS") : QStringLiteral("ODBIORCA_OPIS"), text);
    if (doc().PostHeader())
        doc().SetModified(true);
    ShowFields();
}

void TInvoiceHeaderPanel::RemoveRecipientOrPayer(bool Payer)
{
    if (doc().ViewMode || !row().isOpen())
        return;
    // Both fields become null in one post, so no printed text is left behind for a party that is
    // gone.
    row().setValue(Payer ? QStringLiteral("X_PLATNIK") : QStringLiteral("X_ODBIORCA"), QVariant());
    row().setValue(Payer ? QStringLiteral("PLATNIK_OPIS") : QStringLiteral("ODBIORCA_OPIS"), QVariant());
    if (doc().PostHeader())
        doc().SetModified(true);
    ShowFields();
}

// ------------------------------------------------------------------ rates

void TInvoiceHeaderPanel::FetchExchangeRate()
{
    if (!row().isOpen())
        return;
    // The currency is taken from the box, not from the row. The home currency (-1) needs no rate.
    const int currency = cmbWaluta->currentData().toInt();
    if (currency == -1)
        return;
    const TNbpProxyForDownload proxy;
    const QDateTime issued = row().field(QStringLiteral("DATA")).asDateTime();
    // The day to ask for depends on the company's rate setting and the issue date, so it may
    // differ from the issue date itself.
    const QDate day = GetNbpRateDate(MirtValues.KURSY_WALUT, issued.date());
    Decimal rate;
    QDateTime used;
    bool found = false;
    {
        TWaitCursor wait;
        found = FindNbpRateBackwards(14, cmbWaluta->currentText(), false, QDateTime(day, issued.time()), rate, used);
    }
    // The stored rate and its date stay as they were, unlike in RateDateEntered, where a failed
    // search stores 0.
    if (!found) {
        edtKurs->setToolTip(QString());
        return;
    }
    // Stores the day of the table actually found, which the backward search can place before the
    // day asked for.
    storeRate(rate, used.date());
}

void TInvoiceHeaderPanel::storeRate(const Decimal& Rate, const QDate& Date)
{
    // Up while the two fields are set and posted, and down again before the refreshes, so the
    // panel can tell this write from a rate typed by the user. The rate and its date go in one
    // post.
    m_storingRate = true;
    row().setValue(QStringLiteral("KURSWALUTY"), QVariant::fromValue(Rate));
    row().setValue(QStringLiteral("DATAKURSU"), Date.isValid() ? QVariant(Date) : QVariant());
    const bool posted = doc().PostHeader();
    m_storingRate = false;
    // The lines are refreshed before the header, and neither is refreshed after a failed post.
    if (posted) {
        doc().SetModified(true);
        if (m_host.LinesOpen())
            m_host.RefreshLines();
        m_host.RefreshHeader();
    }
}

void TInvoiceHeaderPanel::RateDateEntered(const QDate& Date)
{
    if (!row().isOpen() || cmbWaluta->currentData().toInt() == -1)
        return;
    Decimal rate;
    bool found = false;
    // An invalid date skips the search, and a download error is shown first; both then go on like
    // a day without a table, to a rate of 0. For the invalid date storeRate also writes a null
    // DATAKURSU.
    if (Date.isValid()) {
        try {
            TWaitCursor wait;
            found = GetNbpRateForDate(cmbWaluta->currentText(), Date, rate);
        } catch (const kel::KelException& e) {
            ShowError(e.message(), owner());
        }
    }
    // No table of that day: the rate is 0 and the save refuses it.
    storeRate(found ? rate : Decimal(), Date);
    if (!found)
        edtKurs->setToolTip(QString());
}

void TInvoiceHeaderPanel::FetchCustomsRate(const QDate& Date)
{
    if (!row().isOpen())
        return;
    QString error;
    std::optional<Decimal> rate;
    {
        TWaitCursor wait;
        rate = kel::sales::CustomsRateOfDay(cmbWaluta->currentText(),
                                            QDateTime(Date, row().field(QStringLiteral("DATA")).asDateTime().time()),
                                            error);
    }
    // Without a rate the reason comes back in error, and the stored rate is left alone.
    if (!rate) {
        ShowInfo(error, owner());
        return;
    }
    // Takes the same way as a changed field instead of storeRate, so this function sets no
    // DATAKURSU itself.
    fieldChanged(QStringLiteral("KURSWALUTY"), QVariant::fromValue(*rate), true);
}

void TInvoiceHeaderPanel::CurrencyCalculator()
{
    if (doc().ViewMode || !row().isOpen() || !m_host.LinesEditable())
        return;
    int currency = cmbWaluta->currentData().toInt();
    Decimal rate = row().field(QStringLiteral("KURSWALUTY")).asDecimal();
    QDate rateDate = row().field(QStringLiteral("DATAKURSU")).asDate();
    Decimal factor(1);
    // The dialog changes currency, rate, rate date and factor in place. They are copies, so
    // cancelling leaves the row untouched.
    if (ShowKalkulatorWalutForm(currency, rate, rateDate, owner(), factor, row().field(QStringLiteral("DATA")).asDate()) !=
        int(mrOk))
        return;
    // The header and the line prices have to change together: prices converted without the new
    // currency, or the reverse, would give wrong amounts. The header is posted first, then the
    // prices of the current mode are multiplied, so a factor of 0.25 turns 100.00 into 25.00, and
    // then the window is told about the changed lines.
    const bool ok = m_host.RunLinesChange([&] {
        m_storingRate = true;
        row().setValue(QStringLiteral("X_WALUTA"), currency);
        row().setValue(QStringLiteral("KURSWALUTY"), QVariant::fromValue(rate));
        row().setValue(QStringLiteral("DATAKURSU"), rateDate.isValid() ? QVariant(rateDate) : QVariant());
        row().post();
        m_storingRate = false;
        kel::sales::ConvertLinePrices(*doc().Connection(), doc().DocumentId, m_host.GrossPrices(), factor);
        m_host.LinesChangedByHeader();
        if (!doc().IsNew)
            m_host.AmountsChangedByHeader();
    });
    // Repeated because an exception inside the change skips the reset there, and the flag would
    // stay up.
    m_storingRate = false;
    if (!ok) {
        // Drops the edits still held in the row before the header is read again, so the old
        // currency and rate are shown.
        row().cancel();
        m_host.RefreshHeader();
        return;
    }
    {
        // The currency is already stored; the blocker keeps the box from reporting it as a new
        // choice.
        const QSignalBlocker block(cmbWaluta);
        cmbWaluta->setCurrentIndex(std::max(0, cmbWaluta->findData(currency)));
    }
    ShowFields();
    doc().SetModified(true);
}

// ------------------------------------------------------------------ discount

void TInvoiceHeaderPanel::DiscountEntered(const QString& Text)
{
    if (doc().ViewMode || !row().isOpen())
        return;
    kel::db::Connection& c = *doc().Connection();
    QVariant id;
    // The list is searched before the text is read as a number, so a listed name gives its own row
    // even if it is not a percent. Empty text goes first and means no discount.
    const int item = cmbRabat->findText(Text);
    if (Text.trimmed().isEmpty()) {
        id = QVariant();
    } else if (item >= 0) {
        id = cmbRabat->itemData(item);
    } else {
        const auto percent = kel::sales::ParseDiscountText(Text);
        if (!percent) {
            ShowError(QStringLiteral("Błędnie zdefiniowana liczba"), owner());
            return;
        }
        int newId = 0;
        DbError error{QString()};
        // Finding or adding the discount row runs under a savepoint, so a failed insert is undone
        // alone and the invoice's transaction can go on.
        if (!kel::db::RunUnderSavepoint(c, [&] { newId = kel::sales::DiscountRowFor(c, *percent); }, &error)) {
            ShowError(error.message(), owner());
            return;
        }
        id = newId;
        const QSignalBlocker block(cmbRabat);
        // Refilled so that the list contains a row just added. The blocker lasts to the end of
        // this branch and covers the refill.
        FillRabatCombo(c, newId, cmbRabat);
    }
    const QVariant current = row().field(QStringLiteral("X_RABAT")).value();
    // Equal when both are null or both hold the same id. Typing "7,5" over an equal discount
    // therefore posts nothing, provided it leads to the same row.
    if (current.isNull() == id.isNull() && (id.isNull() || current.toInt() == id.toInt()))
        return;
    row().setValue(QStringLiteral("X_RABAT"), id);
    if (!doc().PostHeader())
        return;
    // After the post, so that the amounts are worked out with the new discount in the row; a new
    // document skips this step. The refreshes follow so that they read the results.
    if (!doc().IsNew)
        m_host.AmountsChangedByHeader();
    m_host.RefreshLines();
    m_host.RefreshHeader();
    doc().SetModified(true);
}
