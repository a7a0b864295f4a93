/*
 * Finds the goods an issue would take beyond the stock and asks the user whether to issue them
 * anyway. TStockShortage collects the short rows through CheckLines or Add, and Confirm builds the
 * form, shows it modally and turns its result into yes or no. The form closes with OK only if
 * negative stock is allowed and, where required, another person has accepted; that acceptance is
 * logged before the dialog ends. Rows must be collected before the form is first built, because
 * its grid is filled just once.
 */
#include "documents/stock/EditBrakTowaru.h"

#include "core/Login.h"
#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "core/vornNetId.h"
#include "masterdata/common/MasterGrid.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "ui/GridLook.h"
#include "ui/MirtDialog.h"
#include "ui/launchers/FormLauncher.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include <functional>

using kel::Decimal;
using kel::db::Connection;
using kel::db::Query;

namespace {

// One runner shared by all TStockShortage objects. It starts empty, and Confirm then falls back to
// ShowModal.
TStockShortage::TModalRunner& shortageRunner()
{
    static TStockShortage::TModalRunner runner;
    return runner;
}

} // namespace

QString TEditBrakTowaruForm::AcceptanceMessage()
{
    return QStringLiteral("Ilość braku jest większa niż nałożone ograniczenie.\r\n"
                          "Proszę zaakceptować wydanie przez uprawnionoą osobę.");
}

QString TEditBrakTowaruForm::FooterText()
{
    return QStringLiteral("Czy mimo to chcesz zdjąć towar z magazynu? \r\nUwaga! Pojawią się braki magazynowe! ");
}

QString TEditBrakTowaruForm::NoStockFooterText()
{
    return QStringLiteral("Brak towaru na magazynie!");
}

TEditBrakTowaruForm::TEditBrakTowaruForm(QWidget* Owner, kel::db::Connection* Connection_)
    : TBaseModalForm(Owner, Connection_)
    , m_connection(Connection_)
{
    setObjectName(QStringLiteral("EditBrakTowaruForm"));
    setWindowTitle(QStringLiteral("Brak towaru"));
    // A dialog border without window buttons: the choice is made with the
    // two buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(520, 340);

    auto* layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(8, 8, 8, 4);
    grpBraki = new QGroupBox(QStringLiteral(" Brak wymaganej ilości następujących towarów  "), ClientArea());
    auto* group = new QVBoxLayout(grpBraki);
    grdBraki = new QTableView(grpBraki);
    grdBraki->setObjectName(QStringLiteral("grdBraki"));
    grdBraki->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdBraki->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdBraki->setSortingEnabled(false);
    m_rows = new QStandardItemModel(0, 3, this);
    m_rows->setHorizontalHeaderLabels({QStringLiteral("Towar"), QStringLiteral("Symbol"), QStringLiteral("Brakuje")});
    grdBraki->setModel(m_rows);
    grdBraki->setProperty("Tag", 1);
    ApplyGridLook(grdBraki);
    // The model has to be attached before this call, since the header has no section 0 until then.
    grdBraki->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    group->addWidget(grdBraki);
    layout->addWidget(grpBraki, 1);
    lblPytanie = new QLabel(FooterText(), ClientArea());
    lblPytanie->setObjectName(QStringLiteral("lblPytanie"));
    lblPytanie->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(lblPytanie);

    btnOK->setText(QStringLiteral("Zdejmij wszystko"));
    btnCancel->setText(QStringLiteral("Nie twórz dokumentu wydania"));
    // Neither button ends the dialog by itself: OK may need the acceptance.
    SetOkModalResult(mrNone);
    // An auto-default button becomes the default when it gets focus; with this off, the default
    // stays where SetNegativeStockAllowed puts it.
    btnOK->setAutoDefault(false);
    btnCancel->setAutoDefault(false);
    for (QPushButton* b : {btnOK, btnCancel})
        b->setMinimumWidth(b->fontMetrics().horizontalAdvance(b->text()) + 40);
    // Starts in the stricter state, with OK hidden and the no-stock footer in place of the text
    // set above, until the creator allows negative stock.
    SetNegativeStockAllowed(false);
}

// The cell shows the quantity formatted to three decimals, while the exact Decimal is kept under
// Qt::UserRole, from which Row() reads it back without parsing the text. The model takes ownership
// of the items.
void TEditBrakTowaruForm::AddRow(const TShortageRow& Row)
{
    auto* missing = new QStandardItem(FormatPolishNumber(Row.Missing.toString(3), 3));
    missing->setData(QVariant::fromValue(Row.Missing), Qt::UserRole);
    missing->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_rows->appendRow({new QStandardItem(Row.Name), new QStandardItem(Row.Symbol), missing});
}

int TEditBrakTowaruForm::RowCount() const
{
    return m_rows->rowCount();
}

// Index must lie between 0 and RowCount() - 1, as the items are dereferenced without a check.
TShortageRow TEditBrakTowaruForm::Row(int Index) const
{
    return {m_rows->item(Index, 0)->text(), m_rows->item(Index, 1)->text(),
            m_rows->item(Index, 2)->data(Qt::UserRole).value<Decimal>()};
}

void TEditBrakTowaruForm::SetNegativeStockAllowed(bool Value)
{
    m_negativeAllowed = Value;
    btnOK->setVisible(Value);
    btnOK->setDefault(Value);
    btnCancel->setDefault(!Value);
    lblPytanie->setText(Value ? FooterText() : NoStockFooterText());
}

void TEditBrakTowaruForm::FormShow()
{
    TBaseModalForm::FormShow();
    // The checks before it may have left the hourglass on.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
    // Applied again after the base class has done its part, so that visibility, default button and
    // footer match the flag when focus is set; a hidden OK button could not take it.
    SetNegativeStockAllowed(m_negativeAllowed);
    (m_negativeAllowed ? btnOK : btnCancel)->setFocus();
}

void TEditBrakTowaruForm::btnOKClick()
{
    TBaseModalForm::btnOKClick();
    // Clears whatever result the base class left, so the dialog stays open unless a path below
    // sets mrOk. Cancelling the acceptance therefore returns the user to the list of shortages.
    SetModalResult(mrNone);
    if (!m_negativeAllowed)
        return;
    if (!m_acceptance) {
        SetModalResult(mrOk);
        return;
    }
    int accepted = 0;
    if (!ShowAkceptacja(AcceptanceMessage(), this, m_connection, AcceptanceRight, &accepted))
        return;
    // Logged before the result is set, while the accepting user's id is at hand. A database error
    // is shown inside writeAudit and does not keep the dialog from ending with OK.
    writeAudit(accepted);
    SetModalResult(mrOk);
}

void TEditBrakTowaruForm::btnCancelClick()
{
    TBaseModalForm::btnCancelClick();
    SetModalResult(mrCancel);
}

void TEditBrakTowaruForm::writeAudit(int AcceptedUserId)
{
    // The acceptance is written whether or not the company audits other
    // actions: another person's password let stock go below zero, and
    // that must leave a trace. On the main connection, so that it stays
    // even when the document's transaction is rolled back later.
    if (!DM || !DM->MirtConnection)
        return;
    kel::db::Connection& main = *DM->MirtConnection;
    try {
        // Takes first name and surname, or the login when both are blank: 'Jan' with a null
        // surname gives "Jan". If the user row is not found, the id stands in for the name.
        Query who(main, QStringLiteral("SELECT COALESCE(NULLIF(TRIM(COALESCE(IMIE, '') || ' ' || COALESCE(NAZWISKO, '')), ''), "
                                       "LOGIN, '') FROM UZYTKOWNIK WHERE ID = :ID"));
        who.setParam(QStringLiteral("ID"), AcceptedUserId);
        who.open();
        const QString accepting = who.isEmpty() ? QString::number(AcceptedUserId) : who.field(0).asString();
        const QString text = QStringLiteral("Akceptacja braków magazynowych: zaakceptował %1 (id %2) dla %3 (id %4); %5")
                                 .arg(accepting)
                                 .arg(AcceptedUserId)
                                 .arg(CurrentUserName)
                                 .arg(CurrentUserId)
                                 .arg(m_documentText)
                                 .left(1000);
        Query q(main, QStringLiteral("INSERT INTO KELLOG (CZAS, X_PRAWA, X_UZYTKOWNIK, OPIS, GRUPA, STANOWISKO) "
                                     "VALUES (CURRENT_TIMESTAMP, :P, :U, :O, :G, :S)"));
        // The user column receives the person who accepted; the user who is logged in appears only
        // in the description, which is cut to 1000 characters.
        q.setParams({RightId(AcceptanceRight), AcceptedUserId, text, QStringLiteral("Dokumenty magazynowe"),
                     GetLocalComputerName()});
        q.exec();
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this, QStringLiteral("Wywołanie ExecSQL"), 400, 180);
    }
}

// ---- the builder

void TStockShortage::SetModalRunner(TModalRunner Runner)
{
    shortageRunner() = std::move(Runner);
}

TStockShortage::TStockShortage(Connection& Connection, bool NegativeStock, bool Acceptance)
    : m_c(Connection)
    , m_negativeStock(NegativeStock)
    , m_acceptance(Acceptance)
{
}

// The settings are copied at construction, so a later change to MirtValues does not affect this
// object.
TStockShortage::TStockShortage(Connection& Connection)
    : TStockShortage(Connection, MirtValues.B_BRAKIMAGAZYNOWE, MirtValues.B_AKCEPTACJA_BRAKOW)
{
}

TStockShortage::~TStockShortage()
{
    // If the owner widget has already destroyed the form, the QPointer is null and the delete does
    // nothing.
    delete m_form.data();
}

// With 10 in stock and lines of 6, 7 and 3 of the same goods, the running totals are 6, 13 and 16.
// The first line fits, the second lacks min(7, 3) = 3 and the third min(3, 6) = 3, together the 6
// missing. Goods with no stock row count as zero. Totals do not carry over between calls, so lines
// drawing on the same stock belong in one call.
void TStockShortage::CheckLines(int WarehouseId, const QList<TIssueQuantity>& Lines)
{
    if (Lines.isEmpty())
        return;
    // The two lists are parallel: unnest pairs them by position, and the ordinality NR preserves
    // the line order for the running total and the result.
    QStringList goods, quantities;
    for (const TIssueQuantity& l : Lines) {
        goods << QString::number(l.GoodsId);
        quantities << l.Quantity.toString();
    }
    // Each line draws on what the lines before it of the same goods left;
    // a line short of stock lacks at most its own quantity.
    Query q(m_c, QStringLiteral(
                     "WITH L AS (SELECT G.TOWAR, G.ILOSC, G.NR, "
                     "       SUM(G.ILOSC) OVER (PARTITION BY G.TOWAR ORDER BY G.NR) AS NARASTAJACO "
                     "  FROM unnest(CAST(:T AS integer[]), CAST(:Q AS numeric[])) WITH ORDINALITY AS G(TOWAR, ILOSC, NR)) "
                     "SELECT T.NAZWA, T.SYMBOL, "
                     "       (LEAST(L.ILOSC, L.NARASTAJACO - COALESCE(S.ILOSC, 0)))::text AS BRAKUJE "
                     "  FROM L JOIN TOWAR T ON T.ID = L.TOWAR "
                     "  LEFT JOIN (SELECT X_TOWAR, SUM(ILOSC) AS ILOSC FROM TOWAR_X_MAGAZYN WHERE X_MAGAZYN = :M "
                     "             GROUP BY X_TOWAR) S ON S.X_TOWAR = L.TOWAR "
                     " WHERE COALESCE(T.B_USLUGA, 0) = 0 AND L.ILOSC > 0 "
                     "   AND L.NARASTAJACO > COALESCE(S.ILOSC, 0) "
                     " ORDER BY L.NR"));
    // The lists travel as PostgreSQL array literals, so goods 5 and 8 are sent as {5,8}.
    q.setParams({QString(u'{' + goods.join(u',') + u'}'), QString(u'{' + quantities.join(u',') + u'}'), WarehouseId});
    q.open();
    // The shortage comes back as text and is parsed into Decimal, which avoids a detour through
    // floating point.
    for (bool ok = q.first(); ok; ok = q.next())
        Add({q.field(QStringLiteral("NAZWA")).asString(), q.field(QStringLiteral("SYMBOL")).asString(),
             Decimal::parse(q.field(QStringLiteral("BRAKUJE")).asString()).value_or(Decimal())});
}

void TStockShortage::Add(const TShortageRow& Row)
{
    m_rows.append(Row);
}

TEditBrakTowaruForm* TStockShortage::Dialog(QWidget* Owner)
{
    if (m_rows.isEmpty())
        return nullptr;
    // The form is created and filled on the first call only. Later calls reuse it and ignore their
    // Owner, and rows added in between do not reach the grid.
    if (!m_form) {
        m_form = new TEditBrakTowaruForm(Owner, &m_c);
        for (const TShortageRow& r : m_rows)
            m_form->AddRow(r);
    }
    m_form->SetAcceptanceRequired(m_acceptance);
    m_form->SetNegativeStockAllowed(m_negativeStock);
    return m_form.data();
}

// Returns true at once when nothing is short, without creating a form. Any result other than mrOk
// means the goods must not be issued.
bool TStockShortage::Confirm(QWidget* Owner, const QString& DocumentText)
{
    TEditBrakTowaruForm* form = Dialog(Owner);
    if (!form)
        return true;
    // Must be set before the form is shown, because the audit entry is written while the dialog is
    // still running.
    form->SetDocumentText(DocumentText);
    const int result = shortageRunner() ? shortageRunner()(*form) : form->ShowModal();
    return result == mrOk;
}
