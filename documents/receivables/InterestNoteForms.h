#pragma once

// The interest note windows: the statutory rate table, the note of any
// number of late payments of one customer (issued and printed here, or an
// issued one shown and printed again), and the note of one payment, shown
// and printed.

#include "documents/receivables/InterestNotes.h"
#include "ui/BaseModalForm.h"

#include <QDate>

class QAbstractItemModel;
class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTableView;
class TColumnFooter;
class TNoteRowsModel;
class TRatesModel;

// "Tabela odsetek ustawowych": the rates edited in the grid, each row
// written as soon as it is complete; "Dodaj" a new row, "Usuń" the current
// one after a question. Enter and Esc belong to the grid. The rates are
// changed only with the right to modify receivables; without it the table
// is only shown.
class TListOdsetkiForm : public TBaseModalForm {
    Q_OBJECT
public:
    explicit TListOdsetkiForm(QWidget* Owner = nullptr);

    QTableView* Grid = nullptr;
    QPushButton* btnDodaj = nullptr;
    QPushButton* btnUsun = nullptr;

    enum Column { colData, colStawka, colCount };

    void Reload();
    void AddRow();
    void DeleteRow();
    QAbstractItemModel* Model() const;
    // Whether the logged-in user may change the rates; Tell shows the
    // rights message when not.
    static bool MayChangeRates(bool Tell);

protected:
    void FormShow() override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    TRatesModel* m_model = nullptr;
    bool m_shown = false;
};

// "Nota odsetkowa" of a customer's late payments. A new note lists the
// payments no note charges yet, all ticked with their interest; OK writes
// the note, its rows and its receivable in one transaction and prints it
// (with the right to create receivables).
// With "Uwzględnij nierozliczone należności" the open receivables count as
// paid today and the note is only simulated: printed, then rolled back.
// An issued note shows its rows and only prints.
class TEditNotaGrupowaForm : public TBaseModalForm {
    Q_OBJECT
public:
    explicit TEditNotaGrupowaForm(QWidget* Owner = nullptr);

    void SetCustomer(int CustomerId) { m_customer = CustomerId; }
    int Customer() const { return m_customer; }
    // Shows an issued note instead of making a new one.
    void SetNote(int NoteId);
    int NoteId() const { return m_noteId; }
    bool ShowsIssuedNote() const { return m_showing; }

    QLabel* lblKontrahent = nullptr;
    QDateEdit* edtData = nullptr;
    QCheckBox* chkNierozliczone = nullptr;
    QLabel* lblLista = nullptr;
    QTableView* Grid = nullptr;
    QPushButton* btnZaznacz = nullptr;
    QPushButton* btnOdznacz = nullptr;
    QPushButton* btnTabela = nullptr;
    QWidget* PrintPanel = nullptr;
    QSpinBox* edtKopie = nullptr;

    enum Column { colCheck, colDokument, colData, colRozliczono, colKwota, colTermin, colSpoznienie, colOdsetki, colCount };

    const QVector<kel::interest::TNoteRow>& Rows() const { return m_rows; }
    void SetChecked(int Row, bool Checked);
    void CheckAll(bool Checked);
    // The footers under "Kwota" and "Naliczone odsetki".
    QString AmountFooter() const;
    QString InterestFooter() const;
    void Reload();

protected:
    void FormShow() override;
    void btnOKClick() override;

private:
    void showState();
    bool issue();
    // The print dialog, then the note printed on Connection; false when cancelled.
    bool print(int NoteId, kel::db::Connection& Connection);

    QVector<kel::interest::TNoteRow> m_rows;
    TNoteRowsModel* m_model = nullptr;
    TColumnFooter* m_footer = nullptr;
    int m_customer = 0;
    int m_noteId = 0;
    bool m_showing = false;
    bool m_shown = false;
};

// "Nota odsetkowa" of one payment: the stored note shown, another rate or
// the statutory table recomputing the interest on screen, "Drukuj" printing
// it. Nothing is ever written.
class TEditNotaOdsetkowaForm : public TBaseModalForm {
    Q_OBJECT
public:
    explicit TEditNotaOdsetkowaForm(QWidget* Owner = nullptr);

    // The note, its receivable and its date (the launcher reads them).
    void SetNote(int NoteId, int ReceivableId, const QDate& Date);
    const kel::interest::TSingleNote& Note() const { return m_note; }

    QLabel* lblKontrahent = nullptr;
    QLabel* lblNaleznosc = nullptr;
    QLabel* lblZDnia = nullptr;
    QLabel* lblTermin = nullptr;
    QLabel* lblDni = nullptr;
    QLabel* lblKwota = nullptr;
    QLineEdit* edtStawka = nullptr;
    QCheckBox* chkUstawowe = nullptr;
    QLabel* lblOdsetki = nullptr;
    QPushButton* btnTabela = nullptr;
    QWidget* PrintPanel = nullptr;
    QSpinBox* edtKopie = nullptr;

    // Computes "Kwota odsetek:" again from the rate and the check box.
    void Recompute();

protected:
    void FormShow() override;
    void btnOKClick() override;

private:
    kel::interest::TSingleNote m_note;
    int m_noteId = 0;
    bool m_shown = false;
};
