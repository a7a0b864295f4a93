#pragma once

// "Rozliczenia należności - FINANSE" and "Rozliczenia zobowiązań -
// FINANSE": what was settled in a period, one row per settlement or one
// row per settled item with the sum settled in the period, late payments
// only on request. From a row the user looks at the item's settlement,
// opens what made the item or the customer's card, prints the summary of
// one customer's items and (receivables) issues interest notes.

#include "lists/documents/DocumentListForm.h"
#include "lists/receivables/Settlements.h"

class QCheckBox;

class TSettlementListForm : public TDocumentListForm {
    Q_OBJECT
public:
    using TSide = kel::settlements::TSide;

    TSettlementListForm(QWidget* Owner, TBaseListMode Mode, int AppWindow, kel::db::Connection* Connection, TSide Side);
    ~TSettlementListForm() override;

    TSide Side() const { return m_side; }
    // The customer the window shows only (0: every one); set before it shows.
    void SetPresetCustomer(int CustomerId) { m_customer = CustomerId; }
    int PresetCustomer() const { return m_customer; }

    QCheckBox* chkTylkoSpoznione = nullptr;
    QAction* btnRozliczenieGrupa = nullptr;  // the summary toggle
    QMenu* mnuDokument = nullptr;
    kel::db::QueryModel* QListGrupa = nullptr;
    QTableView* GridListaViewTableGrupa = nullptr;
    TDocumentGrid* GridGrupa = nullptr;

    QAction* actRozliczeniaDetails = nullptr;
    QAction* actOpenKontrahent = nullptr;
    QAction* actDrukujRozliczenie = nullptr;
    // Receivables only (null in the payables window).
    QAction* actNotaOdsetkowa = nullptr;
    QAction* actNotaDlaFirmy = nullptr;
    QAction* actNotyAll = nullptr;

    bool SummaryActive() const { return m_summary; }
    // The query and grid of the view shown.
    kel::db::QueryModel* ActiveQuery() const;
    QTableView* ActiveView() const;
    bool ActiveOpen() const;
    // The current row's value of Field in the view shown (invalid when none).
    QVariant ActiveValue(const QString& Field) const;

    // The actions, public so that callers and tests can run them.
    void ToggleSummary(bool Summary);
    void ShowDetails();
    void OpenSettledDocument();
    void NoteForRowCustomer();
    void NoteForChosenCustomer();
    void NotesForAll();
    void OpenCustomer();
    void PrintSummary();
    void OpenAttachments(QTableView* View, int Row);

    void UpdateActions() override;
    bool CanAdd() override { return false; }
    bool CanDelete() override { return false; }

protected:
    void PrepareShow() override;
    void FormShow() override;

private:
    // Opens the query of the view shown with the window's parameters,
    // putting the row back on Id when given.
    void reopenActive(const QVariant& Id = {});
    void openSummary();
    // A new note for the customer when he has late payments no note
    // covers, else the message naming him.
    void noteFor(int CustomerId, const QString& Name);
    int activeItemId() const;

    TSide m_side;
    int m_customer = 0;
    bool m_summary = false;
    bool m_summaryOpen = false;
    bool m_firstShow = true;
};

class TListRozliczeniaNaleznosciFloatForm : public TSettlementListForm {
    Q_OBJECT
public:
    TListRozliczeniaNaleznosciFloatForm(QWidget* Owner, TBaseListMode Mode, int AppWindow,
                                        kel::db::Connection* Connection);
};

class TListRozliczeniaZobowiazaniaFloatForm : public TSettlementListForm {
    Q_OBJECT
public:
    TListRozliczeniaZobowiazaniaFloatForm(QWidget* Owner, TBaseListMode Mode, int AppWindow,
                                          kel::db::Connection* Connection);
};
