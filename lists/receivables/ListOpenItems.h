#pragma once

// "Należności - FINANSE" and "Zobowiązania - FINANSE": the open items of
// one side grouped by customer, and on request the other side's items that
// can be offset against them, with per-currency totals. From a row the user
// settles it alone or with others of the customer, opens what made it,
// writes remarks, looks at its settlements, adds or copies a hand-entered
// item, deletes one, prints the list and (receivables) asks for payment.

#include "lists/documents/DocumentListForm.h"
#include "lists/receivables/OpenItems.h"

#include <QDate>
#include <QVector>

class QCheckBox;
class QDateEdit;
class QLabel;
class QTimer;
class TCustomerBands;

namespace kel::db {
class BackgroundQuery;
}

class TOpenItemsListForm : public TDocumentListForm {
    Q_OBJECT
public:
    using TSide = kel::openitems::TSide;

    TOpenItemsListForm(QWidget* Owner, TBaseListMode Mode, int AppWindow, kel::db::Connection* Connection, TSide Side);
    ~TOpenItemsListForm() override;

    TSide Side() const { return m_side; }

    QCheckBox* chkOwnOverdue = nullptr;    // "Tylko spóźnione należności" / "... zobowiązania"
    QCheckBox* chkKompensaty = nullptr;    // "Pokaż dokumenty do kompensaty"
    QCheckBox* chkOtherOverdue = nullptr;  // "Tylko spóźnione dokumenty do kompensaty"
    QLabel* LabelSuma = nullptr;
    QWidget* PrintPanel = nullptr;         // hidden; lent to the balance confirmation
    QDateEdit* edtSaldoData = nullptr;

    QAction* actOtworzDokument = nullptr;  // the base's edit action: also the double click
    QAction* actRozlicz = nullptr;
    QAction* actRozliczGrupowo = nullptr;
    QAction* actHistoriaRozliczen = nullptr;
    QAction* actUwagiNaleznosc = nullptr;
    QAction* actUwagiZobowiazanie = nullptr;
    QAction* actOpenKontrahent = nullptr;
    QAction* actRozliczeniaNaleznosciKontrahenta = nullptr;
    QAction* actRozliczeniaZobowiazanKontrahenta = nullptr;
    QAction* actNowaNaPodstawie = nullptr;  // a new item from this hand-entered one
    // Receivables only (null in the payables list).
    QAction* actWezwanie = nullptr;
    QAction* actWezwaniaLista = nullptr;
    QAction* actPotwierdzenieSald = nullptr;
    QAction* actZalacznik = nullptr;
    QAction* actFakturaZaliczkowa = nullptr;
    // Payables only (null in the receivables list).
    QAction* actDrukujZobowiazanie = nullptr;
    QAction* actNK = nullptr;

    // The filters as the window holds them now.
    kel::openitems::TListFilter Filter() const;
    // Whether the customer group of Row is collapsed.
    bool GroupCollapsed(int Row) const;
    void ToggleGroup(int Row);
    // The text the grid shows in the "Tytułem" cell of Row (indented
    // under its invoice) and whether "Do rozliczenia" of Row is red.
    QString TitleText(int Row) const;
    bool AmountRed(int Row) const;
    // The server is still summing the list for the totals label.
    bool TotalsPending() const;
    // The rows at hand are the list's first screen (the rows of its first
    // customers, the top of the whole list); the whole list is read next.
    bool FirstScreenShown() const { return m_firstScreenShown; }
    // Reads the whole list now when its first screen is shown, keeping the
    // current row, the selection and the scroll; nothing otherwise.
    void ReadWholeList();
    // The row of key (id, nalzobtyp); -1 when the list has none. Reads the
    // whole list first when its first screen is shown.
    int FindRow(int Id, int NalZobTyp);

    // The actions, public so that callers and tests can run them.
    void AddItem();
    void DeleteItem();
    void SettleItem();
    void SettleGroup();
    void ShowHistory();
    void OpenOriginal();
    void EditRemarks(bool Receivable);
    void NewFromItem();
    void OpenAttachments(int Row);
    // "Utwórz fakturę zaliczkową": an advance invoice of the chosen KP and
    // BP rows, opened unsaved in the invoice window on its own transaction.
    void CreateAdvanceInvoice();
    // "Potwierdzenie salda" of the row's customer, on the server's day.
    void PrintBalance();
    // "Drukuj zobowiązanie" of the row.
    void PrintPayableRow();

    void UpdateActions() override;
    void SetFilterParams(const QString& Text) override;

protected:
    void PrepareShow() override;
    void FormShow() override;
    QString GetColumnHint(const QString& Field, int Row) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    struct TRights {
        Right New, Open, Delete, ListPrint, Settle, Offset;
    };
    QAction* action(const char* Name, const QString& Caption, void (TOpenItemsListForm::*Slot)());
    // The chosen rows in their order (the current one when none is selected).
    QVector<int> chosenRows() const;
    void filtersChanged();
    // The workstation setting that remembers the offset switch.
    QString SettingName() const;
    void applyParams();
    // Reopens the list and puts the row back on the key it had (and the
    // grid back on the rows it showed).
    void reload(bool KeepRow = true);
    // The totals of the list's rows: asked of the server on a session of
    // its own when the list opens (the label shows them when they come),
    // else summed from the rows read.
    void startTotals(const QVariantMap& Params);
    void totalsRead(const QStringList& Row);
    // The server could not sum (its session failed, or its answer was not
    // the totals): the rows read are summed here instead.
    void sumTheRowsInstead();
    void updateTotals();
    int currentCustomer() const;
    kel::Decimal currentOpen() const;
    int currentKind() const;
    int selectedCount() const;

    TSide m_side;
    TRights m_rights;
    bool m_filtersLive = false;
    bool m_totalsStale = true;
    bool m_prepared = false;          // PrepareShow ran: the list opens from now on
    bool m_totalsStarted = false;     // the server sums the rows of the opening to come
    bool m_totalsFromServer = false;  // the label waits for the server's sums
    kel::db::BackgroundQuery* m_totalsQuery = nullptr;
    // The opening's first screen: its statement (empty when the opening
    // reads the whole list at once), whether the rows at hand are it and
    // whether the grid has painted them, and whether the whole list is
    // being read after it.
    QString m_firstScreenSql;
    bool m_firstScreenShown = false;
    bool m_firstScreenPainted = false;
    bool m_readingWhole = false;
    QTimer* m_wholeListTimer = nullptr;
    QString m_filterText;
    TCustomerBands* m_bands = nullptr;
};

class TListNaleznosciFloatForm : public TOpenItemsListForm {
    Q_OBJECT
public:
    TListNaleznosciFloatForm(QWidget* Owner, TBaseListMode Mode, int AppWindow, kel::db::Connection* Connection);
};

class TListZobowiazaniaFloatForm : public TOpenItemsListForm {
    Q_OBJECT
public:
    TListZobowiazaniaFloatForm(QWidget* Owner, TBaseListMode Mode, int AppWindow, kel::db::Connection* Connection);
};
