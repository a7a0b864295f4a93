#pragma once

// "Kasa - FINANSE" and "Bank - FINANSE": the incoming and outgoing money
// documents of the cash desks (KP, KW) or of the bank accounts (BP, BW)
// dated within the period, by register, customer group and side, with what
// is still to be settled of a document registered to be settled later. The
// cash list also shows the cash desks' balance under the grid.

#include "lists/documents/DocumentListForm.h"

class QLabel;
class TDropDownCombo;

// What tells the two lists apart.
struct TMoneyListKind {
    int InKind = 0;              // KP 7 or BP 1
    int OutKind = 0;             // KW 8 or BW 2
    QString InParam;             // "KP" / "BP": the list shows incoming documents
    QString OutParam;            // "KW" / "BW"
    QString RegisterParam;       // "KASA_ID" / "BANK_ID"
    QString RegisterTable;       // "KASA" / "BANK"
    QString RegisterLabel;       // "Kasa:" / "Bank: "
    QString InCaption;           // "Nowy dokument K&P"
    QString OutCaption;          // "Nowy dokument K&W"
};

class TMoneyListForm : public TDocumentListForm {
    Q_OBJECT
public:
    TMoneyListForm(QWidget* Owner, TBaseListMode Mode, int AppWindow, kel::db::Connection* Connection,
                   TDocumentListKind Kind, TMoneyListKind Money);

    TDropDownCombo* cbRejestr = nullptr;   // "Kasa:" or "Bank: "
    QComboBox* cbSzczegoly = nullptr;      // "Szczegóły:"
    QAction* actDodajWychodzacy = nullptr; // the outgoing document's "new" (Ctrl+Ins)

    // The list's query run again with the filters' values (hourglass);
    // nothing before the window was shown.
    void Reopen();
    // A new document of the outgoing kind.
    void NewOutgoingDocument();
    // The current row's kind: the incoming or outgoing one (0 on none).
    int CurrentKind() const;

    void UpdateActions() override;

protected:
    void FormShow() override;
    void PrepareShow() override;
    int CurrentWindowType() const override;
    std::optional<TDocumentDeleteKind> CurrentDeleteKind() const override;
    // Every time the list has opened.
    virtual void ListOpened() {}

private:
    void fillRegisters();
    void setFilterParams();

    TMoneyListKind m_money;
};

class TListKPKWFloatForm : public TMoneyListForm {
    Q_OBJECT
public:
    TListKPKWFloatForm(QWidget* Owner, TBaseListMode Mode, int AppWindow, kel::db::Connection* Connection);

    QWidget* PanelStanKasy = nullptr;
    QLabel* lblStanKasy = nullptr;           // "Obecny stan kasy:..."
    QAction* actSzczegolyRozliczenia = nullptr;

    // "Szczegóły rozliczenia": the settlement list of the payable a KP to
    // be settled later is (kind 7), or of the receivable a KW is (kind 8).
    void SettlementDetails();
    // The balance of the desk chosen (of all desks with <Wszystkie>).
    void ShowDeskBalance();

    void UpdateActions() override;

protected:
    void ListOpened() override;
};

class TListBPBWFloatForm : public TMoneyListForm {
    Q_OBJECT
public:
    TListBPBWFloatForm(QWidget* Owner, TBaseListMode Mode, int AppWindow, kel::db::Connection* Connection);
};
