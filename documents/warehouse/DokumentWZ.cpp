/*
 * Runs the goods issue window on top of TWarehouseDocumentForm: the constructor builds controls,
 * actions and grid columns, then LoadDocument opens the header in QDokument, or first inserts one,
 * and the lines in QTowary on the window's connection. The subtype in TypWydania decides which
 * columns, panels and buttons show, and applyLayout sets them again whenever the base may have
 * changed their visibility. Header editors write into QDokument through SetHeaderValue, while
 * cells typed in the grid pass WriteLineValue and its quantity limits on their way to QTowary. The
 * grid and colours read LinesModel, a copy of the lines, so it has to be reloaded after the rows
 * change. For saving, the class supplies the checks and the steps around numbering; invoicing and
 * printing go through a save first.
 */
#include "documents/warehouse/DokumentWZ.h"

#include "documents/base/DocumentUtils.h"
#include "documents/base/MirtDocuments.h"
#include "documents/generators/IssueGenerators.h"
#include "documents/lines/ItemEditors.h"
#include "documents/stock/CostLots.h"
#include "documents/stock/DocumentDateChecks.h"
#include "documents/warehouse/IssueLines.h"
#include "documents/warehouse/TrescSymbol.h"
#include "documents/warehouse/WarehouseQueries.h"

#include "core/Login.h"
#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "ui/MirtGridLayout.h"
#include "core/MirtRights.h"
#include "core/MirtSettings.h"
#include "core/MirtTransactions.h"
#include "core/MirtUtils.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "reports/output/MirtReports.h"
#include "reports/warehouse/WarehouseReports.h"
#include "ui/MirtDialog.h"
#include "ui/MirtGridExport.h"
#include "ui/WaitCursor.h"
#include "ui/launchers/FormLauncher.h"
#include "ui/print/EditOpisMemo.h"
#include "ui/print/MirtPrintDialog.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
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

namespace {

// The captions of the columns each subtype leaves out.
const QStringList kCartonColumns = {QStringLiteral("Karton nr"), QStringLiteral("Waga brutto kartonu"),
                                    QStringLiteral("Waga netto sumaryczna"), QStringLiteral("Waga brutto sumaryczna")};
// Both lists hold captions, not field names, because applyLayout finds the columns with ColumnOf.
// They must match the texts in buildColumns letter for letter: a caption that is not found is
// skipped without a message and its column keeps its old visibility.
const QStringList kValueColumns = {QStringLiteral("Cena netto"), QStringLiteral("VAT"), QStringLiteral("Wartość brutto"),
                                   QStringLiteral("Rabat")};

}  // namespace

// Hooks the line query before any row is loaded. While the window fills itself (m_filling) or only
// shows the document, changed fields are ignored; otherwise a changed field of a line marks the
// issue as modified.
TDokumentWZForm::TDokumentWZForm(const TDocumentWindowInputs& In) : TWarehouseDocumentForm(In, TWarehouseKind::Issue())
{
    // A changed quantity brings the line's net weight with it.
    QTowary->fieldChanged = [this](Query& Q, const QString& Field) {
        if (m_filling || ViewMode)
            return;
        // A line without goods has no weight to look up, so the quantity of such a line changes
        // alone.
        if (Field.compare(QStringLiteral("ILOSC"), Qt::CaseInsensitive) == 0 && Q.field(QStringLiteral("X_TOWAR")).asInteger() > 0) {
            // A failed lookup leaves the weight for the next change; the quantity stands.
            Decimal weight;
            if (kel::db::RunUnderSavepoint(*Connection(), [&] {
                    weight = IssueNetWeight(*Connection(), Q.field(QStringLiteral("X_TOWAR")).asInteger(),
                                            Q.field(QStringLiteral("ILOSC")).asDecimal());
                })) {
                // The weight follows from the quantity and is not an edit of its own, so it is
                // written under the silent guard; the SetModified below stands for both changes.
                Query::SilentChanges silent(Q);
                Q.setValue(QStringLiteral("WAGANETTO"), weight.toString());
            }
        }
        SetModified(true);
    };
    // The order matters: buildActions uses btnWybierzOdbiorce and the other buttons made in
    // buildControls, and buildColumns needs the grid and LinesModel that CreateLinesGrid sets up
    // there.
    buildControls();
    buildActions();
    buildColumns();
}

// ---------------------------------------------------------------- building

void TDokumentWZForm::buildControls()
{
    using namespace kel::layout;
    AddCounterpartyHeader(
        QStringLiteral("WYDANIE TOWARU"), QStringLiteral("Magazyn:"),
        KEL_FIELD(btnWybierzOdbiorce).text(QStringLiteral("Kontrahent\n[K]")),
        {KEL_FIELD(lblRabat).text(QStringLiteral("Rabat:")), KEL_FIELD(cmbRabat)},
        {KEL_FIELD(btnTypRozchodu).text(QStringLiteral("Typy rozchodu")),
         Span(2, KEL_FIELD(btnKontrahent)
                     .text(QStringLiteral("Pozwól wybrać kontrahenta na dokumencie rozchodu"))
                     .with([](QToolButton* B) { B->setCheckable(true); }))});

    // The cast is not checked, so the main panel must already have a vertical layout here. Widgets
    // are added to it in the order they stand in the window: delivery panel, carton check box,
    // lines grid.
    auto* main = static_cast<QVBoxLayout*>(MainPanel->layout());
    m_deliveryPanel = new QWidget(MainPanel);
    m_deliveryPanel->setObjectName(QStringLiteral("pnlDostawa"));
    Form{KEL_FIELD(lblPalet).text(QStringLiteral("Palet:")),
         KEL_FIELD(edtPalet).with([](QSpinBox* E) { E->setRange(0, 9999); }),
         KEL_FIELD(lblNrPojazdu).text(QStringLiteral("Nr rej. pojazdu:")),
         KEL_FIELD(edtNrPojazdu).with([](QLineEdit* E) { E->setMaxLength(10); }),
         br,
         KEL_FIELD(lblZamowienie).text(QStringLiteral("Zamówienie:")),
         KEL_FIELD(edtZamowienie).with([](QLineEdit* E) { E->setMaxLength(50); }),
         KEL_FIELD(lblDataDostawy).text(QStringLiteral("Data dostawy:")),
         KEL_FIELD(edtDataDostawy).with([](QDateEdit* E) {
             E->setCalendarPopup(true);
             E->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
             // Qt shows this text in place of the minimum date, so 1900-01-01 serves as "no date"
             // and looks blank. It has to be a space, as an empty text switches the feature off.
             // ShowHeader and the dateChanged handler rely on the same minimum.
             E->setSpecialValueText(QStringLiteral(" "));
             E->setMinimumDate(QDate(1900, 1, 1));
         })}
        .margins(0)
        .attachTo(m_deliveryPanel);
    main->addWidget(m_deliveryPanel);

    chkGrupujKartony = new QCheckBox(QStringLiteral("Specyfikacja sumaryczna kartonów"), MainPanel);
    chkGrupujKartony->setObjectName(QStringLiteral("chkGrupujKartony"));
    main->addWidget(chkGrupujKartony);

    CreateLinesGrid(QAbstractItemView::ExtendedSelection);
    // The invalid QColor() means no colour of its own. A line turns red when three things hold:
    // the issue is already stored, it has no invoice, and the line's ZWROT flag is false. On a new
    // or invoiced issue no line is coloured.
    LinesModel->TextColor = [this](int Row, const QString&) {
        const bool invoiced = QDokument->isOpen() && QDokument->field(QStringLiteral("DOFAKTURY")).asBoolean();
        if (IsNew || invoiced)
            return QColor();
        return LinesModel->Value(Row, QStringLiteral("ZWROT")).toBool() ? QColor() : QColor(Qt::red);
    };
    AddValueLabel();
    AddRemarksTabs();
    // Created for every subtype, though it becomes a tab for one of them, so that ShowHeader and
    // the signal below can use it without a null check.
    memUwagiTransport = new QPlainTextEdit(tabUwagi);
    memUwagiTransport->setObjectName(QStringLiteral("memUwagiTransport"));
    // Only an export issue gives it a tab of its own.
    memUwagiTransport->hide();

    // The print options shown inside the print dialog.
    BuildPrintPanel();
    m_transport = new QCheckBox(QStringLiteral("Drukuj dokument transportowy"), m_printPanel);
    m_transport->setObjectName(QStringLiteral("chkTransport"));
    m_barcode = new QCheckBox(QStringLiteral("Kod kreskowy w osobnej kolumnie"), m_printPanel);
    m_barcode->setObjectName(QStringLiteral("chkKodKreskowy"));
    m_printPanel->AddOption(m_transport);
    m_printPanel->AddOption(m_barcode);

    // The header follows the editors.
    BindCommonHeader();
    // textEdited fires for typing only, so the setText calls in ShowHeader do not come back here
    // as edits. valueChanged, dateChanged and textChanged below also fire when the code sets a
    // value.
    connect(edtNrPojazdu, &QLineEdit::textEdited, this,
            [this](const QString& T) { SetHeaderValue(QStringLiteral("NRPOJAZDU"), T); });
    connect(edtZamowienie, &QLineEdit::textEdited, this,
            [this](const QString& T) { SetHeaderValue(QStringLiteral("NRZAMOWIENIA"), T); });
    connect(edtPalet, &QSpinBox::valueChanged, this, [this](int V) { SetHeaderValue(QStringLiteral("PALET"), V); });
    connect(edtDataDostawy, &QDateEdit::dateChanged, this, [this](const QDate& V) {
        // The minimum date is stored as null: picking 1900-01-01 empties DATADOSTAWY, while
        // 2024-05-10 is stored as it is. ShowHeader does the reverse for a null field.
        SetHeaderValue(QStringLiteral("DATADOSTAWY"), V == edtDataDostawy->minimumDate() ? QVariant() : QVariant(V));
    });
    connect(memUwagiTransport, &QPlainTextEdit::textChanged, this,
            [this] { SetHeaderValue(QStringLiteral("UWAGI_TRANSPORT"), memUwagiTransport->toPlainText()); });
    BindCombo(cmbMagazyn, QStringLiteral("X_MAGAZYN"));
    BindCombo(cmbRabat, QStringLiteral("X_RABAT"));
    // The field is written before the layout changes, because applyCartonMode reads the flag from
    // the header and not from the check box.
    connect(chkGrupujKartony, &QCheckBox::toggled, this, [this](bool On) {
        SetHeaderValue(QStringLiteral("b_wze_grupuj_kartony"), On ? 1 : 0);
        applyCartonMode();
    });
    connect(btnKontrahent, &QToolButton::toggled, this, [this](bool On) {
        if (m_filling)
            return;
        // The choice is stored before applyCustomerChoice runs, since that method reads the
        // setting back and ticks the button again when it is on. In the other order a user could
        // not switch the customer off.
        WriteSettingBool(QStringLiteral("FIRMARW"), On);
        applyCustomerChoice();
    });
    connect(btnTypRozchodu, &QToolButton::clicked, this, [this] {
        // The list is modal and may have changed the issue kinds, so the choices offered in the
        // grid are read again once it closes.
        ShowListTypRozchoduFormModal(this);
        loadDictionaries();
    });
    OnLineDoubleClick([this] { actKosztExecute(); });
}

void TDokumentWZForm::buildActions()
{
    actWybierzOdbiorce = MakeCounterpartyAction(QStringLiteral("actWybierzOdbiorce"), btnWybierzOdbiorce);
    MakeLineActions([this] { actDodajTowarExecute(); }, [this] { actEdytujTowarExecute(); },
                    [this] { actUsunTowarExecute(); });
    auto make = [this](const QString& Name, const QString& Text, int Tag) { return MakeAction(Name, Text, Tag); };
    actKoszt = make(QStringLiteral("actKoszt"), QStringLiteral("Koszty zakupu"), 1);
    actPozycjaSprzedazy =
        make(QStringLiteral("actPozycjaSprzedazy"), QStringLiteral("Podepnij pozycję sprzedaży do pozycji wydania"), 0);
    actZmienTresc = make(QStringLiteral("actZmienTresc"), QStringLiteral("Zmień treść pozycji na wydruku"), 0);
    actKartony = make(QStringLiteral("actKartony"), QStringLiteral("Specyfikacja kartonów"), 0);
    actFakturaDoWZ = make(QStringLiteral("actFakturaDoWZ"), QStringLiteral("Wystaw fakturę do wydania"), 1);
    actFakturaDoWZPoNazwie = make(QStringLiteral("actFakturaDoWZPoNazwie"),
                                  QStringLiteral("Wystaw fakturę do wydania (grupuj towary po nazwie)"), 1);
    actFakturaDoWZPoWartosciCechy = make(QStringLiteral("actFakturaDoWZPoWartosciCechy"),
                                         QStringLiteral("Wystaw fakturę do wydania (grupuj towary po wartości cechy)"), 1);
    actEksportXML = make(QStringLiteral("actEksportXML"), QStringLiteral("Eksportuj dokument"), 0);
    actImportXML = make(QStringLiteral("actImportXML"), QStringLiteral("Importuj z zamówienia ECOD"), 0);
    MakeScannerAction(300);
    // Made without a text: LoadDocument puts the order's caption on it, or keeps it hidden when
    // the issue has no order.
    actZO = make(QStringLiteral("actZO"), QString(), 1);
    actDokument = make(QStringLiteral("actDokument"), QStringLiteral("Powiązane dokumenty"), 1);
    MakeGridActions();
    SetPrintedTextActions(QStringLiteral("Zmień treść pola 'Sprzedawca' do wydruku"), [this] { ShowSellerText(); },
                          QStringLiteral("Zmień treść pola 'Nabywca' do wydruku"), [this] { ShowBuyerText(); });

    PasekWZ = AddToolBar(QStringLiteral("Wydanie"), QStringLiteral("PasekWZ"),
                         {actDodajTowar, actEdytujTowar, actUsunTowar, actKoszt, actKartony});
    btnFaktura = new QToolButton(PasekWZ);
    btnFaktura->setObjectName(QStringLiteral("btnFaktura"));
    btnFaktura->setDefaultAction(actFakturaDoWZ);
    PasekWZ->addWidget(btnFaktura);
    AddDocumentMenu(PasekWZ, {actEksportXML, actImportXML, actZmienTresc, actPozycjaSprzedazy, actKontrahentEdit,
                              actFirmaWdrazajacaEdit, actExportGrid, actPrintGrid, actResetGrid});
    AddToolBarTail(PasekWZ, {actDokument, actZO, actCzytnikKodow});
    AddLineGridMenu(actKoszt);

    connect(actKoszt, &QAction::triggered, this, [this] { actKosztExecute(); });
    connect(actPozycjaSprzedazy, &QAction::triggered, this, [this] { actPozycjaSprzedazyExecute(); });
    connect(actZmienTresc, &QAction::triggered, this, [this] { actZmienTrescExecute(); });
    connect(actKartony, &QAction::triggered, this, [this] { actKartonyExecute(); });
    connect(actDokument, &QAction::triggered, this, [this] { actDokumentExecute(); });
    // The three invoice actions share one pattern. The issue is saved first, and SaveDocument
    // reports its outcome through SaveSucceeded, so a save that was refused or failed never leads
    // on to an invoice.
    connect(actFakturaDoWZ, &QAction::triggered, this, [this] {
        SaveDocument();
        if (SaveSucceeded)
            RunDocumentLauncher(QStringLiteral("ShowFakturaDoWZForm"));
    });
    connect(actFakturaDoWZPoNazwie, &QAction::triggered, this, [this] {
        SaveDocument();
        if (SaveSucceeded)
            RunDocumentLauncher(QStringLiteral("ShowFakturaDoWZPoNazwieForm"));
    });
    connect(actFakturaDoWZPoWartosciCechy, &QAction::triggered, this, [this] {
        SaveDocument();
        if (SaveSucceeded)
            RunDocumentLauncher(QStringLiteral("ShowFakturaDoWZPoWartosciCechyForm"));
    });
    // The file is written from the stored rows: the header's own edits are
    // posted first, so the file holds what the window shows.
    connect(actEksportXML, &QAction::triggered, this, [this] {
        if (PostHeader())
            RunDocumentLauncher(QStringLiteral("ShowEksportWZForm"));
    });
    connect(actImportXML, &QAction::triggered, this, [this] {
        // The import writes the order number and the customer into the
        // stored header: the header's own edits are posted first.
        if (!PostHeader() || !RunDocumentLauncher(QStringLiteral("ShowImportZamowieniaECODForm")))
            return;
        // The lines keep the order's line numbers; header and lines are
        // re-read on every way out of the import, and the customer's
        // defaults follow the customer it found.
        LinesRewritten([](kel::db::Connection&, int) {});
        SetCustomer(QDokument->field(QStringLiteral("X_FIRMA")).asInteger());
    });
    connect(btnWczytajZKolektora, &QToolButton::clicked, this, [this] { ReadFromCollector(); });
    // The order is looked up at the moment of the click. A failed lookup, or a result of 0 for an
    // issue without an order, opens nothing.
    connect(actZO, &QAction::triggered, this, [this] {
        int order = 0;
        if (RunStep([&] {
                order = IssueFirstOrder(*Connection(), DocumentId);
            }) &&
            order > 0)
            OpenRelatedDocument(20, order);
    });
    // Printing and saving run the issue's own checks first.
    SetPrintAction([this] { actDrukujWZExecute(); });
}

// Defines the columns of the grid. The caption doubles as the key by which the layout code finds a
// column, so renaming one means changing applyLayout, applyCartonMode and the caption lists too.
// The last argument of add names the field that is written when it differs from the one shown:
// "Rozchód" shows the name in ROZCHOD but stores the id in X_TYPROZCHODU.
void TDokumentWZForm::buildColumns()
{
    QVector<TLineColumn> c;
    auto add = [&c](const QString& Field, const QString& Caption, bool Editable, int Width, bool Numeric = false,
                    const QString& EditField = QString()) {
        AddLineColumn(c, Field, Caption, Editable, Width, Numeric, EditField);
    };
    add(QStringLiteral("LP"), QStringLiteral("Lp."), false, 36, true);
    add(QStringLiteral("TOWAR"), QStringLiteral("Towar"), false, 220);
    add(QStringLiteral("SYMBOL"), QStringLiteral("Symbol"), false, 90);
    add(QStringLiteral("ILOSC"), QStringLiteral("Ilość"), true, 70, true);
    add(QStringLiteral("JEDNOSTKAMIARY"), QStringLiteral("J.m."), false, 40);
    add(QStringLiteral("ROZCHOD"), QStringLiteral("Rozchód"), true, 110, false, QStringLiteral("X_TYPROZCHODU"));
    add(QStringLiteral("CENANETTO"), QStringLiteral("Cena netto"), true, 80, true);
    add(QStringLiteral("VAT"), QStringLiteral("VAT"), true, 50, false, QStringLiteral("X_VAT"));
    add(QStringLiteral("WARTOSC"), QStringLiteral("Wartość brutto"), false, 90, true);
    add(QStringLiteral("RABAT"), QStringLiteral("Rabat"), true, 90, false, QStringLiteral("X_RABAT"));
    add(QStringLiteral("PCB"), QStringLiteral("PCB"), true, 60, true);
    add(QStringLiteral("KARTONOW"), QStringLiteral("Kartonów"), true, 60, true);
    add(QStringLiteral("NRKARTONU"), QStringLiteral("Karton nr"), true, 60, true);
    add(QStringLiteral("WAGABRUTTO"), QStringLiteral("Waga brutto kartonu"), false, 80, true);
    add(QStringLiteral("WAGANETTO"), QStringLiteral("Waga netto sumaryczna"), true, 80, true);
    add(QStringLiteral("WZE_WAGA_BRUTTO"), QStringLiteral("Waga brutto sumaryczna"), true, 80, true);
    add(QStringLiteral("ZAKUP"), QStringLiteral("Ceny zakupu"), false, 80, true);
    add(QStringLiteral("NUMERY"), QStringLiteral("Numery seryjne"), false, 60);
    add(QStringLiteral("GRUPA"), QStringLiteral("Grupa"), false, 100);
    ApplyLineColumns(c);
    // The delegates can be attached only now, as ColumnOf needs the columns set by
    // ApplyLineColumns. Their choices are still empty here and come from loadDictionaries.
    m_vatDelegate = new TWarehouseLookupDelegate(this);
    m_discountDelegate = new TWarehouseLookupDelegate(this);
    m_issueTypeDelegate = new TWarehouseLookupDelegate(this);
    GridPozycje->setItemDelegateForColumn(LinesModel->ColumnOf(QStringLiteral("VAT")), m_vatDelegate);
    GridPozycje->setItemDelegateForColumn(LinesModel->ColumnOf(QStringLiteral("Rabat")), m_discountDelegate);
    GridPozycje->setItemDelegateForColumn(LinesModel->ColumnOf(QStringLiteral("Rozchód")), m_issueTypeDelegate);
}

// ---------------------------------------------------------------- loading

void TDokumentWZForm::loadDictionaries()
{
    // Reads one dictionary as its own step, so a failed read leaves that list empty while the
    // other two are still loaded.
    auto read = [this](kel::db::IdNameList (*List)(kel::db::Connection&)) {
        QVector<QPair<int, QString>> out;
        RunStep([&] {
            for (const auto& [id, name] : List(*Connection()))
                out.append({id.toInt(), name});
        });
        return out;
    };
    m_vatDelegate->Items = read(VatRateChoices);
    m_discountDelegate->Items = read(DiscountChoices);
    m_issueTypeDelegate->Items = read(IssueKindChoices);
    // Clearing and refilling the combo moves its index. Without the blocker these moves would
    // reach the header through BindCombo and could overwrite X_RABAT.
    const QSignalBlocker block(cmbRabat);
    const QVariant current = cmbRabat->currentData();
    cmbRabat->clear();
    cmbRabat->addItem(QString(), QVariant());
    for (const auto& r : m_discountDelegate->Items)
        cmbRabat->addItem(r.second, r.first);
    // Restores the earlier choice. If that discount is no longer in the list, findData gives -1
    // and qMax turns it into 0, the blank entry added first.
    cmbRabat->setCurrentIndex(qMax(0, cmbRabat->findData(current)));
}

// Opens an existing issue, or inserts the header of a new one, and sets up the window for it. Much
// of it depends on order: the header must exist before TypWydania, the warehouse and the customer
// can be read, the lines need DocumentId, and the layout needs TypWydania.
void TDokumentWZForm::LoadDocument(int Id)
{
    TWarehouseDocumentForm::LoadDocument(Id);
    actZO->setVisible(false);
    actZO->setEnabled(false);
    actImportXML->setEnabled(Id < 1);
    // The discount combo must be filled before ShowHeader looks up X_RABAT in it; in an empty
    // combo no discount would be found and the field would look blank.
    loadDictionaries();
    ZezPzId = 0;
    kel::db::Connection& c = *Connection();
    if (!IsNew || Id > 0) {
        // Just the ZEZ subtype is tied to a receipt. ZezPzId stays 0 for the others, and it is
        // later passed on to the warehouse list, the goods picker and the quantity limits.
        const int subtype = IssueSubtypeOf(c, Id);
        if (subtype == istZEZ)
            ZezPzId = IssueReturnReceipt(c, Id);
    }
    if (IsNew && Id == 0) {
        QVariantMap values = NewCounterpartyHeaderValues(QStringLiteral("TYP_WYDANIA"), 0);
        values.insert(QStringLiteral("b_wze_grupuj_kartony"), 0);
        // For a new issue no link is stored yet, so the receipt comes from the window's
        // parameters.
        ZezPzId = Params.value(3).toInt();
        DocumentId = InsertNewHeader(values);
    }
    OpenHeader();
    TypWydania = QDokument->field(QStringLiteral("TYP_WYDANIA")).asInteger();
    Subtype = TypWydania;
    const int warehouse = CurrentWarehouseId();
    // The right to modify depends on the warehouse, so it can be decided only after the header is
    // open and its warehouse is known.
    ModifyAllowed = ModifyAllowedIn({warehouse});
    LoadWarehouses(ZezPzId);

    Printed = QDokument->field(QStringLiteral("B_PRINTED")).asBoolean();
    // A new internal issue has no customer, whatever was passed.
    DropCounterpartyOf(TypWydania == istWW);
    // The customer's defaults (transport remarks of a new issue) follow it.
    SetCustomer(QDokument->field(QStringLiteral("X_FIRMA")).asInteger());
    // For a new issue this is the id InsertNewHeader has just returned, so the lines query must
    // not be opened any earlier.
    QTowary->setParam(QStringLiteral("WZ_ID"), DocumentId);
    QTowary->open();
    DropUnofferedWarehouse(warehouse);
    // An issue tied to a lease is closed to changes: neither the header nor the lines query stays
    // live, whatever rights the user has.
    if (!IsNew && IssueIsLeaseLinked(c, DocumentId)) {
        QDokument->setLive(false);
        QTowary->setLive(false);
    }
    if (!IsNew) {
        NumberText = QDokument->field(QStringLiteral("NR")).asString();
        const QString order = IssueInternalOrderCaption(c, DocumentId);
        actZO->setText(order);
        actZO->setEnabled(!order.isEmpty());
        actZO->setVisible(!order.isEmpty());
    }
    actEksportXML->setVisible(false);
    actEksportXML->setEnabled(false);
    LoadPrintAndScannerOptions(true);
    // The layout comes before the loaded values are shown, and the invoice actions come last
    // because they depend on TypWydania, IsNew and the open header.
    applyLayout();
    ShowLoadedDocument();
    updateInvoiceActions();
}

// Shows and hides what the subtype in TypWydania calls for. It runs from LoadDocument, FormShow
// and EditModeEntered, so each step has to give the same result when repeated.
void TDokumentWZForm::applyLayout()
{
    const int t = TypWydania;
    const bool wze = t == istWZE;
    // The indexOf test keeps the tab from being inserted a second time when the layout is applied
    // again.
    if (wze && tabUwagi->indexOf(memUwagiTransport) < 0)
        tabUwagi->insertTab(1, memUwagiTransport, QStringLiteral("Uwagi transportowe"));
    actKartony->setVisible(wze && !ViewMode);
    chkGrupujKartony->setVisible(wze);
    auto show = [this](const QString& Caption, bool On) {
        const int col = LinesModel->ColumnOf(Caption);
        if (col >= 0)
            GridPozycje->setColumnHidden(col, !On);
    };
    // This shows both "Karton nr" and the summed gross weight on an export issue; applyCartonMode
    // then hides one of them, so it has to run after these loops. With b_wze_grupuj_kartony at 1,
    // "Karton nr" is shown here and hidden again there.
    for (const QString& col : kCartonColumns)
        show(col, wze);
    for (const QString& col : kValueColumns)
        show(col, t == istWZW);
    lblRabat->setVisible(t == istWZW);
    cmbRabat->setVisible(t == istWZW);
    show(QStringLiteral("Rozchód"), t == istWW);
    // Like every plain button of the document, hidden while it is only shown.
    btnKontrahent->setVisible(t == istWW && !ViewMode);
    btnTypRozchodu->setVisible(t == istWW && !ViewMode);
    show(QStringLiteral("PCB"), t == istWZD);
    show(QStringLiteral("Kartonów"), t == istWZD || wze);
    m_deliveryPanel->setVisible(t == istWZD);
    // Purchase prices depend on the user's right and not on the subtype, so this column is decided
    // for each kind of issue alike.
    show(QStringLiteral("Ceny zakupu"), HasRight(CurrentUserId, Right::ViewSalesCosts, false));
    if (wze)
        applyCartonMode();
    applyCustomerChoice();
    updateSerialColumn();
}

// Picks between two ways to describe cartons on an export issue. With the flag at 1 the lines show
// a number of cartons and a summed gross weight; otherwise each line shows the number of its
// carton. Other subtypes return at once, so their columns stay as applyLayout left them.
void TDokumentWZForm::applyCartonMode()
{
    if (TypWydania != istWZE)
        return;
    const bool summed = QDokument->isOpen() && QDokument->field(QStringLiteral("b_wze_grupuj_kartony")).asInteger() == 1;
    auto show = [this](const QString& Caption, bool On) {
        const int col = LinesModel->ColumnOf(Caption);
        if (col >= 0)
            GridPozycje->setColumnHidden(col, !On);
    };
    show(QStringLiteral("Kartonów"), summed);
    show(QStringLiteral("Waga brutto sumaryczna"), summed);
    show(QStringLiteral("Karton nr"), !summed);
}

// Decides whether the customer can be seen and picked. An internal issue (WW) needs none, so there
// it depends on btnKontrahent and the stored FIRMARW setting; the other subtypes always show the
// customer. The pick button also goes away while the document is only shown.
void TDokumentWZForm::applyCustomerChoice()
{
    if (TypWydania != istWW) {
        lblKontrahent->setVisible(true);
        edtKontrahent->setVisible(true);
        btnWybierzOdbiorce->setVisible(!ViewMode);
        return;
    }
    if (!btnKontrahent->isChecked() && ReadSettingBool(QStringLiteral("FIRMARW"), false)) {
        // Ticking the button here repeats the stored setting. With signals open, the toggled
        // handler would write the same setting again and call this method from within itself.
        const QSignalBlocker block(btnKontrahent);
        btnKontrahent->setChecked(true);
    }
    const bool on = btnKontrahent->isChecked();
    lblKontrahent->setVisible(on);
    edtKontrahent->setVisible(on);
    btnWybierzOdbiorce->setVisible(on && !ViewMode);
}

void TDokumentWZForm::UpdateCaption()
{
    m_invoiceText = QDokument->isOpen() ? QDokument->field(QStringLiteral("FAKTURA")).asString() : QString();
    ShowCaption(DocumentPrefix(IssueSubtypeName(TypWydania)), m_invoiceText, true);
}

// Invoicing is offered for a stored issue without an invoice, to a user with the right to create
// sales documents. WW and ZEZ are left out by kindInvoiced. The state changes with a save, so
// DocumentSaved calls this again.
void TDokumentWZForm::updateInvoiceActions()
{
    const bool invoiced = QDokument->isOpen() && QDokument->field(QStringLiteral("DOFAKTURY")).asBoolean();
    const bool kindInvoiced = TypWydania == istWZ || TypWydania == istWZW || TypWydania == istWZD || TypWydania == istWZE;
    const bool allowed =
        !IsNew && HasRight(CurrentUserId, Right::CreateSalesDocuments, false) && !invoiced && kindInvoiced;
    for (QAction* a : {actFakturaDoWZ, actFakturaDoWZPoNazwie, actFakturaDoWZPoWartosciCechy})
        a->setEnabled(allowed);
    btnFaktura->setVisible(allowed);
}

void TDokumentWZForm::ShowHeader()
{
    edtPalet->setValue(HeaderField("PALET").asInteger());
    edtNrPojazdu->setText(HeaderField("NRPOJAZDU").asString());
    edtZamowienie->setText(HeaderField("NRZAMOWIENIA").asString());
    edtDataDostawy->setDate(HeaderField("DATADOSTAWY").isNull() ? edtDataDostawy->minimumDate()
                                                                : HeaderField("DATADOSTAWY").asDate());
    // setPlainText moves the cursor to the start and drops the undo history. Setting the text only
    // when it differs keeps the user's place when the header is shown again while typing.
    if (memUwagiTransport->toPlainText() != HeaderField("UWAGI_TRANSPORT").asString())
        memUwagiTransport->setPlainText(HeaderField("UWAGI_TRANSPORT").asString());
    {
        // Without the blockers, showing the stored values would count as a user's change: the
        // check box would write its flag back and rearrange the columns.
        const QSignalBlocker b1(cmbRabat), b2(chkGrupujKartony);
        cmbRabat->setCurrentIndex(qMax(0, cmbRabat->findData(HeaderField("X_RABAT").asInteger())));
        chkGrupujKartony->setChecked(HeaderField("b_wze_grupuj_kartony").asInteger() == 1);
    }
    // The WZW subtype, the one whose lines show prices, displays WARTOSCWZ; the others display
    // WARTOSCMAG.
    const Decimal value = TypWydania == istWZW ? HeaderField("WARTOSCWZ").asDecimal() : HeaderField("WARTOSCMAG").asDecimal();
    lblWartosc->setText(QStringLiteral("Wartość: ") + CommaText(value, 2));
    updateBackground();
}

// The model is reloaded first because updateSerialColumn looks at NUMERY in the model's rows; the
// other way round it would judge the old lines.
void TDokumentWZForm::UpdateLinesView()
{
    ReloadLinesModel();
    updateSerialColumn();
    UpdateWarehouseEditable();
}

void TDokumentWZForm::updateSerialColumn()
{
    ShowSerialColumn([this](int Row) { return LinesModel->Value(Row, QStringLiteral("NUMERY")).toString() == QLatin1String("N"); });
}

// Picks the grid's background from the header's ZWROT, used as an index into the tints: 0 gives
// white, 1 the lighter and 2 the darker shade. For a new or invoiced issue, and for WW and ZEZ,
// m_background is -1 and the grid stays white, as it does for a value outside 0 to 2.
void TDokumentWZForm::updateBackground()
{
    const bool invoiced = QDokument->field(QStringLiteral("DOFAKTURY")).asBoolean();
    m_background = (!IsNew && !invoiced && TypWydania != istWW && TypWydania != istZEZ)
                       ? QDokument->field(QStringLiteral("ZWROT")).asInteger()
                       : -1;
    // Returned goods tint the grid: none, part and all of the issue came back.
    static const QColor tints[] = {QColor(Qt::white), QColor(255, 248, 220), QColor(255, 228, 196)};
    QPalette p = GridPozycje->palette();
    p.setColor(QPalette::Base, m_background >= 0 && m_background < 3 ? tints[m_background] : QColor(Qt::white));
    GridPozycje->setPalette(p);
}

// Adds the customer's transport remarks to the defaults the base sets. This happens on a new issue
// only; reopening a stored one must not replace the remarks saved with it. On a new issue, picking
// a customer overwrites what UWAGI_TRANSPORT held, and a failed lookup leaves it alone.
void TDokumentWZForm::ApplyCustomerDefaults()
{
    TWarehouseDocumentForm::ApplyCustomerDefaults();
    if (!IsNew || CustomerId == 0 || !QDokument->isOpen())
        return;
    QVariant transport;
    if (!RunStep([&] {
            transport = CustomerTransportNotes(*Connection(), CustomerId);
        }))
        return;
    QDokument->setValue(QStringLiteral("UWAGI_TRANSPORT"), transport);
    // Posted at once, so the stored row already holds the remarks for steps that read the database
    // and not the window.
    PostHeader();
}

void TDokumentWZForm::EditModeEntered()
{
    // The base shows every button and action; the subtype's layout decides again.
    applyLayout();
    actKartony->setVisible(TypWydania == istWZE);
    UpdateWarehouseEditable();
    FocusFirstLine(LinesModel->ColumnOf(QStringLiteral("Ilość")));
}

void TDokumentWZForm::FormShow()
{
    TWarehouseDocumentForm::FormShow();
    if (QDokument->isOpen())
        edtKontrahent->setToolTip(QDokument->field(QStringLiteral("NABYWCA_OPIS")).asString());
    tabUwagi->setCurrentIndex(0);
    // The menu belongs to the button and goes with it. A plain click runs actFakturaDoWZ, the
    // default action set in buildActions; the arrow offers the two grouped variants.
    auto* invoiceMenu = new QMenu(btnFaktura);
    invoiceMenu->addAction(actFakturaDoWZPoNazwie);
    invoiceMenu->addAction(actFakturaDoWZPoWartosciCechy);
    btnFaktura->setMenu(invoiceMenu);
    btnFaktura->setPopupMode(QToolButton::MenuButtonPopup);
    applyLayout();
}

// ---------------------------------------------------------------- lines

void TDokumentWZForm::CheckPostedLine(Query& Line)
{
    // Posted by code (the picker, the editor): the quantity's limits apply there too.
    if (!Line.hasField(QStringLiteral("ILOSC")))
        return;
    // A line being inserted has no stored quantity or id to compare with, which is what the second
    // argument tells QuantityRefusal. A refusal is thrown as a DbError, so the post stops and the
    // text reaches whoever runs it.
    const QString refusal =
        QuantityRefusal(Line.field(QStringLiteral("ILOSC")).asDecimal(), Line.state() == Query::State::Insert);
    if (!refusal.isEmpty())
        throw DbError(refusal, QString(), QString());
}

// Collects what the limits depend on from the current row of QTowary and returns the refusal text,
// empty when the quantity may be taken. The caller must have moved the query to the right line
// first, as WriteLineValue does with PosLine.
QString TDokumentWZForm::QuantityRefusal(const Decimal& Value, bool Inserting)
{
    TIssueQuantityInput in;
    in.DeliveryChoice = MirtValues.ZKART;
    in.NegativeStock = MirtValues.B_BRAKIMAGAZYNOWE;
    in.ReturnPzId = ZezPzId;
    in.Inserting = Inserting;
    in.LineId = Inserting ? 0 : QTowary->field(QStringLiteral("ID")).asInteger();
    in.SourceKind = QTowary->field(QStringLiteral("KOSZT_TYPDOKUMENTU")).asInteger();
    in.SourceLineId = QTowary->field(QStringLiteral("KOSZT_IDDOKUMENTU")).asInteger();
    in.WarehouseId = CurrentWarehouseId();
    in.GoodsId = QTowary->field(QStringLiteral("X_TOWAR")).asInteger();
    in.Value = Value;
    if (!Inserting) {
        // The old quantity comes from the model because QTowary may already hold the new one while
        // a line is being posted. If 5 becomes 8, Current is 5 and Value is 8. The record number
        // is used as the model's row, so query and model must keep the same order.
        const QVariant stored = LinesModel->Value(QTowary->recNo(), QStringLiteral("ILOSC"));
        in.Current = DecimalOf(stored);
    }
    return LookedUpRefusal([&](kel::db::Connection& C) { return IssueQuantityRefusal(C, in); });
}

// Turns scanned goods into an issue line: find the warehouse, let a cost lot be chosen, check that
// enough is left, work out the price, then write. Nothing is written before the checks pass.
// Refused is returned when no warehouse is set or a lookup fails, Ignored when no lot was chosen
// or its stock is too small.
TWarehouseDocumentForm::TScanResult TDokumentWZForm::AddScannedGoods(const kel::lines::TScannedGoods& Goods,
                                                                     const Decimal& Quantity)
{
    const int warehouse = WarehouseForNewLine(cmbMagazyn);
    if (warehouse <= 0)
        return TScanResult::Refused;
    TCostLot lot;
    if (!PickCostLot(this, Goods.GoodsId, warehouse, true, -1, Connection(),
                     QDokument->field(QStringLiteral("DATA")).asDateTime(), Decimal(1), lot))
        return TScanResult::Ignored;
    Decimal onDocument;
    if (!RunStep([&] { onDocument = GoodsQuantityOnDocument(Goods.GoodsId); }))
        return TScanResult::Refused;
    // The reader's quantity must still be there once this document's lines
    // of the goods are counted.
    const Decimal reader = pnlCzytnikKodow->Quantity();
    // Quantities already on this document are taken off the lot first. With 10 available and 7 on
    // the document, a reader quantity of 3 passes and 4 is turned away, as 10 - 7 = 3.
    if (lot.Available - onDocument < reader) {
        ShowInfo(kel::warehouse::AvailableStockText(lot.Available), this, kKel);
        return TScanResult::Ignored;
    }
    const Decimal added = kel::lines::ScannedQuantity(Quantity, Goods.Pack, reader);
    Decimal price;
    if (!RunStep([&] { price = GetCustomerSalePrice(Goods.GoodsId, CustomerId, lot.Price); }))
        return TScanResult::Refused;
    // The first callback fills the fields of the line. The second takes the line's id, so it needs
    // a line that already exists before its cost lot can be written. RenumberIssueLines is handed
    // over to put the line numbers in order.
    return PutScannedGoods(
        Goods.GoodsId, added,
        [&] {
            // An id of 0 means the goods have no unit or VAT rate; null is stored then, as 0 would
            // point at a row of the dictionary.
            QTowary->setValue(QStringLiteral("X_JEDNOSTKAMIARY"), Goods.UnitId > 0 ? QVariant(Goods.UnitId) : QVariant());
            QTowary->setValue(QStringLiteral("X_VAT"), Goods.VatId > 0 ? QVariant(Goods.VatId) : QVariant());
            QTowary->setValue(QStringLiteral("CENANETTO"), price.toString());
            QTowary->setValue(QStringLiteral("KOSZT_TYPDOKUMENTU"), lot.SourceKind);
            QTowary->setValue(QStringLiteral("KOSZT_IDDOKUMENTU"), lot.SourceLineId);
            QTowary->setValue(QStringLiteral("CENAZAKUPU"), lot.Price.toString());
        },
        [&](int LineId) {
            WriteChosenCostLot(*Connection(), CurrentCostLotMethod().DeliveryChoice, clkIssue, LineId, lot.SourceKind,
                               lot.SourceLineId, lot.Price);
        },
        RenumberIssueLines);
}

bool TDokumentWZForm::WriteLineValue(int Row, const QString& Field, const QVariant& Value)
{
    // False tells the grid to keep the old value. PosLine also moves QTowary to the edited row,
    // which the quantity check and the write below both depend on.
    if (ViewMode || !PosLine(Row))
        return false;
    const QString field = Field.toUpper();
    const std::optional<QVariant> typed =
        TypedCell(field, Value, {"ILOSC", "PCB", "CENANETTO", "WAGANETTO", "WZE_WAGA_BRUTTO", "KARTONOW", "NRKARTONU"});
    if (!typed)
        return false;
    const QVariant value = *typed;
    // The limits are skipped while LoadingWorkDocument is set; a quantity typed by the user always
    // passes them. Refused is asked last, so it is reached only when the check applies.
    if (field == QLatin1String("ILOSC") && !LoadingWorkDocument && Refused(QuantityRefusal(DecimalOf(value), false)))
        return false;
    return WriteCurrentLine([&] {
        QTowary->setValue(Field, value);
        // A new PCB brings a new carton count: with ILOSC 96 and PCB 12, both go to
        // IssueCartonCount and the result lands in KARTONOW. A missing quantity or a PCB of 0
        // gives no count, so the old one stays. Export issues keep their cartons apart and are
        // left out.
        if (field == QLatin1String("PCB") && TypWydania != istWZE) {
            const Decimal qty = QTowary->field(QStringLiteral("ILOSC")).asDecimal();
            const Decimal pcb = DecimalOf(value);
            if (!QTowary->field(QStringLiteral("ILOSC")).isNull() && pcb != Decimal())
                QTowary->setValue(QStringLiteral("KARTONOW"), IssueCartonCount(qty, pcb));
        }
    });
}

void TDokumentWZForm::actDodajTowarExecute()
{
    // The lines are renumbered and read again only when the picker reports that it added
    // something; a cancelled picker leaves the issue untouched.
    if (PickLines(ShowSelectTowarDoWydaniaForm, {{QStringLiteral("WzId"), DocumentId},
                                                 {QStringLiteral("CustomerId"), CustomerId},
                                                 {QStringLiteral("WithValues"), TypWydania == istWZW},
                                                 {QStringLiteral("ReturnPzId"), ZezPzId}}))
        LinesRewritten(RenumberIssueLines);
}

void TDokumentWZForm::actEdytujTowarExecute()
{
    const auto line = StartLineEdit();
    if (!line)
        return;
    QString lotText;
    Decimal stock;
    if (!RunStep([&] {
            const auto [kind, source] = LineCostSource(*Connection(), 11, line->Id);
            DescribeCostLotSource(kind, source, Connection(), lotText);
            stock = DecimalOf(GoodsStockIn(*Connection(), CurrentWarehouseId(), line->Goods));
        }))
        return;
    TEditTowarDoWZPozycjaForm editor(this, Connection());
    editor.setWindowTitle(QStringLiteral("Pozycja wydania towaru"));
    editor.ShowPrices = TypWydania == istWZW;
    editor.LotText = lotText;
    // The line's own quantity counts as available to it, since the edit may reuse it: 4 on the
    // line and 6 in stock give 10.
    editor.LotQuantity = QTowary->field(QStringLiteral("ILOSC")).asDecimal() + stock;
    if (RunLineEditor(editor))
        FinishLineEdit();
}

void TDokumentWZForm::actUsunTowarExecute()
{
    if (!PosCurrentLine())
        return;
    // The id is read after PosCurrentLine has moved the query to the grid's line; before that,
    // QTowary may stand on another row and the wrong line would be deleted.
    const int lineId = QTowary->field(QStringLiteral("ID")).asInteger();
    if (!CanDeleteWZLine(this, lineId))
        return;
    DeleteLine(lineId, DeleteIssueLine, [this] { LinesRewritten(RenumberIssueLines); });
}

// Gives the ids of the selected lines, or of the current line when no whole row is selected. With
// neither, the list is empty.
QList<int> TDokumentWZForm::selectedLineIds() const
{
    QList<int> ids;
    for (const QModelIndex& i : GridPozycje->selectionModel()->selectedRows())
        ids << LinesModel->Value(i.row(), QStringLiteral("ID")).toInt();
    if (ids.isEmpty() && GridPozycje->currentIndex().isValid())
        ids << LinesModel->Value(GridPozycje->currentIndex().row(), QStringLiteral("ID")).toInt();
    return ids;
}

void TDokumentWZForm::actZmienTrescExecute()
{
    const int row = GridPozycje->currentIndex().row();
    if (ViewMode || LineCount() == 0 || row < 0)
        return;
    TEditTrescSymbolForm dialog(this, Connection());
    dialog.SetTexts(LinesModel->Value(row, QStringLiteral("TRESC")).toString(),
                    LinesModel->Value(row, QStringLiteral("TRESCSYMBOL")).toString());
    if (dialog.ShowModal() != mrOk)
        return;
    // The dialog starts with the texts of the current line, but the result is written to every
    // selected line, so their earlier texts are replaced by the same pair.
    const QList<int> ids = selectedLineIds();
    RunStep([&] { SetIssuePrintedTexts(*Connection(), ids, dialog.Text(), dialog.Symbol()); });
    ReloadLines(QTowary);
    SetModified(true);
}

void TDokumentWZForm::actKartonyExecute()
{
    bool changed = false;
    if (!ViewMode) {
        // RefreshIssueCartons works on stored rows, so the header's pending edits, such as the
        // grouping flag, are posted before it runs. In view mode nothing is written and the list
        // just opens.
        PostHeader();
        if (!RunStep([&] { changed = RefreshIssueCartons(*Connection(), DocumentId); }))
            return;
        if (changed)
            SetModified(true);
    }
    ShowListWZ_KartonForm(this, DocumentId, Connection(), ViewMode, QDokument->field(QStringLiteral("NR")).asString());
    // The carton window may have changed the lines through the same connection, so they are read
    // again after it closes.
    ReloadLines(QTowary);
}

void TDokumentWZForm::actKosztExecute()
{
    ShowLineCostHistory(GridPozycje->currentIndex().row(), QStringLiteral("NUMER"));
}

void TDokumentWZForm::actPozycjaSprzedazyExecute()
{
    const int row = GridPozycje->currentIndex().row();
    if (ViewMode || LineCount() == 0 || row < 0)
        return;
    const QString symbol = LinesModel->Value(row, QStringLiteral("SYMBOL")).toString();
    // Describes the line for the dialog. LP 3, TOWAR "Deska", SYMBOL "D1", ZAKUP "12.50" and unit
    // "szt" give "3. Deska [D1]; 12.50 szt"; a blank symbol drops the brackets. The four texts go
    // into one arg call, so a percent sign followed by a digit in a goods name is not taken for a
    // placeholder.
    const QString text = QStringLiteral("%1. %2%3; %4 %5")
                             .arg(LinesModel->Value(row, QStringLiteral("LP")).toInt())
                             .arg(LinesModel->Value(row, QStringLiteral("TOWAR")).toString(),
                                  symbol.trimmed().isEmpty() ? QString() : QStringLiteral(" [") + symbol + QLatin1Char(']'),
                                  LinesModel->Value(row, QStringLiteral("ZAKUP")).toString(),
                                  LinesModel->Value(row, QStringLiteral("JEDNOSTKAMIARY")).toString());
    if (ShowEditPozycjaSprzedazyForm(this, DocumentId, windowTitle(), Connection(),
                                     LinesModel->Value(row, QStringLiteral("X_TOWAR")).toInt(), text,
                                     LinesModel->Value(row, QStringLiteral("ID")).toInt())) {
        SetModified(true);
        ReloadLines(QTowary);
    }
}

void TDokumentWZForm::actDokumentExecute()
{
    const Decimal value = QDokument->field(QStringLiteral("WARTOSCMAG")).asDecimal();
    // The list of related documents is refreshed in view mode as well, but the issue is marked
    // modified only when it is being edited.
    if (ShowListWZXDocsForm(DocumentId, value, Connection(), this, ViewMode)) {
        RefreshRelatedDocuments();
        if (!ViewMode)
            SetModified(true);
    }
}

void TDokumentWZForm::OpenSerialNumbers(int Row)
{
    // A dash in NUMERY marks a line for which the serial number window is not opened.
    if (Row < 0 || LinesModel->Value(Row, QStringLiteral("NUMERY")).toString() == QLatin1String("-"))
        return;
    const int lineId = LinesModel->Value(Row, QStringLiteral("ID")).toInt();
    int sourceKind = 0;
    int sourceLine = 0;
    if (!LineSource(lineId, sourceKind, sourceLine))
        return;
    const int pieces = int(DecimalOf(LinesModel->Value(Row, QStringLiteral("ILOSC"))).toLongLong());
    ShowDocumentSerials(lineId, LinesModel->Value(Row, QStringLiteral("X_TOWAR")).toInt(), pieces, sourceKind, sourceLine,
                        CurrentWarehouseId());
}

void TDokumentWZForm::ShowBuyerText()
{
    EditCounterpartyText(QStringLiteral("Dane kontrahenta"), QStringLiteral("Kontrahent:"), QStringLiteral("NABYWCA_OPIS"));
}

void TDokumentWZForm::ShowSellerText()
{
    // On an issue the seller is this company.
    EditOwnCompanyText(QStringLiteral("Dane sprzedawcy"), QStringLiteral("Sprzedawca:"), QStringLiteral("SPRZEDAWCA_OPIS"));
}

// ---------------------------------------------------------------- save and print

bool TDokumentWZForm::SaveChecks(bool, bool)
{
    kel::db::Connection& c = *Connection();
    // The checks run on the stored lines and stop at the first failure, so the user sees one
    // message at a time. The question about missing stock stands last and is asked only when
    // nothing else blocks the save.
    if (IssueLinesWithoutQuantity(c, DocumentId) > 0) {
        ShowInfo(QStringLiteral("Wydawana ilość towaru musi być większa od 0."), this, kKel);
        return false;
    }
    // Carton numbers are required only while lines are packed one by one. With the grouping flag
    // on, applyCartonMode hides the "Karton nr" column and the user could not fill it in.
    if (TypWydania == istWZE && QDokument->field(QStringLiteral("b_wze_grupuj_kartony")).asInteger() == 0 &&
        IssueLinesWithoutCarton(c, DocumentId) > 0) {
        ShowInfo(QStringLiteral("Muszą być podane numery kartonów (paczek) dla wszystkich pozycji."), this, kKel);
        return false;
    }
    if (!CheckDocumentDates(c, 11, DocumentId, QDokument->field(QStringLiteral("DATA")).asDateTime(), this))
        return false;
    // An internal issue (WW) may be saved without a customer; for the other subtypes an X_FIRMA of
    // 0 or less stops the save.
    if (TypWydania != istWW && QDokument->field(QStringLiteral("X_FIRMA")).asInteger() <= 0) {
        ShowInfo(QStringLiteral("Nie wybrano kontrahenta"), this, kKel);
        return false;
    }
    return ConfirmStockShortageWZ(this, c, DocumentId, CurrentWarehouseId());
}

void TDokumentWZForm::WriteBeforeNumbering(bool, bool WasModified)
{
    // An issue the user changed no longer counts as made by the program.
    if (WasModified)
        ClearIssueAutoMark(*Connection(), DocumentId);
}

bool TDokumentWZForm::AfterNumbering(bool)
{
    // Lines of an export issue may have changed since the cartons were last worked out, so they
    // are refreshed as part of the save. Returning true lets the save go on.
    if (TypWydania == istWZE)
        RefreshIssueCartons(*Connection(), DocumentId);
    return true;
}

void TDokumentWZForm::DocumentSaved()
{
    // A first save changes what the caption and the invoice actions depend on: the issue has its
    // number and is no longer new.
    UpdateCaption();
    updateInvoiceActions();
}

void TDokumentWZForm::actDrukujWZExecute()
{
    SaveAndPrint([this] { printIssue(); });
}

void TDokumentWZForm::printIssue()
{
    const int kind = IssuePrintKind(TypWydania);
    const bool grouped = QDokument->field(QStringLiteral("b_wze_grupuj_kartony")).asInteger() == 1;
    // The transport document exists for export issues alone. The box is also unticked for the
    // other subtypes, so a tick does not stay behind on a disabled option.
    m_transport->setEnabled(TypWydania == istWZE);
    if (TypWydania != istWZE)
        m_transport->setChecked(false);
    PrintDocument(kel::reports::GetWZTemplate(kind, grouped), QStringLiteral("WZ"), [&](TMirtReports& Reports) {
        int result = kel::reports::PrintWZ(Reports, DocumentId, *Connection(), ProfileId, m_barcode->isChecked(), -1,
                                           m_printPanel->Logo(), kind, m_printPanel->Copies());
        // The transport document is a second run of the same report under its own print kind,
        // after the issue itself and with the same logo and number of copies.
        if (TypWydania == istWZE && m_transport->isChecked())
            result = kel::reports::PrintWZ(Reports, DocumentId, *Connection(), ProfileId, m_barcode->isChecked(), -1,
                                           m_printPanel->Logo(), IssueTransportPrintKind, m_printPanel->Copies());
        return result;
    });
}
