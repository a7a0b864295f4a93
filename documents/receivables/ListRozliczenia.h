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
    TListRozliczeniaForm(QWidget* Owner, kel::receivables::TOpenItemSide Side);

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

    const kel::receivables::TOpenItemKind& m_kind;
    int m_itemId = 0;
};

class TListRozliczeniaNaleznosciForm : public TListRozliczeniaForm {
    Q_OBJECT
public:
    explicit TListRozliczeniaNaleznosciForm(QWidget* Owner = nullptr);
    void SetNaleznoscId(int Id) { SetItemId(Id); }
};

class TListRozliczeniaZobowiazaniaForm : public TListRozliczeniaForm {
    Q_OBJECT
public:
    explicit TListRozliczeniaZobowiazaniaForm(QWidget* Owner = nullptr);
    void SetZobowiazanieId(int Id) { SetItemId(Id); }
};
