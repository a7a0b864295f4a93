#pragma once

// The internal VAT invoice window (FZW): a purchase invoice restated by
// goods group, unit, net price and rate, valued in the invoice's currency
// and, at the rate chosen for it, in the home currency, all lines at one
// VAT rate, with totals without and with the invoice's discount.
//
// A new internal invoice is made from the purchase invoice named by the
// opener's first parameter: the rate and the VAT rate are asked first
// (nothing is written when that is cancelled, and the window does not
// open), then the header and its grouped lines are written in the window's
// own transaction; closing it unsaved leaves nothing. An existing one opens
// read-only until Modify (right 203). The values follow one another by the
// rules of TInternalInvoiceModel; each edit is written at once.

#include "core/OutputMode.h"
#include "documents/base/BaseDokument.h"
#include "documents/base/MirtDocuments.h"
#include "documents/purchases/DokumentFZWModel.h"
#include "platform/base/Decimal.h"

#include <QDateTime>

#include <functional>

class QAbstractItemModel;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QTableView;
class QToolButton;
class TFZWGridModel;

// The parameters dialog of a new internal invoice: the rate (in: the
// invoice's), the VAT rate of its lines and the currency shown. By default
// ShowEditParametryFZWForm; tests put their own in.
using TFZWParametersDialog =
    std::function<bool(QWidget* Owner, kel::Decimal& Rate, int& VatId, int& CurrencyId, const QDateTime& Date)>;
TFZWParametersDialog& FZWParametersDialog();

class TDokumentFZWForm : public TBaseDokumentForm {
    Q_OBJECT
public:
    explicit TDokumentFZWForm(const TDocumentWindowInputs& In);
    ~TDokumentFZWForm() override;

    // ---- what the window shows, for its callers and tests
    QLabel* lblDoDokumentu = nullptr;  // "Do dokumentu:" the invoice's number
    QLabel* lblKontrahent = nullptr;   // "Kontrahent:" the supplier
    QDateEdit* edtData = nullptr;
    QComboBox* cmbWaluta = nullptr;
    QLineEdit* edtKurs = nullptr;
    QComboBox* cmbVat = nullptr;
    QLabel* lblWystawil = nullptr;
    QTableView* GridPozycje = nullptr;
    QTableView* GridSuma = nullptr;    // "   Podsumowanie bez rabatu:"
    QTableView* GridSumaR = nullptr;   // "   Podsumowanie z rabatem:"
    QToolButton* btnDokument = nullptr;

    int InvoiceId() const { return FzId; }
    const kel::purchases::TInternalInvoiceModel& Values() const { return m_values; }
    // The grids' models (editing a cell is an edit of the user).
    QAbstractItemModel* LinesModel() const;
    QAbstractItemModel* TotalsModel() const;
    QAbstractItemModel* DiscountTotalsModel() const;

    // An edit of the user: the value assigned, its rules run, what changed
    // written in the window's transaction. False (the user told, the values
    // read back) when the server refused it.
    bool EditLine(int Row, kel::purchases::TFZWLineValue Value, const kel::Decimal& Amount);
    bool EditLineVat(int Row, const QString& Text);
    bool EditLineText(int Row, const QString& Column, const QString& Text);
    bool EditTotal(kel::purchases::TFZWTotal Total, const kel::Decimal& Amount);

    // "Zmień numer".
    void ChangeNumber();

    // ---- base operations
    void LoadDocument(int Id) override;
    void PrepareShow(bool& CanShow) override;
    void AssignNumber(bool Force) override;
    void SaveDocument() override;
    void StoreDocument() override;
    void PrintDocument() override;
    void SavePdfDocument() override;
    void GetWorkDocumentDataSets(kel::db::Query*& Header, kel::db::Query*& Lines) override;
    void UpdateHeaderView() override;
    void UpdateLinesView() override;

protected:
    void FormShow() override;

private:
    void buildControls();
    void fitGrids();
    void fillEditors();
    void updateCaption();
    void loadValues();
    bool writeChanges();
    int output(OutputMode Mode);

    kel::db::Query* QPozycje = nullptr;
    int FzId = 0;
    QString m_currencyName;
    kel::purchases::TInternalInvoiceModel m_values;
    TFZWGridModel* m_linesModel = nullptr;
    TFZWGridModel* m_totalsModel = nullptr;
    TFZWGridModel* m_discountModel = nullptr;
    bool m_cancelled = false;
    bool m_loading = false;
};

// "Zmień numer" of a document window whose number has no rules of its
// own: the number dialog for the header's NR, on OK IDX and NR written
// into the header row under a savepoint. True when the number changed.
bool ChangeDocumentNumber(TBaseDokumentForm& Window);

// Registers the internal VAT invoice window (type 13) and the correction
// note window (type 21) with the document opener.
void RegisterFZWAndNKWindows();
