/*
 * Settles receivables and payables through four kinds of modal window: a choice of how to settle,
 * a prompt for the amount, a pick list of settling documents, and an editor for a settlement that
 * already exists. A TItemSide value runs through them and selects captions, SQL and the link
 * column. In the pick list SetItemId names the item to settle, FormShow loads the rows through
 * Reopen, and an accepted row goes through the amount prompt to SettleWithDocument, after which
 * label and list are read again. The editor needs a successful Setup before it is shown, because
 * its checks and its write rest on the figures and ids kept there.
 */
#include "documents/cashbank/SettlementDialogs.h"

#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtUtils.h"
#include "ui/vornControls.h"
#include "platform/base/NumberFormat.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/db/Transaction.h"
#include "ui/DecimalEdit.h"
#include "ui/GridLook.h"
#include "ui/MirtDialog.h"
#include "ui/OkresPanel.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

using kel::Decimal;
using kel::cashbank::TItemSide;
using kel::db::DbError;
using kel::db::Query;
namespace cb = kel::cashbank;

namespace {

// Gives the label text for an item, or an empty string when there is no data module, the item does
// not exist or the read fails. A DbError is shown here and goes no further, so callers can put the
// result straight into a label.
QString describe(TItemSide Side, int ItemId)
{
    if (!DM)
        return QString();
    try {
        const auto item = cb::ReadSettlementItem(*DM->MirtConnection, Side, ItemId);
        return item ? cb::ItemDescription(*item) : QString();
    } catch (const DbError& e) {
        ShowError(e.message(), nullptr, QStringLiteral("Kel"));
        return QString();
    }
}

// Goes through the value's text form; text that does not parse as a decimal counts as zero instead
// of failing.
Decimal decimalOf(const QVariant& Value)
{
    return Decimal::parse(Value.toString()).value_or(Decimal());
}

} // namespace

// ---------------------------------------------------------------- the choice

TEditRozliczForm::TEditRozliczForm(QWidget* Owner)
    : TBaseModalForm(Owner)
{
    setObjectName(QStringLiteral("EditRozliczForm"));
    setWindowTitle(QStringLiteral("Rozliczenie"));
    auto* layout = new QVBoxLayout(ClientArea());
    lblOpis = new QLabel(ClientArea());
    lblOpis->setObjectName(QStringLiteral("lblOpis"));
    lblDokument = new QLabel(ClientArea());
    lblDokument->setObjectName(QStringLiteral("lblDokument"));
    lblDokument->setWordWrap(true);
    layout->addWidget(lblOpis);
    layout->addWidget(lblDokument);
    layout->addStretch(1);
    btnOK->setText(QStringLiteral("Rozlicz &gotówką"));
    // The base's buttons are sized for "Zapisz"; this caption is longer.
    btnOK->setFixedSize(btnOK->sizeHint().width(), 23);
    btnOK->setToolTip(QString());
    btnBP = new QPushButton(QStringLiteral("Rozlicz &przelewem"), PanelBottom);
    btnBP->setObjectName(QStringLiteral("btnBP"));
    btnWolny = new QPushButton(QStringLiteral("Rozlicz istniejącym &dokumentem"), PanelBottom);
    btnWolny->setObjectName(QStringLiteral("btnWolny"));
    // The position of Cancel is looked up anew for each insert, because the first one moves it by
    // one. The new buttons therefore stand directly before Cancel, transfer first and existing
    // document second; reusing the first index would swap them.
    BottomLayout()->insertWidget(BottomLayout()->indexOf(btnCancel), btnBP);
    BottomLayout()->insertWidget(BottomLayout()->indexOf(btnCancel), btnWolny);
    // The choice is told to the caller only through the modal result. mrYes means settling by
    // transfer; mrNo below is not a refusal but the choice of an existing document.
    connect(btnBP, &QPushButton::clicked, this, [this] {
        SetModalResult(mrYes);
        done(mrYes);
    });
    connect(btnWolny, &QPushButton::clicked, this, [this] {
        SetModalResult(mrNo);
        done(mrNo);
    });
    btnOK->setDefault(false);
    // Cancel is the default button, so Enter does not start a settlement unless another button has
    // the focus.
    btnCancel->setDefault(true);
    resize(520, 200);
}

void TEditRozliczForm::SetupSettleReceivableDialog(const QString& Text)
{
    lblOpis->setText(QStringLiteral("Należność:"));
    lblDokument->setText(Text);
}

void TEditRozliczForm::SetupSettlePayableDialog(const QString& Text)
{
    lblOpis->setText(QStringLiteral("Zobowiązanie:"));
    lblDokument->setText(Text);
}

// ---------------------------------------------------------------- the amount

TEditKwotaRozliczeniaForm::TEditKwotaRozliczeniaForm(QWidget* Owner, TItemSide Side, int ItemId,
                                                     const Decimal& Maximum)
    : TBaseModalForm(Owner)
    , m_maximum(Maximum)
{
    setObjectName(QStringLiteral("EditKwotaRozliczeniaForm"));
    setWindowTitle(Side == TItemSide::Receivable ? QStringLiteral("Kwota rozliczenia")
                                                 : QStringLiteral("Kwota rozliczenia zobowiązania"));
    auto* form = new QFormLayout(ClientArea());
    lblKontrahent = new QLabel(ClientArea());
    lblKontrahent->setObjectName(QStringLiteral("lblKontrahent"));
    lblTytulem = new QLabel(ClientArea());
    lblTytulem->setObjectName(QStringLiteral("lblTytulem"));
    lblTytulem->setWordWrap(true);
    edtKwota = new TDecimalEdit(2, 14, ClientArea());
    edtKwota->setObjectName(QStringLiteral("edtKwota"));
    form->addRow(QStringLiteral("Kontrahent:"), lblKontrahent);
    form->addRow(QStringLiteral("Tytułem:"), lblTytulem);
    form->addRow(QStringLiteral("Kwota:"), edtKwota);
    // Without a data module, or when the item is not found, both labels stay empty and the amount
    // can still be entered.
    if (DM) {
        const auto item = cb::ReadSettlementItem(*DM->MirtConnection, Side, ItemId);
        if (item) {
            lblKontrahent->setText(item->CustomerName);
            lblTytulem->setText(item->Document);
        }
    }
    // Starts with the whole permitted amount, so accepting it unchanged settles as much as is
    // allowed.
    edtKwota->setValue(Maximum);
    resize(420, 160);
}

// An empty or unreadable editor counts as zero.
Decimal TEditKwotaRozliczeniaForm::Amount() const
{
    return edtKwota->value().value_or(Decimal());
}

// The amount is padded on the left to at least 8 characters: a six-character amount gets two
// leading spaces, a longer one of nine is left as it is.
QString TEditKwotaRozliczeniaForm::TooMuchMessage(const Decimal& Maximum)
{
    return QStringLiteral("Maksymalna możliwa kwota do wprowadzenia to: %1")
        .arg(kel::FormatAmount(Maximum), 8);
}

// The base handler runs first, so the refusal has the last word on the modal result: mrNone takes
// back an acceptance. An amount equal to the maximum passes; with a maximum of 100, 100.01 is
// refused. There is no lower bound here, so callers must test for an amount above zero, as
// SettleWithSelected does.
void TEditKwotaRozliczeniaForm::btnOKClick()
{
    TBaseModalForm::btnOKClick();
    if (Amount() > m_maximum) {
        ShowInfo(TooMuchMessage(m_maximum), this, QStringLiteral("Kel"));
        SetFocusSafe(edtKwota, true);
        SetModalResult(mrNone);
    }
}

// Zero stands for a cancelled prompt as well as for an accepted zero or empty amount. The caller
// cannot tell them apart and has to treat zero as nothing to settle.
Decimal AskSettlementAmount(QWidget* Owner, TItemSide Side, int ItemId, const Decimal& Maximum)
{
    TEditKwotaRozliczeniaForm dialog(Owner, Side, ItemId, Maximum);
    if (dialog.ShowModal() != mrOk)
        return Decimal();
    return dialog.Amount();
}

// ---------------------------------------------------------------- the picker

TSelectSettlingDocumentForm::TSelectSettlingDocumentForm(QWidget* Owner, TItemSide Side)
    : TMasterListForm(Owner, lmSelectKeepOpen, 0, nullptr)
    , m_side(Side)
{
    const bool r = Side == TItemSide::Receivable;
    setWindowTitle(r ? QStringLiteral("Rozliczanie należności") : QStringLiteral("Rozliczanie zobowiązań"));
    resize(820, 520);
    // The list must not load by itself on showing: period and customer get their values in Reopen,
    // which FormShow calls once the base has finished.
    SetOpenOnShow(false);
    SetListSql(cb::SettlingDocumentsSql(Side));
    SetFilterParams(QString());
    SetParam(QStringLiteral("FIRMA_ID"), 0);
    SetColumns({
        {QStringLiteral("NUMER"), QStringLiteral("Numer")},
        {QStringLiteral("DATA"), QStringLiteral("Data")},
        {QStringLiteral("NAZWAZWYCZAJOWA"), QStringLiteral("Kontrahent")},
        {QStringLiteral("POZOSTALO"), QStringLiteral("Do rozliczenia"), TColumnLook::Amount},
        {QStringLiteral("WALUTA"), QStringLiteral("Waluta")},
    });

    auto* top = new QWidget(PanelDetailBase);
    auto* topLayout = new QVBoxLayout(top);
    auto* box = new QGroupBox(top);
    auto* boxLayout = new QHBoxLayout(box);
    lblOpis = new QLabel(r ? QStringLiteral("Należność:") : QStringLiteral("Zobowiązanie:"), box);
    lblOpis->setObjectName(QStringLiteral("lblOpis"));
    lblDokument = new QLabel(box);
    lblDokument->setObjectName(QStringLiteral("lblDokument"));
    lblDokument->setWordWrap(true);
    boxLayout->addWidget(lblOpis, 0, Qt::AlignTop);
    boxLayout->addWidget(lblDokument, 1);
    topLayout->addWidget(box);
    OkresPanel = new TOkresPanel(top);
    OkresPanel->setObjectName(QStringLiteral("OkresPanel"));
    OkresPanel->SetCaption(QStringLiteral("Rok/miesiąc:"));
    OkresPanel->SetCaptionButton(QStringLiteral("&Zastosuj"));
    // All periods is the starting choice, so the first load is not narrowed by date.
    OkresPanel->SetOkresRodzaj(orAll);
    topLayout->addWidget(OkresPanel);
    edtAll = new QCheckBox(QStringLiteral("&Pokaż również dokumenty innych kontrahentów"), top);
    edtAll->setObjectName(QStringLiteral("edtAll"));
    topLayout->addWidget(edtAll);
    // Index 0 puts the item's description and the filters above everything else in the panel. The
    // cast is unchecked and relies on the base giving this panel a QVBoxLayout.
    static_cast<QVBoxLayout*>(PanelDetailBase->layout())->insertWidget(0, top);

    btnOK->setText(QStringLiteral("Rozlicz wybranym dokumentem"));
    btnOK->setMinimumWidth(btnOK->sizeHint().width() + 16);
    // Documents of different kinds may share an id; the item each row
    // settles through is unique.
    GridListaViewTable->setProperty("KeyFieldName", cb::SettlingLinkColumn(Side).toLower());
    actZmienDane = new QAction(QStringLiteral("Zmień dane"), this);
    actZmienDane->setObjectName(QStringLiteral("actZmienDane"));
    InsertOwnActions({actZmienDane});
    // Nothing is added or deleted here.
    for (QAction* a : {actDodaj, actUsun, actEdytuj}) {
        a->setEnabled(false);
        a->setVisible(false);
    }

    // Connected only after the panel and the check box have been set up, so a signal raised during
    // their setup cannot start a load too early.
    connect(OkresPanel, &TOkresPanel::OnChange, this, [this] { Reopen(); });
    connect(edtAll, &QCheckBox::toggled, this, [this](bool on) { ShowAllCustomers(on); });
    connect(actZmienDane, &QAction::triggered, this, [this] { ChangeData(); });
    connect(this, &TBaseListForm::SelectionAccepted, this, [this] { SettleWithSelected(); });
}

// Has to be called before anything can be settled, as SettleWithSelected does nothing while the
// item id is 0. It needs the data module and does not reload the list; that is left to FormShow or
// a later Reopen.
void TSelectSettlingDocumentForm::SetItemId(int ItemId)
{
    m_itemId = ItemId;
    lblDokument->setText(describe(m_side, ItemId));
    // The item's own customer is kept apart from the customer filtered by, so that clearing the
    // check box can return to it. A null customer becomes 0, the same value that the choice of all
    // customers passes to the query.
    m_itemCustomer = DM->QueryValueParamsOn(m_side == TItemSide::Receivable
                                                ? QStringLiteral("SELECT X_FIRMA FROM NALEZNOSC WHERE ID = :ID")
                                                : QStringLiteral("SELECT X_FIRMA FROM ZOBOWIAZANIE WHERE ID = :ID"),
                                            {ItemId}, TNullAs::Zero, *DM->MirtConnection)
                         .toInt();
    m_customer = edtAll->isChecked() ? 0 : m_itemCustomer;
}

void TSelectSettlingDocumentForm::FormShow()
{
    TMasterListForm::FormShow();
    Reopen();
}

// The statement takes the one search text under six parameter names, so all six must be given the
// same trimmed value.
void TSelectSettlingDocumentForm::SetFilterParams(const QString& Text)
{
    // The filter is looked for as plain text: no wildcards.
    for (const char* name : {"FILTER", "FILTER2", "FILTER3", "FILTER4", "FILTER5", "FILTER6"})
        SetParam(QString::fromLatin1(name), Text.trimmed());
}

// Every reload passes here, so the period and customer parameters always match the controls.
// Actions are updated after the refresh because they depend on the rows and on the current one.
void TSelectSettlingDocumentForm::Reopen()
{
    // All periods is expressed as a very wide range, from 1900-01-01 to 3000-01-01, so the same
    // statement serves with and without a period. Otherwise the upper bound is the panel's next
    // day, not the last day of the period.
    const bool all = OkresPanel->GetOkresRodzaj() == orAll;
    SetParam(QStringLiteral("OD"), all ? QDateTime(QDate(1900, 1, 1), QTime(0, 0)) : OkresPanel->PeriodStart());
    SetParam(QStringLiteral("DO_NEXT"), all ? QDateTime(QDate(3000, 1, 1), QTime(0, 0)) : OkresPanel->PeriodNextDay());
    // The customer is needed under two names; setting only one would leave the other at the value
    // of an earlier load.
    SetParam(QStringLiteral("FIRMA_ID"), m_customer);
    SetParam(QStringLiteral("FIRMA_ID2"), m_customer);
    RefreshList();
    UpdateActions();
}

// 0 stands for every customer. The switch takes effect only through the reload, which passes
// m_customer on.
void TSelectSettlingDocumentForm::ShowAllCustomers(bool All)
{
    m_customer = All ? 0 : m_itemCustomer;
    Reopen();
}

bool TSelectSettlingDocumentForm::CanPrint()
{
    return HasRight(CurrentUserId, Right::PrintCashSlipLists, false);
}

// Settling needs a row, printing and export need a row and the print right, and changing data
// needs a row whose document kind is not 0. SettleWithSelected also relies on this method to
// enable the OK button again.
void TSelectSettlingDocumentForm::UpdateActions()
{
    TMasterListForm::UpdateActions();
    const bool any = !IsEmpty();
    btnOK->setEnabled(any);
    const bool print = CanPrint();
    actDrukuj->setEnabled(print && any);
    actExport->setEnabled(print && any);
    if (actZmienDane)
        actZmienDane->setEnabled(any && CurrentValue(QStringLiteral("TYPDOKUMENTU")).toInt() != 0);
}

// Repeats the conditions of the action's enabled state, since a row of kind 0 has no document to
// open. The list is read again afterwards because an edited document may have a different amount
// left.
void TSelectSettlingDocumentForm::ChangeData()
{
    if (IsEmpty())
        return;
    const int kind = CurrentValue(QStringLiteral("TYPDOKUMENTU")).toInt();
    if (kind == 0)
        return;
    OpenDocumentByType(this, kind, CurrentValue(QStringLiteral("ID")).toInt(), {}, true);
    Reopen();
}

// Settles the item with the current row. The window is a list that stays open, so the method must
// leave label, rows and buttons ready for another round, whether the settlement succeeded, was
// capped, was cancelled or failed.
void TSelectSettlingDocumentForm::SettleWithSelected()
{
    if (IsEmpty() || m_itemId == 0)
        return;
    // Disabled while the prompt is open, so the same row cannot be accepted a second time;
    // UpdateActions at the end decides its state again.
    btnOK->setEnabled(false);
    const int kind = CurrentValue(QStringLiteral("TYPDOKUMENTU")).toInt();
    // Kind, link and remaining amount are taken from the row before the reload, which may change
    // the current row. The link is needed once more afterwards to find the document again.
    const int link = CurrentValue(cb::SettlingLinkColumn(m_side)).toInt();
    const Decimal left = decimalOf(CurrentValue(QStringLiteral("POZOSTALO")));
    // Both start at zero, and what they hold after the try block decides the message. If 100 was
    // asked and 80 settled, the user is told; if the kind is not accepted or the write throws,
    // settled stays 0 and the message appears too. After a cancelled prompt asked is 0 and nothing
    // is said.
    Decimal settled;
    Decimal asked;
    try {
        // The open amount is read from the database at this moment, not taken from what the window
        // shows. A missing item counts as having nothing open. The try also covers the prompt,
        // whose constructor reads the item again.
        const auto item = cb::ReadSettlementItem(*DM->MirtConnection, m_side, m_itemId);
        const Decimal open = item ? item->Open : Decimal();
        asked = AskSettlementAmount(this, m_side, m_itemId, cb::OfferedMaximum(open, left));
        if (asked > Decimal() && cb::SettlingKindAccepted(m_side, kind))
            settled = cb::SettleWithDocument(*DM->MirtConnection, m_side, m_itemId, link, asked);
    } catch (const DbError& e) {
        ShowError(e.message(), this, QStringLiteral("Wywołanie ExecSQL"));
    }
    // What the list shows and what the dialogs offer next come from the
    // database again, and the user learns when less was settled.
    if (asked > Decimal() && settled < asked)
        ShowInfo(cb::CappedSettlementMessage(settled, asked), this, QStringLiteral("Kel"));
    lblDokument->setText(describe(m_side, m_itemId));
    Reopen();
    if (!IsEmpty())
        LocateRecord(GridListaViewTable, cb::SettlingLinkColumn(m_side), link);
    UpdateActions();
}

// This class and the next differ only in the side and the object name. The side given here fixes
// the SQL, the captions and the link column for the whole life of the window.
TSelectKPForm::TSelectKPForm(QWidget* Owner)
    : TSelectSettlingDocumentForm(Owner, TItemSide::Receivable)
{
    setObjectName(QStringLiteral("SelectKPForm"));
}

TSelectKWForm::TSelectKWForm(QWidget* Owner)
    : TSelectSettlingDocumentForm(Owner, TItemSide::Payable)
{
    setObjectName(QStringLiteral("SelectKWForm"));
}

// ---------------------------------------------------------------- changing a settlement

TEditKwotaNaleznoscZobowiazanieForm::TEditKwotaNaleznoscZobowiazanieForm(QWidget* Owner,
                                                                         kel::db::Connection* Connection)
    : TBaseModalForm(Owner, Connection)
{
    // The window works on the connection handed in, so it sees and joins a transaction the caller
    // may have open there.
    setObjectName(QStringLiteral("EditKwotaNaleznoscZobowiazanieForm"));
    auto* form = new QFormLayout(ClientArea());
    auto make = [this](const char* name) {
        auto* l = new QLabel(ClientArea());
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    lblTytulem = make("lblTytulem");
    lblTytulem->setWordWrap(true);
    lblDokument = make("lblDokument");
    lblKwotaDokumentu = make("lblKwotaDokumentu");
    lblRozliczonaCalkowita = make("lblRozliczonaCalkowita");
    lblKwotaPozycji = make("lblKwotaPozycji");
    lblPozostala = make("lblPozostala");
    lblRozliczonaPozycji = make("lblRozliczonaPozycji");
    lblWolna = make("lblWolna");
    // These two captions stay empty until Setup knows whether the item is a receivable or a
    // payable.
    lblKwotaPozycjiCaption = new QLabel(ClientArea());
    lblRozliczonaPozycjiCaption = new QLabel(ClientArea());
    edtKwota = new TDecimalEdit(2, 14, ClientArea());
    edtKwota->setObjectName(QStringLiteral("edtKwota"));
    form->addRow(QStringLiteral("Tytułem:"), lblTytulem);
    form->addRow(QStringLiteral("Dokument rozliczający:"), lblDokument);
    form->addRow(QStringLiteral("Kwota dokumentu:"), lblKwotaDokumentu);
    form->addRow(QStringLiteral("Rozliczona kwota całkowita:"), lblRozliczonaCalkowita);
    form->addRow(lblKwotaPozycjiCaption, lblKwotaPozycji);
    form->addRow(QStringLiteral("Pozostała kwota:"), lblPozostala);
    form->addRow(lblRozliczonaPozycjiCaption, lblRozliczonaPozycji);
    form->addRow(QStringLiteral("Kwota wolna do rozliczenia:"), lblWolna);
    form->addRow(QStringLiteral("Kwota:"), edtKwota);
    // Fires on Enter as well as on leaving the field, so a wrong amount is reported early. It only
    // informs; btnOKClick checks again before anything is written.
    connect(edtKwota, &QLineEdit::editingFinished, this, [this] {
        // Leaving for Cancel is no reason to complain.
        if (QApplication::focusWidget() != btnCancel)
            CheckAmount();
    });
    resize(460, 300);
}

// Fills the window and must return true before it is shown. On false the user has already been
// told the reason, with the parent as the owner of the message since this window is not yet on
// screen.
bool TEditKwotaNaleznoscZobowiazanieForm::Setup(int Kind, int SettlementId, int SettlingDocumentId, int SettlingKind,
                                                int ItemId)
{
    // Kind 0 is a receivable; any other value is taken as a payable.
    m_side = Kind == 0 ? TItemSide::Receivable : TItemSide::Payable;
    m_settlementId = SettlementId;
    const bool r = m_side == TItemSide::Receivable;
    setWindowTitle(r ? QStringLiteral("Zmiana kwoty rozliczenia należności")
                     : QStringLiteral("Zmiana kwoty rozliczenia zobowiązania"));
    lblKwotaPozycjiCaption->setText(r ? QStringLiteral("Kwota należności:") : QStringLiteral("Kwota zobowiązania:"));
    lblRozliczonaPozycjiCaption->setText(r ? QStringLiteral("Rozliczona kwota dla należności:")
                                           : QStringLiteral("Rozliczona kwota dla zobowiązania:"));
    // Without a cash or bank document there is no document amount to bound
    // the change by.
    if (!cb::SettlementChangeAllowed(SettlingKind)) {
        ShowInfo(cb::SettlementChangeRefusedMessage(), parentWidget(), QStringLiteral("Kel"));
        return false;
    }
    std::optional<cb::TSettlementFigures> f;
    try {
        f = cb::ReadSettlementFigures(*Connection(), m_side, SettlementId, SettlingDocumentId, SettlingKind, ItemId);
    } catch (const DbError& e) {
        ShowError(e.message(), parentWidget(), QStringLiteral("Kel"));
        return false;
    }
    // The read can succeed and still find no such settlement, for instance when it has been
    // deleted in the meantime.
    if (!f) {
        ShowError(QStringLiteral("Rozliczenie nie istnieje."), parentWidget(), QStringLiteral("Kel"));
        return false;
    }
    // CheckAmount and btnOKClick work from this copy. The limits are those of the moment Setup ran
    // and are not read again while the window is open.
    m_figures = *f;
    const QString& c = m_figures.Currency;
    lblTytulem->setText(m_figures.ItemDocument);
    lblDokument->setText(m_figures.SettlementDocument);
    lblKwotaDokumentu->setText(cb::AmountWithCurrency(m_figures.DocumentAmount, c));
    lblRozliczonaCalkowita->setText(cb::AmountWithCurrency(m_figures.SettledByDocument, c));
    lblKwotaPozycji->setText(cb::AmountWithCurrency(m_figures.ItemFull, c));
    lblPozostala->setText(cb::AmountWithCurrency(m_figures.ItemOpen, c));
    lblRozliczonaPozycji->setText(cb::AmountWithCurrency(m_figures.ThisSettlement, c));
    lblWolna->setText(cb::AmountWithCurrency(m_figures.Free(), c));
    // The editor starts with the settlement's present amount, so pressing OK at once writes the
    // same amount back.
    edtKwota->setValue(m_figures.ThisSettlement);
    edtKwota->setToolTip(QStringLiteral("Wartość z zakresu od %1 %2 do %3 %4")
                             .arg(FormatAmount2(m_figures.Minimum), c, FormatAmount2(m_figures.Maximum), c));
    return true;
}

// Both limits are inclusive. With a minimum of 0 and a maximum of 150, both 0 and 150 pass and
// 150.01 is refused. An empty editor counts as 0, so it passes only if the minimum is not above
// zero.
bool TEditKwotaNaleznoscZobowiazanieForm::CheckAmount()
{
    const Decimal v = edtKwota->value().value_or(Decimal());
    const QString& c = m_figures.Currency;
    if (v < m_figures.Minimum) {
        ShowError(QStringLiteral("Wprowadzona kwota nie może być mniejsza od %1 %2").arg(FormatAmount2(m_figures.Minimum), c),
                  this, QStringLiteral("Kel"));
        return false;
    }
    if (v > m_figures.Maximum) {
        ShowError(QStringLiteral("Wprowadzona kwota nie może być większa od %1 %2").arg(FormatAmount2(m_figures.Maximum), c),
                  this, QStringLiteral("Kel"));
        return false;
    }
    return true;
}

// The base handler runs first, and each refusal, failed write or declined question then puts the
// result back to mrNone. The write happens here, before the caller sees the result, so an accepted
// dialog means that the change went through.
void TEditKwotaNaleznoscZobowiazanieForm::btnOKClick()
{
    TBaseModalForm::btnOKClick();
    if (!CheckAmount()) {
        SetFocusSafe(edtKwota, true);
        SetModalResult(mrNone);
        return;
    }
    // Zero removes the settlement, so it needs the user's consent; an emptied field leads here as
    // well.
    const Decimal v = edtKwota->value().value_or(Decimal());
    if (v == Decimal() &&
        !AskQuestion(QStringLiteral("Wprowadzona kwota sposoduje usunięcie bieżącego rozliczenia z listy. Kontynuować mimo "
                                    "to?"),
                     this, true, QStringLiteral("Kel"))) {
        SetModalResult(mrNone);
        return;
    }
    kel::db::Connection& c = *Connection();
    try {
        // Inside a document's transaction a refused change undoes only
        // itself; the document's other work stays.
        if (c.inTransaction()) {
            // release() is reached only when the change did not throw. On a DbError the savepoint
            // is left unreleased, the outer transaction stays open, and committing or rolling it
            // back remains the caller's task.
            kel::db::Savepoint step(c);
            cb::ChangeSettlement(c, m_side, m_settlementId, v);
            step.release();
        } else {
            cb::ChangeSettlement(c, m_side, m_settlementId, v);
        }
    } catch (const DbError& e) {
        // After a failed write the dialog's result is cleared, so the user can try another amount
        // or cancel.
        ShowError(e.message(), this, QStringLiteral("Wywołanie ExecSQL"));
        SetModalResult(mrNone);
    }
}
