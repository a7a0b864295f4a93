/*
 * Runs the cash and the bank list from one shared form, TMoneyListForm, which is told their
 * differences by a TDocumentListKind and a TMoneyListKind. A filter change calls Reopen, which
 * closes the list, sets the parameters from the combos and the period panel and opens it again.
 * The model's reset then leads to ListOpened, where the cash list refreshes the desk balance. What
 * is done with a row depends on its RODZAJ, which CurrentKind turns into a document kind. The
 * derived constructors supply the statement and the columns.
 */
#include "lists/cashbank/CashBankLists.h"

#include "lists/cashbank/CashBankListQueries.h"

#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "documents/base/DocumentKinds.h"
#include "masterdata/common/GroupCombo.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "ui/DocumentGrid.h"
#include "ui/DropDownCombo.h"
#include "ui/MirtDialog.h"
#include "ui/OkresPanel.h"
#include "ui/WaitCursor.h"
#include "ui/launchers/FormLauncher.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSignalBlocker>
#include <QTableView>
#include <QToolBar>

namespace {

// "Szczegóły:": everything, the incoming side alone, the outgoing alone.
enum TDetails { dtAll = 0, dtIncoming = 1, dtOutgoing = 2 };

// The base list takes a single kind, so it gets the incoming one; for a row of either side
// CurrentWindowType and CurrentDeleteKind answer from the row itself.
TDocumentListKind cashKind()
{
    TDocumentListKind k;
    k.Kind = dkKP;
    k.WindowType = dwtKP;
    k.RightNew = Right::CreateCashSlips;
    k.RightPrint = Right::ModifyCashSlips;
    k.RightDelete = Right::DeleteCashSlips;
    k.RightListPrint = Right::PrintCashSlipLists;
    k.Delete = MoneyDocumentDeleteKind(dkKP);
    return k;
}

// Filled by position, in the order of TMoneyListKind's members. The parameter names must be those
// CashListSql uses, and the ampersand in a caption marks its access key.
TMoneyListKind cashMoney()
{
    return {dkKP,
            dkKW,
            QStringLiteral("KP"),
            QStringLiteral("KW"),
            QStringLiteral("KASA_ID"),
            QStringLiteral("KASA"),
            QStringLiteral("Kasa:"),
            QStringLiteral("Nowy dokument K&P"),
            QStringLiteral("Nowy dokument K&W")};
}

TDocumentListKind bankKind()
{
    TDocumentListKind k;
    k.Kind = dkBP;
    k.WindowType = dwtBP;
    k.RightNew = Right::CreateTransfers;
    k.RightPrint = Right::ModifyTransfers;
    k.RightDelete = Right::DeleteTransfers;
    k.RightListPrint = Right::PrintTransfers;
    k.Delete = MoneyDocumentDeleteKind(dkBP);
    return k;
}

// The parameter names must be those BankListSql uses.
TMoneyListKind bankMoney()
{
    return {dkBP,
            dkBW,
            QStringLiteral("BP"),
            QStringLiteral("BW"),
            QStringLiteral("BANK_ID"),
            QStringLiteral("BANK"),
            QStringLiteral("Bank: "),
            QStringLiteral("Nowy przelew &przychodzący"),
            QStringLiteral("Nowy przelew &wychodzący")};
}

QLabel* barLabel(QToolBar* Bar, const QString& Text, QWidget* Buddy)
{
    auto* label = new QLabel(Text, Bar);
    label->setContentsMargins(4, 0, 4, 0);
    label->setBuddy(Buddy);
    return label;
}

} // namespace

// ---------------------------------------------------------------- both lists

TMoneyListForm::TMoneyListForm(QWidget* Owner, TBaseListMode Mode, int AppWindow, kel::db::Connection* Connection,
                               TDocumentListKind Kind, TMoneyListKind Money)
    : TDocumentListForm(Owner, Mode, AppWindow, Connection, std::move(Kind))
    , m_money(std::move(Money))
{
    // Opened once at the end of the show, with every filter set.
    SetOpenOnShow(false);
    // Until the filters are read, both sides and all registers are asked for; 0 means no
    // restriction on the register.
    SetParam(m_money.InParam, true);
    SetParam(m_money.OutParam, true);
    SetParam(m_money.RegisterParam, 0);

    cbRejestr = new TDropDownCombo(BarFilters);
    cbRejestr->setObjectName(QStringLiteral("cbRejestr"));
    cbRejestr->setMinimumWidth(160);
    // Registers added elsewhere since the window opened are offered too.
    cbRejestr->BeforePopup = [this] {
        try {
            // A table name cannot be bound as a parameter, so it is put into the text as a quoted
            // identifier. Quoting makes the name case-sensitive, hence the lower case.
            kel::db::Query q(QueryConnection(),
                             QStringLiteral("SELECT COUNT(*) FROM %1")
                                 .arg(kel::db::Connection::quoteIdentifier(m_money.RegisterTable.toLower())));
            q.open();
            // The combo has one entry more than the table, the "<Wszystkie>" line: three registers
            // make four entries, and a fourth register makes the counts differ and the combo
            // refill.
            if (q.field(0).asInteger() + 1 != cbRejestr->count())
                fillRegisters();
        } catch (const kel::db::DbError& e) {
            ShowError(e.message(), this);
        }
    };
    cbSzczegoly = new QComboBox(BarFilters);
    cbSzczegoly->setObjectName(QStringLiteral("cbSzczegoly"));
    cbSzczegoly->addItems({QStringLiteral("<Wszystko>"), QStringLiteral("Przychód"), QStringLiteral("Rozchód")});
    BarFilters->addSeparator();
    BarFilters->addWidget(barLabel(BarFilters, m_money.RegisterLabel, cbRejestr));
    BarFilters->addWidget(cbRejestr);
    BarFilters->addSeparator();
    BarFilters->addWidget(barLabel(BarFilters, QStringLiteral("Szczegóły:"), cbSzczegoly));
    BarFilters->addWidget(cbSzczegoly);
    // Connected after the entries of cbSzczegoly are added, so filling it triggers nothing.
    connect(cbRejestr, &QComboBox::currentIndexChanged, this, [this] { Reopen(); });
    connect(cbSzczegoly, &QComboBox::currentIndexChanged, this, [this] { Reopen(); });

    Grid->SetDocNumberColumn(QStringLiteral("numer"));
    Grid->SetNumericColumn(QStringLiteral("przychod"));
    Grid->SetNumericColumn(QStringLiteral("rozchod"));
    Grid->SetNumericColumn(QStringLiteral("kwotadorozliczenia"));
    // Money, in the currencies of the rows: two places, no unit.
    Grid->SetFooter(QStringLiteral("przychod"), TDocumentGrid::FooterSum, QStringLiteral(",#0.00"));
    Grid->SetFooter(QStringLiteral("rozchod"), TDocumentGrid::FooterSum, QStringLiteral(",#0.00"));
    Grid->SetFooter(QStringLiteral("numer"), TDocumentGrid::FooterCount, QStringLiteral(",#0 dokumentów"));

    // The inherited "new" action becomes the incoming document's, and the outgoing one gets an
    // action of its own beside it.
    actDodaj->setText(m_money.InCaption);
    // remove changes the string in place, so it works on a copy: the menu text keeps "K&P" and the
    // icon text reads "KP".
    actDodaj->setIconText(QString(m_money.InCaption).remove(QLatin1Char('&')));
    actDodaj->setShortcut(QKeySequence(Qt::Key_Insert));
    actDodaj->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    actDodajWychodzacy = NewListAction("actDodajWychodzacy", m_money.OutCaption, &TMoneyListForm::NewOutgoingDocument);
    actDodajWychodzacy->setIconText(QString(m_money.OutCaption).remove(QLatin1Char('&')));
    actDodajWychodzacy->setIcon(actDodaj->icon());
    actDodajWychodzacy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Insert));
    actDodajWychodzacy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // This shortcut context looks at the widgets an action belongs to; added to the form,
    // Ctrl+Insert works with the focus on any of its children.
    addAction(actDodajWychodzacy);
    actEdytuj->setText(QStringLiteral("Otwórz dokument"));
    actDrukujDokument->setText(QStringLiteral("Drukuj dokument"));

    // New, new, print, delete, refresh and the filter.
    BarManager->insertAction(actEdytuj, actDodajWychodzacy);
    // actEdytuj serves as the place marker for both insertions, so it can leave the bar only after
    // them. It stays available in the context menu.
    BarManager->insertAction(actEdytuj, actDrukujDokument);
    BarManager->removeAction(actEdytuj);

    // Rebuilt from nothing to get this order. The cash list later inserts its own action before
    // actRefreshList, so that one has to be in the menu.
    pmList->clear();
    pmList->addActions({actDodaj, actDodajWychodzacy, actEdytuj, actDrukujDokument, actUsun});
    pmList->addSeparator();
    pmList->addAction(actRefreshList);
    pmList->addSeparator();
    pmList->addActions({actDrukuj, actExport, actKopiujDoSchowka, actResetGrid, actDebugModeIdentyfikator});

    // Every opening of the list, the reopen routine's or a refresh after a
    // document window closed.
    connect(QList, &QAbstractItemModel::modelReset, this, [this] {
        if (Shown() && QList->columnCount() > 0)
            ListOpened();
    });
}

// Refills the register combo and keeps the choice by id, since positions shift when a register is
// added. On the still empty combo currentData is invalid and toInt gives 0, the value for all
// registers. After a failed read the message is shown and the method goes on with what the combo
// holds.
void TMoneyListForm::fillRegisters()
{
    const int current = cbRejestr->currentData().toInt();
    try {
        kel::dict::FillGroupCombo(cbRejestr, QueryConnection(), m_money.RegisterTable);
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this);
    }
    const int index = cbRejestr->findData(current);
    if (index >= 0) {
        // The same register again: nothing to reopen.
        const QSignalBlocker block(cbRejestr);
        cbRejestr->setCurrentIndex(index);
        return;
    }
    // A register removed meanwhile leaves "<Wszystkie>", which reopens.
    Reopen();
}

void TMoneyListForm::PrepareShow()
{
    // The combo has to be filled first, because setFilterParams reads the register from it.
    fillRegisters();
    setFilterParams();
}

void TMoneyListForm::FormShow()
{
    // The constructor turned off the opening by the base class, so the list is opened here, after
    // the base has done its part of the show.
    TDocumentListForm::FormShow();
    Reopen();
}

// The index of cbSzczegoly is compared with TDetails, so its entries must keep the enum's order.
// Index 0 sets both side parameters true, 1 leaves only the incoming side and 2 only the outgoing
// one.
void TMoneyListForm::setFilterParams()
{
    const int details = cbSzczegoly->currentIndex();
    SetParam(m_money.InParam, details != dtOutgoing);
    SetParam(m_money.OutParam, details != dtIncoming);
    SetParam(m_money.RegisterParam, cbRejestr->currentData().toInt());
    // An entry without data counts as group 0, which the statement takes as all groups.
    SetParam(QStringLiteral("GRUPA_ID"), cbGrupa->currentData().isValid() ? cbGrupa->currentData().toInt() : 0);
}

void TMoneyListForm::Reopen()
{
    // Combo signals can arrive while the form is still being built or prepared; they must not run
    // the query before the filters are complete.
    if (!Shown())
        return;
    TWaitCursor wait;
    CloseList();
    setFilterParams();
    SetParam(QStringLiteral("OD"), OkresPanel->PeriodStart());
    // The end is exclusive: for a period ending on 31 May the bound is 1 June, so documents of any
    // hour on the 31st are included.
    SetParam(QStringLiteral("DO"), OkresPanel->PeriodNextDay());
    OpenList();
}

// In the cash list RODZAJ 1 gives KP (7) and 2 gives KW (8). Without a current row the value
// converts to 0, which matches neither side, and the callers treat the result 0 as no document.
int TMoneyListForm::CurrentKind() const
{
    const int side = CurrentValue(QStringLiteral("rodzaj")).toInt();
    return side == 1 ? m_money.InKind : (side == 2 ? m_money.OutKind : 0);
}

int TMoneyListForm::CurrentWindowType() const
{
    // The money kinds open the window type of their own number.
    return CurrentKind();
}

// Chosen by the row's side, because the kind handed to the base class covers incoming documents
// only. No row gives no delete kind.
std::optional<TDocumentDeleteKind> TMoneyListForm::CurrentDeleteKind() const
{
    const int kind = CurrentKind();
    if (kind == 0)
        return std::nullopt;
    return MoneyDocumentDeleteKind(kind);
}

void TMoneyListForm::NewOutgoingDocument()
{
    // The kind can be passed as a window type because the two share their numbers for money
    // documents.
    NewDocumentOfType(m_money.OutKind);
}

void TMoneyListForm::UpdateActions()
{
    TDocumentListForm::UpdateActions();
    // The pointer is null until the constructor has made the action, and an update may come before
    // that. The outgoing action follows the incoming one, so the base class decides for both.
    if (actDodajWychodzacy)
        actDodajWychodzacy->setEnabled(actDodaj->isEnabled());
}

// ---------------------------------------------------------------- cash

TListKPKWFloatForm::TListKPKWFloatForm(QWidget* Owner, TBaseListMode Mode, int AppWindow,
                                       kel::db::Connection* Connection)
    : TMoneyListForm(Owner, Mode, AppWindow, Connection, cashKind(), cashMoney())
{
    setObjectName(QStringLiteral("ListKPKWFloatForm"));
    setWindowTitle(QStringLiteral("Kasa - FINANSE"));
    SetListSql(kel::cashbanklists::CashListSql());

    // The names are the statement's fields in lower case; "kasa" is the register's name, which
    // side() returns under the table's name.
    Grid->AddColumns({
        {"nierozliczone", "Nie wplacone", true},
        {"numer", "Numer", true},
        {"data", "Data", true},
        {"nazwazwyczajowa", "Kontrahent", true},
        {"nip", "NIP", false},
        {"firma_adres", "Adres", false},
        {"przychod", "Przychód", true},
        {"rozchod", "Rozchód", true},
        {"waluta", "Waluta", true},
        {"kwotadorozliczenia", "Do rozliczenia", true},
        {"nazwa_typ_kwitu", "Typ dokumentu", true},
        {"symbol", "Symbol", false},
        {"kasa", "Kasa", false},
    });
    Grid->SetCheckColumn(QStringLiteral("nierozliczone"));

    PanelStanKasy = new QWidget(PanelDetailBase);
    PanelStanKasy->setObjectName(QStringLiteral("PanelStanKasy"));
    auto* row = new QHBoxLayout(PanelStanKasy);
    row->setContentsMargins(6, 4, 6, 4);
    lblStanKasy = new QLabel(PanelStanKasy);
    lblStanKasy->setObjectName(QStringLiteral("lblStanKasy"));
    // font() returns a copy, so the bold one has to be set back on the label.
    QFont bold = lblStanKasy->font();
    bold.setBold(true);
    lblStanKasy->setFont(bold);
    row->addWidget(lblStanKasy);
    row->addStretch(1);
    PanelDetailBase->layout()->addWidget(PanelStanKasy);
    // Stays hidden until ShowDeskBalance has a text to show.
    PanelStanKasy->hide();

    actSzczegolyRozliczenia = NewListAction("actSzczegolyRozliczenia", QStringLiteral("Szczegóły rozliczenia"),
                                            &TListKPKWFloatForm::SettlementDetails);
    // Both go in before actRefreshList, the action first, so it forms a group of its own between
    // the document actions and the refresh.
    pmList->insertAction(actRefreshList, actSzczegolyRozliczenia);
    pmList->insertSeparator(actRefreshList);
}

void TListKPKWFloatForm::ListOpened()
{
    // Reached from the model's reset, so the balance is read again after a filter change as well
    // as after a refresh.
    ShowDeskBalance();
}

// Follows the chosen desk but not the period or the other filters, since the balance covers all
// the desk's documents. If the read fails, the text stays empty and the panel is hidden, so no
// earlier balance is left standing.
void TListKPKWFloatForm::ShowDeskBalance()
{
    QString text;
    try {
        text = kel::cashbanklists::DeskBalancesText(
            kel::cashbanklists::ReadDeskBalances(QueryConnection(), cbRejestr->currentData().toInt()));
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this);
    }
    if (text.isEmpty()) {
        lblStanKasy->clear();
        PanelStanKasy->hide();
        return;
    }
    // No blank after the colon: each desk's text already begins with one.
    lblStanKasy->setText(QStringLiteral("Obecny stan kasy:%1").arg(text));
    PanelStanKasy->show();
}

void TListKPKWFloatForm::SettlementDetails()
{
    // Without an open list, a row or an id there is nothing to look up. Past this check the code
    // tells only KP from the rest, so a row that is not a KP is handled as a payout.
    const int id = CurrentId();
    if (!ListOpen() || QList->rowCount() == 0 || id == 0)
        return;
    const int kind = CurrentKind();
    // A receipt to be settled later is what the company owes until it is
    // settled; a payout is what it is owed.
    const bool receipt = kind == dkKP;
    if (!HasRight(CurrentUserId, receipt ? Right::ViewPayableSettlements : Right::ViewReceivableSettlements, true))
        return;
    kel::db::Query q(QueryConnection(),
                     receipt ? QStringLiteral("SELECT ID FROM ZOBOWIAZANIE WHERE TYPDOKUMENTU = :TYP AND X_DOKUMENT = :DOK")
                             : QStringLiteral("SELECT ID FROM NALEZNOSC WHERE TYPDOKUMENTU = :TYP AND X_DOKUMENT = :DOK"));
    // Given by position: first the kind for :TYP, then the document for :DOK. Both are needed, as
    // X_DOKUMENT identifies a document only together with its kind.
    q.setParams({kind, id});
    q.open();
    // A document without a payable or receivable passes 0 on to the settlement list.
    const int item = q.isEmpty() ? 0 : q.field(0).asInteger();
    if (receipt)
        ShowListRozliczeniaZobowiazaniaForm(this, item);
    else
        ShowListRozliczeniaNaleznosciForm(this, item);
}

void TListKPKWFloatForm::UpdateActions()
{
    TMoneyListForm::UpdateActions();
    if (!actSzczegolyRozliczenia)
        return;
    // The right needed changes with the row: payables for a KP, receivables for a KW. On no row
    // the kind is 0, neither branch holds and the action is disabled.
    const int kind = CurrentKind();
    const bool allowed = (kind == dkKP && HasRight(CurrentUserId, Right::ViewPayableSettlements, false))
                         || (kind == dkKW && HasRight(CurrentUserId, Right::ViewReceivableSettlements, false));
    actSzczegolyRozliczenia->setEnabled(ListOpen() && QList->rowCount() > 0 && allowed);
}

// ---------------------------------------------------------------- bank

TListBPBWFloatForm::TListBPBWFloatForm(QWidget* Owner, TBaseListMode Mode, int AppWindow,
                                       kel::db::Connection* Connection)
    : TMoneyListForm(Owner, Mode, AppWindow, Connection, bankKind(), bankMoney())
{
    setObjectName(QStringLiteral("ListBPBWFloatForm"));
    setWindowTitle(QStringLiteral("Bank - FINANSE"));
    SetListSql(kel::cashbanklists::BankListSql());

    // There is no "nierozliczone" column here, because BankListSql does not return that field; the
    // cash list alone marks such rows.
    Grid->AddColumns({
        {"numer", "Numer", true},
        {"data", "Data", true},
        {"nazwazwyczajowa", "Kontrahent", true},
        {"nip", "NIP", false},
        {"firma_adres", "Adres", false},
        {"przychod", "Przychód", true},
        {"rozchod", "Rozchód", true},
        {"waluta", "Waluta", true},
        {"kwotadorozliczenia", "Do rozliczenia", true},
        {"nazwa_typ_kwitu", "Typ dokumentu", true},
        {"symbol", "Symbol", false},
    });
}
