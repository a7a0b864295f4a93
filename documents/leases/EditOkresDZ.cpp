/*
 * Asks for the period an invoice bills one lease for and hands it back through the caller's two
 * dates. ShowEditOkresDZForm drives it in a fixed order: build the dialog, Load the lease and its
 * earlier billings, show it, and read the dates after OK. The proposal stays in m_from and m_to,
 * so it can be put into the panel again when the dialog is shown; the user's choice lives in the
 * panel alone.
 */
#include "documents/leases/EditOkresDZ.h"

#include "documents/base/DocumentKinds.h"
#include "documents/leases/LeaseQueries.h"

#include "core/MirtDM.h"
#include "core/MirtDocumentOpener.h"
#include "core/MirtTransactions.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "ui/GridLook.h"
#include "ui/LayoutBuilder.h"
#include "ui/MirtDialog.h"
#include "ui/OkresPanel.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using kel::db::DbError;
using kel::db::Query;

TEditOkresDZForm::TEditOkresDZForm(QWidget* Owner, kel::db::Connection* Connection, int DzId, const QDate& From,
                                   const QDate& To)
    : TBaseModalForm(Owner, Connection), m_dzId(DzId), m_from(From), m_to(To)
{
    setObjectName(QStringLiteral("EditOkresDZForm"));
    setWindowTitle(Caption());
    auto* client = findChild<QWidget*>(QStringLiteral("pnlClient"));
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(8, 8, 8, 4);
    layout->setSpacing(6);

    auto* lease = new QGroupBox(client);
    lease->setObjectName(QStringLiteral("grpDzierzawa"));
    {
        using namespace kel::layout;
        Form{"Nr dokumentu:", KEL_FIELD(lblNumer), br,
             "Kontrahent:", KEL_FIELD(lblKontrahent), br,
             "Data wystawienia:", KEL_FIELD(lblData)}
            .margins(6)
            .attachTo(lease);
    }
    // The label pointers start as null and are filled by the Form above, so their font can be read
    // only from here on.
    QFont bold = lblNumer->font();
    bold.setBold(true);
    for (QLabel* l : {lblNumer, lblKontrahent, lblData})
        l->setFont(bold);
    layout->addWidget(lease);

    layout->addWidget(new QLabel(QStringLiteral("Okres rozliczenia dzierżawy:"), client));
    OkresPanel = new TOkresPanel(client);
    OkresPanel->setObjectName(QStringLiteral("OkresPanel"));
    OkresPanel->SetRememberValues(rvNone);
    OkresPanel->SetButtonVisible(false);
    OkresPanel->SetCaption(QStringLiteral("Okres"));
    OkresPanel->SetCaptionOkres(QStringLiteral("Okres:"));
    OkresPanel->SetCaptionDzien(QStringLiteral("Dzień:"));
    OkresPanel->SetOkresRodzaj(orInterval);
    layout->addWidget(OkresPanel);

    layout->addWidget(new QLabel(QStringLiteral("Poprzednie rozliczenia:"), client));
    mdRozliczenia = new kel::db::QueryModel(*this->Connection(), this);
    GridRozliczenia = new QTableView(client);
    GridRozliczenia->setObjectName(QStringLiteral("GridRozliczenia"));
    GridRozliczenia->setModel(mdRozliczenia);
    ApplyGridLook(GridRozliczenia, true);
    GridRozliczenia->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridRozliczenia->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridRozliczenia->horizontalHeader()->setStretchLastSection(true);
    // The stretch factor of 1 gives the grid the spare height when the dialog is enlarged; the
    // lease box and the period panel have none.
    layout->addWidget(GridRozliczenia, 1);

    btnOtworzDzierzawe = new QPushButton(QStringLiteral("Otwórz dzierżawę"), PanelBottom);
    btnOtworzDzierzawe->setObjectName(QStringLiteral("btnOtworzDzierzawe"));
    BottomLayout()->insertWidget(0, btnOtworzDzierzawe);
    connect(btnOtworzDzierzawe, &QPushButton::clicked, this, [this] { OpenLease(); });
    resize(560, 460);
}

// The two reads depend on each other: the lease's row supplies the X_TOWAR by which the earlier
// billings are found. When no row comes back the labels stay empty, the billings are searched for
// goods 0 and the result is still true; a database error gives false.
bool TEditOkresDZForm::Load()
{
    try {
        Query lease(*Connection(), kel::leases::PeriodLeaseSql());
        lease.setParams({m_dzId});
        lease.open();
        if (!lease.isEmpty()) {
            lblNumer->setText(lease.field(QStringLiteral("NUMER")).asString());
            lblKontrahent->setText(lease.field(QStringLiteral("NAZWAZWYCZAJOWA")).asString());
            lblData->setText(lease.field(QStringLiteral("DATA")).asDate().toString(QStringLiteral("yyyy-MM-dd")));
            // Invoice lines carry no lease number in the billings query; they are matched to the
            // lease through this goods id.
            m_billingGoods = lease.field(QStringLiteral("X_TOWAR")).asInteger();
        }
        mdRozliczenia->setSql(kel::leases::EarlierBillingsSql(), {m_billingGoods});
        mdRozliczenia->refresh();
    } catch (const DbError& e) {
        ShowError(e.message(), this, QStringLiteral("Kel"));
        return false;
    }
    for (const auto& [field, caption] : {std::pair{"DATA", "Data"}, std::pair{"NR", "Faktura"},
                                         std::pair{"CENANETTO", "Kwota"}, std::pair{"DATAOD", "Od"},
                                         std::pair{"DATADO", "Do"}})
        mdRozliczenia->setHeader(QString::fromLatin1(field), QString::fromUtf8(caption));
    // Columns are looked up by name once the query has run, so a change in the order of the SELECT
    // list does no harm; a negative index means the column is absent and is skipped.
    const int idColumn = mdRozliczenia->fieldIndex(QStringLiteral("ID"));
    if (idColumn >= 0)
        GridRozliczenia->setColumnHidden(idColumn, true);
    if (TGridDelegate* look = GridDelegate(GridRozliczenia)) {
        const int amount = mdRozliczenia->fieldIndex(QStringLiteral("CENANETTO"));
        if (amount >= 0)
            look->setNumericColumn(amount, 2);
    }
    showProposedRange();
    return true;
}

// Load and FormShow both call this, so it must give the same result when repeated. Remembering is
// switched off before the dates are set, and both ends are passed as midnight: a proposal of 1 to
// 31 March arrives as 1 March 00:00 and 31 March 00:00, not the end of that day.
void TEditOkresDZForm::showProposedRange()
{
    OkresPanel->SetRememberValues(rvNone);
    OkresPanel->SetCOkresChecked(true);
    OkresPanel->SetCDataOdValue(m_from);
    OkresPanel->SetCDataDoValue(m_to);
    OkresPanel->SetRange(QDateTime(m_from, QTime(0, 0)), QDateTime(m_to, QTime(0, 0)));
}

void TEditOkresDZForm::FormShow()
{
    // The base step has to come first, because the proposal set below must be the last thing
    // written to the panel before the user sees it.
    TBaseModalForm::FormShow();
    // The common look makes every period panel remember its dates; this
    // one shows the period proposed for this billing and keeps nothing.
    showProposedRange();
    OkresPanel->SetButtonVisible(false);
}

QDate TEditOkresDZForm::DateFrom() const
{
    return OkresPanel->CDataOdValue();
}

QDate TEditOkresDZForm::DateTo() const
{
    return OkresPanel->CDataDoValue();
}

void TEditOkresDZForm::btnOKClick()
{
    // An end before the start keeps the dialog open with the panel's message.
    if (!OkresPanel->Apply()) {
        SetModalResult(mrNone);
        return;
    }
    // Reached only when Apply has accepted the range, so the dates the caller reads after OK have
    // passed the panel's check.
    TBaseModalForm::btnOKClick();
}

void TEditOkresDZForm::OpenLease()
{
    TOpenDocumentRequest request;
    request.WindowType = dwtDZ;
    request.DocumentId = m_dzId;
    // A separate connection keeps the lease window's transaction apart from the connection this
    // dialog reads with; OwnsConnection hands it over to that window.
    request.Connection = OpenTransactionConnection(nullptr, true);
    request.OwnsConnection = true;
    request.Owner = this;
    request.Modal = false;
    OpenDocumentWindow(request);
}

// From and To go in as the proposal and come out as the choice. They are written only after OK, so
// a failed load or a cancelled dialog returns false and leaves the caller's dates as they were.
bool ShowEditOkresDZForm(QWidget* Owner, int DzId, QDate& From, QDate& To)
{
    kel::db::Connection* main = DM ? DM->MirtConnection : nullptr;
    TEditOkresDZForm dialog(Owner, main, DzId, From, To);
    if (!dialog.Load())
        return false;
    if (dialog.ShowModal() != mrOk)
        return false;
    From = dialog.DateFrom();
    To = dialog.DateTo();
    return true;
}
