/*
 * Builds two windows over one lease id. The constructors set the list statement, its :ID parameter
 * and the columns; the header labels are filled when the window is shown, just before the base
 * class's own FormShow. The proofs window adds a second grid that follows the first: a change of
 * the focused row, or a reset of the list model, runs the goods query for the proof in focus.
 * Database errors in the header and goods queries are shown to the user and go no further.
 */
#include "lists/links/LeaseLinks.h"

#include "lists/links/LinkQueries.h"

#include "core/MirtDocumentOpener.h"
#include "core/MirtUtils.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "ui/DocumentGrid.h"
#include "ui/GridLook.h"
#include "ui/MirtDialog.h"

#include <QFormLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// A null date becomes an invalid QDate, whose text is empty, so the label stays blank.
QString dateText(const QVariant& Value)
{
    return Value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
}

// The header panel above a lease window's grid, in its client area.
QFormLayout* headerPanel(QWidget* ClientArea)
{
    // The form layout is installed on the panel itself, so callers reach the panel through
    // form->parentWidget() and make it the parent of their labels.
    auto* header = new QWidget(ClientArea);
    auto* form = new QFormLayout(header);
    // Index 0 puts the panel above whatever the client area's layout holds already. With a layout
    // of another type the panel is not placed, but the form returned is still valid to fill.
    if (auto* l = qobject_cast<QVBoxLayout*>(ClientArea->layout()))
        l->insertWidget(0, header);
    return form;
}

} // namespace

// ---------------------------------------------------------------- settlements

TListRozliczeniaDZForm::TListRozliczeniaDZForm(QWidget* Owner, TBaseListMode Mode, int AppWindow, int LeaseId)
    : TMasterListForm(Owner, Mode, AppWindow)
    , m_lease(LeaseId)
{
    setObjectName(QStringLiteral("ListRozliczeniaDZForm"));
    setWindowTitle(QStringLiteral("Rozliczenia dzierżawy"));
    resize(620, 400);
    SetListSql(kel::links::LeaseSettlementsSql());
    SetParam(QStringLiteral("ID"), LeaseId);
    SetColumns({{QStringLiteral("NUMER"), QStringLiteral("Numer dokumentu")},
                {QStringLiteral("DATA"), QStringLiteral("Data wystawienia")},
                {QStringLiteral("WARTOSC"), QStringLiteral("Wartość"), TColumnLook::Amount},
                {QStringLiteral("DATAOD"), QStringLiteral("Za okres od")},
                {QStringLiteral("DATADO"), QStringLiteral("Za okres do")}});
    HideFilterBox();

    QFormLayout* form = headerPanel(ClientArea());
    lblNumer = new QLabel(form->parentWidget());
    lblKontrahent = new QLabel(form->parentWidget());
    lblData = new QLabel(form->parentWidget());
    form->addRow(QStringLiteral("Nr dzierżawy:"), lblNumer);
    form->addRow(QStringLiteral("Kontrahent:"), lblKontrahent);
    form->addRow(QStringLiteral("Data założenia:"), lblData);

    actDodaj->setVisible(false);
    actUsun->setVisible(false);
    actEdytuj->setText(QStringLiteral("Edytuj fakturę"));
    actEdytuj->setIconText(QStringLiteral("Edytuj fakturę"));
    connect(actEdytuj, &QAction::triggered, this, &TListRozliczeniaDZForm::OpenInvoice);
    OpenOnDoubleClick([this] { OpenInvoice(); });
}

void TListRozliczeniaDZForm::FormShow()
{
    // A failure ends only the header read: the base class's FormShow still runs after it. A lease
    // that is not found leaves the labels as they were, without a message.
    try {
        kel::db::Query q(QueryConnection(), kel::links::LeaseHeaderSql());
        q.setParam(QStringLiteral("ID"), m_lease);
        q.open();
        if (!q.isEmpty()) {
            lblNumer->setText(q.field(QStringLiteral("NR")).asString());
            lblKontrahent->setText(q.field(QStringLiteral("NAZWAZWYCZAJOWA")).asString());
            lblData->setText(dateText(q.field(QStringLiteral("DATA")).value()));
        }
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this);
    }
    TMasterListForm::FormShow();
}

void TListRozliczeniaDZForm::OpenInvoice()
{
    if (IsEmpty())
        return;
    // The row's ID is only a running number, so the invoice is taken from FS_ID. An invoice with
    // two settling lines fills two rows, say ID 1 and 2, both with the same FS_ID.
    const int invoice = CurrentValue(QStringLiteral("fs_id")).toInt();
    if (invoice > 0)
        OpenDocumentByType(this, dwtFS, invoice, {GridListaViewTable}, false);
}

void TListRozliczeniaDZForm::UpdateActions()
{
    TMasterListForm::UpdateActions();
    // Set after the base class has run, so that this rule has the last word on the action.
    actEdytuj->setEnabled(!IsEmpty());
}

// ---------------------------------------------------------------- delivery proofs

TEditSzczegolyDzierzawyForm::TEditSzczegolyDzierzawyForm(QWidget* Owner, int LeaseId)
    : TMasterListForm(Owner, lmSelect, 0)
    , m_lease(LeaseId)
{
    setObjectName(QStringLiteral("EditSzczegolyDzierzawyForm"));
    setWindowTitle(QStringLiteral("Dowody dostaw związane z dzierżawą"));
    resize(620, 520);
    SetListSql(kel::links::LeaseProofsSql());
    SetParam(QStringLiteral("ID"), LeaseId);
    SetColumns({{QStringLiteral("NUMER"), QStringLiteral("Dowód dostawy")},
                {QStringLiteral("DATA"), QStringLiteral("Data")}});
    HideFilterBox();
    for (QAction* a : {actDodaj, actEdytuj, actUsun})
        a->setVisible(false);

    QFormLayout* form = headerPanel(ClientArea());
    lblDokument = new QLabel(form->parentWidget());
    lblKontrahent = new QLabel(form->parentWidget());
    lblData = new QLabel(form->parentWidget());
    form->addRow(QStringLiteral("Dokument:"), lblDokument);
    form->addRow(QStringLiteral("Kontrahent:"), lblKontrahent);
    form->addRow(QStringLiteral("Data:"), lblData);

    // The goods of the focused proof, under the proofs.
    lblHistoria = new QLabel(QStringLiteral("Historia wydań/odbiorów"), ClientArea());
    QTowary = new kel::db::QueryModel(QueryConnection(), this);
    GridTowary = new QTableView(ClientArea());
    GridTowary->setObjectName(QStringLiteral("GridTowary"));
    GridTowary->setModel(QTowary);
    ApplyGridLook(GridTowary);
    GridTowary->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridTowary->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridTowary->verticalHeader()->hide();
    auto* goods = new TDocumentGrid(GridTowary, QTowary, this);
    goods->AddColumn(QStringLiteral("towar"), QStringLiteral("Towar"));
    goods->AddColumn(QStringLiteral("symbol"), QStringLiteral("Symbol"));
    goods->AddColumn(QStringLiteral("wydano"), QStringLiteral("Wydano"));
    goods->AddColumn(QStringLiteral("przyjeto"), QStringLiteral("Przyjęto"));
    goods->SetNumericColumn(QStringLiteral("wydano"), 3);
    goods->SetNumericColumn(QStringLiteral("przyjeto"), 3);
    if (auto* l = qobject_cast<QVBoxLayout*>(ClientArea()->layout())) {
        l->addWidget(lblHistoria);
        l->addWidget(GridTowary, 1);
    }

    connect(GridListaViewTable->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { loadGoods(); });
    // A model reset drops the current row without a currentRowChanged signal, so without this
    // connection a reread or emptied list would keep the old goods below it.
    connect(QList, &QAbstractItemModel::modelReset, this, [this] { loadGoods(); });
    OpenOnDoubleClick([this] { OpenProof(); });
    OpenOnDoubleClick([this] { OpenProof(); }, GridTowary);

    // The base is built in lmSelect mode, but this window hands no choice back, so only the
    // closing button is left.
    btnOK->setVisible(false);
    btnCancel->setText(QStringLiteral("Zamknij"));
}

void TEditSzczegolyDzierzawyForm::FormShow()
{
    loadHeader();
    TMasterListForm::FormShow();
}

void TEditSzczegolyDzierzawyForm::loadHeader()
{
    try {
        kel::db::Query q(QueryConnection(), kel::links::LeaseProofHeaderSql());
        q.setParam(QStringLiteral("ID"), m_lease);
        q.open();
        // This also runs after a proof was opened; when no row is found the labels keep their
        // earlier texts.
        if (q.isEmpty())
            return;
        lblDokument->setText(q.field(QStringLiteral("NUMER")).asString());
        lblKontrahent->setText(q.field(QStringLiteral("NAZWAZWYCZAJOWA")).asString());
        lblData->setText(dateText(q.field(QStringLiteral("DATA")).value()));
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this);
    }
}

void TEditSzczegolyDzierzawyForm::loadGoods()
{
    // With no proof in the list the query still runs, for id 0, which OpenProof also takes as no
    // proof. Skipping it would leave the goods of the proof shown before.
    const int proof = IsEmpty() ? 0 : CurrentValue(QStringLiteral("id")).toInt();
    try {
        QTowary->setSql(kel::links::LeaseProofGoodsSql(), {proof});
    } catch (const kel::db::DbError& e) {
        // Otherwise the goods of the proof focused before would stand under the new one.
        QTowary->clear();
        ShowError(e.message(), this);
    }
}

void TEditSzczegolyDzierzawyForm::OpenProof()
{
    if (IsEmpty())
        return;
    const int proof = CurrentValue(QStringLiteral("id")).toInt();
    if (proof <= 0)
        return;
    // 18 is also the document kind by which LeaseProofsSql numbers these rows. The proof may be
    // edited while it is open, so the header and the list are read again afterwards, the list with
    // the id taken before opening.
    OpenDocumentByType(this, 18, proof, {}, true);
    loadHeader();
    RefreshList(proof);
}
