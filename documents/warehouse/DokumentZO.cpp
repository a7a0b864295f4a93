/*
 * Lets the user enter an internal order for a customer, save it and turn its open lines into goods
 * issues. Loading gives a new order its header row, opens the header and line queries and sets the
 * buttons; from then on DocumentId, IsNew and ViewMode decide what each action may do. Header and
 * line edits go through the window's own connection, while the realisation works on the main one,
 * so the order has to be saved before it starts. Each issue is then made on a connection of its
 * own and finished in a modal window, after which the order is read again.
 */
#include "documents/warehouse/DokumentZO.h"

#include "documents/base/DocumentHold.h"
#include "documents/base/DocumentKinds.h"
#include "documents/base/MirtDocuments.h"
#include "documents/lines/ItemEditors.h"
#include "documents/lines/LineQueries.h"
#include "documents/warehouse/DocumentLinesModel.h"
#include "documents/stock/EditBrakTowaru.h"
#include "documents/warehouse/InternalOrderLines.h"
#include "documents/warehouse/ReceiptLines.h"
#include "documents/warehouse/WarehouseQueries.h"

#include "core/Login.h"
#include "core/MirtDocumentOpener.h"
#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtSettings.h"
#include "core/MirtTransactions.h"
#include "core/MirtUtils.h"
#include "platform/db/IdNameList.h"
#include "platform/db/Query.h"
#include "reports/output/MirtReports.h"
#include "reports/warehouse/WarehouseReports.h"
#include "ui/InputDialogs.h"
#include "ui/MirtDialog.h"
#include "ui/WaitCursor.h"
#include "ui/launchers/FormLauncher.h"

#include <QAction>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

using kel::Decimal;
using kel::db::DbError;
using kel::db::Query;
using namespace kel::warehouse;

TDokumentZOForm::TDokumentZOForm(const TDocumentWindowInputs& In)
    : TWarehouseDocumentForm(In, TWarehouseKind::InternalOrder())
{
    // The order matters: buildActions attaches actions to buttons and the grid made by
    // buildControls, and buildColumns needs the lines model that comes with the grid.
    buildControls();
    buildActions();
    buildColumns();
}

// ---------------------------------------------------------------- building

void TDokumentZOForm::buildControls()
{
    using namespace kel::layout;
    AddHeaderPanel(QStringLiteral("ZAMÓWIENIE WEWNĘTRZNE"),
                   Form{KEL_FIELD(lblKontrahent).text(QStringLiteral("Kontrahent:")), Span(3, CustomerField()),
                        Row{KEL_FIELD(btnWybierzKontrahenta).text(QStringLiteral("Kontrahent\n[K]")),
                            KEL_FIELD(btnNowyKontrahent).text(QStringLiteral("Nowy")).with([](QToolButton* B) {
                                B->setToolTip(QStringLiteral("Nowy kontrahent"));
                            })},
                        br, "Data:", DateEdit(), Stretch(1)});
    // The order is dated by the day only.
    edtData->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));

    CreateLinesGrid(QAbstractItemView::SingleSelection);
    // Lines still open on an order being realised stand out.
    LinesModel->TextColor = [this](int Row, const QString&) {
        // An invalid QColor means no colour of its own. On a stored order a line with 2.5 still to
        // be realised turns red, one with 0 or less does not; a new order has no red lines at all.
        if (IsNew || DecimalOf(LinesModel->Value(Row, QStringLiteral("ILOSCDOREALIZACJI"))) <= Decimal())
            return QColor();
        return QColor(Qt::red);
    };
    // The quantities show as ",#0.000".
    LinesModel->DisplayText = [](int, const QString& Field, const QVariant& Value) -> std::optional<QString> {
        // An empty optional says that the field is not handled here, whereas a null quantity gives
        // an empty text, so it is not shown as a zero. A value of 2.5 gets three decimals.
        if (Field != QLatin1String("ILOSC") && Field != QLatin1String("ILOSCDOWYDANIA") &&
            Field != QLatin1String("ILOSCDOREALIZACJI"))
            return std::nullopt;
        return Value.isNull() ? QString() : FormatDecimalGrouped(DecimalOf(Value), 3);
    };

    AddRemarksTabs();
    // Both names point to the same tab widget; the page with the issuing user is added to it
    // below.
    tabInne = tabUwagi;
    auto* other = new QWidget(tabUwagi);
    other->setObjectName(QStringLiteral("tsInne"));
    auto* otherLayout = new QVBoxLayout(other);
    lblWystawil = new QLabel(other);
    lblWystawil->setObjectName(QStringLiteral("lblWystawil"));
    otherLayout->addWidget(lblWystawil);
    otherLayout->addStretch(1);
    tabUwagi->addTab(other, QStringLiteral("Inne"));

    // Only the number of copies goes to the print dialog.
    BuildPrintPanel();
    m_printPanel->chkLogo->hide();

    BindCommonHeader();
    OnLineDoubleClick([this] {
        if (LineCount() == 0)
            actDodajTowarExecute();
        else
            actEdytujTowarExecute();
    });
    connect(GridPozycje, &QTableView::activated, this, [this](const QModelIndex&) { updateActions(); });
}

void TDokumentZOForm::buildActions()
{
    actWybierzDostawce = MakeCounterpartyAction(QStringLiteral("actWybierzDostawce"), btnWybierzKontrahenta);
    MakeLineActions([this] { actDodajTowarExecute(); }, [this] { actEdytujTowarExecute(); },
                    [this] { actUsunTowarExecute(); });
    MakeGridActions();
    actRealizuj = MakeAction(QStringLiteral("actRealizuj"), QStringLiteral("Realizuj i wydaj towar"), 0);
    // The linked issue can be looked at while the order is only shown.
    actWZ = MakeAction(QStringLiteral("actWZ"), QString(), 1);

    edtZrealizowane = new QCheckBox(QStringLiteral("Zrealizowane"), PasekDokumentu);
    edtZrealizowane->setObjectName(QStringLiteral("edtZrealizowane"));
    PasekDokumentu->addWidget(edtZrealizowane);
    PasekDokumentu->addAction(actRealizuj);
    PasekDokumentu->addAction(actWZ);
    AddDocumentMenu(PasekDokumentu, {actExportGrid, actPrintGrid, actResetGrid});
    // An order is printed, not saved as PDF or mailed.
    btnZapiszPDF->setVisible(false);
    btnSendEmail->setVisible(false);
    AddGridMenu({actDodajTowar, actEdytujTowar, actUsunTowar}, [this] { updateActions(); });

    connect(edtZrealizowane, &QCheckBox::toggled, this,
            [this](bool On) { SetHeaderValue(QStringLiteral("B_ZREALIZOWANE"), On); });
    connect(btnNowyKontrahent, &QToolButton::clicked, this, [this] { NewCounterparty(); });
    connect(actRealizuj, &QAction::triggered, this, [this] { actRealizujExecute(); });
    connect(actWZ, &QAction::triggered, this, [this] { actWZExecute(); });
    // Drops whatever already connects the save action to this window, lambdas with this window as
    // context included. Otherwise one click would run the earlier handler as well as SaveOrder,
    // which has to ask its question before the save begins.
    disconnect(btnZapisz, nullptr, this, nullptr);
    connect(btnZapisz, &QAction::triggered, this, [this] { SaveOrder(); });
    SetPrintAction([this] { actDrukujExecute(); });
}

void TDokumentZOForm::buildColumns()
{
    QVector<TLineColumn> c;
    AddLineColumn(c, QStringLiteral("LP"), QStringLiteral("Lp"), false, 36, true);
    AddLineColumn(c, QStringLiteral("TOWAR"), QStringLiteral("Towar"), false, 240);
    AddLineColumn(c, QStringLiteral("SYMBOL"), QStringLiteral("Symbol"), false, 90);
    AddLineColumn(c, QStringLiteral("ILOSC"), QStringLiteral("Ilość zamówiona"), true, 100, true);
    AddLineColumn(c, QStringLiteral("ILOSCDOWYDANIA"), QStringLiteral("Ilość do wydania"), true, 100, true);
    AddLineColumn(c, QStringLiteral("JEDNOSTKAMIARY"), QStringLiteral("j.m."), true, 50, false,
                  QStringLiteral("X_JEDNOSTKAMIARY"));
    AddLineColumn(c, QStringLiteral("ILOSCDOREALIZACJI"), QStringLiteral("Niezrealizowane"), false, 100, true);
    ApplyLineColumns(c);
    m_unitDelegate = new TWarehouseLookupDelegate(this);
    // The column is found by the caption given to the unit column above, so the two texts have to
    // change together, and the columns must be applied before this lookup.
    GridPozycje->setItemDelegateForColumn(LinesModel->ColumnOf(QStringLiteral("j.m.")), m_unitDelegate);
}

// ---------------------------------------------------------------- loading

void TDokumentZOForm::LoadDocument(int Id)
{
    TWarehouseDocumentForm::LoadDocument(Id);
    Kind = 20;
    // The list is emptied first, so that loading again does not show each unit twice.
    RunStep([this] {
        m_unitDelegate->Items.clear();
        for (const auto& [id, name] : kel::db::queryIdNames(*Connection(), kel::lines::UnitsLookupSql()))
            m_unitDelegate->Items.append({id.toInt(), name});
    });
    // The header row is inserted at once because lines are stored and read by the order's id.
    // DocumentId therefore has to be set here, before the line query takes it as ZO_ID below. With
    // an Id other than 0 nothing is inserted, even if IsNew is set.
    if (IsNew && Id == 0) {
        QVariantMap values;
        values.insert(QStringLiteral("DATA"), ServerNow(*Connection()));
        values.insert(QStringLiteral("X_UZYTKOWNIK"), CurrentUserId);
        values.insert(QStringLiteral("IMIENAZWISKO"), CurrentUserName);
        values.insert(QStringLiteral("B_ZREALIZOWANE"), false);
        values.insert(QStringLiteral("NR"), NumberText);
        DocumentId = InsertNewHeader(values);
    }
    OpenHeader();
    // Kept for the realisation, which hands it to Finish at its end; without a first parameter it
    // is an empty text.
    SourceHost = Params.value(0).toString();
    ModifyAllowed = HasRight(CurrentUserId, ModifyRight, false);
    SetCustomer(QDokument->field(QStringLiteral("X_FIRMA")).asInteger());
    Printed = QDokument->field(QStringLiteral("B_PRINTED")).asBoolean();
    QTowary->setParam(QStringLiteral("ZO_ID"), DocumentId);
    QTowary->open();
    if (!IsNew)
        NumberText = QDokument->field(QStringLiteral("NR")).asString();
    ShowLoadedDocument();
    // Comes last because it reads B_ZREALIZOWANE from the opened header.
    updateRealiseActions();
}

void TDokumentZOForm::FormShow()
{
    TWarehouseDocumentForm::FormShow();
    tabUwagi->setCurrentIndex(0);
    btnNowyKontrahent->setVisible(IsNew && !ViewMode);
    updateRealiseActions();
    updateActions();
}

// The base check is called on TBaseDokumentForm directly, so an override in TWarehouseDocumentForm
// would take no part in the answer.
bool TDokumentZOForm::CanModify()
{
    // Issues made from an order never stop it from being changed, but an
    // order another workstation is realising now waits for that issue:
    // the issue's transaction holds the order's lines (and its header
    // while it changes its state) until it is saved or abandoned there.
    // Told before the window waits for any of them.
    if (!TBaseDokumentForm::CanModify())
        return false;
    // A new order is not yet committed, so no other workstation can be realising it and the
    // question is not put to the database.
    if (IsNew || DocumentId <= 0)
        return true;
    bool realisedElsewhere = false;
    try {
        realisedElsewhere = kel::documents::DocumentHeldElsewhere(*DM->MirtConnection, dkZO, DocumentId);
    } catch (const DbError& e) {
        // A check that fails counts as a refusal: without an answer the window might go on to wait
        // for locked rows.
        ShowError(e.message(), this, kKel);
        return false;
    }
    if (realisedElsewhere) {
        ShowInfo(TInternalOrderRealisation::HeldElsewhereText(), this, kKel);
        return false;
    }
    return true;
}

void TDokumentZOForm::UpdateCaption()
{
    ShowCaption(DocumentPrefix(QStringLiteral("ZO")), QString(), false);
}

void TDokumentZOForm::ShowHeader()
{
    // Without the blocker setChecked would emit toggled whenever the state differs, and the
    // handler from buildActions would write the value just read back into the header.
    const QSignalBlocker block(edtZrealizowane);
    edtZrealizowane->setChecked(HeaderField("B_ZREALIZOWANE").asBoolean());
    edtZrealizowane->setEnabled(!ViewMode);
}

void TDokumentZOForm::UpdateLinesView()
{
    ReloadLinesModel();
    updateActions();
}

void TDokumentZOForm::updateActions()
{
    // While the window is still being built the line actions do not exist and there is nothing to
    // set. One pointer stands for all three, as MakeLineActions creates them together.
    if (!actDodajTowar)
        return;
    const bool lines = LineCount() > 0;
    actDodajTowar->setEnabled(!ViewMode);
    actEdytujTowar->setEnabled(lines && !ViewMode);
    actUsunTowar->setEnabled(lines && !ViewMode);
}

// Sets the two realisation buttons, which are never visible together. A stored open order shows
// actRealizuj, but only in edit mode; a stored realised one shows actWZ in view mode too; a new
// order shows neither. To be called after any change of IsNew, ViewMode or the header's state.
void TDokumentZOForm::updateRealiseActions()
{
    // Realised: the issue made from it; still open: the realisation.
    bool realised = false;
    QString issue;
    if (!IsNew && QDokument->isOpen()) {
        realised = HeaderField("B_ZREALIZOWANE").asBoolean();
        // A failed read leaves the caption empty and does not keep the buttons below from being
        // set.
        RunStep([&] { issue = FirstIssueOfOrderCaption(*Connection(), DocumentId); });
    }
    actRealizuj->setVisible(!IsNew && !realised && !ViewMode);
    actRealizuj->setEnabled(!IsNew && !realised && !ViewMode);
    actWZ->setText(issue);
    actWZ->setVisible(!IsNew && realised);
    actWZ->setEnabled(!IsNew && realised);
    edtZrealizowane->setEnabled(!ViewMode);
}

void TDokumentZOForm::EditModeEntered()
{
    // Each opening for changes starts with nothing to issue; written in
    // the window's transaction, so a closed window without a save leaves
    // the order as it was.
    if (!IsNew && !RunStep([this] { ResetQuantitiesToIssue(*Connection(), DocumentId); })) {
        // If the reset fails, changes are not opened, since the lines could still carry quantities
        // to issue from an earlier opening.
        EnterViewMode();
        return;
    }
    // The reset changed the rows in the database, past QTowary, so the lines are fetched again
    // before the user sees them.
    ReloadLines(QTowary);
    btnNowyKontrahent->setVisible(IsNew);
    edtZrealizowane->setEnabled(true);
    updateRealiseActions();
    updateActions();
    FocusFirstLine(4);
}

void TDokumentZOForm::EnterViewMode()
{
    // The base goes first, because the buttons are set from the ViewMode it leaves behind.
    TWarehouseDocumentForm::EnterViewMode();
    updateRealiseActions();
}

void TDokumentZOForm::DocumentSaved()
{
    TWarehouseDocumentForm::DocumentSaved();
    btnNowyKontrahent->setVisible(IsNew && !ViewMode);
    updateRealiseActions();
}

// ---------------------------------------------------------------- counterparty

void TDokumentZOForm::NewCounterparty()
{
    // The customer can be created from here only while the order itself is new, which matches the
    // visibility of btnNowyKontrahent; the test also covers a call that does not come from the
    // button.
    if (ViewMode || !IsNew)
        return;
    int id = 0;
    if (ShowEditKlientForm(id, {.Owner = this}) && id > 0)
        SetCustomer(id);
}

// ---------------------------------------------------------------- save

bool TDokumentZOForm::ValidateDocument()
{
    PostActiveEditor();
    if (QDokument->field(QStringLiteral("X_FIRMA")).asInteger() <= 0) {
        ShowError(QStringLiteral("Nie wybrano kontrahenta"), this, kKel);
        return false;
    }
    return true;
}

void TDokumentZOForm::StoreDocument()
{
    // Committed with the order, so the other workstation never hears of an
    // order that is not there.
    if (!m_notifiedHost.isEmpty())
        InsertInternalOrderAlarm(*Connection(), DocumentId, 0, m_notifiedHost, zaNewOrder);
}

// Asks which workstation to notify and passes the answer to StoreDocument through m_notifiedHost.
// The field is cleared before and after the save, so a save started elsewhere, such as by
// printing, sends no alarm. A cancelled or blank question does not stop the save, it only leaves
// the alarm out.
void TDokumentZOForm::SaveOrder()
{
    m_notifiedHost.clear();
    if (IsNew) {
        // Asked before the save takes the numbering lock, and only when the
        // save can go on.
        if (!ValidateDocument())
            return;
        const std::optional<QString> host =
            ShowInputStringEx(this, QStringLiteral("Powiadomienie"), QStringLiteral("Powiadom stanowisko o zamówieniu:"),
                              ReadSettingString(QStringLiteral("ZOALARM"), QString()));
        if (host && MirtValues.ZO_ALARM && !host->trimmed().isEmpty())
            m_notifiedHost = host->trimmed();
    }
    const QString notified = m_notifiedHost;
    btnOKClick();
    m_notifiedHost.clear();
    // The answer becomes the next suggestion only after a successful save; a failed one keeps the
    // earlier host. The local copy is needed because the field has been cleared by now.
    if (SaveSucceeded && !notified.isEmpty())
        WriteSettingString(QStringLiteral("ZOALARM"), notified);
}

// ---------------------------------------------------------------- realisation

void TDokumentZOForm::actRealizujExecute()
{
    if (IsNew || ViewMode)
        return;
    // The run below reads over the main connection, which sees only committed data, so the
    // quantities typed in this window have to be saved first.
    SaveDocument();
    if (!SaveSucceeded)
        return;
    kel::db::Connection& main = *DM->MirtConnection;
    TInternalOrderRealisation run(main, DocumentId);
    // At this point only the order has been saved. A failed check or a declined shortage therefore
    // leaves without Finish, as there is no issue to account for.
    if (MirtValues.ZKART) {
        TStockShortage shortage(main);
        try {
            run.CheckShortage(shortage);
        } catch (const DbError& e) {
            ShowError(e.message(), this, kKel);
            return;
        }
        if (!shortage.Confirm(this, CaptionText))
            return;
    }
    int lastSaved = 0;
    // Whether the order's state is to be measured again at the end: after
    // a saved issue, or when everything had been issued before.
    bool measure = false;
    try {
        if (run.AllIssued()) {
            ShowInfo(TInternalOrderRealisation::AllIssuedText(), this, kKel);
            measure = true;
        } else {
            // One issue at a time: each is numbered and committed by its
            // own window (or abandoned) before the next is made.
            for (int warehouse : run.IssueWarehouses()) {
                // Each issue gets its own connection, so abandoning one does not touch those saved
                // before it. Until the request takes it over, the unique_ptr owns it and frees it
                // if MakeIssue throws.
                std::unique_ptr<kel::db::Connection> tx(OpenTransactionConnection(nullptr, true));
                int issue = 0;
                {
                    const TWaitCursor wait;
                    issue = run.MakeIssue(*tx, warehouse);
                }
                TOpenDocumentRequest request;
                request.WindowType = dwtWZ;
                // Ownership passes to the request here, together with OwnsConnection; tx is empty
                // afterwards and must not be used again.
                request.Connection = tx.release();
                request.OwnsConnection = true;
                request.DocumentId = issue;
                request.NewDocument = true;
                // The loop has to wait until the window is closed, or IssueSaved would be asked
                // before the user has decided.
                request.Modal = true;
                request.Owner = this;
                OpenDocumentWindow(request);
                // With two warehouses, where issue 71 is saved and 72 abandoned, lastSaved stays
                // 71 and measure stays true. If none is saved, they remain 0 and false.
                if (run.IssueSaved(issue)) {
                    lastSaved = issue;
                    measure = true;
                }
            }
        }
    } catch (const kel::KelException& e) {
        // Issued in full meanwhile by another workstation: told as when it
        // was so before the run.
        if (e.message() == TInternalOrderRealisation::AllIssuedText()) {
            ShowInfo(e.message(), this, kKel);
            measure = true;
        } else {
            ShowError(e.message(), this, kKel);
        }
    } catch (const std::exception& e) {
        ShowError(DocumentErrorText(e), this, kKel);
    }
    // Also runs after an error in the loop: issues saved before it are already committed by their
    // own windows, and the order's state has to take them into account.
    try {
        run.Finish(lastSaved, SourceHost, measure);
    } catch (const DbError& e) {
        ShowError(e.message(), this, kKel);
    }
    // Finish works on the main connection, so the header and lines held by this window are read
    // again before the buttons are set from them.
    ReloadHeader();
    ReloadLines(QTowary);
    updateRealiseActions();
    if (ReadSettingBool(QStringLiteral("DOCZZ"), false))
        CloseDocument(0);
    else
        RefreshRelatedDocuments();
}

void TDokumentZOForm::actWZExecute()
{
    int issue = 0;
    // The order can also be ticked as realised by hand, without an issue. Then there is no id
    // above 0 and nothing opens.
    if (!RunStep([&] { issue = FirstIssueOfOrder(*Connection(), DocumentId); }) || issue <= 0)
        return;
    OpenRelatedDocument(dwtWZ, issue);
}

// ---------------------------------------------------------------- lines

bool TDokumentZOForm::WriteLineValue(int Row, const QString& Field, const QVariant& Value)
{
    // PosLine has to come first: it moves QTowary to the edited row, and setValue below writes to
    // the current record. Each false returned here means that the typed value was not stored.
    if (ViewMode || !PosLine(Row))
        return false;
    const std::optional<QVariant> typed = TypedCell(Field, Value, {"ILOSC", "ILOSCDOWYDANIA"});
    if (!typed)
        return false;
    return WriteCurrentLine([&] { QTowary->setValue(Field, *typed); });
}

void TDokumentZOForm::actDodajTowarExecute()
{
    if (ViewMode)
        return;
    PostActiveEditor();
    // The header is written before the picker opens, which is given the order's date from it; if
    // it is refused, no line is added.
    if (!PostHeader())
        return;
    const int row = GridPozycje->currentIndex().row();
    QVariantMap values;
    values.insert(QStringLiteral("DocumentId"), DocumentId);
    values.insert(QStringLiteral("InternalOrder"), true);
    values.insert(QStringLiteral("Date"), QDokument->field(QStringLiteral("DATA")).asDateTime());
    // The picker is handed the goods of the current line. With no current cell Qt reports row -1,
    // and 0 is passed instead.
    values.insert(QStringLiteral("GoodsId"), row >= 0 ? LinesModel->Value(row, QStringLiteral("X_TOWAR")) : QVariant(0));
    values.insert(QStringLiteral("WarehouseId"), GetCurrentWarehouse());
    if (RunLinePicker(ShowSelectTowarDoPrzyjeciaForm, values))
        LinesRewritten(RenumberInternalOrderLines);
}

void TDokumentZOForm::actEdytujTowarExecute()
{
    const auto line = StartLineEdit();
    if (!line)
        return;
    Decimal stock;
    // The stock is read before the editor is built, so a failed read ends the edit without showing
    // a window.
    if (!RunStep([&] { stock = GoodsTotalStock(*Connection(), line->Goods); }))
        return;
    TEditTowarDoPZPozycjaForm editor(this, Connection());
    editor.setWindowTitle(QStringLiteral("Pozycja zamówienia wewnętrznego"));
    editor.GoodsId = line->Goods;
    // The line editor is shared with other documents; an order line uses it without price and
    // expiry date, and LotText carries the total stock of the goods.
    editor.NoPrice = true;
    editor.NoExpiryDate = true;
    editor.LotText = FormatDecimalGrouped(stock, 3);
    if (RunLineEditor(editor))
        FinishLineEdit();
}

void TDokumentZOForm::actUsunTowarExecute()
{
    if (!PosCurrentLine())
        return;
    // The id is read while QTowary still stands on the line; renumbering is passed along as the
    // follow-up step because a removed line changes the sequence of the others.
    DeleteLine(QTowary->field(QStringLiteral("ID")).asInteger(), DeleteInternalOrderLine,
               [this] { LinesRewritten(RenumberInternalOrderLines); });
}

// ---------------------------------------------------------------- print

void TDokumentZOForm::actDrukujExecute()
{
    if (!MayPrintAgain())
        return;
    // What is stored is printed: a store that did not go through (said)
    // leaves nothing to print, and is never committed as it stands.
    if (!ViewMode) {
        SaveDocument();
        if (!SaveSucceeded)
            return;
    } else if (!CommitDocument()) {
        return;
    }
    const std::optional<OutputMode> mode = RunPrintDialog(kel::reports::GetZOTemplate(), m_printPanel);
    // Closing the dialog prints nothing, but the save or commit made above stays.
    if (!mode)
        return;
    TMirtReports* reports = TMirtReports::Of(this);
    reports->SetOutputMode(*mode);
    kel::reports::PrintZO(*reports, DocumentId, *Connection(), m_printPanel->Copies());
}
