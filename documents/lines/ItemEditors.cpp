/*
 * Builds the dialog that edits one document line, with variants for goods issue and goods receipt.
 * A caller constructs the form, binds a row, fills the public fields and shows it; Bind decides
 * which controls the row can feed, and FormShow applies the caller's fields and starts the price
 * coupling. Pressing OK runs a descendant's pre-check, the common check and then a descendant's
 * final work, and a refusal at any step keeps the dialog open. The receipt variant uses that final
 * step to store a new sale price. The functions at the end do its price lookup, markup arithmetic
 * and update.
 */
#include "documents/lines/ItemEditors.h"

#include "core/Login.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "platform/db/DbError.h"
#include "platform/db/Transaction.h"
#include "ui/DecimalEdit.h"
#include "ui/MirtDialog.h"
#include "ui/launchers/FormLauncher.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using kel::Decimal;
using kel::db::DbError;
using kel::db::Query;
using namespace kel::lines;

namespace {

QLabel* itemCaption(const QString& Text, QWidget* Parent) { return new QLabel(Text, Parent); }

}  // namespace

// ---- invoice line

TEditTowarDoFakturyPozycjaForm::TEditTowarDoFakturyPozycjaForm(QWidget* Owner, kel::db::Connection* Connection)
    : TBaseModalForm(Owner, Connection), m_binding(this)
{
    setObjectName(QStringLiteral("EditTowarDoFakturyPozycjaForm"));
    setWindowTitle(QStringLiteral("Pozycja faktury"));
    // OK closes only through the checks.
    SetOkModalResult(mrNone);
    // The controls must exist before a descendant's constructor body runs: the issue variant
    // connects to edtIlosc there, and the receipt variant adds widgets to the line grid.
    build();
}

TEditTowarDoFakturyPozycjaForm::~TEditTowarDoFakturyPozycjaForm()
{
    // The row outlives the editor: its events go back to their owner.
    m_coupling.reset();
    // The coupling was created over this binding, so it is released before the binding lets go of
    // the row.
    m_binding.detach();
}

// Creates the full set of controls whatever the row contains; Bind and FormShow hide what does not
// apply. The header, line group and price group take positions 0, 1 and 2 in the vertical layout,
// and the receipt variant relies on those positions.
void TEditTowarDoFakturyPozycjaForm::build()
{
    auto* layout = new QVBoxLayout(ClientArea());

    auto* header = new QGroupBox(ClientArea());
    auto* hg = new QGridLayout(header);
    lblTowar = itemCaption(QStringLiteral("Towar:"), header);
    lblTowarNazwa = new QLabel(header);
    lblTowarNazwa->setWordWrap(true);
    lblSymbol = new QLabel(header);
    edtTresc = new QPlainTextEdit(header);
    edtTresc->setObjectName(QStringLiteral("edtTresc"));
    edtTresc->setMaximumHeight(60);
    // Stays hidden until FormShow finds text in the row's TRESC field.
    edtTresc->hide();
    lblZrodlo = itemCaption(QStringLiteral("Źródło:"), header);
    lblZrodloTekst = new QLabel(header);
    hg->addWidget(lblTowar, 0, 0);
    hg->addWidget(lblTowarNazwa, 0, 1);
    hg->addWidget(itemCaption(QStringLiteral("Symbol:"), header), 1, 0);
    hg->addWidget(lblSymbol, 1, 1);
    hg->addWidget(edtTresc, 2, 0, 1, 2);
    hg->addWidget(lblZrodlo, 3, 0, Qt::AlignTop);
    hg->addWidget(lblZrodloTekst, 3, 1);
    hg->setColumnStretch(1, 1);
    layout->addWidget(header);

    auto* line = new QGroupBox(ClientArea());
    // The group and its grid are kept as members so that descendants can add their own controls
    // through LineGroup and LineLayout.
    m_lineGroup = line;
    m_lineGrid = new QGridLayout(line);
    edtIlosc = new TDecimalEdit(3, 12, line);
    edtIlosc->setObjectName(QStringLiteral("edtIlosc"));
    actIloscMax = new QAction(QStringLiteral("…"), edtIlosc);
    actIloscMax->setToolTip(QStringLiteral("Cała dostępna ilość"));
    edtIlosc->addAction(actIloscMax, QLineEdit::TrailingPosition);
    // AvailableQuantity is read at the click, so the value the caller sets after construction is
    // the one used.
    connect(actIloscMax, &QAction::triggered, this, [this] { edtIlosc->setValue(AvailableQuantity); });
    cmbJednostka = new QComboBox(line);
    lblCenaNetto = itemCaption(QStringLiteral("Cena netto:"), line);
    edtCenaNetto = new TDecimalEdit(2, 14, line);
    edtCenaNetto->setObjectName(QStringLiteral("edtCenaNetto"));
    lblCenaBrutto = itemCaption(QStringLiteral("Cena brutto:"), line);
    edtCenaBrutto = new TDecimalEdit(2, 14, line);
    edtCenaBrutto->setObjectName(QStringLiteral("edtCenaBrutto"));
    lblVat = itemCaption(QStringLiteral("VAT:"), line);
    cmbVat = new QComboBox(line);
    cmbVat->setObjectName(QStringLiteral("cmbVat"));
    lblRabat = itemCaption(QStringLiteral("Rabat:"), line);
    cmbRabat = new QComboBox(line);
    lblRabatUwaga = itemCaption(QStringLiteral("(uwzględnia rabat kontrahenta)"), line);
    chkZapamietajVat = new QCheckBox(QStringLiteral("Zapamiętaj VAT dla nast. pozycji"), line);
    m_lineGrid->addWidget(itemCaption(QStringLiteral("Ilość:"), line), 0, 0);
    m_lineGrid->addWidget(edtIlosc, 0, 1);
    m_lineGrid->addWidget(cmbJednostka, 0, 2);
    // Column 2 of this row is left empty here; the receipt variant puts its last-purchase-price
    // button there.
    m_lineGrid->addWidget(lblCenaNetto, 1, 0);
    m_lineGrid->addWidget(edtCenaNetto, 1, 1);
    m_lineGrid->addWidget(lblCenaBrutto, 2, 0);
    m_lineGrid->addWidget(edtCenaBrutto, 2, 1);
    m_lineGrid->addWidget(lblVat, 3, 0);
    m_lineGrid->addWidget(cmbVat, 3, 1);
    m_lineGrid->addWidget(lblRabat, 4, 0);
    m_lineGrid->addWidget(cmbRabat, 4, 1);
    m_lineGrid->addWidget(lblRabatUwaga, 4, 2);
    m_lineGrid->addWidget(chkZapamietajVat, 5, 0, 1, 3);
    layout->addWidget(line);

    grpCeny = new QGroupBox(QStringLiteral("CENY SPRZEDAŻY"), ClientArea());
    auto* pg = new QGridLayout(grpCeny);
    lblCena = new QLabel(grpCeny);
    lblCenaMin = new QLabel(grpCeny);
    lblCenaMax = new QLabel(grpCeny);
    lblCenaSpecjalna = new QLabel(grpCeny);
    lblCenaOstatnia = new QLabel(grpCeny);
    const QList<QPair<QString, QLabel*>> prices = {{QStringLiteral("Cena:"), lblCena},
                                                   {QStringLiteral("Min.:"), lblCenaMin},
                                                   {QStringLiteral("Max.:"), lblCenaMax},
                                                   {QStringLiteral("Specjalna:"), lblCenaSpecjalna},
                                                   {QStringLiteral("Ostatnia:"), lblCenaOstatnia}};
    for (int i = 0; i < prices.size(); ++i) {
        pg->addWidget(itemCaption(prices[i].first, grpCeny), i, 0);
        pg->addWidget(prices[i].second, i, 1);
    }
    // Nested in the price group, so hiding grpCeny also takes the history buttons off the screen.
    grpHistoria = new QGroupBox(QStringLiteral("HISTORIA"), grpCeny);
    auto* hl = new QHBoxLayout(grpHistoria);
    btnHistoriaSprzedazy = new QPushButton(QStringLiteral("Sprzedaży"), grpHistoria);
    btnHistoriaZakupu = new QPushButton(QStringLiteral("Zakupu"), grpHistoria);
    btnHistoriaSprzedazy->setFlat(true);
    btnHistoriaZakupu->setFlat(true);
    hl->addWidget(btnHistoriaSprzedazy);
    hl->addWidget(btnHistoriaZakupu);
    // The five prices fill rows 0 to 4, so the list size gives row 5, the first free one.
    pg->addWidget(grpHistoria, int(prices.size()), 0, 1, 2);
    connect(btnHistoriaSprzedazy, &QPushButton::clicked, this, [this] { ShowTowarSprzedazForm(HistoryGoodsId, this); });
    connect(btnHistoriaZakupu, &QPushButton::clicked, this, [this] { ShowTowarZakupForm(HistoryGoodsId, this); });
    layout->addWidget(grpCeny);
    layout->addStretch(1);
}

void TEditTowarDoFakturyPozycjaForm::SetGoods(const QString& Name, const QString& Symbol)
{
    lblTowarNazwa->setText(Name);
    lblSymbol->setText(Symbol);
}

void TEditTowarDoFakturyPozycjaForm::SetRememberVat(bool Value) { chkZapamietajVat->setChecked(Value); }

// Can be called again for another row: the coupling to the previous row is dropped before the
// binding moves, and the next FormShow creates a new one. The lookup lists are filled before their
// combos are bound, since an empty combo would have no entry to select.
void TEditTowarDoFakturyPozycjaForm::Bind(Query& Line)
{
    m_coupling.reset();
    m_binding.attach(Line);
    auto& c = Line.connection();
    FillLookup(cmbJednostka, c, QStringLiteral("SELECT ID, NAZWA FROM JEDNOSTKAMIARY ORDER BY NAZWA, ID"));
    FillLookup(cmbVat, c, QStringLiteral("SELECT ID, NAZWA FROM VAT ORDER BY NAZWA, ID"));
    // Discounts by rate, each with its percent beside a name that is not
    // the percent already.
    FillLookup(cmbRabat, c, QStringLiteral(
        "SELECT ID, CASE WHEN COALESCE(NAZWA, '') = RABATC THEN RABATC "
        "ELSE TRIM(COALESCE(NAZWA, '') || ' ' || COALESCE(RABATC, '')) END "
        "FROM (SELECT ID, NAZWA, RABAT, CAST(CAST(RABAT AS NUMERIC(16, 2)) || '%' AS VARCHAR(50)) AS RABATC FROM RABAT) R "
        "ORDER BY RABAT, ID"));
    // bind's result decides visibility: false hides the editor together with its caption, when one
    // is passed.
    const auto show = [](QWidget* Editor, bool Bound, QWidget* Label = nullptr) {
        Editor->setVisible(Bound);
        if (Label)
            Label->setVisible(Bound);
    };
    show(edtIlosc, m_binding.bind(edtIlosc, QStringLiteral("ILOSC")));
    show(cmbJednostka, m_binding.bind(cmbJednostka, QStringLiteral("X_JEDNOSTKAMIARY")));
    show(edtCenaNetto, m_binding.bind(edtCenaNetto, QStringLiteral("CENANETTO")), lblCenaNetto);
    show(edtCenaBrutto, m_binding.bind(edtCenaBrutto, QStringLiteral("CENABRUTTO")), lblCenaBrutto);
    const bool vat = m_binding.bind(cmbVat, QStringLiteral("X_VAT"));
    show(cmbVat, vat, lblVat);
    // Remembering a rate makes sense only where the line has one, so the tick box follows the VAT
    // field.
    chkZapamietajVat->setVisible(vat);
    const bool discount = m_binding.bind(cmbRabat, QStringLiteral("X_RABAT"));
    show(cmbRabat, discount, lblRabat);
    lblRabatUwaga->setVisible(discount);
    // The result is not used for visibility, because FormShow shows this editor by its content and
    // not by the presence of the field.
    m_binding.bind(edtTresc, QStringLiteral("TRESC"));
}

// Tests isHidden and not isVisible, so the answer depends on whether the combo itself was hidden
// and not on whether the window is on screen yet. The issue variant hides the combo when it shows
// no prices, which makes this false.
bool TEditTowarDoFakturyPozycjaForm::VatShown() const { return m_binding.hasField(QStringLiteral("X_VAT")) && !cmbVat->isHidden(); }

// Copies the caller's public fields into the controls, so they must be set before the form is
// shown.
void TEditTowarDoFakturyPozycjaForm::FormShow()
{
    TBaseModalForm::FormShow();
    // A line with its own text shows it for editing under the caption "Nazwa:"; otherwise the
    // caption is "Towar:" and the text box stays away.
    const bool text = !m_binding.value(QStringLiteral("TRESC")).toString().isEmpty();
    edtTresc->setVisible(text);
    lblTowar->setText(text ? QStringLiteral("Nazwa:") : QStringLiteral("Towar:"));
    lblZrodloTekst->setText(LotText);
    lblZrodlo->setVisible(!HideLotSource);
    lblZrodloTekst->setVisible(!HideLotSource);
    lblCena->setText(SuggestedPriceText);
    lblCenaMin->setText(MinPriceText);
    lblCenaMax->setText(MaxPriceText);
    lblCenaSpecjalna->setText(SpecialPriceText);
    lblCenaOstatnia->setText(LastSalePriceText);
    grpHistoria->setVisible(HistoryGoodsId > 0);
    // Exactly one of the two prices accepts typing: gross when GrossPrices is set, net otherwise.
    edtCenaNetto->setEnabled(!GrossPrices);
    edtCenaBrutto->setEnabled(GrossPrices);
    // In FIFO mode the batch is not the user's to choose, so there is no
    // "take all of it" button.
    if (!MirtValues.ZKART)
        edtIlosc->removeAction(actIloscMax);
    else if (!edtIlosc->actions().contains(actIloscMax))
        edtIlosc->addAction(actIloscMax, QLineEdit::TrailingPosition);

    if (!m_binding.attached())
        return;
    // Showing the form again for the same row keeps the existing coupling. GrossPrices is handed
    // over at this moment, so changing it later does not reach a coupling already made.
    if (!m_coupling)
        m_coupling = CoupleLinePrices(m_binding, GrossPrices, this);
}

void TEditTowarDoFakturyPozycjaForm::focusFor(TItemOkFocus Focus)
{
    if (Focus == TItemOkFocus::Vat)
        cmbVat->setFocus();
    else
        edtIlosc->setFocus();
}

// The modal result is cleared first and becomes mrOk only on the last line, so each early return
// leaves the dialog open.
void TEditTowarDoFakturyPozycjaForm::btnOKClick()
{
    SetModalResult(mrNone);
    if (!BeforeItemChecks())
        return;
    TItemOkInput in;
    in.Kind = Kind();
    // An empty field is passed on as a missing quantity and not as zero; CheckItemOk receives the
    // difference.
    in.Quantity = edtIlosc->value();
    in.VatVisible = VatShown();
    // A combo with nothing selected has index -1.
    in.VatEmpty = cmbVat->currentIndex() < 0;
    in.Available = AvailableQuantity;
    in.NegativeStock = MirtValues.B_BRAKIMAGAZYNOWE;
    const TItemOkResult r = CheckItemOk(in, this);
    if (!r.Accepted) {
        focusFor(r.Focus);
        return;
    }
    // Runs after the common check because a descendant may write to the database here; a line
    // refused earlier must not have changed the sale price.
    if (!AfterItemChecks())
        return;
    // Set anew on every accepted OK, so an unticked box or a hidden VAT combo resets it to 0.
    RememberedVatId = chkZapamietajVat->isChecked() && in.VatVisible ? cmbVat->currentData().toInt() : 0;
    SetModalResult(mrOk);
}

// ---- goods-issue line

TEditTowarDoWZPozycjaForm::TEditTowarDoWZPozycjaForm(QWidget* Owner, kel::db::Connection* Connection)
    : TEditTowarDoFakturyPozycjaForm(Owner, Connection)
{
    setObjectName(QStringLiteral("EditTowarDoWZPozycjaForm"));
    setWindowTitle(QStringLiteral("Pozycja wydania towaru"));
    // Checks the limit as soon as the user leaves the field or presses Enter; BeforeItemChecks
    // repeats the check on OK.
    connect(edtIlosc, &QLineEdit::editingFinished, this, [this] {
        if (!quantityWithinLot())
            edtIlosc->setFocus();
    });
}

QString TEditTowarDoWZPozycjaForm::LotLimitText()
{
    return QStringLiteral("Ilość nie może być większa\r\nod aktualnego stanu magazynowego");
}

// With a LotQuantity of 5 and 8 typed, the message appears, the field becomes 5 and the result is
// false. The refused OK thus leaves the corrected value on view, and the next OK passes. An empty
// field counts as 0 for this comparison.
bool TEditTowarDoWZPozycjaForm::quantityWithinLot()
{
    if (!LimitToLot)
        return true;
    const Decimal q = edtIlosc->value().value_or(Decimal());
    if (q <= LotQuantity)
        return true;
    ShowError(LotLimitText(), this);
    // The value is refused: the line keeps what the batch allows at most.
    edtIlosc->setValue(LotQuantity);
    return false;
}

void TEditTowarDoWZPozycjaForm::FormShow()
{
    TEditTowarDoFakturyPozycjaForm::FormShow();
    if (ShowPrices)
        return;
    // Bind may have made these visible because the row has the fields, so they are hidden here,
    // after it. Hiding cmbVat also turns VatShown false, and the common check is then told that no
    // VAT is on display.
    for (QWidget* w : {static_cast<QWidget*>(lblVat), static_cast<QWidget*>(cmbVat), static_cast<QWidget*>(lblRabat),
                       static_cast<QWidget*>(cmbRabat), static_cast<QWidget*>(chkZapamietajVat),
                       static_cast<QWidget*>(lblCenaNetto), static_cast<QWidget*>(edtCenaNetto),
                       static_cast<QWidget*>(lblCenaBrutto), static_cast<QWidget*>(edtCenaBrutto),
                       static_cast<QWidget*>(lblRabatUwaga), static_cast<QWidget*>(grpCeny)})
        w->hide();
    adjustSize();
}

bool TEditTowarDoWZPozycjaForm::BeforeItemChecks() { return quantityWithinLot(); }

// ---- goods-receipt line

TEditTowarDoPZPozycjaForm::TEditTowarDoPZPozycjaForm(QWidget* Owner, kel::db::Connection* Connection)
    : TEditTowarDoFakturyPozycjaForm(Owner, Connection)
{
    setObjectName(QStringLiteral("EditTowarDoPZPozycjaForm"));
    setWindowTitle(QStringLiteral("Pozycja przyjęcia towaru"));
    btnCenaOstatniegoZakupu = new QPushButton(QStringLiteral("<- Cena ostatniego zakupu"), LineGroup());
    // Takes the cell beside the net price that the base form left empty.
    LineLayout()->addWidget(btnCenaOstatniegoZakupu, 1, 2);
    connect(btnCenaOstatniegoZakupu, &QPushButton::clicked, this, &TEditTowarDoPZPozycjaForm::TakeLastPurchasePrice);
    // The unit follows the net price when tabbing.
    setTabOrder(edtCenaNetto, cmbJednostka);
    // The base form uses rows 0 to 5, so the expiry date goes into row 6; asking the grid keeps
    // this right if rows are added above.
    const int row = LineLayout()->rowCount();
    lblDataWaznosci = new QLabel(QStringLiteral("Data ważności:"), LineGroup());
    edtDataWaznosci = new QDateEdit(LineGroup());
    edtDataWaznosci->setObjectName(QStringLiteral("edtDataWaznosci"));
    edtDataWaznosci->setCalendarPopup(true);
    edtDataWaznosci->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edtDataWaznosci->setMinimumDate(QDate(1900, 1, 1));
    lblDataWaznosci->setBuddy(edtDataWaznosci);
    LineLayout()->addWidget(lblDataWaznosci, row, 0);
    LineLayout()->addWidget(edtDataWaznosci, row, 1);

    grpCenaSprzedazy = new TSalePriceSection(ClientArea());
    // These three point at the section's own controls and give the form's users direct access; the
    // section remains their parent.
    chkZmienCene = grpCenaSprzedazy->chkZmienCene;
    edtNarzut = grpCenaSprzedazy->edtNarzut;
    edtNowaCena = grpCenaSprzedazy->edtNowaCena;
    // A callback and not a copied value, so each recalculation uses the net price in the editor at
    // that time.
    grpCenaSprzedazy->NetPrice = [this] { return edtCenaNetto->value(); };
    // Index 2 places the section after the line group and pushes grpCeny down. The cast depends on
    // build having installed a QVBoxLayout.
    static_cast<QVBoxLayout*>(ClientArea()->layout())->insertWidget(2, grpCenaSprzedazy);
}

void TEditTowarDoPZPozycjaForm::FormShow()
{
    TEditTowarDoFakturyPozycjaForm::FormShow();
    grpCeny->hide();
    // The date is bound here because the base Bind does not know this editor. Nothing is bound
    // when the date is not wanted or no row is attached, and a row without DATA_WAZNOSCI hides the
    // editor.
    const bool expiry = !NoExpiryDate && Binding().attached() && Binding().bind(edtDataWaznosci, QStringLiteral("DATA_WAZNOSCI"));
    lblDataWaznosci->setVisible(expiry);
    edtDataWaznosci->setVisible(expiry);
    // The answer is kept for AfterItemChecks, so a user who does not see the section cannot write
    // a sale price through it.
    m_mayEditPrices = !NoPrice && HasRight(CurrentUserId, Right::EditPriceLists, false);
    grpCenaSprzedazy->setVisible(m_mayEditPrices);
    if (NoPrice) {
        edtCenaNetto->hide();
        lblCenaNetto->hide();
        btnCenaOstatniegoZakupu->hide();
    }
    adjustSize();
}

void TEditTowarDoPZPozycjaForm::TakeLastPurchasePrice()
{
    if (!Binding().attached())
        return;
    std::optional<Decimal> price;
    try {
        price = LastPurchasePricePln(Binding().row()->connection(), GoodsId);
    } catch (const DbError& e) {
        ShowError(e.message(), this);
        return;
    }
    // The price goes into the row's field through the binding. Goods without a known purchase
    // price leave the line as it was.
    if (price)
        Binding().setValue(QStringLiteral("CENANETTO"), price->toString(2));
}

// Uses the row's own connection, which puts the price change in the same transaction as the line.
// A failed write returns false and keeps the editor open.
bool TEditTowarDoPZPozycjaForm::AfterItemChecks()
{
    if (!m_mayEditPrices || !Binding().attached())
        return true;
    return grpCenaSprzedazy->Apply(Binding().row()->connection(), GoodsId, this);
}

// ---- sale-price section

TSalePriceSection::TSalePriceSection(QWidget* Parent) : QGroupBox(Parent)
{
    auto* g = new QGridLayout(this);
    chkZmienCene = new QCheckBox(QStringLiteral("Zmień cenę sprzedaży"), this);
    edtNarzut = new TDecimalEdit(2, 6, this);
    edtNarzut->setObjectName(QStringLiteral("edtNarzut"));
    edtNowaCena = new TDecimalEdit(2, 14, this);
    edtNowaCena->setObjectName(QStringLiteral("edtNowaCena"));
    g->addWidget(chkZmienCene, 0, 0, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Nowa cena sprzedaży przez narzut do ceny zakupu:"), this), 1, 0);
    g->addWidget(edtNarzut, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("%"), this), 1, 2);
    g->addWidget(new QLabel(QStringLiteral("lub ustawiając wartość:"), this), 2, 0);
    g->addWidget(edtNowaCena, 2, 1);
    // The link runs one way: changing the markup replaces the new price, while typing a price
    // leaves the markup alone.
    connect(edtNarzut, &TDecimalEdit::valueChanged, this, &TSalePriceSection::Recompute);
    connect(chkZmienCene, &QCheckBox::toggled, this, &TSalePriceSection::toggled);
    // The signal fires only on a change, so the initial unticked state is applied by hand.
    toggled();
}

void TSalePriceSection::toggled()
{
    edtNarzut->setEnabled(chkZmienCene->isChecked());
    edtNowaCena->setEnabled(chkZmienCene->isChecked());
}

// Without a markup or a NetPrice source a typed price stays untouched. An empty net price counts
// as 0 and gives a new price of 0, which Apply does not write.
void TSalePriceSection::Recompute()
{
    const auto markup = edtNarzut->value();
    if (!markup || !NetPrice)
        return;
    edtNowaCena->setValue(PriceWithMarkup(NetPrice().value_or(Decimal()), *markup));
}

bool TSalePriceSection::Apply(kel::db::Connection& C, int GoodsId, QWidget* Owner)
{
    // An empty price becomes 0 and is treated like an unticked box: there is nothing to write, and
    // true lets the OK go on.
    const Decimal price = edtNowaCena->value().value_or(Decimal());
    if (!chkZmienCene->isChecked() || price <= Decimal())
        return true;
    DbError error{QString()};
    bool ok = true;
    // The savepoint confines a failed update, so the document's earlier work in the transaction
    // can survive it. Outside a transaction the update runs directly and its exception is caught;
    // both paths fill the same error for one message.
    if (C.inTransaction()) {
        ok = RunUnderSavepoint(C, [&] { SetGoodsSalePrice(C, GoodsId, price); }, &error);
    } else {
        try {
            SetGoodsSalePrice(C, GoodsId, price);
        } catch (const DbError& e) {
            error = e;
            ok = false;
        }
    }
    if (!ok)
        ShowError(QStringLiteral("Nie udało się zmienić ceny sprzedaży towaru:\r\n%1").arg(error.message()), Owner);
    return ok;
}

namespace kel::lines {

std::optional<Decimal> LastPurchasePricePln(kel::db::Connection& C, int GoodsId)
{
    // NULLS LAST keeps undated invoices from being taken as the newest, and the two ids settle
    // ties on the same date. A price of 10.00 at a rate of 4.2512 gives 42.512, returned as 42.51.
    Query q(C, QStringLiteral("SELECT P.CENANETTO * COALESCE(F.KURSWALUTY, 1) AS CENA FROM FZ_X_POZYCJA P "
                              "JOIN FZ F ON F.ID = P.X_FZ WHERE P.X_TOWAR = :T "
                              "ORDER BY F.DATA DESC NULLS LAST, F.ID DESC, P.ID DESC LIMIT 1"));
    q.setParam(QStringLiteral("T"), GoodsId);
    q.open();
    // Only the newest line is looked at: if its price is null the result is empty, with no search
    // through older purchases.
    if (q.isEmpty() || q.field(0).isNull())
        return std::nullopt;
    return q.field(0).asDecimal().round(2);
}

Decimal PriceWithMarkup(const Decimal& Net, const Decimal& MarkupPercent)
{
    // Multiplies first and divides once to two places, so rounding happens a single time: 40.00
    // with 12.5 percent is 40 × 112.5 = 4500, then 45.00.
    return (Net * (Decimal(100) + MarkupPercent)).divided(Decimal(100), 2);
}

void SetGoodsSalePrice(kel::db::Connection& C, int GoodsId, const Decimal& Price)
{
    Query q(C, QStringLiteral("UPDATE TOWAR SET CENA = CAST(:CENA AS numeric) WHERE ID = :TOWAR_ID"));
    // The price is sent as text with two decimals and cast to numeric in the statement, which
    // avoids a binary floating-point value on the way.
    q.setParam(QStringLiteral("CENA"), Price.toString(2));
    q.setParam(QStringLiteral("TOWAR_ID"), GoodsId);
    q.exec();
}

}  // namespace kel::lines
