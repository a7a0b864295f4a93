#pragma once

// The editor of one sales-invoice line and its goods-issue (WZ) and
// goods-receipt (PZ) variants. The editor loads and saves nothing itself:
// the caller inserts or edits a row of its line query, calls Bind, sets the
// values below, shows the editor, and posts the row on OK or cancels it.
#include "documents/lines/LineBinding.h"
#include "documents/lines/LineChecks.h"
#include "documents/lines/PriceCoupling.h"
#include "ui/BaseModalForm.h"

#include <QGroupBox>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QAction;
class QGridLayout;
class TDecimalEdit;

class TEditTowarDoFakturyPozycjaForm : public TBaseModalForm {
    Q_OBJECT
public:
    TEditTowarDoFakturyPozycjaForm(QWidget* Owner, kel::db::Connection* Connection);
    ~TEditTowarDoFakturyPozycjaForm() override;

    // Set by the caller before showing.
    kel::Decimal AvailableQuantity = kel::lines::UnlimitedQuantity;
    bool GrossPrices = false;
    bool HideLotSource = false;
    int HistoryGoodsId = 0;
    QString SuggestedPriceText, MinPriceText, MaxPriceText, SpecialPriceText, LastSalePriceText;
    // The batch the line is drawn from, as the picker words it.
    QString LotText;
    // Read back after OK: the chosen rate when "remember" was ticked, else 0.
    int RememberedVatId = 0;

    void SetGoods(const QString& Name, const QString& Symbol);
    // Binds the editors to the row (in edit or insert); the unit, VAT and
    // discount lists are read on the row's connection. An editor whose
    // field the row lacks is hidden.
    void Bind(kel::db::Query& Line);
    // Ticks "remember" again, as the picker does for its next line.
    void SetRememberVat(bool Value);

    QLabel* lblTowar = nullptr;
    QLabel* lblTowarNazwa = nullptr;
    QLabel* lblSymbol = nullptr;
    QPlainTextEdit* edtTresc = nullptr;
    QLabel* lblZrodlo = nullptr;
    QLabel* lblZrodloTekst = nullptr;
    TDecimalEdit* edtIlosc = nullptr;
    QAction* actIloscMax = nullptr;
    QComboBox* cmbJednostka = nullptr;
    QLabel* lblCenaNetto = nullptr;
    TDecimalEdit* edtCenaNetto = nullptr;
    QLabel* lblCenaBrutto = nullptr;
    TDecimalEdit* edtCenaBrutto = nullptr;
    QLabel* lblVat = nullptr;
    QComboBox* cmbVat = nullptr;
    QLabel* lblRabat = nullptr;
    QComboBox* cmbRabat = nullptr;
    QLabel* lblRabatUwaga = nullptr;
    QCheckBox* chkZapamietajVat = nullptr;
    QGroupBox* grpCeny = nullptr;
    QLabel* lblCena = nullptr;
    QLabel* lblCenaMin = nullptr;
    QLabel* lblCenaMax = nullptr;
    QLabel* lblCenaSpecjalna = nullptr;
    QLabel* lblCenaOstatnia = nullptr;
    QGroupBox* grpHistoria = nullptr;
    QPushButton* btnHistoriaSprzedazy = nullptr;
    QPushButton* btnHistoriaZakupu = nullptr;

protected:
    void FormShow() override;
    void btnOKClick() override;
    virtual kel::lines::TItemEditorKind Kind() const { return kel::lines::TItemEditorKind::Invoice; }
    // Checks a descendant runs before the common ones; false keeps the editor open.
    virtual bool BeforeItemChecks() { return true; }
    // Work a descendant does once every check passed; false keeps the editor open.
    virtual bool AfterItemChecks() { return true; }
    bool VatShown() const;
    QGridLayout* LineLayout() const { return m_lineGrid; }
    QWidget* LineGroup() const { return m_lineGroup; }
    kel::lines::TLineBinding& Binding() { return m_binding; }

private:
    void build();
    void focusFor(kel::lines::TItemOkFocus Focus);

    kel::lines::TLineBinding m_binding;
    std::unique_ptr<kel::lines::TPriceCoupling> m_coupling;
    QGridLayout* m_lineGrid = nullptr;
    QWidget* m_lineGroup = nullptr;
};

// The goods-issue line: without values it shows neither prices nor VAT; a
// return to the supplier may not take more than the batch holds.
class TEditTowarDoWZPozycjaForm : public TEditTowarDoFakturyPozycjaForm {
    Q_OBJECT
public:
    TEditTowarDoWZPozycjaForm(QWidget* Owner, kel::db::Connection* Connection);

    bool ShowPrices = false;
    bool LimitToLot = false;
    kel::Decimal LotQuantity;

    static QString LotLimitText();

protected:
    void FormShow() override;
    kel::lines::TItemEditorKind Kind() const override { return kel::lines::TItemEditorKind::Issue; }
    bool BeforeItemChecks() override;

private:
    bool quantityWithinLot();
};

// "Zmień cenę sprzedaży": a new net sale price of the goods, typed or as a
// markup on the line's net purchase price, for users who may edit price
// lists. Written on the document's own transaction, so a rollback of the
// document takes it back.
class TSalePriceSection : public QGroupBox {
    Q_OBJECT
public:
    explicit TSalePriceSection(QWidget* Parent);

    QCheckBox* chkZmienCene = nullptr;
    TDecimalEdit* edtNarzut = nullptr;
    TDecimalEdit* edtNowaCena = nullptr;
    // The net purchase price the markup applies to.
    std::function<std::optional<kel::Decimal>()> NetPrice;

    // New price := net × (1 + markup ÷ 100), when a markup is given.
    void Recompute();
    // With the box ticked and a price above 0, writes it (under a savepoint
    // inside a transaction); a failure is shown and returns false.
    bool Apply(kel::db::Connection& C, int GoodsId, QWidget* Owner);

private:
    void toggled();
};

// The goods-receipt line (also lease and internal-order lines). A return
// may not give back more than was issued; users who may edit price lists
// can set the goods' sale price from here, written on the document's own
// transaction once every check passed.
class TEditTowarDoPZPozycjaForm : public TEditTowarDoFakturyPozycjaForm {
    Q_OBJECT
public:
    TEditTowarDoPZPozycjaForm(QWidget* Owner, kel::db::Connection* Connection);

    int GoodsId = 0;
    // The expiry date is not asked for (an internal order takes none).
    bool NoExpiryDate = false;
    // No price is asked for or changed (an internal order has none): the
    // price, the last purchase price and the sale price section stay hidden.
    bool NoPrice = false;

    QPushButton* btnCenaOstatniegoZakupu = nullptr;
    QLabel* lblDataWaznosci = nullptr;
    QDateEdit* edtDataWaznosci = nullptr;
    TSalePriceSection* grpCenaSprzedazy = nullptr;
    QCheckBox* chkZmienCene = nullptr;
    TDecimalEdit* edtNarzut = nullptr;
    TDecimalEdit* edtNowaCena = nullptr;

    void TakeLastPurchasePrice();

protected:
    void FormShow() override;
    kel::lines::TItemEditorKind Kind() const override { return kel::lines::TItemEditorKind::Receipt; }
    bool AfterItemChecks() override;

private:
    bool m_mayEditPrices = false;
};

namespace kel::lines {

// The net price of the goods on its newest purchase invoice (by invoice
// date) in PLN: times that invoice's exchange rate, 1 when it has none.
// Nothing when the goods was never bought. Throws DbError.
std::optional<kel::Decimal> LastPurchasePricePln(kel::db::Connection& C, int GoodsId);
// Net purchase price plus a markup in percent, to the grosz.
kel::Decimal PriceWithMarkup(const kel::Decimal& Net, const kel::Decimal& MarkupPercent);
// Writes the goods' net sale price on the given connection (the document's
// transaction, so a rollback of the document takes it back). Throws DbError.
void SetGoodsSalePrice(kel::db::Connection& C, int GoodsId, const kel::Decimal& Price);

}  // namespace kel::lines
