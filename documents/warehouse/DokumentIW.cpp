/*
 * The stocktaking window: each line holds the stock before (STAN), the counted stock (STANPO) and
 * their difference (ILOSC). Counts come from the grid, the goods picker, the collector or a full
 * generation. When the cost method has DeliveryChoice, a decrease also needs a batch to draw on,
 * chosen while editing or, failing that, in SaveChecks. Picks made there wait in m_saveLots until
 * AfterNumbering stores them, so that list lives only for the length of one save.
 */
#include "documents/warehouse/DokumentIW.h"

#include "documents/base/MirtDocuments.h"
#include "documents/lines/StocktakingLineEditor.h"
#include "documents/pickers/StocktakingPicker.h"
#include "documents/stock/CostLots.h"
#include "documents/warehouse/RaportIW.h"
#include "documents/warehouse/StocktakingLines.h"
#include "masterdata/goodstools/Collector.h"

#include "core/KelException.h"
#include "core/MirtGlobals.h"
#include "core/MirtSettings.h"
#include "core/MirtUtils.h"
#include "platform/db/Query.h"
#include "reports/output/MirtReports.h"
#include "reports/warehouse/WarehouseReports.h"
#include "ui/MirtDialog.h"
#include "ui/MirtGridExport.h"
#include "ui/WaitCursor.h"
#include "ui/launchers/FormLauncher.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QSpinBox>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using kel::Decimal;
using kel::db::DbError;
using kel::db::Query;
using namespace kel::warehouse;

TDokumentIWForm::TDokumentIWForm(const TDocumentWindowInputs& In) : TWarehouseDocumentForm(In, TWarehouseKind::Stocktaking())
{
    buildControls();
    buildActions();
    buildColumns();
}

// ---------------------------------------------------------------- building

void TDokumentIWForm::buildControls()
{
    using namespace kel::layout;
    AddHeaderPanel(QStringLiteral("INWENTARYZACJA"),
                   Form{"Na magazyn:", KEL_FIELD(cmbMagazyn).with(WarehouseComboLook), "Data:", DateEdit(), br,
                        Span(4, IssuedByLabel())});
    tabOrder({cmbMagazyn, edtData});

    CreateLinesGrid(QAbstractItemView::SingleSelection);
    // Lines whose serial numbers do not match the counted stock are red.
    LinesModel->TextColor = [this](int Row, const QString&) {
        // An invalid colour tells the model to keep the default one.
        return RowCorrect(Row) ? QColor() : QColor(Qt::red);
    };
    AddValueLabel();
    AddRemarksTabs();

    // The print dialog's options of a stocktaking.
    BuildPrintPanel(false);
    chkNieskorygowane = new QCheckBox(QStringLiteral("Drukuj również pozycje nieskorygowane"), m_printPanel);
    chkNieskorygowane->setObjectName(QStringLiteral("chkNieskorygowane"));
    m_printPanel->AddOption(chkNieskorygowane);

    BindCommonHeader();
    BindCombo(cmbMagazyn, QStringLiteral("X_MAGAZYN"));
    // Double clicks on NUMERY are left alone here. STANPO and ILOSC open the history too whenever
    // the model's flags say they can't be typed into.
    connect(GridPozycje, &QTableView::doubleClicked, this, [this](const QModelIndex& I) {
        if (LinesModel->Columns().value(I.column()).Field == QLatin1String("NUMERY"))
            return;
        // A cell typed into opens its editor; elsewhere the history shows.
        if (!(LinesModel->flags(I) & Qt::ItemIsEditable))
            actHistoriaExecute();
    });
}

void TDokumentIWForm::buildActions()
{
    // The last argument is 0 for the four actions that add, remove or recompute lines and 1 for
    // the others. Serial numbers are among the latter because their window opens in view mode too.
    auto make = [this](const QString& Name, const QString& Text, int Tag) { return MakeAction(Name, Text, Tag); };
    actDodajPozycje = make(QStringLiteral("actDodajPozycje"), QStringLiteral("Dodaj pozycję"), 0);
    actDodajPozycje->setShortcut(QKeySequence(Qt::Key_Insert));
    actUsunPozycje = make(QStringLiteral("actUsunPozycje"), QStringLiteral("Usuń pozycję"), 0);
    actUsunPozycje->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Delete));
    actGeneruj = make(QStringLiteral("actGeneruj"), QStringLiteral("Wygeneruj pełną inwentaryzcję"), 0);
    actPrzelicz = make(QStringLiteral("actPrzelicz"), QStringLiteral("Przelicz stany sprzed inwentaryzacji"), 0);
    actOdswiez = make(QStringLiteral("actOdswiez"), QStringLiteral("Odśwież pozycje"), 1);
    actOdswiez->setShortcut(QKeySequence(Qt::Key_F5));
    actHistoria = make(QStringLiteral("actHistoria"), QStringLiteral("Historia obrotu magazynowego"), 1);
    actEksport = make(QStringLiteral("actEksport"), QStringLiteral("Eksport do pliku"), 1);
    actRaport = make(QStringLiteral("actRaport"), QStringLiteral("Raport inwentaryzacji"), 1);
    actNumerySeryjne = make(QStringLiteral("actNumerySeryjne"), QStringLiteral("Numery seryjne"), 1);

    PasekIW = AddToolBar(QStringLiteral("Inwentaryzacja"), QStringLiteral("PasekIW"),
                         {actDodajPozycje, actUsunPozycje, actGeneruj, actPrzelicz, actOdswiez, actHistoria, actEksport,
                          actRaport});
    AddCollectorButton(PasekIW);

    // The state of actNumerySeryjne depends on the current row, so the menu gets updateActions as
    // its callback.
    AddGridMenu({actDodajPozycje, actUsunPozycje, actNumerySeryjne, actHistoria, actOdswiez}, [this] { updateActions(); });

    connect(actDodajPozycje, &QAction::triggered, this, [this] { actDodajPozycjeExecute(); });
    connect(actUsunPozycje, &QAction::triggered, this, [this] { actUsunPozycjeExecute(); });
    connect(actGeneruj, &QAction::triggered, this, [this] { actGenerujExecute(); });
    connect(actPrzelicz, &QAction::triggered, this, [this] { actPrzeliczExecute(); });
    connect(actOdswiez, &QAction::triggered, this, [this] { actOdswiezExecute(); });
    connect(actHistoria, &QAction::triggered, this, [this] { actHistoriaExecute(); });
    connect(actEksport, &QAction::triggered, this, [this] { actEksportExecute(); });
    connect(actRaport, &QAction::triggered, this, [this] { actRaportExecute(); });
    connect(actNumerySeryjne, &QAction::triggered, this, [this] { OpenSerialNumbers(CurrentRow()); });
    connect(btnWczytajZKolektora, &QToolButton::clicked, this, [this] { ReadCountsFromCollector(); });
    SetPrintAction([this] { actDrukujExecute(); });
}

void TDokumentIWForm::buildColumns()
{
    QVector<TLineColumn> c;
    auto add = [&c](const QString& Field, const QString& Caption, int Width, bool Numeric = false, bool Editable = false) {
        AddLineColumn(c, Field, Caption, Editable, Width, Numeric);
    };
    add(QStringLiteral("LP"), QStringLiteral("Lp"), 36, true);
    add(QStringLiteral("TOWAR"), QStringLiteral("Towar"), 220);
    add(QStringLiteral("SYMBOL"), QStringLiteral("Symbol"), 90);
    add(QStringLiteral("KODKRESKOWY"), QStringLiteral("Kod kreskowy"), 100);
    add(QStringLiteral("JEDNOSTKAMIARY"), QStringLiteral("J.m."), 40);
    add(QStringLiteral("STAN"), QStringLiteral("Stan przed"), 80, true);
    // This column must stay at index 6: EditModeEntered and actDodajPozycjeExecute put the cursor
    // there by number. Only this column and the next can be typed into, and WriteLineValue accepts
    // just these two fields.
    add(QStringLiteral("STANPO"), QStringLiteral("Stan po"), 80, true, true);
    add(QStringLiteral("ILOSC"), QStringLiteral("Różnica"), 80, true, true);
    add(QStringLiteral("CENANETTO"), QStringLiteral("Cena netto"), 80, true);
    add(QStringLiteral("WARTOSC"), QStringLiteral("Wartość"), 80, true);
    add(QStringLiteral("WARTOSC_PRZED"), QStringLiteral("Wartość (stan przed x cena netto)"), 110, true);
    add(QStringLiteral("WARTOSC_PO"), QStringLiteral("Wartość( stan po x cena netto )"), 110, true);
    add(QStringLiteral("DATA_WAZNOSCI"), QStringLiteral("Data ważności"), 90);
    add(QStringLiteral("NUMERY"), QStringLiteral("numery"), 50);
    add(QStringLiteral("GRUPA"), QStringLiteral("Grupa"), 100);
    // Quantities may show up to five decimal places, money two. LP is in neither list and keeps
    // the plain form.
    ShowNumbersAs(c, TLineNumber::Quantity, {"STAN", "STANPO", "ILOSC"});
    ShowNumbersAs(c, TLineNumber::Money, {"CENANETTO", "WARTOSC", "WARTOSC_PRZED", "WARTOSC_PO"});
    ApplyLineColumns(c);
}

// ---------------------------------------------------------------- loading

void TDokumentIWForm::LoadDocument(int Id)
{
    TWarehouseDocumentForm::LoadDocument(Id);
    // A new document gets its header row at once, since the lines are read by the header's id. A
    // new window that is handed an existing Id skips the insert.
    if (IsNew && Id == 0)
        DocumentId = InsertNewHeader(NewHeaderValues(QStringLiteral("X_MAGAZYN"), 0));
    OpenHeader();
    const int warehouse = CurrentWarehouseId();
    // The right to modify depends on the warehouse, which is known only once the header is open.
    ModifyAllowed = ModifyAllowedIn({warehouse});
    LoadWarehouses(0);
    if (!IsNew && !ModifyAllowed) {
        // Shown only: nothing of it can be written by mistake.
        QDokument->setLive(false);
        // Set before the lines query is opened below. ReadCountsFromCollector also tests this flag
        // and refuses when the lines are not live.
        QTowary->setLive(false);
    }
    QTowary->setParam(QStringLiteral("IW_ID"), DocumentId);
    QTowary->setParam(QStringLiteral("MAGAZYN_ID"), warehouse);
    RunStep([this] { QTowary->open(); });
    // A new document has no number to read yet, so its warehouse choice is checked against the
    // offered ones instead; an existing one takes NumberText from the header.
    if (IsNew)
        RunStep([&] { DropUnofferedWarehouse(warehouse); });
    else
        NumberText = QDokument->field(QStringLiteral("NR")).asString();
    ShowCollectorButton();
    ShowLoadedDocument();
}

void TDokumentIWForm::FormShow()
{
    TWarehouseDocumentForm::FormShow();
    tabUwagi->setCurrentIndex(0);
    ShowCollectorButton();
    UpdateWarehouseEditable();
    updateActions();
}

void TDokumentIWForm::UpdateCaption()
{
    ShowCaption(QStringLiteral("IW "), QString(), false);
}

void TDokumentIWForm::ShowHeader()
{
    lblWartosc->setText(QStringLiteral("Wartość magazynowa: ") + CommaText(HeaderField("WARTOSC_MAGAZYNOWA").asDecimal(), 2));
}

void TDokumentIWForm::UpdateLinesView()
{
    // The model is reloaded first because the two calls after it decide by the number of lines.
    ReloadLinesModel();
    UpdateWarehouseEditable();
    updateActions();
}

void TDokumentIWForm::UpdateWarehouseEditable()
{
    // Once lines exist the warehouse and the date are fixed: the lines'
    // stock was read for them.
    const bool free = !ViewMode && LineCount() == 0;
    cmbMagazyn->setEnabled(free);
    edtData->setEnabled(free);
}

void TDokumentIWForm::EditModeEntered()
{
    ShowCollectorButton();
    UpdateWarehouseEditable();
    updateActions();
    // Index 6 is STANPO, so counting can start straight away.
    FocusFirstLine(6);
}

void TDokumentIWForm::updateActions()
{
    const bool lines = LineCount() > 0;
    const int row = CurrentRow();
    actDodajPozycje->setEnabled(!ViewMode);
    actUsunPozycje->setEnabled(lines && !ViewMode);
    actGeneruj->setEnabled(!ViewMode);
    actPrzelicz->setEnabled(lines && !ViewMode);
    actHistoria->setEnabled(lines);
    // Available only on a line whose NUMERY is "N". On an empty grid Value() returns an invalid
    // value, which does not match.
    actNumerySeryjne->setEnabled(lines && LinesModel->Value(row, QStringLiteral("NUMERY")).toString() == QLatin1String("N"));
}

bool TDokumentIWForm::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == GridPozycje && Event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<const QKeyEvent*>(Event);
        const QString text = key->text();
        const QModelIndex at = GridPozycje->currentIndex();
        const bool typedIntoCell = at.isValid() && (LinesModel->flags(at) & Qt::ItemIsEditable);
        // A printable key on a cell that can't be typed into starts a search by symbol. Keys with
        // Ctrl or Alt pass on, so shortcuts keep working.
        if (!typedIntoCell && !text.isEmpty() && text.at(0).isPrint() &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            SearchBySymbol(text);
            // The key is consumed even when nothing was found; otherwise the table's own keyboard
            // search would move the cursor as well.
            return true;
        }
    }
    return TWarehouseDocumentForm::eventFilter(Watched, Event);
}

bool TDokumentIWForm::SearchBySymbol(const QString& Typed)
{
    // Keys typed at most 1000 ms apart build one prefix: "A" then "B" looks for "AB", while after
    // a longer pause "B" starts anew. The timer restarts with each key, so only the gap between
    // two keys counts.
    if (!m_searchPause.isValid() || m_searchPause.elapsed() > 1000)
        m_searched.clear();
    m_searchPause.restart();
    m_searched += Typed;
    // The search starts at the first row each time and ignores case. Without a match the cursor
    // stays, but the typed text is kept, so the next quick key extends it.
    for (int r = 0; r < LineCount(); ++r)
        if (LinesModel->Value(r, QStringLiteral("SYMBOL")).toString().startsWith(m_searched, Qt::CaseInsensitive)) {
            GridPozycje->setCurrentIndex(LinesModel->index(r, qMax(0, GridPozycje->currentIndex().column())));
            return true;
        }
    return false;
}

int TDokumentIWForm::CurrentRow() const
{
    const QModelIndex i = GridPozycje->currentIndex();
    // Row 0 is also the answer when no cell is current, even in an empty grid; callers have to
    // check the number of lines themselves.
    return i.isValid() ? i.row() : 0;
}

bool TDokumentIWForm::RowCorrect(int Row) const
{
    // Null counts as correct, so lines without a verdict are not painted red.
    const QVariant v = LinesModel->Value(Row, QStringLiteral("POPRAWNIE"));
    return v.isNull() || v.toBool();
}

bool TDokumentIWForm::CanModify()
{
    if (!TBaseDokumentForm::CanModify())
        return false;
    int later = 0;
    // A count that could not be read refuses the change just as later stocktakings do; the
    // document is opened for editing only when their absence is known.
    if (!RunStep([&] { later = LaterStocktakingLines(*Connection(), DocumentId); }))
        return false;
    if (later > 0) {
        ShowInfo(LaterStocktakingText(), this, kKel);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- lines

void TDokumentIWForm::CheckPostedLine(Query& Line)
{
    // Zero is a valid count, only less is refused. A query without a STANPO field passes. The
    // refusal is thrown as a DbError, so the caller handles it like a failed write.
    if (Line.hasField(QStringLiteral("STANPO")) && Line.field(QStringLiteral("STANPO")).asDecimal() < Decimal())
        throw DbError(QStringLiteral("Stan towaru po inwentryzacji nie może być mniejszy od zera"), QString(), QString());
}

bool TDokumentIWForm::WriteLineValue(int Row, const QString& Field, const QVariant& Value)
{
    const bool counted = Field.compare(QLatin1String("STANPO"), Qt::CaseInsensitive) == 0;
    const bool change = Field.compare(QLatin1String("ILOSC"), Qt::CaseInsensitive) == 0;
    // PosLine comes last because it moves the lines query to the row; the QTowary fields read
    // below belong to that line.
    if (ViewMode || (!counted && !change) || !PosLine(Row))
        return false;
    const auto typed = TypedNumber(Value);
    if (!typed)
        return false;
    // A cleared cell means zero: in STANPO nothing was counted, in ILOSC there is no difference.
    const Decimal value = typed->value_or(Decimal());
    const Decimal stock = QTowary->field(QStringLiteral("STAN")).asDecimal();
    // The counted stock and the difference follow each other.
    const Decimal stanpo = counted ? value : stock + value;
    // With a stock of 10, typing 7 into STANPO gives a difference of -3, and typing -3 into ILOSC
    // gives a count of 7. A difference of -12 would leave -2 and is refused below.
    const Decimal ilosc = counted ? value - stock : value;
    if (stanpo < Decimal()) {
        ShowError(QStringLiteral("Stan towaru po inwentryzacji nie może być mniejszy od zera"), this, kKel);
        return false;
    }
    const int lineId = QTowary->field(QStringLiteral("ID")).asInteger();
    // A decrease draws on the batch chosen for the line; the save writes
    // its row.
    std::optional<TStocktakingLot> chosen;
    // Only a real decrease asks for a batch. If none is settled, the typed value is refused before
    // anything is written.
    if (CurrentCostLotMethod().DeliveryChoice && ilosc < Decimal() &&
        !lotForDecrease(lineId, QTowary->field(QStringLiteral("X_TOWAR")).asInteger(), stock, stanpo, chosen))
        return false;
    // Both fields are written together so that STANPO minus STAN stays equal to ILOSC. The second
    // step stores the batch only if it was picked just now; one the line already had needs no new
    // row.
    const bool ok = WriteCurrentLine(
        [&] {
            QTowary->setValue(QStringLiteral("STANPO"), stanpo.toString());
            QTowary->setValue(QStringLiteral("ILOSC"), ilosc.toString());
        },
        [&] {
            if (chosen)
                KeepStocktakingLots(*Connection(), {{lineId, *chosen}});
        });
    if (ok && Row < LineCount())
        GridPozycje->setCurrentIndex(LinesModel->index(Row, qMax(0, GridPozycje->currentIndex().column())));
    return ok;
}

// Returns the batch a decrease draws on: the one already kept for the line, or else one the user
// picks. Nothing is returned after a failed read, a cancelled pick or a refused quantity. Chosen
// is filled only by a new pick, which the caller has to store; it may be filled even when the
// quantity is then refused, so the result must be tested first.
std::optional<TStocktakingLot> TDokumentIWForm::lotForDecrease(int LineId, int GoodsId, const Decimal& Stock,
                                                              const Decimal& Counted,
                                                              std::optional<TStocktakingLot>& Chosen,
                                                              const QString& Goods)
{
    Chosen.reset();
    std::optional<TStocktakingLot> lot;
    if (!RunStep([&] { lot = StocktakingLineLot(*Connection(), LineId); }))
        return std::nullopt;
    if (!lot) {
        TCostLot picked;
        if (!PickCostLot(this, GoodsId, CurrentWarehouseId(), true, -1, Connection(),
                         QDokument->field(QStringLiteral("DATA")).asDateTime(), Stock, picked))
            return std::nullopt;
        lot = TStocktakingLot{picked.SourceKind, picked.SourceLineId, picked.Price, picked.Available};
        Chosen = lot;
    }
    // The limit is checked for a kept batch as well, because the count may have changed since it
    // was chosen.
    const QString refusal = TEditTowarDoIWPozycjaForm::Refusal(Stock, Counted, lot->Quantity);
    if (!refusal.isEmpty()) {
        // The goods are named only when the caller passes them, as the collector does; in the grid
        // the user sees which line is meant.
        ShowError(Goods.isEmpty() ? refusal : QStringLiteral("Towar „%1”.\r\n%2").arg(Goods, refusal), this, kKel);
        return std::nullopt;
    }
    return lot;
}

// To be called after lines were added, removed or generated: renumbers them, then frees or locks
// the warehouse and date, since the last line may have gone or the first one come. False means the
// renumbering failed.
bool TDokumentIWForm::linesChanged()
{
    const bool ok = LinesRewritten(RenumberStocktakingLines);
    UpdateWarehouseEditable();
    return ok;
}

void TDokumentIWForm::actDodajPozycjeExecute()
{
    if (ViewMode)
        return;
    // A value still being typed is stored first, then the header, because the picker below works
    // with the warehouse and date read from it.
    PostActiveEditor();
    if (!PostHeader())
        return;
    const int warehouse = CurrentWarehouseId();
    if (warehouse <= 0) {
        ShowError(QStringLiteral("Nie wybrano magazynu"), this, kKel);
        cmbMagazyn->setFocus();
        linesChanged();
        return;
    }
    {
        // The block destroys the picker before the lines are renumbered, as it holds the same
        // lines query.
        TSelectTowarDoIWForm picker(this, Connection(), QTowary);
        picker.Setup(DocumentId, warehouse, QDokument->field(QStringLiteral("DATA")).asDateTime(), QTowary,
                     cmbMagazyn->currentText());
        if (PickerRunner)
            PickerRunner(picker);
        else
            picker.ShowModal();
    }
    // Done however the picker was closed; its result is not looked at, since lines may have been
    // added before a cancel.
    linesChanged();
    // Moves to the last line, on STANPO, ready for the count.
    if (LineCount() > 0)
        GridPozycje->setCurrentIndex(LinesModel->index(LineCount() - 1, 6));
}

void TDokumentIWForm::actUsunPozycjeExecute()
{
    const int row = CurrentRow();
    if (ViewMode || LineCount() == 0 || row >= LineCount())
        return;
    // The id is taken before the question, so the line deleted is the one that was current when
    // the user asked, whatever the grid does meanwhile.
    const int lineId = LinesModel->Value(row, QStringLiteral("ID")).toInt();
    if (!AskQuestion(QStringLiteral("Czy na pewno chcesz usunąć wybrany dokument?"), this, false, kKel))
        return;
    // Asked only after the user agreed, so its own messages do not appear for a deletion that is
    // then dropped.
    if (!CanDeleteIWLine(this, lineId))
        return;
    DeleteLine(
        lineId, [this](kel::db::Connection& C, int Line) { DeleteStocktakingLines(C, DocumentId, Line); },
        [this] { linesChanged(); });
}

void TDokumentIWForm::actGenerujExecute()
{
    if (ViewMode)
        return;
    PostActiveEditor();
    if (!PostHeader())
        return;
    if (CurrentWarehouseId() <= 0) {
        ShowError(QStringLiteral("Nie wybrano magazynu"), this, kKel);
        cmbMagazyn->setFocus();
        return;
    }
    if (!AskQuestion(QStringLiteral("Czy wygenerować pozycje inwentaryzacji dla wszystkich towarów znajdujących się w "
                                    "magazynie?\r\nUWAGA!!! Istniejące pozycje inwentaryzacji zostaną usunięte"),
                     this, true, kKel))
        return;
    // Answering no here does not stop the generation; it only leaves the counted stock not filled
    // from the stock before.
    const bool fill = AskQuestion(QStringLiteral("Czy uzupełnić stan rzeczywisty towaru \"stan po\" \r\n stanem "
                                                 "magazynowym towaru w programie \"stan przed\"."),
                                  this, true, kKel);
    GenerateLines(fill);
}

bool TDokumentIWForm::GenerateLines(bool Fill)
{
    const TWaitCursor wait;
    const bool ok = RunStep([&] { GenerateFullStocktaking(*Connection(), DocumentId, Fill); });
    // linesChanged() stands first in the condition so that it runs even after a failed generation,
    // and the grid shows what is really stored.
    return linesChanged() && ok;
}

void TDokumentIWForm::actPrzeliczExecute()
{
    if (ViewMode || LineCount() == 0)
        return;
    if (!AskQuestion(QStringLiteral("Ta opcja przeliczy stany towarów przed inwentaryzacją.\r\nWykonuje się ją w "
                                    "przypadku wprowadzenia jakiegoś dokumentu\r\nz datą wcześniejszą od daty "
                                    "inwentaryzacji.\r\nCzy na pewno chcesz przeliczyć inwentaryzację jeszcze raz?"),
                     this, false, kKel))
        return;
    // Posted after the question, so a refusal leaves the open cell editor alone.
    PostActiveEditor();
    bool ok = false;
    {
        // The block takes down the progress window and the wait cursor before the closing message
        // appears.
        QProgressDialog progress(this);
        progress.setWindowTitle(QStringLiteral("Przeliczanie"));
        progress.setCancelButton(nullptr);
        progress.setRange(0, 100);
        // Zero makes the window show at once instead of waiting for Qt's default delay.
        progress.setMinimumDuration(0);
        const TWaitCursor wait;
        ok = RunStep([&] {
            RecalculateStocktaking(*Connection(), DocumentId, [&](int Percent) {
                progress.setLabelText(QStringLiteral("Przeliczanie inwentaryzacji: %1%").arg(Percent));
                progress.setValue(Percent);
                // Lets the window repaint during the work but holds back keys and clicks, so the
                // user can't start another action in the middle of the recalculation.
                QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            });
        });
    }
    // Done after a failure too; only the closing message depends on success.
    linesChanged();
    if (ok)
        ShowInfo(QStringLiteral("Przeliczanie inwentaryzacji zakończone."), this, kKel);
}

void TDokumentIWForm::actOdswiezExecute()
{
    // The place is remembered by row number, not by line id: if the order changed, the cursor
    // lands on another line. It is noted before the reload, which may drop the current cell.
    const int row = CurrentRow();
    const int column = qMax(0, GridPozycje->currentIndex().column());
    ReloadLines(QTowary);
    ReloadHeader();
    if (row < LineCount())
        GridPozycje->setCurrentIndex(LinesModel->index(row, column));
}

void TDokumentIWForm::actHistoriaExecute()
{
    ShowLineCostHistory(CurrentRow(), QStringLiteral("NUMER"));
}

void TDokumentIWForm::actEksportExecute()
{
    ExportGridToXls(GridPozycje, this, QStringLiteral("Pozycje ") + windowTitle(),
                    QStringLiteral("Pozycje ") + windowTitle());
}

void TDokumentIWForm::actRaportExecute()
{
    // The report gets only the connection and the document's id, so a value still in an editor has
    // to be stored first.
    PostActiveEditor();
    TRaportIWForm report(this, Connection(), DocumentId,
                         QStringLiteral("Raport inwentaryzacji %1").arg(QDokument->field(QStringLiteral("NUMER")).asString()));
    if (ReportRunner)
        ReportRunner(report);
    else
        report.ShowModal();
}

void TDokumentIWForm::OpenSerialNumbers(int Row)
{
    // The same test as in updateActions, repeated because the row comes from the caller.
    if (Row < 0 || Row >= LineCount() || LinesModel->Value(Row, QStringLiteral("NUMERY")).toString() != QLatin1String("N"))
        return;
    PostActiveEditor();
    // Read after the editor was posted, so the serial numbers are compared with the count just
    // typed.
    const Decimal counted = DecimalOf(LinesModel->Value(Row, QStringLiteral("STANPO")));
    const bool changed = ShowEditInwentaryzujNumerySeryjneForm(
        LinesModel->Value(Row, QStringLiteral("X_TOWAR")).toInt(), LinesModel->Value(Row, QStringLiteral("ID")).toInt(),
        DocumentId, this, ViewMode, Connection(), counted);
    if (changed && !ViewMode)
        SetModified(true);
    // Reread even without a reported change; this also refreshes the red marking of the lines.
    actOdswiezExecute();
}

bool TDokumentIWForm::ReadCountsFromCollector()
{
    if (ViewMode || !QTowary->isLive())
        return false;
    PostActiveEditor();
    if (LineCount() == 0) {
        ShowError(QStringLiteral("Brak pozycji towarowych."), this, kKel);
        return false;
    }
    bool matched = false;
    const bool choice = CurrentCostLotMethod().DeliveryChoice;
    // Each count goes the way a count typed into the grid goes: refused
    // below zero, and a decrease drawn on the line's batch. A refusal
    // stops the reading; the counts before it stay.
    const bool ran = kel::goodstools::ReadCodesFromCollector(this, [&](const kel::goodstools::TCollectedCode& Record) {
        std::optional<TCollectedLine> line;
        if (!RunStep([&] { line = CollectedCountLine(*Connection(), DocumentId, Record.Code); }))
            return false;
        // A code that matches no line of this document is skipped and the reading goes on.
        if (!line)
            return true;
        if (Record.Quantity < Decimal()) {
            ShowError(QStringLiteral("Towar „%1”.\r\nStan towaru po inwentryzacji nie może być mniejszy od zera").arg(line->Goods),
                      this, kKel);
            return false;
        }
        std::optional<TStocktakingLot> chosen;
        // Only a count below the stock needs a batch; an equal one changes nothing. With a stock
        // of 10, a count of 10 passes straight on and 9 asks for a batch.
        if (choice && Record.Quantity < line->Stock &&
            !lotForDecrease(line->LineId, line->GoodsId, line->Stock, Record.Quantity, chosen, line->Goods))
            return false;
        if (!RunStep([&] { SetStocktakingCount(*Connection(), line->LineId, Record.Quantity, chosen); }))
            return false;
        matched = true;
        return true;
    });
    // The grid is reread once after the whole reading, not per code. This happens after a stopped
    // reading too, since the counts before the stop are stored.
    if (matched) {
        ReloadLines(QTowary);
        ReloadHeader();
        SetModified(true);
    }
    // Tells whether the reading ran through, not whether a code matched: a run with only unknown
    // codes can still succeed.
    return ran;
}

// ---------------------------------------------------------------- save and print

bool TDokumentIWForm::SaveStocktaking()
{
    SaveDocument();
    return SaveSucceeded;
}

// Everything that may need the user's answer is settled here. False stops the save, and so does a
// check that could not be read.
bool TDokumentIWForm::SaveChecks(bool, bool)
{
    kel::db::Connection& c = *Connection();
    if (CurrentWarehouseId() <= 0) {
        ShowError(QStringLiteral("Nie wybrano magazynu"), this, kKel);
        return false;
    }
    int mismatched = 0;
    if (!RunStep([&] { mismatched = MismatchedSerialLines(c, DocumentId); }))
        return false;
    if (mismatched > 0) {
        ShowError(MismatchedSerialsText(), this, kKel);
        return false;
    }
    // Picks left from an earlier save that failed later must not reach this one.
    m_saveLots.clear();
    if (!CurrentCostLotMethod().DeliveryChoice)
        return true;
    // Every decrease needs its batch before the save locks the goods: one
    // without (a recalculation made it) is chosen now; the batches' limits
    // are checked again under the locks.
    QList<TStocktakingDecrease> decreases;
    if (!RunStep([&] { decreases = StocktakingDecreases(c, DocumentId); }))
        return false;
    const QDateTime date = QDokument->field(QStringLiteral("DATA")).asDateTime();
    for (const TStocktakingDecrease& d : decreases) {
        TStocktakingLot lot;
        if (d.Lot) {
            lot = *d.Lot;
        } else {
            TCostLot picked;
            if (!PickCostLot(this, d.GoodsId, CurrentWarehouseId(), true, -1, &c, date, d.Stock, picked)) {
                // One cancelled pick gives up the whole save, so the picks already made for other
                // lines are dropped too.
                m_saveLots.clear();
                return false;
            }
            lot = TStocktakingLot{picked.SourceKind, picked.SourceLineId, picked.Price, picked.Available};
            // Only new picks are remembered; a batch that came with the line is already stored.
            m_saveLots << qMakePair(d.LineId, lot);
        }
        // The decrease may use up the batch but not exceed it: stock 10 and count 4 draw 6, which
        // a batch of 6 covers and one of 5 does not.
        if (d.Stock - d.Counted > lot.Quantity) {
            ShowError(QStringLiteral("Towar „%1”.\r\n%2").arg(d.Goods, StocktakingLotLimitText(lot.Quantity)), this, kKel);
            m_saveLots.clear();
            return false;
        }
    }
    return true;
}

void TDokumentIWForm::WriteBeforeNumbering(bool, bool)
{
    // The surplus pieces become ordinary pieces with the save.
    ReleaseStocktakingSerials(*Connection(), DocumentId);
}

// Errors are not caught here, so a DbError goes up to the caller and the steps after it do not
// run.
bool TDokumentIWForm::AfterNumbering(bool)
{
    kel::db::Connection& c = *Connection();
    if (CurrentCostLotMethod().DeliveryChoice) {
        // The picks from SaveChecks are stored first, because WriteStocktakingLots gets only the
        // document's id and has to find them in the database.
        KeepStocktakingLots(c, m_saveLots);
        WriteStocktakingLots(c, DocumentId);
    }
    m_saveLots.clear();
    StoreStocktakingValue(c, DocumentId);
    return true;
}

void TDokumentIWForm::actDrukujExecute()
{
    // What is stored is printed: the stocktaking is saved first.
    if (!SaveStocktaking())
        return;
    printStocktaking();
}

void TDokumentIWForm::printStocktaking()
{
    // Closing the print dialog without a choice ends here; the document stays saved.
    const std::optional<OutputMode> mode = RunPrintDialog(kel::reports::GetIWTemplate(), m_printPanel);
    if (!mode)
        return;
    TMirtReports* reports = TMirtReports::Of(this);
    // The output mode has to be set before PrintIW, which uses this same reports object.
    reports->SetOutputMode(*mode);
    kel::reports::PrintIW(*reports, DocumentId, *Connection(), ProfileId, chkNieskorygowane->isChecked(),
                          m_printPanel->Copies());
}
