#pragma once

// "Inwentaryzacja - numery seryjne": the serial numbers that stay in stock
// after one stocktaking line, chosen from the line's pool, removed, or
// added empty and typed; everything on the stocktaking window's
// transaction (TStocktakingSerials), kept only when the stocktaking is
// saved. Read-only: the numbers after the stocktaking, nothing else.

#include "lists/stockhistory/StocktakingSerials.h"
#include "ui/BaseModalForm.h"

class QLabel;
class QTableWidget;
class QToolButton;

class TEditInwentaryzujNumerySeryjneForm : public TBaseModalForm {
    Q_OBJECT
public:
    TEditInwentaryzujNumerySeryjneForm(QWidget* Owner, kel::db::Connection* Connection, int GoodsId, int LineId,
                                       int StocktakingId, int Counted, bool ReadOnly);

    QLabel* lblDokument = nullptr;
    QLabel* lblMagazyn = nullptr;
    QLabel* lblData = nullptr;
    QLabel* lblTowar = nullptr;
    QLabel* lblDoInwentaryzacji = nullptr;  // "Do inwentaryzacji: %d"
    QLabel* lblUporzadkowano = nullptr;     // "Uporządkowano %d z %d elementów   "
    QTableWidget* GridPrzed = nullptr;      // "Stan przed inwentaryzacją"
    QTableWidget* GridMagazyn = nullptr;    // the pool
    QTableWidget* GridPo = nullptr;         // the numbers after the stocktaking
    QAction* actUwzglednij = nullptr;
    QAction* actUsun = nullptr;
    QAction* actUzupelnij = nullptr;

    kel::stockhistory::TStocktakingSerials& Serials() { return m_serials; }
    bool ReadOnly() const { return m_readOnly; }

    void Include();   // the pool's focused number
    void Remove();    // the focused number after the stocktaking
    void FillEmpty();
    void UpdateActions();

protected:
    void FormShow() override;
    void btnOKClick() override;

private:
    void reload();
    void fill();
    void numberEdited(int Row, int Column);
    static int focusedId(QTableWidget* Grid);
    // Runs a change; a refused one is shown and the lists read again.
    void run(const std::function<void()>& Change);

    kel::stockhistory::TStocktakingSerials m_serials;
    bool m_readOnly = false;
    bool m_filling = false;
};
