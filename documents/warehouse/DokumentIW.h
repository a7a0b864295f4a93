#pragma once

// The stocktaking window: one row of IW with its lines in IW_X_TOWAR, the
// counted stock of goods in one warehouse on one date against the stock the
// documents give for that date. The difference of each line is a stock
// movement the line table's triggers carry into the warehouse stock, the
// cost batches and the document's value; the window writes the cost batch
// of a decrease and the serial records itself (through the picker).
//
// Everything runs on the window's transaction connection; a new
// stocktaking's header is inserted when the window opens. The warehouse and
// the date are fixed once lines exist. Lines come from the picker, from the
// whole warehouse at once, or as counts from a data collector.

#include "documents/warehouse/StocktakingLines.h"
#include "documents/warehouse/WarehouseDocumentForm.h"

#include <QElapsedTimer>

#include <functional>

class QCheckBox;
class TRaportIWForm;
class TSelectTowarDoIWForm;

class TDokumentIWForm : public TWarehouseDocumentForm {
    Q_OBJECT
public:
    explicit TDokumentIWForm(const TDocumentWindowInputs& In);

    QToolBar* PasekIW = nullptr;
    QAction* actDodajPozycje = nullptr;
    QAction* actUsunPozycje = nullptr;
    QAction* actGeneruj = nullptr;
    QAction* actPrzelicz = nullptr;
    QAction* actOdswiez = nullptr;
    QAction* actHistoria = nullptr;
    QAction* actEksport = nullptr;
    QAction* actRaport = nullptr;
    QAction* actNumerySeryjne = nullptr;
    // The print panel's "Drukuj również pozycje nieskorygowane".
    QCheckBox* chkNieskorygowane = nullptr;

    // The picker and the report run through these when set (tests answer
    // them); each returns the modal result.
    std::function<int(TSelectTowarDoIWForm&)> PickerRunner;
    std::function<int(TRaportIWForm&)> ReportRunner;

    // The save's steps; true when the stocktaking was saved (committed).
    bool SaveStocktaking();

    // The full generation after its questions: the lines replaced from the
    // warehouse's goods (Fill: counted as the stock, else 0) and shown
    // again; false when a statement failed (shown).
    bool GenerateLines(bool Fill);

    // ---- slots of the base
    void UpdateLinesView() override;
    void LoadDocument(int Id) override;
    bool CanModify() override;
    bool WriteLineValue(int Row, const QString& Field, const QVariant& Value) override;
    void OpenSerialNumbers(int Row) override;

    // ---- actions
    void actDodajPozycjeExecute();
    void actUsunPozycjeExecute();
    void actGenerujExecute();
    void actPrzeliczExecute();
    void actOdswiezExecute();
    void actHistoriaExecute();
    void actEksportExecute();
    void actRaportExecute();
    void actDrukujExecute();
    // "Wczytaj z kolektora": the counts of the collector's file; true when
    // the collector program ran.
    bool ReadCountsFromCollector();

    // Typing in the grid outside a cell that takes a value goes to the
    // first line whose symbol begins with what was typed (a pause of a
    // second starts anew); false when no line's symbol does.
    bool SearchBySymbol(const QString& Typed);

    int CurrentRow() const;
    bool RowCorrect(int Row) const;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void FormShow() override;
    void CheckPostedLine(kel::db::Query& Line) override;
    TScanResult AddScannedGoods(const kel::lines::TScannedGoods&, const kel::Decimal&) override
    {
        return TScanResult::Ignored;
    }
    void UpdateCaption() override;
    void ShowHeader() override;
    bool SaveChecks(bool WasNew, bool WasModified) override;
    void WriteBeforeNumbering(bool WasNew, bool WasModified) override;
    bool AfterNumbering(bool WasModified) override;
    void UpdateWarehouseEditable() override;
    void EditModeEntered() override;
    void PrintSavedDocument() override { printStocktaking(); }

private:
    void buildControls();
    void buildActions();
    void buildColumns();
    void updateActions();
    void printStocktaking();
    bool linesChanged();
    // With batches chosen by hand (ZKART): the batch a decrease of the line
    // draws on, the one it keeps or one chosen now (Chosen gets it, so that
    // the caller keeps it with the count); nothing when the user cancelled.
    // The refusal of a decrease larger than the batch is shown (naming
    // Goods when given).
    std::optional<kel::warehouse::TStocktakingLot> lotForDecrease(int LineId, int GoodsId, const kel::Decimal& Stock,
                                                                  const kel::Decimal& Counted,
                                                                  std::optional<kel::warehouse::TStocktakingLot>& Chosen,
                                                                  const QString& Goods = QString());

    // The batches the save's questions chose for decreases that had none,
    // kept with the lines inside the save.
    QList<QPair<int, kel::warehouse::TStocktakingLot>> m_saveLots;
    QString m_searched;
    QElapsedTimer m_searchPause;
};
