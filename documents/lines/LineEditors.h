#pragma once

// The line editors of purchase invoices, corrections, moves, orders and
// offers. The purchase, order and offer lines are bound to the caller's
// line row (the caller inserts or edits it, binds, shows, posts or
// cancels); the correction and move lines are plain dialogs whose values
// the caller reads after OK.
#include "documents/lines/ItemEditors.h"
#include "documents/lines/LineQueries.h"
#include "documents/lines/LineBinding.h"
#include "documents/lines/PriceCoupling.h"
#include "documents/lines/SerialNumbers.h"
#include "ui/BaseModalForm.h"

#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class TDecimalEdit;

namespace kel::lines {

// How many serial numbers the move line ticks for a typed quantity: the
// quantity and the available quantity, each rounded to a whole number,
// whichever is smaller, and no more than are listed.
int SerialTicksForQuantity(const kel::Decimal& Quantity, const kel::Decimal& Available, int Listed);

}  // namespace kel::lines

// The common frame of the bound lines: goods, quantity and unit, net and
// gross price coupled at the VAT rate, discount, free text or remarks.
class TBoundLineForm : public TBaseModalForm {
    Q_OBJECT
public:
    TBoundLineForm(QWidget* Owner, kel::db::Connection* Connection);
    ~TBoundLineForm() override;

    int GoodsId = 0;
    bool GrossPrices = false;
    // Read back after OK: the chosen rate when "remember" was ticked, else 0.
    int RememberedVatId = 0;

    void SetGoods(const QString& Name, const QString& Symbol);
    // An editor whose field the row lacks is hidden.
    void Bind(kel::db::Query& Line);

    QLabel* lblTowar = nullptr;
    QLabel* lblTowarNazwa = nullptr;
    QLabel* lblSymbol = nullptr;
    QPlainTextEdit* edtTresc = nullptr;
    TDecimalEdit* edtIlosc = nullptr;
    QComboBox* cmbJednostka = nullptr;
    TDecimalEdit* edtCenaNetto = nullptr;
    TDecimalEdit* edtCenaBrutto = nullptr;
    QComboBox* cmbVat = nullptr;
    QComboBox* cmbRabat = nullptr;
    QPlainTextEdit* edtUwagi = nullptr;
    QCheckBox* chkZapamietajVat = nullptr;

protected:
    void FormShow() override;
    // Where descendants put their reference prices and buttons.
    QGridLayout* ExtraLayout() const { return m_extra; }
    kel::lines::TLineBinding& Binding() { return m_binding; }
    // Writes a reference price into the gross price of a gross document,
    // else into the net price, and names its currency in both hints.
    void TakePrice(const kel::Decimal& Price, const QString& CurrencySymbol);
    void TakeNetPrice(const kel::Decimal& Price);

private:
    void clearHints();

    kel::lines::TLineBinding m_binding;
    std::unique_ptr<kel::lines::TPriceCoupling> m_coupling;
    QGridLayout* m_extra = nullptr;
};

// Purchase invoice line.
class TEditTowarDoFZPozycjaForm : public TBoundLineForm {
    Q_OBJECT
public:
    TEditTowarDoFZPozycjaForm(QWidget* Owner, kel::db::Connection* Connection);

    // Set by the picker: the goods' stock over every warehouse, as shown,
    // and the supplier's earlier prices of the goods, one text a price.
    QString StockText;
    QStringList SupplierPrices;

    QLabel* lblOstatniaCenaZakupu = nullptr;
    QLabel* lblStan = nullptr;
    QListWidget* lstCenyDostawcy = nullptr;
    QDateEdit* edtDataWaznosci = nullptr;
    TSalePriceSection* grpCenaSprzedazy = nullptr;

protected:
    void FormShow() override;
    void btnOKClick() override;

private:
    bool m_mayEditPrices = false;
};

// Purchase order line: the supplier's last price and the card price.
class TEditTowarDoZMWPozycjaForm : public TBoundLineForm {
    Q_OBJECT
public:
    TEditTowarDoZMWPozycjaForm(QWidget* Owner, kel::db::Connection* Connection);

    int SupplierId = 0;
    QPushButton* btnCenaOstatniegoZakupu = nullptr;
    QPushButton* btnCenaKartoteki = nullptr;

protected:
    void FormShow() override;

private:
    kel::Decimal m_last;
    QString m_lastSymbol;
    kel::lines::TCardPrice m_card;
};

// Sales order line: the customer's last price and the card price, each
// for users who may see the sale price list.
class TEditTowarDoZMOPozycjaForm : public TBoundLineForm {
    Q_OBJECT
public:
    TEditTowarDoZMOPozycjaForm(QWidget* Owner, kel::db::Connection* Connection);

    int CustomerId = 0;
    QPushButton* btnCenaOstatniejSprzedazy = nullptr;
    QPushButton* btnCenaKartoteki = nullptr;

protected:
    void FormShow() override;

private:
    kel::Decimal m_last;
    kel::lines::TCardPrice m_card;
};

// Sales offer line: as the sales order line.
class TEditTowarDoOSPozycjaForm : public TEditTowarDoZMOPozycjaForm {
    Q_OBJECT
public:
    TEditTowarDoOSPozycjaForm(QWidget* Owner, kel::db::Connection* Connection);
};

// Correction lines: the values before, read-only unless the caller lets
// them be typed (a line outside the corrected invoice), and the changes
// typed.
class TCorrectionLineForm : public TBaseModalForm {
    Q_OBJECT
public:
    TCorrectionLineForm(QWidget* Owner, kel::db::Connection* Connection, bool Sales);

    kel::Decimal BeforeQuantity;
    kel::Decimal BeforeNetPrice;
    int BeforeVatId = 0;
    // The rate after the correction; 0: as before.
    int AfterVatId = 0;
    int LineNumber = 0;
    // The line number, the quantity, price and rate before may be typed.
    bool EditorsEnabled = false;
    // The prices are gross ones: the price before is captioned so.
    bool GrossPrices = false;
    // The rates both choosers offer, as the document lists them (its SQL
    // and values); empty: every rate.
    QString VatSql;
    QVariantList VatParams;

    void SetGoods(const QString& Name, const QString& Symbol);
    // A text service: its text is typed in place of the name.
    void SetText(const QString& Text);
    bool TextShown() const;
    QString Text() const;
    // What the dialog names the line's source with (the corrected invoice).
    void SetSourceText(const QString& Text);

    kel::Decimal QuantityChange() const;
    kel::Decimal PriceChange() const;
    int VatAfterId() const;
    // The values before as they stand after OK (typed or as given).
    kel::Decimal BeforeQuantityValue() const;
    kel::Decimal BeforePriceValue() const;
    int VatBeforeId() const;
    int LineNumberValue() const;

    QLabel* lblTowar = nullptr;
    QLabel* lblTowarNazwa = nullptr;
    QLabel* lblSymbol = nullptr;
    QPlainTextEdit* edtTresc = nullptr;
    QLabel* lblZrodlo = nullptr;
    QLabel* lblCenaPrzed = nullptr;
    TDecimalEdit* edtIloscPrzed = nullptr;
    TDecimalEdit* edtCenaPrzed = nullptr;
    QComboBox* cmbVatPrzed = nullptr;
    TDecimalEdit* edtPozycja = nullptr;
    TDecimalEdit* edtKorektaIlosci = nullptr;
    TDecimalEdit* edtKorektaCeny = nullptr;
    QComboBox* cmbVatPo = nullptr;

protected:
    void FormShow() override;
};

class TEditTowarDoKFZPozycjaForm : public TCorrectionLineForm {
    Q_OBJECT
public:
    TEditTowarDoKFZPozycjaForm(QWidget* Owner, kel::db::Connection* Connection);
    // What may still be returned; the before-quantity instead once the
    // caller lets the user change it.
    kel::Decimal ReturnableQuantity;

protected:
    void btnOKClick() override;
};

class TEditTowarDoKFSPozycjaForm : public TCorrectionLineForm {
    Q_OBJECT
public:
    TEditTowarDoKFSPozycjaForm(QWidget* Owner, kel::db::Connection* Connection);

protected:
    void btnOKClick() override;
};

// Move line between warehouses.
class TEditTowarDoMMPozycjaForm : public TBaseModalForm {
    Q_OBJECT
public:
    TEditTowarDoMMPozycjaForm(QWidget* Owner, kel::db::Connection* Connection);

    int GoodsId = 0;
    kel::Decimal AvailableQuantity;
    bool HasSerialNumbers = false;
    int LotKind = 0;
    int LotLineId = 0;
    int SourceWarehouseId = 0;

    void SetGoods(const QString& Name, const QString& Symbol);
    // The batch the line is drawn from, as the picker words it (hidden when empty).
    void SetLotText(const QString& Text);
    void SetQuantity(const std::optional<kel::Decimal>& Value);
    void SetPrice(const kel::Decimal& Value);
    void SetUnitId(int Id);
    std::optional<kel::Decimal> Quantity() const;
    kel::Decimal Price() const;
    int UnitId() const;

    void ShowSerialNumbers();
    void TakeCardPurchasePrice();

    QLabel* lblTowarNazwa = nullptr;
    QLabel* lblSymbol = nullptr;
    QLabel* lblZrodlo = nullptr;
    QLabel* lblZrodloTekst = nullptr;
    TDecimalEdit* edtIlosc = nullptr;
    QComboBox* cmbJednostka = nullptr;
    TDecimalEdit* edtCena = nullptr;
    QPushButton* btnCenaKartoteki = nullptr;
    QPushButton* btnNumerySeryjne = nullptr;
    QWidget* pnlNumerySeryjne = nullptr;
    QListWidget* lstNumerySeryjne = nullptr;

protected:
    void FormShow() override;
    void btnOKClick() override;

private:
    void quantityTyped();
    void tickChanged();
    bool m_ticking = false;
};
