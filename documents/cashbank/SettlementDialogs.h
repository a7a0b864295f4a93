#pragma once

// The dialogs of settling one receivable or payable: the choice how to
// settle it (TEditRozliczForm), the pickers of a document that already
// exists (TSelectKPForm for a receivable, TSelectKWForm for a payable) with
// their amount dialogs, and the change of one settlement
// (TEditKwotaNaleznoscZobowiazanieForm).

#include "documents/cashbank/SingleSettlement.h"
#include "masterdata/common/MasterListForm.h"
#include "ui/BaseModalForm.h"

class QCheckBox;
class QLabel;
class QPushButton;
class TDecimalEdit;
class TOkresPanel;

// "Rozliczenie": cash (OK), transfer (Yes), an existing document (No) or
// Cancel, the default.
class TEditRozliczForm : public TBaseModalForm {
    Q_OBJECT
public:
    explicit TEditRozliczForm(QWidget* Owner = nullptr);
    QLabel* lblOpis = nullptr;
    QLabel* lblDokument = nullptr;
    QPushButton* btnBP = nullptr;
    QPushButton* btnWolny = nullptr;

    // The label and the item's description (GetNaleznoscOpis,
    // GetZobowiazanieOpis).
    void SetupSettleReceivableDialog(const QString& Text);
    void SetupSettlePayableDialog(const QString& Text);
};

// "Kwota rozliczenia" (receivable) / "Kwota rozliczenia zobowiązania"
// (payable): the amount to settle, at most Maximum.
class TEditKwotaRozliczeniaForm : public TBaseModalForm {
    Q_OBJECT
public:
    TEditKwotaRozliczeniaForm(QWidget* Owner, kel::cashbank::TItemSide Side, int ItemId, const kel::Decimal& Maximum);
    QLabel* lblKontrahent = nullptr;
    QLabel* lblTytulem = nullptr;
    TDecimalEdit* edtKwota = nullptr;
    kel::Decimal Amount() const;
    static QString TooMuchMessage(const kel::Decimal& Maximum);

protected:
    void btnOKClick() override;

private:
    kel::Decimal m_maximum;
};

// The amount to settle an item with, offered at Maximum; 0 when cancelled.
kel::Decimal AskSettlementAmount(QWidget* Owner, kel::cashbank::TItemSide Side, int ItemId,
                                 const kel::Decimal& Maximum);

// The picker of a document that settles one item; stays open after each
// settlement ("Rozlicz wybranym dokumentem", double click).
class TSelectSettlingDocumentForm : public TMasterListForm {
    Q_OBJECT
public:
    TSelectSettlingDocumentForm(QWidget* Owner, kel::cashbank::TItemSide Side);

    QLabel* lblOpis = nullptr;
    QLabel* lblDokument = nullptr;
    TOkresPanel* OkresPanel = nullptr;
    QCheckBox* edtAll = nullptr;
    QAction* actZmienDane = nullptr;

    kel::cashbank::TItemSide Side() const { return m_side; }
    void SetItemId(int ItemId);
    int ItemId() const { return m_itemId; }
    // The customer whose documents are listed (0: every customer).
    int CustomerFilter() const { return m_customer; }

    // "Rozlicz wybranym dokumentem".
    void SettleWithSelected();
    void ShowAllCustomers(bool All);
    void ChangeData();
    void Reopen();

    bool CanAdd() override { return false; }
    bool CanDelete() override { return false; }
    bool CanEdit() override { return false; }
    bool CanPrint() override;
    void UpdateActions() override;
    void SetFilterParams(const QString& Text) override;

protected:
    void FormShow() override;

private:
    kel::cashbank::TItemSide m_side;
    int m_itemId = 0;
    int m_itemCustomer = 0;
    int m_customer = 0;
};

class TSelectKPForm : public TSelectSettlingDocumentForm {
    Q_OBJECT
public:
    explicit TSelectKPForm(QWidget* Owner = nullptr);
};
class TSelectKWForm : public TSelectSettlingDocumentForm {
    Q_OBJECT
public:
    explicit TSelectKWForm(QWidget* Owner = nullptr);
};

// The change of one settlement: its amount between the bounds, 0 removes
// it. On Connection (a document's transaction) the figures are read and the
// change written there, under a savepoint; by default on the main
// connection, committed at once.
class TEditKwotaNaleznoscZobowiazanieForm : public TBaseModalForm {
    Q_OBJECT
public:
    explicit TEditKwotaNaleznoscZobowiazanieForm(QWidget* Owner = nullptr, kel::db::Connection* Connection = nullptr);

    QLabel* lblTytulem = nullptr;
    QLabel* lblDokument = nullptr;
    QLabel* lblKwotaDokumentu = nullptr;
    QLabel* lblRozliczonaCalkowita = nullptr;
    QLabel* lblKwotaPozycjiCaption = nullptr;
    QLabel* lblKwotaPozycji = nullptr;
    QLabel* lblPozostala = nullptr;
    QLabel* lblRozliczonaPozycjiCaption = nullptr;
    QLabel* lblRozliczonaPozycji = nullptr;
    QLabel* lblWolna = nullptr;
    TDecimalEdit* edtKwota = nullptr;

    // Kind 0 the receivable side, 1 the payable side. False when the
    // settlement cannot be changed here (the user has been told): the
    // dialog is then not to be shown.
    bool Setup(int Kind, int SettlementId, int SettlingDocumentId, int SettlingKind, int ItemId);
    const kel::cashbank::TSettlementFigures& Figures() const { return m_figures; }
    // The amount check while editing: false (told) outside the bounds.
    bool CheckAmount();

protected:
    void btnOKClick() override;

private:
    kel::cashbank::TItemSide m_side = kel::cashbank::TItemSide::Receivable;
    int m_settlementId = 0;
    kel::cashbank::TSettlementFigures m_figures;
};
