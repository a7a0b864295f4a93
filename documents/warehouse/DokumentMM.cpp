/*
 * Builds and runs the window of a goods move between two warehouses, keeping the header in
 * QDokument and the lines in QTowary on the window's connection. LoadDocument opens or inserts the
 * header before anything reads the warehouses, the substitute flag or the duty, because those
 * accessors read the open header row. Header changes such as the duty are posted at once and then
 * read back, so the totals and line columns on screen are the stored ones. Lines are added by the
 * picker or the scanner and renumbered afterwards. Saving runs SaveChecks first, and
 * AfterNumbering then rebuilds the internal issue and receipt of a substitute move. Printing saves
 * or commits before the report reads the data.
 */
#include "documents/warehouse/DokumentMM.h"

#include "documents/base/DocumentUtils.h"
#include "documents/base/MirtDocuments.h"
#include "documents/generators/IssueGenerators.h"
#include "documents/generators/MoveGenerators.h"
#include "documents/stock/CostLots.h"
#include "documents/stock/DocumentDateChecks.h"
#include "documents/warehouse/IssueLines.h"
#include "documents/warehouse/MoveLines.h"
#include "documents/warehouse/WarehouseQueries.h"

#include "core/Login.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtSettings.h"
#include "core/MirtTransactions.h"
#include "core/MirtUtils.h"
#include "core/KelException.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "reports/output/MirtReports.h"
#include "reports/warehouse/WarehouseReports.h"
#include "ui/MirtDialog.h"
#include "ui/MirtGridExport.h"
#include "ui/WaitCursor.h"
#include "ui/launchers/FormLauncher.h"
#include "ui/print/MirtPrintDialog.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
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

// The columns the duty brings.
const QStringList kDutyFields = {QStringLiteral("CLO"), QStringLiteral("CENANETTOCLO"), QStringLiteral("WARTOSCCLA"),
                                 QStringLiteral("CLO_STAWKA")};

}  // namespace

TDokumentMMForm::TDokumentMMForm(const TDocumentWindowInputs& In) : TWarehouseDocumentForm(In, TWarehouseKind::Move())
{
    // The controls come first: buildActions hooks into btnZamiennik, and buildColumns sets up the
    // line columns of the grid made here.
    buildControls();
    buildActions();
    buildColumns();
}

// ---------------------------------------------------------------- building

void TDokumentMMForm::buildControls()
{
    using namespace kel::layout;
    const auto toggle = [](QToolButton* B) { B->setCheckable(true); };
    const Row options{
        KEL_FIELD(btnZamiennik).text(QStringLiteral("Podmiana towaru na zamiennik")).with(toggle),
        KEL_FIELD(btnClo).text(QStringLiteral("Dodaj cło do wartości przesuwanego towaru")).with(toggle),
        KEL_FIELD(lblClo).text(QStringLiteral("Wartość cła:")),
        KEL_FIELD(edtClo).with([](QLineEdit* E) {
            E->setAlignment(Qt::AlignRight);
            E->setMaximumWidth(120);
        }),
        Stretch(1)};
    AddHeaderPanel(QStringLiteral("PRZESUNIĘCIE MIĘDZYMAGAZYNOWE"),
                   Form{"Z magazynu:", KEL_FIELD(cmbMagazyn1).with(WarehouseComboLook), "Data:", DateEdit(), br,
                        "Na magazyn:", KEL_FIELD(cmbMagazyn2).with(WarehouseComboLook), "Odebrał:", ReceivedByEdit(), br,
                        Span(4, options), br,
                        Span(4, IssuedByLabel())});
    // Tab runs down the warehouses first, then to the date and the receiver.
    tabOrder({cmbMagazyn1, cmbMagazyn2, edtData, edtOdebral});

    CreateLinesGrid(QAbstractItemView::SingleSelection);
    // A line is never changed in place: it is deleted and added again.
    LinesModel->Editing = [] { return false; };

    // The totals go under the grid. The cast is unchecked, so MainPanel must keep a QVBoxLayout as
    // its layout.
    static_cast<QVBoxLayout*>(MainPanel->layout())
        ->addLayout(Row{Stretch(1), KEL_FIELD(lblWartosc), Space(24), KEL_FIELD(lblWartoscClo)}.build(MainPanel));
    AddRemarksTabs();
    lblFaktura = new QLabel(tabUwagi);
    lblFaktura->setObjectName(QStringLiteral("lblFaktura"));
    lblFaktura->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblFaktura->setMargin(6);
    tabUwagi->addTab(lblFaktura, QStringLiteral("Inne"));

    BuildPrintPanel();

    BindCommonHeader();
    BindCombo(cmbMagazyn1, QStringLiteral("X_MAGAZYN1"));
    BindCombo(cmbMagazyn2, QStringLiteral("X_MAGAZYN2"));
    // While m_filling is set the button is being changed by code that shows a document, so the
    // toggle must not run the layout step, which can post the flag to the header.
    connect(btnZamiennik, &QToolButton::toggled, this, [this](bool) {
        if (!m_filling)
            ApplySubstituteLayout();
    });
    // A click counts as the user's own change: passing true lets switching off clear the stored
    // duty and marks the document modified.
    connect(btnClo, &QToolButton::toggled, this, [this](bool) {
        if (!m_filling)
            ApplyDutyLayout(true);
    });
    // textEdited fires for typing but not for setText, so the amount ShowHeader writes into the
    // field does not come back here as a new duty.
    connect(edtClo, &QLineEdit::textEdited, this, [this](const QString& T) {
        if (isVisible())
            SetDutyText(T);
    });
    // A double click opens the cost history, except in the NUMERY column, which belongs to the
    // serial numbers.
    connect(GridPozycje, &QTableView::doubleClicked, this, [this](const QModelIndex& I) {
        if (LinesModel->Columns().value(I.column()).Field != QLatin1String("NUMERY"))
            actKosztExecute();
    });
    connect(GridPozycje, &QTableView::activated, this, [this](const QModelIndex&) { updateActions(); });
}

void TDokumentMMForm::buildActions()
{
    auto make = [this](const QString& Name, const QString& Text, int Tag) { return MakeAction(Name, Text, Tag); };
    actDodajPozycje = make(QStringLiteral("actDodajPozycje"), QStringLiteral("Dodaj pozycję"), 0);
    actDodajPozycje->setShortcut(QKeySequence(Qt::Key_Insert));
    actUsunPozycje = make(QStringLiteral("actUsunPozycje"), QStringLiteral("Usuń pozycję"), 0);
    actUsunPozycje->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Delete));
    actKoszt = make(QStringLiteral("actKoszt"), QStringLiteral("Historia obrotu magazynowego dla pozycji"), 1);
    actNumerySeryjne = make(QStringLiteral("actNumerySeryjne"), QStringLiteral("Numery seryjne"), 0);
    actTowarEdycja = make(QStringLiteral("actTowarEdycja"), QStringLiteral("Edycja towaru"), 0);
    actExportPozycjiXLS =
        make(QStringLiteral("actExportPozycjiXLS"), QStringLiteral("Exportuj listę pozycji do pliku XLS"), 1);
    actZamiennik = make(QStringLiteral("actZamiennik"), QStringLiteral("Podmiana towaru na zamiennik"), 0);
    MakeScannerAction(500);

    PasekMM = AddToolBar(QStringLiteral("Przesunięcie"), QStringLiteral("PasekMM"),
                         {actDodajPozycje, actUsunPozycje, actKoszt, actNumerySeryjne, actTowarEdycja,
                          actExportPozycjiXLS, actCzytnikKodow});
    AddCollectorButton(PasekMM);

    AddGridMenu({actDodajPozycje, actUsunPozycje, actKoszt, actTowarEdycja}, [this] { updateActions(); });

    connect(actDodajPozycje, &QAction::triggered, this, [this] { actDodajPozycjeExecute(); });
    connect(actUsunPozycje, &QAction::triggered, this, [this] { actUsunPozycjeExecute(); });
    connect(actKoszt, &QAction::triggered, this, [this] { actKosztExecute(); });
    // With no current cell the first row is meant; on an empty grid OpenSerialNumbers turns row 0
    // away, because it is not below LineCount().
    connect(actNumerySeryjne, &QAction::triggered, this,
            [this] { OpenSerialNumbers(GridPozycje->currentIndex().isValid() ? GridPozycje->currentIndex().row() : 0); });
    connect(actTowarEdycja, &QAction::triggered, this, [this] { actTowarEdycjaExecute(); });
    connect(actExportPozycjiXLS, &QAction::triggered, this, [this] { actExportPozycjiXLSExecute(); });
    // The action just flips the button, so that both ways end in the same toggled handler and the
    // two cannot disagree.
    connect(actZamiennik, &QAction::triggered, this, [this] { btnZamiennik->toggle(); });
    connect(btnWczytajZKolektora, &QToolButton::clicked, this, [this] { ReadFromCollector(); });
    SetPrintAction([this] { actDrukujMMExecute(); });
}

void TDokumentMMForm::buildColumns()
{
    QVector<TLineColumn> c;
    auto add = [&c](const QString& Field, const QString& Caption, int Width, bool Numeric = false) {
        AddLineColumn(c, Field, Caption, false, Width, Numeric);
    };
    add(QStringLiteral("LP"), QStringLiteral("Lp."), 36, true);
    add(QStringLiteral("TOWAR"), QStringLiteral("Towar"), 220);
    add(QStringLiteral("SYMBOL"), QStringLiteral("Symbol"), 90);
    // ILOSC and ILOSC_ZAMIENNIK share one caption on purpose: ApplySubstituteLayout shows one and
    // hides the other, so the user sees a single quantity column in either mode.
    add(QStringLiteral("ILOSC"), QStringLiteral("Ilość"), 70, true);
    add(QStringLiteral("ILOSC_ZAMIENNIK"), QStringLiteral("Ilość"), 70, true);
    add(QStringLiteral("ZAMIENNIK"), QStringLiteral("Zamiennik"), 200);
    add(QStringLiteral("JEDNOSTKAMIARY"), QStringLiteral("J.m."), 40);
    add(QStringLiteral("CENANETTO"), QStringLiteral("Cena netto"), 80, true);
    add(QStringLiteral("WARTOSC"), QStringLiteral("Wartość"), 80, true);
    add(QStringLiteral("CLO"), QStringLiteral("Cło"), 60, true);
    add(QStringLiteral("CENANETTOCLO"), QStringLiteral("Cena netto + cło"), 100, true);
    add(QStringLiteral("WARTOSCCLA"), QStringLiteral("Wartość cła"), 80, true);
    add(QStringLiteral("CLO_STAWKA"), QStringLiteral("Stawka celna"), 80, true);
    add(QStringLiteral("WALUTA"), QStringLiteral("Waluta"), 50);
    // The value "-" in this field marks a line without serial numbers; the column's buttons,
    // actNumerySeryjne and OpenSerialNumbers all test for it.
    add(QStringLiteral("NUMERY"), QString(), 40);
    add(QStringLiteral("GRUPA"), QStringLiteral("Grupa"), 100);
    add(QStringLiteral("CENA"), QStringLiteral("Kartoteka towarów cena netto 1"), 90, true);
    add(QStringLiteral("CENA_1"), QStringLiteral("Kartoteka towarów cena netto 2"), 90, true);
    add(QStringLiteral("CENA_2"), QStringLiteral("Kartoteka towarów cena netto 3"), 90, true);
    add(QStringLiteral("CENABRUTTO"), QStringLiteral("Kartoteka towarów cena brutto 1"), 90, true);
    add(QStringLiteral("CENABRUTTO_1"), QStringLiteral("Kartoteka towarów cena brutto 2"), 90, true);
    add(QStringLiteral("CENABRUTTO_2"), QStringLiteral("Kartoteka towarów cena brutto 3"), 90, true);
    ApplyLineColumns(c);
    // The list prices of the goods card are there for who asks for them.
    for (const char* f : {"CENA", "CENA_1", "CENA_2", "CENABRUTTO", "CENABRUTTO_1", "CENABRUTTO_2"})
        ShowField(QString::fromLatin1(f), false);
}

// ---------------------------------------------------------------- loading

void TDokumentMMForm::loadWarehouses()
{
    const int source = SourceWarehouseId();
    const int target = TargetWarehouseId();
    // Both lists are fetched before either member is assigned, so a failing query leaves the
    // previous pair whole instead of mixing a new source list with an old target list.
    RunStep([&] {
        const auto a = IssueWarehouses(*Connection(), IsNew, source, 0);
        const auto b = IssueWarehouses(*Connection(), IsNew, target, 0);
        SourceWarehouses = QVector<QPair<int, QString>>(a.cbegin(), a.cend());
        TargetWarehouses = QVector<QPair<int, QString>>(b.cbegin(), b.cend());
    });
    FillWarehouseCombo(cmbMagazyn1, SourceWarehouses, source);
    FillWarehouseCombo(cmbMagazyn2, TargetWarehouses, target);
}

void TDokumentMMForm::LoadDocument(int Id)
{
    TWarehouseDocumentForm::LoadDocument(Id);
    // Only a new move without an id gets a header inserted. A new move that arrives with an id
    // already has its row and keeps the values in it.
    if (IsNew && Id == 0) {
        QVariantMap values = NewHeaderValues(QStringLiteral("X_MAGAZYN2"), 0);
        // The substitute mode starts as the user last left it on a new move; ApplySubstituteLayout
        // writes this setting.
        values.insert(QStringLiteral("B_ZAMIENNIK"), ReadSettingBool(QStringLiteral("MMZAMIEN"), false));
        values.insert(QStringLiteral("CLO"), 0);
        DocumentId = InsertNewHeader(values);
    }
    // From here on SourceWarehouseId, TargetWarehouseId and Substitute give real values; before
    // the header is open they return 0 and false.
    OpenHeader();
    const int source = SourceWarehouseId();
    const int target = TargetWarehouseId();
    ModifyAllowed = ModifyAllowedIn({source, target});
    Printed = QDokument->field(QStringLiteral("B_PRINTED")).asBoolean();
    loadWarehouses();
    // The parameter must be set before the open, and after the insert above, which is what gives a
    // new move its DocumentId.
    QTowary->setParam(QStringLiteral("MM_ID"), DocumentId);
    RunStep([this] { QTowary->open(); });
    if (IsNew) {
        // A warehouse the lists do not offer (inactive) is not kept.
        Query::SilentChanges silent(*QDokument);
        bool cleared = false;
        // findData gives -1 for an id the combo does not hold. This has to follow loadWarehouses,
        // otherwise the lists would not yet be filled and a valid warehouse would be cleared.
        if (source > 0 && cmbMagazyn1->findData(source) < 0) {
            QDokument->setValue(QStringLiteral("X_MAGAZYN1"), QVariant());
            cleared = true;
        }
        if (target > 0 && cmbMagazyn2->findData(target) < 0) {
            QDokument->setValue(QStringLiteral("X_MAGAZYN2"), QVariant());
            cleared = true;
        }
        // One post covers both fields, and none is made when both warehouses were found.
        if (cleared)
            RunStep([this] { QDokument->post(); });
    } else {
        NumberText = QDokument->field(QStringLiteral("NR")).asString();
    }
    {
        // Without the blockers, setting the buttons would fire their toggled handlers, and the
        // duty handler would mark a document modified that was merely opened.
        const QSignalBlocker b1(btnZamiennik), b2(btnClo);
        btnZamiennik->setChecked(QDokument->field(QStringLiteral("B_ZAMIENNIK")).asBoolean());
        // The duty has no flag of its own: an amount above zero is what switches the button on. A
        // move saved with the button pressed but a duty of 0 therefore opens with it released.
        btnClo->setChecked(QDokument->field(QStringLiteral("CLO")).asDecimal() > Decimal());
    }
    // Only a new move chooses substitutes; the duty waits for edit mode.
    btnZamiennik->setVisible(IsNew);
    actZamiennik->setEnabled(IsNew);
    btnClo->setVisible(IsNew);
    ApplySubstituteLayout();
    // False, because this only brings the columns in line with the button; the stored duty and the
    // modified state stay as they are.
    ApplyDutyLayout(false);
    QString invoice;
    // The invoice is looked up for a stored move only; for a new one the text stays empty and so
    // does the label.
    if (!IsNew)
        RunStep([&] { invoice = MoveInvoiceNumber(*Connection(), DocumentId); });
    lblFaktura->setText(invoice.isEmpty() ? QString()
                                          : QStringLiteral("Z tego dokumentu wystawiono fakturę %1").arg(invoice));
    LoadPrintAndScannerOptions(true);
    ShowLoadedDocument();
}

void TDokumentMMForm::UpdateCaption()
{
    ShowCaption(QStringLiteral("MM "), QString(), false);
}

void TDokumentMMForm::ShowHeader()
{
    if (!MirtValues.B_DATYWGTYPU)
        edtData->setToolTip(HeaderField("DATA").asDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    {
        // Showing the stored warehouses is not a choice by the user, so the combos stay silent. A
        // warehouse that is not set or not listed gives index -1, which leaves the combo empty.
        const QSignalBlocker b1(cmbMagazyn1), b2(cmbMagazyn2);
        cmbMagazyn1->setCurrentIndex(cmbMagazyn1->findData(SourceWarehouseId()));
        cmbMagazyn2->setCurrentIndex(cmbMagazyn2->findData(TargetWarehouseId()));
    }
    // The duty field keeps what the user is typing.
    const Decimal duty = HeaderField("CLO").asDecimal();
    // Values are compared, not texts. If the user typed "7" and the header holds 7, the text stays
    // "7"; rewriting it with two decimals would move the cursor in the middle of typing.
    const auto typed = Decimal::parseUserText(edtClo->text().trimmed());
    if (!typed || *typed != duty)
        edtClo->setText(CommaText(duty, 2));
    lblWartosc->setText(QStringLiteral("Wartość magazynowa: ") + CommaText(HeaderField("WARTOSC").asDecimal(), 2));
    lblWartoscClo->setText(QStringLiteral("Wartość magazynowa z wartością cła: ") +
                           CommaText(HeaderField("WARTOSC_PLUS_CLO").asDecimal(), 2));
}

void TDokumentMMForm::UpdateLinesView()
{
    // The model is reloaded first, since the steps after it read the line count and the NUMERY
    // values from it.
    ReloadLinesModel();
    ShowSerialColumn([this](int Row) { return LinesModel->Value(Row, QStringLiteral("NUMERY")).toString() != QLatin1String("-"); });
    UpdateWarehouseEditable();
    updateActions();
}

void TDokumentMMForm::UpdateWarehouseEditable()
{
    // Lines are priced from batches of the source warehouse, so the warehouses are locked by the
    // first line. UpdateLinesView calls this again after a deletion, and removing the last line
    // unlocks them.
    const bool free = !ViewMode && LineCount() == 0;
    cmbMagazyn1->setEnabled(free && (IsNew || !ViewMode));
    cmbMagazyn2->setEnabled(free && (IsNew || !ViewMode));
    // Lines hold their quantity in the column of the mode they were added in.
    btnZamiennik->setEnabled(free);
    // The button is hidden on a stored move, but the action is not, so it needs the IsNew test as
    // well.
    actZamiennik->setEnabled(free && IsNew);
}

void TDokumentMMForm::updateActions()
{
    const bool lines = LineCount() > 0;
    // The same fallback to the first row as in the handlers, so that what is enabled matches the
    // line the action would work on.
    const int row = GridPozycje->currentIndex().isValid() ? GridPozycje->currentIndex().row() : 0;
    actDodajPozycje->setEnabled(!ViewMode);
    actUsunPozycje->setEnabled(lines && !ViewMode);
    actKoszt->setEnabled(lines);
    actTowarEdycja->setEnabled(lines && !ViewMode);
    actNumerySeryjne->setEnabled(lines && LinesModel->Value(row, QStringLiteral("NUMERY")).toString() != QLatin1String("-"));
}

int TDokumentMMForm::SourceWarehouseId() const
{
    // Returns 0 while the header is closed; callers treat values of 0 or less as no warehouse
    // chosen.
    return QDokument->isOpen() ? QDokument->field(QStringLiteral("X_MAGAZYN1")).asInteger() : 0;
}

int TDokumentMMForm::TargetWarehouseId() const
{
    return QDokument->isOpen() ? QDokument->field(QStringLiteral("X_MAGAZYN2")).asInteger() : 0;
}

bool TDokumentMMForm::Substitute() const
{
    // Reads the header and not the button, since the stored flag is what the lines, the save and
    // the print template go by.
    return QDokument->isOpen() && QDokument->field(QStringLiteral("B_ZAMIENNIK")).asBoolean();
}

// ---------------------------------------------------------------- substitute and duty

void TDokumentMMForm::ApplySubstituteLayout()
{
    const bool on = btnZamiennik->isChecked();
    // The flag is posted only when it differs from the stored one on a live header in edit mode.
    // Calls that merely refresh the layout, such as the one in LoadDocument, thus write nothing to
    // the document.
    if (QDokument->isOpen() && QDokument->isLive() && !ViewMode && Substitute() != on) {
        QDokument->setValue(QStringLiteral("B_ZAMIENNIK"), on);
        PostHeader();
    }
    ShowField(QStringLiteral("ILOSC_ZAMIENNIK"), on);
    ShowField(QStringLiteral("ZAMIENNIK"), on);
    ShowField(QStringLiteral("ILOSC"), !on);
    // Remembered as the default for the next new move. Loading does not count as a choice while
    // m_filling is set, and stored moves do not change the default.
    if (IsNew && !m_filling)
        WriteSettingBool(QStringLiteral("MMZAMIEN"), on);
}

void TDokumentMMForm::ApplyDutyLayout(bool ByUser)
{
    const bool on = btnClo->isChecked();
    lblClo->setVisible(on);
    edtClo->setVisible(on);
    lblWartoscClo->setVisible(on);
    for (const QString& f : kDutyFields)
        ShowField(f, on);
    if (!ByUser)
        return;
    // Switching the duty off also removes it from the document, otherwise a hidden amount would
    // stay in the values. Switching it on stores nothing until an amount is typed.
    if (!on && QDokument->isOpen() && QDokument->field(QStringLiteral("CLO")).asDecimal() != Decimal()) {
        QDokument->setValue(QStringLiteral("CLO"), QStringLiteral("0"));
        // Totals and lines are read again only when the post went through; the line columns for
        // duty depend on the header amount.
        if (PostHeader()) {
            ReloadHeader();
            ReloadLines(QTowary);
        }
    }
    // Reached for every toggle by the user, also when there was no amount to clear.
    SetModified(true);
}

void TDokumentMMForm::SetDutyText(const QString& Text)
{
    if (ViewMode || !QDokument->isOpen())
        return;
    const QString t = Text.trimmed();
    // An emptied field means a duty of 0. Text that does not parse, or a negative amount, is
    // passed over in silence and the header keeps the last valid value, since the user may still
    // be typing.
    const auto value = t.isEmpty() ? std::optional<Decimal>(Decimal()) : Decimal::parseUserText(t);
    if (!value || *value < Decimal())
        return;
    // Typing that does not change the value, such as "5" becoming "05", causes no post and no
    // reload.
    if (QDokument->field(QStringLiteral("CLO")).asDecimal() == *value)
        return;
    // Each accepted keystroke is stored: typing 125 posts 1, then 12, then 125, and the totals
    // follow each time.
    QDokument->setValue(QStringLiteral("CLO"), value->toString());
    if (!PostHeader())
        return;
    ReloadHeader();
    ReloadLines(QTowary);
    SetModified(true);
}

// ---------------------------------------------------------------- the base's slots

void TDokumentMMForm::EditModeEntered()
{
    // The base shows every button; a move chooses substitutes only when new.
    btnZamiennik->setVisible(IsNew);
    // A stored move opens for viewing with this button hidden; in edit mode its duty may be
    // changed, unlike its substitute mode.
    btnClo->setVisible(true);
    ShowCollectorButton();
    UpdateWarehouseEditable();
    updateActions();
    FocusFirstLine(1);
}

void TDokumentMMForm::FormShow()
{
    // The base goes first, and the visibility of the move's own buttons is set after it, so that
    // this window's rules have the last word.
    TWarehouseDocumentForm::FormShow();
    tabUwagi->setCurrentIndex(0);
    btnZamiennik->setVisible(IsNew);
    btnClo->setVisible(IsNew || !ViewMode);
    ShowCollectorButton();
    ApplyDutyLayout(false);
}

// ---------------------------------------------------------------- lines

void TDokumentMMForm::CheckPostedLine(Query& Line)
{
    // Code that posts a line (a work document, the scanner) meets the same
    // limit as the user.
    for (const char* f : {"ILOSC", "ILOSC_ZAMIENNIK"})
        if (Line.hasField(QString::fromLatin1(f)) && Line.field(QString::fromLatin1(f)).asDecimal() < Decimal())
            throw DbError(QStringLiteral("Ilośc nie może być mniejsza od 0"), QString(), QString());
}

bool TDokumentMMForm::ScanAllowed()
{
    // Checked before a scan is taken, because the source warehouse decides which batches the goods
    // can come from. actDodajPozycjeExecute applies the same test to the picker.
    if (MoveWarehousesValid(SourceWarehouseId(), TargetWarehouseId()))
        return true;
    ShowInfo(MoveWarehousesText(), this, kKel);
    return false;
}

TWarehouseDocumentForm::TScanResult TDokumentMMForm::AddScannedGoods(const kel::lines::TScannedGoods& Goods,
                                                                     const Decimal& Quantity)
{
    const int source = SourceWarehouseId();
    TCostLot lot;
    // No batch found or chosen means nothing is added. The header's date goes along, so the choice
    // is made for the date of the move.
    if (!PickCostLot(this, Goods.GoodsId, source, true, -1, Connection(),
                     QDokument->field(QStringLiteral("DATA")).asDateTime(), Decimal(1), lot))
        return TScanResult::Ignored;
    Decimal onDocument;
    // A failed query must not pass for a quantity of 0, which would make the whole batch look
    // free.
    if (!RunStep([&] { onDocument = GoodsQuantityOnDocument(Goods.GoodsId); }))
        return TScanResult::Refused;
    // A move compares what the caller brings (a collector's quantity; 0
    // from the reader) with what this document leaves of the batch.
    if (lot.Available - onDocument < Quantity) {
        // With 10 available and 7 already on the document, 3 are left: a collector's 3 pass and
        // its 4 end here. Nothing has been written at this point.
        ShowInfo(AvailableStockText(lot.Available), this, kKel);
        return TScanResult::Ignored;
    }
    const Decimal added = kel::lines::ScannedQuantity(Quantity, Goods.Pack, pnlCzytnikKodow->Quantity());
    // A substitute move issues nothing yet: no batch is charged.
    const bool chosenLot = !Substitute() && CurrentCostLotMethod().DeliveryChoice;
    // The first callback fills the fields of the line, the second gets the line's id and ties the
    // batch to it, and the third restores the numbering of the lines.
    return PutScannedGoods(
        Goods.GoodsId, added,
        [&] {
            // An id of 0 means the goods have no unit and is stored as null, not as a reference to
            // unit 0.
            QTowary->setValue(QStringLiteral("X_JEDNOSTKAMIARY"), Goods.UnitId > 0 ? QVariant(Goods.UnitId) : QVariant());
            QTowary->setValue(QStringLiteral("CENANETTO"), lot.Price.toString());
            QTowary->setValue(QStringLiteral("ILOSC_ZAMIENNIK"), QStringLiteral("0"));
        },
        [&](int LineId) {
            WriteChosenCostLot(*Connection(), chosenLot, clkMove, LineId, lot.SourceKind, lot.SourceLineId, lot.Price);
        },
        [](kel::db::Connection& C, int Id) { RenumberMoveLines(C, Id); });
}

void TDokumentMMForm::actDodajPozycjeExecute()
{
    if (ViewMode)
        return;
    // A cell or field still being edited is taken over and the header posted before the picker
    // opens, because the picker works from the document's id and the warehouses stored in it.
    PostActiveEditor();
    if (!PostHeader())
        return;
    if (!MoveWarehousesValid(SourceWarehouseId(), TargetWarehouseId())) {
        ShowInfo(MoveWarehousesText(), this, kKel);
        return;
    }
    QVariantMap values;
    values.insert(QStringLiteral("MmId"), DocumentId);
    values.insert(QStringLiteral("WarehouseId"), SourceWarehouseId());
    values.insert(QStringLiteral("WarehouseName"), cmbMagazyn1->currentText());
    QDateTime date = QDokument->field(QStringLiteral("DATA")).asDateTime();
    // For a new move stock is picked as of the server's present time. Should that query fail, the
    // header's date read above remains in use.
    if (IsNew)
        RunStep([&] { date = ServerNow(*Connection()).toDateTime(); });
    values.insert(QStringLiteral("Date"), date);
    values.insert(QStringLiteral("Replacement"), Substitute());
    // When the picker reports nothing taken, the lines are left as they are and need neither
    // renumbering nor a reload.
    if (!RunLinePicker(ShowSelectTowarDoPrzesunieciaForm, values))
        return;
    LinesRewritten(RenumberMoveLines);
    // The cursor goes to the last line; the count is tested first because an empty grid would give
    // row -1.
    if (LineCount() > 0)
        GridPozycje->setCurrentIndex(LinesModel->index(LineCount() - 1, 1));
}

void TDokumentMMForm::actUsunPozycjeExecute()
{
    const int row = GridPozycje->currentIndex().isValid() ? GridPozycje->currentIndex().row() : 0;
    if (ViewMode || LineCount() == 0 || row >= LineCount())
        return;
    const int lineId = LinesModel->Value(row, QStringLiteral("ID")).toInt();
    // The user is asked first, and CanDeleteMMLine runs only after a yes, so a cancelled deletion
    // brings up no second message.
    if (AskQuestion(QStringLiteral("Usunięcie pozycji spowoduje przeniesienie numerów seryjnych z powrotem na magazyn "
                                   "źródłowy\r\nCzy mimo to chcesz usunąć tę pozycję?"),
                    this, false, kKel) &&
        CanDeleteMMLine(this, lineId)) {
        // The lines are renumbered in the callback given to DeleteLine, which closes the gap the
        // deleted line leaves in Lp.
        DeleteLine(lineId, DeleteMoveLine, [this] { LinesRewritten(RenumberMoveLines); });
        return;
    }
    ReloadHeader();
}

void TDokumentMMForm::actKosztExecute()
{
    ShowLineCostHistory(GridPozycje->currentIndex().isValid() ? GridPozycje->currentIndex().row() : 0, QStringLiteral("NR"));
}

void TDokumentMMForm::actTowarEdycjaExecute()
{
    const int row = GridPozycje->currentIndex().isValid() ? GridPozycje->currentIndex().row() : 0;
    if (ViewMode || LineCount() == 0 || row >= LineCount())
        return;
    int goods = LinesModel->Value(row, QStringLiteral("X_TOWAR")).toInt();
    // Goods (not a service): the card the line names.
    ShowEditTowarForm(goods, nullptr, 0, true, 0, QString(), this);
    // The card may have been edited, and the grid shows data from it, such as the name and the
    // list prices, so the lines are read again.
    ReloadLines(QTowary);
    ReloadHeader();
}

void TDokumentMMForm::actExportPozycjiXLSExecute()
{
    const QString number = QDokument->field(QStringLiteral("NUMER")).asString();
    ExportGridToXls(GridPozycje, this, QStringLiteral("Przesunięcie magazynowe %1").arg(number), number);
}

void TDokumentMMForm::OpenSerialNumbers(int Row)
{
    if (Row < 0 || Row >= LineCount() || LinesModel->Value(Row, QStringLiteral("NUMERY")).toString() == QLatin1String("-"))
        return;
    const int lineId = LinesModel->Value(Row, QStringLiteral("ID")).toInt();
    std::optional<std::pair<int, int>> source;
    // A failed query stops here, while a line without a recorded source goes on with 0 for both
    // the kind and the line.
    if (!RunStep([&] { source = MoveLineSource(*Connection(), lineId); }))
        return;
    const int sourceKind = source ? source->first : 0;
    const int sourceLine = source ? source->second : 0;
    // Serial numbers belong to whole pieces, so a fraction is cut off: 2.5 gives 2.
    const int pieces = int(LinesModel->Value(Row, QStringLiteral("ILOSC")).toDouble());
    ShowDocumentSerials(lineId, LinesModel->Value(Row, QStringLiteral("X_TOWAR")).toInt(), pieces, sourceKind, sourceLine,
                        SourceWarehouseId());
}

// ---------------------------------------------------------------- save and print

QVector<int> TDokumentMMForm::SaveWarehouses()
{
    // Both ends count for the save, as a move changes the stock of the two warehouses.
    return {SourceWarehouseId(), TargetWarehouseId()};
}

bool TDokumentMMForm::SaveChecks(bool, bool)
{
    kel::db::Connection& c = *Connection();
    const int source = SourceWarehouseId();
    const int target = TargetWarehouseId();
    // The checks run in order and the first refusal ends the save, so the user deals with one
    // message at a time. The questions about stock come after the plain refusals on dates and
    // lines.
    if (!CheckDocumentDates(c, 9, DocumentId, QDokument->field(QStringLiteral("DATA")).asDateTime(), this))
        return false;
    // An empty text means the lines are in order; otherwise it is the message to show. The
    // substitute mode and the duty take part in the decision, not just the number of lines.
    const QString refusal = MoveLinesRefusal(CountMoveLines(c, DocumentId), Substitute(),
                                             QDokument->field(QStringLiteral("CLO")).asDecimal());
    if (!refusal.isEmpty()) {
        ShowInfo(refusal, this, kKel);
        return false;
    }
    if (!ConfirmStockShortageMM(this, c, DocumentId))
        return false;
    if (source <= 0 || target <= 0) {
        ShowInfo(QStringLiteral("Nie wybrano magazynu"), this, kKel);
        return false;
    }
    // Goods moved into the warehouse they came from would only count twice.
    if (source == target) {
        ShowInfo(MoveWarehousesText(), this, kKel);
        return false;
    }
    return true;
}

bool TDokumentMMForm::AfterNumbering(bool WasModified)
{
    // An unchanged move keeps the issue and receipt it has, and a move without substitutes has
    // none to build.
    if (WasModified && Substitute()) {
        // A rebuild that failed (already shown) must not leave the move
        // saved with the internal issue and receipt of its previous state.
        kel::db::Connection& c = *Connection();
        const bool sends = MoveSendsSubstitutes(c, DocumentId);
        const int ww = CreateWWFromMM(this, c, DocumentId);
        // The receipt is not attempted when a needed issue failed. If the move sends no
        // substitutes, both generators still run but their results are not judged.
        const int pw = ww > 0 || !sends ? CreatePWFromMM(this, c, DocumentId) : 0;
        // With substitutes to send, both ids must be positive: an issue of 15 with a receipt of 0
        // still aborts the save. The exception carries no text because the generator has already
        // shown the reason.
        if (sends && (ww <= 0 || pw <= 0))
            throw kel::KelException(QString());
    }
    return true;
}

void TDokumentMMForm::actDrukujMMExecute()
{
    if (!MayPrintAgain())
        return;
    // What is stored is printed: pending changes go through the save's
    // checks first, an unchanged move is only committed.
    if (IsNew || (Modified && !ViewMode)) {
        // SaveDocument reports through SaveSucceeded, so a refusal in SaveChecks or a cancelled
        // question also stops the print.
        SaveDocument();
        if (!SaveSucceeded)
            return;
    } else if (!CommitDocument()) {
        return;
    }
    printMove();
}

void TDokumentMMForm::printMove()
{
    // The template follows the stored substitute flag, and the report reads through the window's
    // own connection, the one the save or commit above has just used.
    PrintDocument(kel::reports::GetMMTemplate(Substitute()), QStringLiteral("MM"), [&](TMirtReports& Reports) {
        return kel::reports::PrintMM(Reports, DocumentId, *Connection(), ProfileId, m_printPanel->Logo(), m_printPanel->Copies());
    });
}
