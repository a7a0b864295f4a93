/*
 * Shows goods issued from warehouses beside their sale, with a dialog for period, profile and
 * warehouses. Dialog and report exchange their choices through the value map of TReportParams,
 * under the keys below. ShowParams copies the confirmed choices into the window's fields, and
 * RunQueries binds those fields together with the text of the toolbar filter. Typing in the filter
 * refreshes an open grid without the dialog, and the context menu opens the issue or invoice of
 * the current row.
 */
#include "reports/goods_sold/RaportSprzedazTowarow.h"

#include "core/MirtDocumentOpener.h"
#include "core/MirtSettings.h"
#include "core/MirtTransactions.h"
#include "core/MirtUtils.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "reports/base/ReportPeriod.h"
#include "reports/base/ReportRegistration.h"
#include "reports/goods_sold/GoodsSoldQuery.h"
#include "ui/MirtDialog.h"
#include "ui/WaitCursor.h"
#include "ui/launchers/FormLauncher.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QToolBar>

namespace {
// Keys of the value map shared by dialog and report. The registry names, such as ProfileIdValue(),
// are separate, and the dialog translates between the two.
const QString kProfileId = QStringLiteral("ProfileId");
const QString kProfileName = QStringLiteral("ProfileName");
const QString kWarehouseIds = QStringLiteral("WarehouseIds");
// Stands for "never stored": every warehouse stays checked.
const QString kNotStored = QStringLiteral("*");

// A missing value gives an empty list, and an entry that is no number becomes 0.
TIntegerDynArray toIds(const QVariant& Value)
{
    TIntegerDynArray ids;
    for (const QVariant& v : Value.toList())
        ids.append(v.toInt());
    return ids;
}

QVariantList fromIds(const TIntegerDynArray& Ids)
{
    QVariantList list;
    for (int id : Ids)
        list.append(id);
    return list;
}
} // namespace

// ---- the dialog

TRaportSprzedazTowarowParamForm::TRaportSprzedazTowarowParamForm(QWidget* Owner)
    : TReportParamDialog(Owner, QStringLiteral("RaportSprzedazTowarowParamForm"))
{
    AddLookup(QStringLiteral("Profil działalności:"), ProfileIdValue(),
              QStringLiteral("SELECT ID, NAZWA FROM PROFIL ORDER BY NAZWA, ID"), QStringLiteral("< wszystkie >"),
              QString(), QString());
    // Created empty; the rows come with SetValues, which has the connection to read them.
    lstMagazyny = new TWarehouseCheckList(FieldsLayout()->parentWidget());
    lstMagazyny->setMinimumHeight(120);
    FieldsLayout()->addRow(new QLabel(QStringLiteral("Magazyny:"), FieldsLayout()->parentWidget()), lstMagazyny);
    resize(400, 380);
}

// The base dialog knows the profile by its lookup name, so the caller's "ProfileId" is copied to
// that key before the base call; without one it is 0. The warehouse checks come from the fill and
// from LoadSettings, not from "WarehouseIds" in Values.
void TRaportSprzedazTowarowParamForm::SetValues(const QString& Caption, const QVariantMap& Values)
{
    QVariantMap values = Values;
    values.insert(ProfileIdValue(), Values.value(kProfileId, 0));
    TReportParamDialog::SetValues(Caption, values);
    lstMagazyny->Fill(QueryConnection(), QStringLiteral("SELECT ID, NAZWA FROM MAGAZYN WHERE ID > 0 ORDER BY NAZWA, ID"));
}

TIntegerDynArray TRaportSprzedazTowarowParamForm::CheckedWarehouses() const
{
    return lstMagazyny->CheckedIds();
}

// Tells "never stored" from a stored list without ids: the first leaves the checks as filled, the
// second is applied and checks nothing. A stored "3,7" checks warehouses 3 and 7.
void TRaportSprzedazTowarowParamForm::LoadSettings()
{
    TReportParamDialog::LoadSettings();
    const QString stored = ReadRegString(RegistryKey(), WarehouseIdsValue(), kNotStored);
    if (stored == kNotStored)
        return;
    TIntegerDynArray ids;
    IntArrayParse(stored, QLatin1Char(','), ids);
    lstMagazyny->SetCheckedIds(ids);
}

// Writes m_ids, the choice confirmed by OK, and not the present state of the list.
void TRaportSprzedazTowarowParamForm::SaveSettings()
{
    TReportParamDialog::SaveSettings();
    WriteRegString(RegistryKey(), WarehouseIdsValue(), IntArrayJoin(m_ids, QLatin1Char(',')));
}

void TRaportSprzedazTowarowParamForm::btnOKClick()
{
    // Taken before the base handler, so that SaveSettings and Results, which both read m_ids, find
    // the new choice if called from there on.
    m_ids = CheckedWarehouses();
    TReportParamDialog::btnOKClick();
}

// Swaps the lookup's own entries for the keys the report reads. A negative id from the lookup
// becomes 0, which the query takes as every invoice, and the name is then empty; id 5 stays 5 and
// takes the text shown in the combo box.
QVariantMap TRaportSprzedazTowarowParamForm::Results() const
{
    QVariantMap r = TReportParamDialog::Results();
    r.remove(ProfileIdValue());
    r.remove(ProfileIdValue() + QStringLiteral("Fragment"));
    const int profile = LookupId(ProfileIdValue());
    r.insert(kProfileId, std::max(0, profile));
    // Found by its object name, "cb" and the lookup key; if that naming changes, the profile name
    // comes back empty.
    const auto* combo = findChild<QComboBox*>(QStringLiteral("cb") + ProfileIdValue());
    r.insert(kProfileName, profile > 0 && combo ? combo->currentText() : QString());
    r.insert(kWarehouseIds, fromIds(m_ids));
    return r;
}

// ---- the report

TRaportSprzedazTowarowForm::TRaportSprzedazTowarowForm(QWidget* Owner, int AppWindow, kel::db::Connection* Connection)
    : TBaseRaportForm(Owner, AppWindow, Connection)
{
    setObjectName(QStringLiteral("RaportSprzedazTowarowForm"));
    setWindowTitle(QStringLiteral("Raport sprzedanych towarów dla wydań z magazynu  - ZESTAWIENIA"));
    PeriodKind = orAll;
    actWykonaj->setText(QStringLiteral("Wykonaj ponownie"));
    actExport->setText(QStringLiteral("Eksport do XLS"));

    auto* label = new QLabel(QStringLiteral("Filtruj:"), BarManager);
    edtFiltr = new QLineEdit(BarManager);
    edtFiltr->setObjectName(QStringLiteral("edtFiltr"));
    edtFiltr->setFixedWidth(180);
    // The action that is first now serves as the anchor: inserting each item before it gives
    // label, edit, separator, then the former actions. On an empty toolbar value(0) is null, and
    // the items are simply appended.
    QAction* first = BarManager->actions().value(0);
    BarManager->insertWidget(first, label);
    BarManager->insertWidget(first, edtFiltr);
    BarManager->insertSeparator(first);
    connect(edtFiltr, &QLineEdit::textChanged, this, [this] { filterChanged(); });

    gridRaport = AddGrid(ClientArea(), QStringLiteral("gridRaport"));
    ClientArea()->layout()->addWidget(gridRaport);
    gridRaport->SetSql(GoodsSoldSql());
    // WZ_ID and FS_ID have no column here, yet the context menu reads them from the current row,
    // so the statement must go on selecting them.
    gridRaport->SetColumns({{QStringLiteral("PROFIL_SYMBOL"), QStringLiteral("Profil")},
                            {QStringLiteral("MAGAZYN_NAZWA"), QStringLiteral("Magazyn")},
                            {QStringLiteral("TOWAR_NAZWA"), QStringLiteral("Towar")},
                            {QStringLiteral("WZ_ILOSC"), QStringLiteral("Ilość"), 3, true},
                            {QStringLiteral("WZ_DATA"), QStringLiteral("Data wydania")},
                            {QStringLiteral("WZ_NUMER"), QStringLiteral("Dokument wydania")},
                            {QStringLiteral("WARTOSCNETTO_ZAKUP"), QStringLiteral("Zakup"), 2, true},
                            {QStringLiteral("FS_NUMER"), QStringLiteral("Dokument sprzedaży")},
                            {QStringLiteral("WARTOSCNETTO_SPRZEDAZ"), QStringLiteral("Sprzedaż"), 2, true}});
    // A NULL invoice number reads as empty text, so an issue without an invoice turns red. The
    // other rows return an invalid QColor, which names no colour of their own.
    gridRaport->Model->RowForeground = [](const TReportQueryModel& Model, int Row) {
        return Model.value(Row, QStringLiteral("fs_numer")).toString().isEmpty() ? QColor(Qt::red) : QColor();
    };
    gridRaport->SetParam(QStringLiteral("FILTER"), QString());

    pmRaport = new QMenu(this);
    actDokumentWydania = pmRaport->addAction(QStringLiteral("Dokument wydania"));
    actDokumentSprzedazy = pmRaport->addAction(QStringLiteral("Dokument sprzedaży"));
    connect(actDokumentWydania, &QAction::triggered, this, [this] { OpenIssue(); });
    connect(actDokumentSprzedazy, &QAction::triggered, this, [this] { OpenInvoice(); });
    // Without this policy the view would not emit customContextMenuRequested. For a scroll area
    // the signal's point is in viewport coordinates, hence the mapping through viewport().
    gridRaport->View->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(gridRaport->View, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& At) { pmRaport->popup(gridRaport->View->viewport()->mapToGlobal(At)); });
    UpdateActions();
}

// Profile and warehouses travel with the period in both directions. On cancel the window's fields
// stay as they were, because they are written only after the dialog succeeds.
bool TRaportSprzedazTowarowForm::ShowParams(QWidget* Owner)
{
    TReportParams params;
    FillPeriod(params);
    params.Values.insert(kProfileId, ProfileId);
    params.Values.insert(kWarehouseIds, fromIds(WarehouseIds));
    if (!ShowRaportSprzedazTowarowParamForm(Owner, windowTitle(), params))
        return false;
    TakePeriod(params);
    ProfileId = params.Values.value(kProfileId, 0).toInt();
    ProfileName = params.Values.value(kProfileName).toString();
    WarehouseIds = toIds(params.Values.value(kWarehouseIds));
    return true;
}

void TRaportSprzedazTowarowForm::RunQueries()
{
    gridRaport->Close();
    const TReportPeriod period = HalfOpenPeriod(DateFrom, DateTo);
    gridRaport->SetParam(QStringLiteral("OD"), period.From);
    gridRaport->SetParam(QStringLiteral("DO"), period.Until);
    // Ids 3 and 7 are bound as "3,7". An empty list gives an empty text, and the query then
    // returns no row rather than every warehouse.
    gridRaport->SetParam(QStringLiteral("X_MAGAZYN"), IntArrayJoin(WarehouseIds, QLatin1Char(',')));
    gridRaport->SetParam(QStringLiteral("FILTER"), edtFiltr->text());
    gridRaport->SetParam(QStringLiteral("PROFIL"), ProfileId);
    gridRaport->Open();
}

// Runs on each change of the text. While the grid is closed only the parameter is stored, and
// RunQueries binds the text again before opening.
void TRaportSprzedazTowarowForm::filterChanged()
{
    gridRaport->SetParam(QStringLiteral("FILTER"), edtFiltr->text());
    if (!gridRaport->IsOpen())
        return;
    // Caught here because an exception must not leave a slot called by Qt. The wait cursor lives
    // inside the try block, so it is gone before the message appears.
    try {
        TWaitCursor wait;
        gridRaport->Refresh();
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this);
    }
}

void TRaportSprzedazTowarowForm::UpdateActions()
{
    TBaseRaportForm::UpdateActions();
    // The null checks cover a call made before the constructor has created the grid or the menu.
    // Both actions are created one after the other, so testing the first is enough.
    const bool rows = gridRaport && !gridRaport->IsEmpty();
    if (actDokumentWydania) {
        actDokumentWydania->setEnabled(rows);
        actDokumentSprzedazy->setEnabled(rows);
    }
}

void TRaportSprzedazTowarowForm::OpenIssue()
{
    // With no current row or a NULL id the conversion gives 0, and nothing is opened.
    const int id = gridRaport->CurrentValue(QStringLiteral("WZ_ID")).toInt();
    if (id <= 0)
        return;
    OpenDocumentByType(this, 11, id, {gridRaport->View}, false);
}

// An issue without an invoice has no FS_ID, so the method ends at once even though the menu item
// is enabled. Otherwise it reads the kind of invoice first; if both flags are set, pro forma wins,
// and with neither the request keeps its default parameters.
void TRaportSprzedazTowarowForm::OpenInvoice()
{
    const int id = gridRaport->CurrentValue(QStringLiteral("FS_ID")).toInt();
    if (id <= 0)
        return;
    TOpenDocumentRequest request;
    request.Owner = this;
    request.WindowType = 3;
    request.OwnsConnection = true;
    request.DocumentId = id;
    try {
        kel::db::Query q(QueryConnection(), QStringLiteral("SELECT B_PROFORMA, B_ZALICZKA FROM FS WHERE ID = :ID"));
        q.setParam(QStringLiteral("ID"), id);
        q.open();
        if (q.isEmpty())
            return;
        // The opener's options for the two special kinds of invoice.
        if (q.field(QStringLiteral("B_PROFORMA")).asBoolean())
            request.Params = {QVariant(36)};
        else if (q.field(QStringLiteral("B_ZALICZKA")).asBoolean())
            request.Params = {QVariant(37)};
        // Opened as the last step of the block, so a failed query or an invoice no longer found
        // leaves no connection behind. OwnsConnection hands it over with the request.
        request.Connection = OpenTransactionConnection(nullptr, true);
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this);
        return;
    }
    OpenDocumentWindow(request);
}

QString TRaportSprzedazTowarowForm::PrintTitle() const
{
    return QStringLiteral("Raport sprzedanych towarów i usług %1")
        .arg(PeriodCaptionByKind(PeriodKind, DateFrom.date(), DateTo.date()));
}

QString TRaportSprzedazTowarowForm::ExportTitle() const
{
    return QStringLiteral("Raport sprzedanych towarów i usług.");
}

void RegisterGoodsSoldReportWindows()
{
    RegisterParamDialog(QStringLiteral("ShowRaportSprzedazTowarowParamForm"), [](const TParamDialogInputs& In) {
        // Values are set before the dialog is handed on. The callback holds a plain pointer and
        // reads Results() later, so the dialog must still exist when its result is fetched.
        auto* dialog = new TRaportSprzedazTowarowParamForm(In.Owner);
        dialog->SetValues(In.Caption, In.Values);
        return TWindow(dialog, [dialog] { return dialog->Results(); });
    });
    RegisterReportForm<TRaportSprzedazTowarowForm>("ShowRaportSprzedazTowarowForm");
}
