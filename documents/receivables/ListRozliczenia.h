#pragma once

// How one receivable or payable was settled: TListRozliczeniaNaleznosciForm
// ("Rozliczenia należności") and TListRozliczeniaZobowiazaniaForm
// ("Rozliczenia zobowiązania"). A header names the item; the list shows
// every document that settled it, and the other documents of the same
// compensation. From here a settling document opens, the amount a cash or
// bank document settled changes, a document leaves the settlement, and
// the settlement is printed.

#include "documents/receivables/OpenItems.h"
#include "ui/BaseListForm.h"

class QLabel;
class QPushButton;
class TDocumentGrid;

class TListRozliczeniaForm : public TBaseListForm {
    Q_OBJECT
public:
    // On Connection (a payment document's window inside its transaction)
    // the window sees and changes what that transaction holds, each change
    // under a savepoint; without it, the main connection, where each
    // change is committed at once.
    TListRozliczeniaForm(QWidget* Owner, kel::receivables::TOpenItemSide Side,
                         kel::db::Connection* Connection = nullptr);

    kel::receivables::TOpenItemSide Side() const { return m_kind.Side; }
    // The item: both queries are read again for it.
    void SetItemId(int ItemId);
    int ItemId() const { return m_itemId; }

    QLabel* lblTytulem = nullptr;
    QLabel* lblDla = nullptr;
    QLabel* lblTermin = nullptr;
    QLabel* lblKwota = nullptr;
    QAction* actDokument = nullptr;
    QAction* actEdytujKwoteRozliczenia = nullptr;
    QAction* actDrukujRozliczenie = nullptr;
    QPushButton* btnDrukujRozliczenie = nullptr;
    TDocumentGrid* Grid = nullptr;

    bool IsEmpty() const;
    QVariant CurrentValue(const QString& Field) const;

    void OpenDocument();
    void EditSettledAmount();
    void RemoveFromSettlement();
    void PrintSettlement();

    bool CanAdd() override { return false; }
    void UpdateActions() override;
    // Esc closes it as "Zamknij" does.
    void reject() override { done(mrCancel); }

protected:
    void FormShow() override;

private:
    void readHeader();
    // Runs a change on the window's connection: under a savepoint inside a
    // transaction, so that a refused change leaves the rest of it usable.
    template <class Step>
    void change(Step&& Run);
    // The row is a settlement the item's own cash or bank document made.
    bool rowPaidByOwnDocument() const;

    const kel::receivables::TOpenItemKind& m_kind;
    int m_itemId = 0;
    int m_itemKind = 0;  // the kind of the item's own document
};

class TListRozliczeniaNaleznosciForm : public TListRozliczeniaForm {
    Q_OBJECT
public:
    explicit TListRozliczeniaNaleznosciForm(QWidget* Owner = nullptr, kel::db::Connection* Connection = nullptr);
    void SetNaleznoscId(int Id) { SetItemId(Id); }
};

class TListRozliczeniaZobowiazaniaForm : public TListRozliczeniaForm {
    Q_OBJECT
public:
    explicit TListRozliczeniaZobowiazaniaForm(QWidget* Owner = nullptr, kel::db::Connection* Connection = nullptr);
    void SetZobowiazanieId(int Id) { SetItemId(Id); }
};
