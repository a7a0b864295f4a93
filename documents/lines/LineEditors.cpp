/*
 * Builds the dialogs in which one document line is edited: bound lines for purchases, orders and
 * offers, correction lines, and warehouse move lines. Bound forms write into the caller's row
 * through a TLineBinding while the user types, so the caller calls Bind before showing them.
 * Correction and move forms hold their values in their own editors, filled by setters or members
 * beforehand and read back through getters after OK. FormShow runs the base version first and then
 * loads prices, rates and rights; btnOKClick sets the modal result and so decides whether the
 * dialog closes.
 */
#include "documents/lines/LineEditors.h"
#include "documents/lines/LineChecks.h"

#include "core/Login.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtUtils.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "ui/DecimalEdit.h"
#include "ui/MirtDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using kel::Decimal;
using kel::db::DbError;
using kel::db::Query;
using namespace kel::lines;

namespace {

QLabel* caption(const QString& Text, QWidget* Parent) { return new QLabel(Text, Parent); }

// An empty symbol gives an empty text, which as a tooltip clears the hint.
QString currencyHint(const QString& Symbol) { return Symbol.isEmpty() ? QString() : QStringLiteral("Waluta: ") + Symbol; }

QString money(const Decimal& Value)
{
    QString t = Value.toString(2);
    t.replace(QLatin1Char('.'), QLatin1Char(','));
    return t;
}

}  // namespace

namespace kel::lines {

// The smallest of the three limits wins: quantity 5, available 3 and 10 listed numbers give 3
// ticks. Negative amounts count as 0, so the result is never below 0 nor above Listed.
int SerialTicksForQuantity(const Decimal& Quantity, const Decimal& Available, int Listed)
{
    const auto whole = [](const Decimal& v) { return qMax<qint64>(0, v.round(0).toString(0).toLongLong()); };
    return int(std::min<qint64>({whole(Quantity), whole(Available), qint64(qMax(0, Listed))}));
}

}  // namespace kel::lines

// ---- bound lines

TBoundLineForm::TBoundLineForm(QWidget* Owner, kel::db::Connection* Connection)
    : TBaseModalForm(Owner, Connection), m_binding(this)
{
    // Only builds the widgets; the combos stay empty and nothing reaches a row until Bind.
    auto* layout = new QVBoxLayout(ClientArea());
    auto* header = new QGroupBox(ClientArea());
    auto* hg = new QGridLayout(header);
    lblTowar = caption(QStringLiteral("Towar:"), header);
    lblTowarNazwa = new QLabel(header);
    lblTowarNazwa->setWordWrap(true);
    lblSymbol = new QLabel(header);
    edtTresc = new QPlainTextEdit(header);
    edtTresc->setMaximumHeight(60);
    // Hidden until FormShow finds a text in the bound TRESC field.
    edtTresc->hide();
    hg->addWidget(lblTowar, 0, 0);
    hg->addWidget(lblTowarNazwa, 0, 1);
    hg->addWidget(caption(QStringLiteral("Symbol:"), header), 1, 0);
    hg->addWidget(lblSymbol, 1, 1);
    hg->addWidget(edtTresc, 2, 0, 1, 2);
    hg->setColumnStretch(1, 1);
    layout->addWidget(header);

    auto* line = new QGroupBox(ClientArea());
    auto* g = new QGridLayout(line);
    edtIlosc = new TDecimalEdit(3, 12, line);
    edtIlosc->setObjectName(QStringLiteral("edtIlosc"));
    cmbJednostka = new QComboBox(line);
    edtCenaNetto = new TDecimalEdit(2, 14, line);
    edtCenaNetto->setObjectName(QStringLiteral("edtCenaNetto"));
    edtCenaBrutto = new TDecimalEdit(2, 14, line);
    edtCenaBrutto->setObjectName(QStringLiteral("edtCenaBrutto"));
    cmbVat = new QComboBox(line);
    cmbRabat = new QComboBox(line);
    edtUwagi = new QPlainTextEdit(line);
    edtUwagi->setMaximumHeight(48);
    chkZapamietajVat = new QCheckBox(QStringLiteral("Zapamiętaj VAT dla nast. pozycji"), line);
    const QList<QPair<QString, QWidget*>> rows = {{QStringLiteral("Ilość:"), edtIlosc},
                                                  {QStringLiteral("Cena netto:"), edtCenaNetto},
                                                  {QStringLiteral("Cena brutto:"), edtCenaBrutto},
                                                  {QStringLiteral("VAT:"), cmbVat},
                                                  {QStringLiteral("Rabat:"), cmbRabat},
                                                  {QStringLiteral("Uwagi:"), edtUwagi}};
    for (int i = 0; i < rows.size(); ++i) {
        auto* l = caption(rows[i].first, line);
        // The buddy link does more than serve keyboard shortcuts: Bind finds the caption to hide
        // through it. A row added without it would leave its caption standing when the field is
        // absent.
        l->setBuddy(rows[i].second);
        g->addWidget(l, i, 0);
        // The notes, row 5, also take the column that holds the unit combo in row 0.
        g->addWidget(rows[i].second, i, 1, 1, i == 5 ? 2 : 1);
    }
    g->addWidget(cmbJednostka, 0, 2);
    g->addWidget(chkZapamietajVat, int(rows.size()), 0, 1, 3);
    layout->addWidget(line);
    m_extra = new QGridLayout;
    layout->addLayout(m_extra);
    layout->addStretch(1);
    // A price typed by hand is in the document's currency.
    connect(edtCenaNetto, &QLineEdit::textEdited, this, &TBoundLineForm::clearHints);
    connect(edtCenaBrutto, &QLineEdit::textEdited, this, &TBoundLineForm::clearHints);
}

TBoundLineForm::~TBoundLineForm()
{
    // The coupling goes first because its accessors refer to m_binding. Detaching then returns the
    // row's own listener, since the row lives on after the dialog.
    m_coupling.reset();
    m_binding.detach();
}

void TBoundLineForm::SetGoods(const QString& Name, const QString& Symbol)
{
    lblTowarNazwa->setText(Name);
    lblSymbol->setText(Symbol);
}

void TBoundLineForm::Bind(Query& Line)
{
    // Dropping the old coupling makes its handlers do nothing and lets FormShow build a new one
    // for this row, as it does so only when none exists.
    m_coupling.reset();
    m_binding.attach(Line);
    auto& c = Line.connection();
    // The combos are filled before they are bound, because binding selects the row's id among the
    // items; in an empty combo no id would be found. A DbError from these queries passes to the
    // caller.
    FillLookup(cmbJednostka, c, kel::lines::UnitsLookupSql());
    FillLookup(cmbVat, c, kel::lines::VatRatesLookupSql());
    FillLookup(cmbRabat, c, kel::lines::DiscountsLookupSql());
    // Hides an editor, together with its caption, when the row has no such field. One form thus
    // serves rows with different sets of fields.
    const auto show = [](QWidget* Editor, bool Bound) {
        Editor->setVisible(Bound);
        // The caption goes with its editor.
        for (auto* l : Editor->parentWidget()->findChildren<QLabel*>())
            if (l->buddy() == Editor)
                l->setVisible(Bound);
    };
    show(edtIlosc, m_binding.bind(edtIlosc, QStringLiteral("ILOSC")));
    show(cmbJednostka, m_binding.bind(cmbJednostka, QStringLiteral("X_JEDNOSTKAMIARY")));
    show(edtCenaNetto, m_binding.bind(edtCenaNetto, QStringLiteral("CENANETTO")));
    show(edtCenaBrutto, m_binding.bind(edtCenaBrutto, QStringLiteral("CENABRUTTO")));
    const bool vat = m_binding.bind(cmbVat, QStringLiteral("X_VAT"));
    show(cmbVat, vat);
    // Remembering the rate makes sense only where the line has one.
    chkZapamietajVat->setVisible(vat);
    show(cmbRabat, m_binding.bind(cmbRabat, QStringLiteral("X_RABAT")));
    show(edtUwagi, m_binding.bind(edtUwagi, QStringLiteral("UWAGI")));
    // The result isn't used: whether this editor shows depends on its text, which FormShow checks.
    m_binding.bind(edtTresc, QStringLiteral("TRESC"));
}

void TBoundLineForm::FormShow()
{
    TBaseModalForm::FormShow();
    // A line with its own text is shown as a free-text item, with the text editable and the
    // caption changed to match; an empty text leaves the ordinary goods header.
    const bool text = !m_binding.value(QStringLiteral("TRESC")).toString().isEmpty();
    edtTresc->setVisible(text);
    lblTowar->setText(text ? QStringLiteral("Nazwa:") : QStringLiteral("Towar:"));
    // Only the price the document counts in can be typed; the other one follows through the
    // coupling.
    edtCenaNetto->setEnabled(!GrossPrices);
    edtCenaBrutto->setEnabled(GrossPrices);
    // The coupling is made here and not in Bind, so GrossPrices may still be set between Bind and
    // showing the dialog. Showing it again keeps the existing coupling.
    if (m_binding.attached() && !m_coupling)
        m_coupling = CoupleLinePrices(m_binding, GrossPrices, this);
}

// Connected to textEdited, which Qt emits when the user edits and not when the program sets the
// text.
void TBoundLineForm::clearHints()
{
    edtCenaNetto->setToolTip(QString());
    edtCenaBrutto->setToolTip(QString());
}

// Writes the net price even in a gross-price document; the binding's handler for CENANETTO then
// passes the change to the coupling.
void TBoundLineForm::TakeNetPrice(const Decimal& Price)
{
    m_binding.setValue(QStringLiteral("CENANETTO"), Price.toString(2));
}

// Writes to the price the document counts in, so Price must be of that same kind. With GrossPrices
// set, 12.5 goes into CENABRUTTO as "12.50". Both editors get the currency hint, since the amount
// may come from a price in another currency.
void TBoundLineForm::TakePrice(const Decimal& Price, const QString& CurrencySymbol)
{
    m_binding.setValue(GrossPrices ? QStringLiteral("CENABRUTTO") : QStringLiteral("CENANETTO"), Price.toString(2));
    edtCenaNetto->setToolTip(currencyHint(CurrencySymbol));
    edtCenaBrutto->setToolTip(currencyHint(CurrencySymbol));
}

// ---- purchase invoice line

TEditTowarDoFZPozycjaForm::TEditTowarDoFZPozycjaForm(QWidget* Owner, kel::db::Connection* Connection)
    : TBoundLineForm(Owner, Connection)
{
    setObjectName(QStringLiteral("EditTowarDoFZPozycjaForm"));
    setWindowTitle(QStringLiteral("Pozycja faktury zakupu"));
    // OK must not close the dialog by itself; btnOKClick sets the result once its checks have
    // passed.
    SetOkModalResult(mrNone);
    lblOstatniaCenaZakupu = new QLabel(ClientArea());
    ExtraLayout()->addWidget(caption(QStringLiteral("Ostatnia cena zakupu:"), ClientArea()), 0, 0);
    ExtraLayout()->addWidget(lblOstatniaCenaZakupu, 0, 1);
    lblStan = new QLabel(ClientArea());
    lblStan->setObjectName(QStringLiteral("lblStan"));
    ExtraLayout()->addWidget(caption(QStringLiteral("Stan magazynowy:"), ClientArea()), 1, 0);
    ExtraLayout()->addWidget(lblStan, 1, 1);
    auto* expiry = caption(QStringLiteral("Data ważności:"), ClientArea());
    edtDataWaznosci = new QDateEdit(ClientArea());
    edtDataWaznosci->setObjectName(QStringLiteral("edtDataWaznosci"));
    edtDataWaznosci->setCalendarPopup(true);
    edtDataWaznosci->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // The binding treats the minimum date as no date, so 1900-01-01 shows blank and is stored as
    // null.
    edtDataWaznosci->setMinimumDate(QDate(1900, 1, 1));
    expiry->setBuddy(edtDataWaznosci);
    ExtraLayout()->addWidget(expiry, 2, 0);
    ExtraLayout()->addWidget(edtDataWaznosci, 2, 1);
    auto* prices = caption(QStringLiteral("Ceny zakupu od dostawcy:"), ClientArea());
    lstCenyDostawcy = new QListWidget(ClientArea());
    lstCenyDostawcy->setObjectName(QStringLiteral("lstCenyDostawcy"));
    lstCenyDostawcy->setMaximumHeight(64);
    prices->setBuddy(lstCenyDostawcy);
    ExtraLayout()->addWidget(prices, 3, 0);
    ExtraLayout()->addWidget(lstCenyDostawcy, 3, 1);
    grpCenaSprzedazy = new TSalePriceSection(ClientArea());
    // A callback rather than a copied value, so the section reads the purchase price as it stands
    // at the moment it computes.
    grpCenaSprzedazy->NetPrice = [this] { return edtCenaNetto->value(); };
    ExtraLayout()->addWidget(grpCenaSprzedazy, 4, 0, 1, 2);
    // The new sale price follows the purchase price as well as the markup.
    connect(edtCenaNetto, &TDecimalEdit::valueChanged, grpCenaSprzedazy, &TSalePriceSection::Recompute);
}

void TEditTowarDoFZPozycjaForm::FormShow()
{
    TBoundLineForm::FormShow();
    // A failed query is reported and the dialog still opens, because the last price is only
    // information.
    try {
        const auto last = LastPurchaseOfGoods(QueryConnection(), GoodsId);
        // With no earlier purchase the label is cleared.
        lblOstatniaCenaZakupu->setText(last ? money(last->NetPrice) + QLatin1Char(' ') + last->CurrencySymbol : QString());
    } catch (const DbError& e) {
        ShowError(e.message(), this);
    }
    // Kept in a member because btnOKClick needs the same answer: without the right the sale price
    // section is hidden and must not be applied.
    m_mayEditPrices = HasRight(CurrentUserId, Right::EditPriceLists, false);
    grpCenaSprzedazy->setVisible(m_mayEditPrices);
    lblStan->setText(StockText);
    // Shows or hides an editor along with the caption whose buddy it is.
    const auto show = [](QWidget* Editor, bool Shown) {
        Editor->setVisible(Shown);
        for (auto* l : Editor->parentWidget()->findChildren<QLabel*>())
            if (l->buddy() == Editor)
                l->setVisible(Shown);
    };
    // The expiry date belongs to this form alone, so it is bound here and not in the shared Bind.
    // A row without DATA_WAZNOSCI, or no row at all, hides the editor and its caption.
    show(edtDataWaznosci, Binding().attached() && Binding().bind(edtDataWaznosci, QStringLiteral("DATA_WAZNOSCI")));
    lstCenyDostawcy->clear();
    lstCenyDostawcy->addItems(SupplierPrices);
    show(lstCenyDostawcy, !SupplierPrices.isEmpty());
}

void TEditTowarDoFZPozycjaForm::btnOKClick()
{
    // Each early return below leaves this result standing and so keeps the dialog open.
    SetModalResult(mrNone);
    // Only an empty editor is refused here; a typed 0 counts as a value.
    if (!edtIlosc->value()) {
        ShowInfo(QStringLiteral("Proszę wprowadzić ilość towaru"), this);
        edtIlosc->setFocus();
        return;
    }
    // isHidden tells whether the combo itself was hidden by Bind, so a row without X_VAT isn't
    // asked for a rate.
    if (!cmbVat->isHidden() && cmbVat->currentIndex() < 0) {
        ShowInfo(QStringLiteral("Proszę wprowadzić stawkę VAT dla towaru"), this);
        cmbVat->setFocus();
        return;
    }
    // The goods' sale price changes only for a line that will be taken.
    if (m_mayEditPrices && Binding().attached()
        && !grpCenaSprzedazy->Apply(Binding().row()->connection(), GoodsId, this))
        return;
    // Set only after all checks have passed. 0 stands for no rate to remember: the box is unticked
    // or the line has no rate.
    RememberedVatId = chkZapamietajVat->isChecked() && !cmbVat->isHidden() ? cmbVat->currentData().toInt() : 0;
    SetModalResult(mrOk);
}

// ---- purchase order line

TEditTowarDoZMWPozycjaForm::TEditTowarDoZMWPozycjaForm(QWidget* Owner, kel::db::Connection* Connection)
    : TBoundLineForm(Owner, Connection)
{
    setObjectName(QStringLiteral("EditTowarDoZMWPozycjaForm"));
    setWindowTitle(QStringLiteral("Pozycja zamówienia zakupu"));
    btnCenaOstatniegoZakupu = new QPushButton(QStringLiteral("Cena towaru z ostatniej faktury zakupu"), ClientArea());
    btnCenaKartoteki = new QPushButton(QStringLiteral("Cenę towaru z kartoteki"), ClientArea());
    ExtraLayout()->addWidget(btnCenaOstatniegoZakupu, 0, 0);
    ExtraLayout()->addWidget(btnCenaKartoteki, 0, 1);
    // The lambdas read the members when clicked, so they use the prices FormShow loads later.
    connect(btnCenaOstatniegoZakupu, &QPushButton::clicked, this, [this] { TakePrice(m_last, m_lastSymbol); });
    connect(btnCenaKartoteki, &QPushButton::clicked, this, [this] { TakePrice(m_card.Price, m_card.CurrencySymbol); });
}

void TEditTowarDoZMWPozycjaForm::FormShow()
{
    TBoundLineForm::FormShow();
    try {
        // The price functions need somewhere to put the currency id, but only the symbol is used,
        // for the hint.
        int currency = 0;
        m_lastSymbol.clear();
        // The last price is fetched gross or net to match the document, because TakePrice writes
        // it into that same field without converting it.
        m_last = GrossPrices ? LastPurchasePriceGrossEx(GoodsId, SupplierId, currency, m_lastSymbol)
                             : LastPurchasePriceNetEx(GoodsId, SupplierId, currency, m_lastSymbol);
        m_card = GoodsCardPrice(QueryConnection(), GoodsId, GrossPrices);
    } catch (const DbError& e) {
        ShowError(e.message(), this);
    }
    // A button appears only when it has a price above 0 to offer.
    btnCenaOstatniegoZakupu->setVisible(m_last > Decimal());
    btnCenaKartoteki->setVisible(m_card.Price > Decimal());
}

// ---- sales order and offer lines

TEditTowarDoZMOPozycjaForm::TEditTowarDoZMOPozycjaForm(QWidget* Owner, kel::db::Connection* Connection)
    : TBoundLineForm(Owner, Connection)
{
    setObjectName(QStringLiteral("EditTowarDoZMOPozycjaForm"));
    setWindowTitle(QStringLiteral("Pozycja zamówienia sprzedaży"));
    btnCenaOstatniejSprzedazy = new QPushButton(QStringLiteral("Pobierz cenę towaru z ostatniej faktury sprzedaży"), ClientArea());
    btnCenaKartoteki = new QPushButton(QStringLiteral("Pobierz cenę towaru z kartoteki"), ClientArea());
    ExtraLayout()->addWidget(btnCenaOstatniejSprzedazy, 0, 0);
    ExtraLayout()->addWidget(btnCenaKartoteki, 1, 0);
    // This price is net whatever the document counts in, so it goes through TakeNetPrice; the card
    // price below is fetched to match GrossPrices and goes through TakePrice.
    connect(btnCenaOstatniejSprzedazy, &QPushButton::clicked, this, [this] { TakeNetPrice(m_last); });
    connect(btnCenaKartoteki, &QPushButton::clicked, this, [this] { TakePrice(m_card.Price, m_card.CurrencySymbol); });
}

void TEditTowarDoZMOPozycjaForm::FormShow()
{
    TBoundLineForm::FormShow();
    try {
        m_last = LastSalePriceNet(GoodsId, CustomerId);
        m_card = GoodsCardPrice(QueryConnection(), GoodsId, GrossPrices);
    } catch (const DbError& e) {
        ShowError(e.message(), this);
    }
    // Both buttons would reveal sale prices, so they need the right to view them as well as a
    // price above 0.
    const bool mayView = HasRight(CurrentUserId, Right::ViewSalesPrices, false);
    btnCenaOstatniejSprzedazy->setVisible(mayView && m_last > Decimal());
    btnCenaKartoteki->setVisible(mayView && m_card.Price > Decimal());
}

// An offer line works entirely like a sales order line; only the object name and the title set by
// the base constructor are replaced.
TEditTowarDoOSPozycjaForm::TEditTowarDoOSPozycjaForm(QWidget* Owner, kel::db::Connection* Connection)
    : TEditTowarDoZMOPozycjaForm(Owner, Connection)
{
    setObjectName(QStringLiteral("EditTowarDoOSPozycjaForm"));
    setWindowTitle(QStringLiteral("Pozycja oferty sprzedaży"));
}

// ---- corrections

TCorrectionLineForm::TCorrectionLineForm(QWidget* Owner, kel::db::Connection* Connection, bool Sales)
    : TBaseModalForm(Owner, Connection)
{
    // The derived forms decide on OK, each with its own limit on the quantity.
    SetOkModalResult(mrNone);
    auto* g = new QGridLayout(ClientArea());
    lblTowar = caption(QStringLiteral("Towar:"), ClientArea());
    lblTowarNazwa = new QLabel(ClientArea());
    lblTowarNazwa->setWordWrap(true);
    // Room for a usual goods name on one line.
    lblTowarNazwa->setMinimumWidth(240);
    lblSymbol = new QLabel(ClientArea());
    edtTresc = new QPlainTextEdit(ClientArea());
    edtTresc->setObjectName(QStringLiteral("edtTresc"));
    edtTresc->setMaximumHeight(60);
    edtTresc->hide();
    lblZrodlo = new QLabel(ClientArea());
    lblZrodlo->setObjectName(QStringLiteral("lblZrodlo"));
    lblZrodlo->hide();
    g->addWidget(lblTowar, 0, 0);
    g->addWidget(lblTowarNazwa, 0, 1);
    // Shares its cell with the goods name, so only one of the two may show at a time; SetText
    // makes the switch.
    g->addWidget(edtTresc, 0, 1);
    g->addWidget(caption(QStringLiteral("Symbol:"), ClientArea()), 1, 0);
    g->addWidget(lblSymbol, 1, 1);
    g->addWidget(lblZrodlo, 2, 0, 1, 2);
    const int first = 3;

    edtIloscPrzed = new TDecimalEdit(3, 12, ClientArea());
    edtIloscPrzed->setObjectName(QStringLiteral("edtIloscPrzed"));
    // The fields describing the state before the correction start disabled; FormShow sets them
    // from EditorsEnabled.
    edtIloscPrzed->setEnabled(false);
    edtCenaPrzed = new TDecimalEdit(2, 14, ClientArea());
    edtCenaPrzed->setObjectName(QStringLiteral("edtCenaPrzed"));
    edtCenaPrzed->setEnabled(false);
    cmbVatPrzed = new QComboBox(ClientArea());
    cmbVatPrzed->setObjectName(QStringLiteral("cmbVatPrzed"));
    cmbVatPrzed->setEnabled(false);
    edtPozycja = new TDecimalEdit(0, 6, ClientArea());
    edtPozycja->setObjectName(QStringLiteral("edtPozycja"));
    edtPozycja->setEnabled(false);
    edtKorektaIlosci = new TDecimalEdit(3, 12, ClientArea());
    edtKorektaIlosci->setObjectName(QStringLiteral("edtKorektaIlosci"));
    if (Sales)
        edtKorektaIlosci->setToolTip(QStringLiteral("Różnica pomiędzy stanem przed korekta, a stanem po dokonaniu korekty"));
    edtKorektaCeny = new TDecimalEdit(2, 14, ClientArea());
    edtKorektaCeny->setObjectName(QStringLiteral("edtKorektaCeny"));
    cmbVatPo = new QComboBox(ClientArea());
    cmbVatPo->setObjectName(QStringLiteral("cmbVatPo"));
    lblCenaPrzed = caption(QStringLiteral("Cena netto przed korektą:"), ClientArea());
    const QList<QPair<QLabel*, QWidget*>> rows = {
        {caption(QStringLiteral("Pozycja numer:"), ClientArea()), edtPozycja},
        {caption(QStringLiteral("Ilość przed korektą:"), ClientArea()), edtIloscPrzed},
        {lblCenaPrzed, edtCenaPrzed},
        {caption(Sales ? QStringLiteral("Stawka VAT przed korektą:") : QStringLiteral("VAT przed korektą:"), ClientArea()),
         cmbVatPrzed},
        {caption(QStringLiteral("Korekta ilości:"), ClientArea()), edtKorektaIlosci},
        {caption(QStringLiteral("Korekta ceny:"), ClientArea()), edtKorektaCeny},
        {caption(QStringLiteral("VAT po korekcie:"), ClientArea()), cmbVatPo}};
    // The rows start at 3, below the name, symbol and source lines.
    for (int i = 0; i < rows.size(); ++i) {
        rows[i].first->setBuddy(rows[i].second);
        g->addWidget(rows[i].first, first + i, 0);
        g->addWidget(rows[i].second, first + i, 1);
    }
    g->setColumnStretch(1, 1);
    g->setRowStretch(first + int(rows.size()), 1);
}

void TCorrectionLineForm::SetGoods(const QString& Name, const QString& Symbol)
{
    lblTowarNazwa->setText(Name);
    lblSymbol->setText(Symbol);
}

// Turns the form into one for a free-text line: the text takes the place of the goods name.
// Nothing here switches back.
void TCorrectionLineForm::SetText(const QString& Text)
{
    edtTresc->setPlainText(Text);
    edtTresc->show();
    lblTowarNazwa->hide();
    lblTowar->setText(QStringLiteral("Nazwa:"));
}

// Asks for the editor's own hidden state, so the answer is also right while the dialog isn't on
// screen, as after it has closed.
bool TCorrectionLineForm::TextShown() const { return !edtTresc->isHidden(); }
QString TCorrectionLineForm::Text() const { return edtTresc->toPlainText(); }

void TCorrectionLineForm::SetSourceText(const QString& Text)
{
    lblZrodlo->setText(Text);
    lblZrodlo->setVisible(!Text.isEmpty());
}

void TCorrectionLineForm::FormShow()
{
    TBaseModalForm::FormShow();
    try {
        // Without a query of its own the form offers the general rate list. Parameters are passed
        // only with the query they belong to.
        const QString sql = VatSql.isEmpty() ? kel::lines::VatRatesLookupSql() : VatSql;
        const QVariantList params = VatSql.isEmpty() ? QVariantList() : VatParams;
        FillVatChoices(cmbVatPrzed, QueryConnection(), sql, params);
        FillVatChoices(cmbVatPo, QueryConnection(), sql, params);
    } catch (const DbError& e) {
        ShowError(e.message(), this);
    }
    // Set on showing, so the caller must fill the Before members first. Showing the form again
    // puts these values back over what was typed.
    edtIloscPrzed->setValue(BeforeQuantity);
    edtCenaPrzed->setValue(BeforeNetPrice);
    edtPozycja->setValue(Decimal(LineNumber));
    // Selected after the combos are filled, since findData searches their items. A rate not on the
    // list leaves no selection.
    cmbVatPrzed->setCurrentIndex(cmbVatPrzed->findData(BeforeVatId));
    // 0 means no rate after the correction has been set, so the earlier one is proposed: with 5
    // before and 0 after, 5 is selected.
    cmbVatPo->setCurrentIndex(cmbVatPo->findData(AfterVatId != 0 ? AfterVatId : BeforeVatId));
    // EditorsEnabled opens the state before the correction for typing. The OK checks of the
    // derived forms then take the typed quantity as their limit.
    for (QWidget* w : {static_cast<QWidget*>(edtPozycja), static_cast<QWidget*>(edtIloscPrzed),
                       static_cast<QWidget*>(edtCenaPrzed), static_cast<QWidget*>(cmbVatPrzed)})
        w->setEnabled(EditorsEnabled);
    lblCenaPrzed->setText(GrossPrices ? QStringLiteral("Cena brutto przed korektą:")
                                      : QStringLiteral("Cena netto przed korektą:"));
}

// An empty correction counts as 0, no change, so the user need fill in only what differs.
Decimal TCorrectionLineForm::QuantityChange() const { return edtKorektaIlosci->value().value_or(Decimal()); }
Decimal TCorrectionLineForm::PriceChange() const { return edtKorektaCeny->value().value_or(Decimal()); }
// With no rate selected the data is an invalid QVariant, which converts to 0.
int TCorrectionLineForm::VatAfterId() const { return cmbVatPo->currentData().toInt(); }
Decimal TCorrectionLineForm::BeforeQuantityValue() const { return edtIloscPrzed->value().value_or(Decimal()); }
Decimal TCorrectionLineForm::BeforePriceValue() const { return edtCenaPrzed->value().value_or(Decimal()); }
int TCorrectionLineForm::VatBeforeId() const { return cmbVatPrzed->currentData().toInt(); }
int TCorrectionLineForm::LineNumberValue() const
{
    // Goes through text because the value is a Decimal; an empty editor gives 0.
    return edtPozycja->value().value_or(Decimal()).round(0).toString(0).toInt();
}

TEditTowarDoKFZPozycjaForm::TEditTowarDoKFZPozycjaForm(QWidget* Owner, kel::db::Connection* Connection)
    : TCorrectionLineForm(Owner, Connection, false)
{
    setObjectName(QStringLiteral("EditTowarDoKFZPozycjaForm"));
    setWindowTitle(QStringLiteral("Pozycja korekty zakupu"));
}

void TEditTowarDoKFZPozycjaForm::btnOKClick()
{
    // While the quantity before is locked, the limit is what can still be returned; once it can be
    // typed, the typed value takes over, with empty as 0.
    const Decimal limit = edtIloscPrzed->isEnabled() ? edtIloscPrzed->value().value_or(Decimal()) : ReturnableQuantity;
    // A return is a negative change. With a limit of 5, -5 gives 0 and is accepted, while -6 gives
    // -1 and is refused; an increase passes for any limit that isn't negative.
    if (QuantityChange() + limit >= Decimal()) {
        SetModalResult(mrOk);
        return;
    }
    SetModalResult(mrNone);
    ShowInfo(QStringLiteral("Ilość towaru możliwa do zwrotu: %1").arg(FormatQuantity(limit, 8)), this);
    edtKorektaIlosci->setFocus();
}

TEditTowarDoKFSPozycjaForm::TEditTowarDoKFSPozycjaForm(QWidget* Owner, kel::db::Connection* Connection)
    : TCorrectionLineForm(Owner, Connection, true)
{
    setObjectName(QStringLiteral("EditTowarDoKFSPozycjaForm"));
    setWindowTitle(QStringLiteral("Pozycja korekty faktury"));
}

void TEditTowarDoKFSPozycjaForm::btnOKClick()
{
    // A typed quantity before is the limit once the user may type it.
    const Decimal before = edtIloscPrzed->isEnabled() ? BeforeQuantityValue() : BeforeQuantity;
    // Uses the check shared with the correction window, so both places refuse the same quantities
    // with the same text.
    const std::optional<QString> refusal = kel::lines::CheckSalesCorrectionQuantity(before, QuantityChange());
    if (!refusal) {
        SetModalResult(mrOk);
        return;
    }
    SetModalResult(mrNone);
    ShowError(*refusal, this);
    edtKorektaIlosci->setFocus();
}

// ---- move line

TEditTowarDoMMPozycjaForm::TEditTowarDoMMPozycjaForm(QWidget* Owner, kel::db::Connection* Connection)
    : TBaseModalForm(Owner, Connection)
{
    setObjectName(QStringLiteral("EditTowarDoMMPozycjaForm"));
    setWindowTitle(QStringLiteral("Pozycja przesunięcia międzymagazynowego"));
    SetOkModalResult(mrNone);
    auto* outer = new QHBoxLayout(ClientArea());
    auto* left = new QWidget(ClientArea());
    auto* g = new QGridLayout(left);
    g->setContentsMargins(0, 0, 0, 0);
    lblTowarNazwa = new QLabel(left);
    lblTowarNazwa->setWordWrap(true);
    lblSymbol = new QLabel(left);
    edtIlosc = new TDecimalEdit(3, 12, left);
    edtIlosc->setObjectName(QStringLiteral("edtIlosc"));
    edtCena = new TDecimalEdit(2, 14, left);
    edtCena->setObjectName(QStringLiteral("edtCena"));
    cmbJednostka = new QComboBox(left);
    btnCenaKartoteki = new QPushButton(QStringLiteral("Pobierz cenę zakupu z kartoteki towaru"), left);
    btnNumerySeryjne = new QPushButton(QStringLiteral("Numery seryjne"), left);
    btnNumerySeryjne->setToolTip(QStringLiteral("Zobcz numery seryjne w tej pozycji"));
    // The text's width plus 24 pixels for the frame, so the long caption isn't cut.
    btnCenaKartoteki->setMinimumWidth(btnCenaKartoteki->fontMetrics().horizontalAdvance(btnCenaKartoteki->text()) + 24);
    g->addWidget(caption(QStringLiteral("Towar:"), left), 0, 0);
    g->addWidget(lblTowarNazwa, 0, 1, 1, 2);
    g->addWidget(caption(QStringLiteral("Symbol:"), left), 1, 0);
    g->addWidget(lblSymbol, 1, 1, 1, 2);
    g->addWidget(caption(QStringLiteral("Ilość:"), left), 2, 0);
    g->addWidget(edtIlosc, 2, 1);
    g->addWidget(caption(QStringLiteral("Cena:"), left), 3, 0);
    g->addWidget(edtCena, 3, 1);
    g->addWidget(cmbJednostka, 2, 2);
    lblZrodlo = caption(QStringLiteral("Źródło:"), left);
    lblZrodloTekst = new QLabel(left);
    lblZrodloTekst->setObjectName(QStringLiteral("lblZrodloTekst"));
    // The text is shown literally; by default a QLabel would interpret markup in it.
    lblZrodloTekst->setTextFormat(Qt::PlainText);
    g->addWidget(lblZrodlo, 4, 0, Qt::AlignTop);
    g->addWidget(lblZrodloTekst, 4, 1, 1, 2);
    lblZrodlo->hide();
    lblZrodloTekst->hide();
    g->addWidget(btnCenaKartoteki, 5, 0, 1, 3);
    g->addWidget(btnNumerySeryjne, 6, 0, 1, 3);
    g->setRowStretch(7, 1);
    outer->addWidget(left);
    pnlNumerySeryjne = new QWidget(ClientArea());
    auto* sl = new QVBoxLayout(pnlNumerySeryjne);
    sl->setContentsMargins(0, 0, 0, 0);
    sl->addWidget(caption(QStringLiteral("Numery seryjne:"), pnlNumerySeryjne));
    lstNumerySeryjne = new QListWidget(pnlNumerySeryjne);
    sl->addWidget(lstNumerySeryjne);
    outer->addWidget(pnlNumerySeryjne);
    // Stays hidden until ShowSerialNumbers; while it is hidden, quantityTyped does nothing.
    pnlNumerySeryjne->hide();
    // The unit follows the price when tabbing.
    setTabOrder(edtIlosc, edtCena);
    setTabOrder(edtCena, cmbJednostka);
    connect(btnCenaKartoteki, &QPushButton::clicked, this, &TEditTowarDoMMPozycjaForm::TakeCardPurchasePrice);
    connect(btnNumerySeryjne, &QPushButton::clicked, this, &TEditTowarDoMMPozycjaForm::ShowSerialNumbers);
    // textEdited reports the user's typing, so quantities set through SetQuantity don't change the
    // ticks.
    connect(edtIlosc, &QLineEdit::textEdited, this, &TEditTowarDoMMPozycjaForm::quantityTyped);
    // The list also sends itemChanged for changes made in code, which is why m_ticking guards each
    // of them.
    connect(lstNumerySeryjne, &QListWidget::itemChanged, this, &TEditTowarDoMMPozycjaForm::tickChanged);
    // Filled already in the constructor, so that SetUnitId can find its id before the dialog is
    // shown. On failure the user gets the message and a form without units.
    try {
        FillLookup(cmbJednostka, QueryConnection(), kel::lines::UnitsLookupSql());
    } catch (const DbError& e) {
        ShowError(e.message(), this);
    }
}

void TEditTowarDoMMPozycjaForm::SetGoods(const QString& Name, const QString& Symbol)
{
    lblTowarNazwa->setText(Name);
    lblSymbol->setText(Symbol);
}

// An empty text hides the caption as well as the text.
void TEditTowarDoMMPozycjaForm::SetLotText(const QString& Text)
{
    lblZrodloTekst->setText(Text);
    lblZrodlo->setVisible(!Text.isEmpty());
    lblZrodloTekst->setVisible(!Text.isEmpty());
}

void TEditTowarDoMMPozycjaForm::SetQuantity(const std::optional<Decimal>& Value) { edtIlosc->setValue(Value); }
void TEditTowarDoMMPozycjaForm::SetPrice(const Decimal& Value) { edtCena->setValue(Value); }
// An id that isn't among the units leaves the combo without a selection, and UnitId then returns
// 0.
void TEditTowarDoMMPozycjaForm::SetUnitId(int Id) { cmbJednostka->setCurrentIndex(cmbJednostka->findData(Id)); }
// Unlike Price, which turns an empty editor into 0, this lets the caller tell an empty quantity
// from zero.
std::optional<Decimal> TEditTowarDoMMPozycjaForm::Quantity() const { return edtIlosc->value(); }
Decimal TEditTowarDoMMPozycjaForm::Price() const { return edtCena->value().value_or(Decimal()); }
int TEditTowarDoMMPozycjaForm::UnitId() const { return cmbJednostka->currentData().toInt(); }

void TEditTowarDoMMPozycjaForm::FormShow()
{
    TBaseModalForm::FormShow();
    // In delivery-choice mode the batch fixes the price.
    edtCena->setEnabled(!MirtValues.ZKART);
    btnCenaKartoteki->setEnabled(!MirtValues.ZKART);
    // Needs both goods that carry serial numbers and the user's right to change them.
    btnNumerySeryjne->setVisible(HasSerialNumbers && HasRight(CurrentUserId, Right::ModifySerialNumbers, false));
}

void TEditTowarDoMMPozycjaForm::TakeCardPurchasePrice()
{
    try {
        // Replaces whatever price was entered; when the query throws, the old price stays.
        edtCena->setValue(kel::lines::GoodsCardPurchasePrice(QueryConnection(), GoodsId));
    } catch (const DbError& e) {
        ShowError(e.message(), this);
    }
}

void TEditTowarDoMMPozycjaForm::ShowSerialNumbers()
{
    // The rows are read before the list is touched, so a failed query leaves the form as it was.
    QList<TSerialRow> rows;
    try {
        rows = MoveLineSerialNumbers(QueryConnection(), GoodsId, LotKind, LotLineId, SourceWarehouseId);
    } catch (const DbError& e) {
        ShowError(e.message(), this);
        return;
    }
    // Each item belongs to the list from its creation, so setting its flags, state and data sends
    // itemChanged. Without the guard tickChanged would set the quantity from a half-filled list.
    m_ticking = true;
    lstNumerySeryjne->clear();
    for (const auto& r : rows) {
        // A blank number is shown as the common placeholder text, so the item can still be seen
        // and ticked.
        auto* item = new QListWidgetItem(IsBlankSerialNumber(r.Number) ? BlankSerialNumber : r.Number, lstNumerySeryjne);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        // The row's id travels with the item, since the text shown need not identify the number.
        item->setData(Qt::UserRole, r.Id);
    }
    m_ticking = false;
    btnNumerySeryjne->hide();
    pnlNumerySeryjne->show();
    // Must come after the panel is shown, because quantityTyped returns at once while it is
    // hidden. It ticks the items for the quantity already entered.
    quantityTyped();
    adjustSize();
}

// Ticks the first n numbers in list order and unticks the rest, replacing any choice made by hand.
// With quantity 4, 3 available and 10 listed, the first three are ticked.
void TEditTowarDoMMPozycjaForm::quantityTyped()
{
    if (pnlNumerySeryjne->isHidden())
        return;
    const int n = SerialTicksForQuantity(edtIlosc->value().value_or(Decimal()), AvailableQuantity, lstNumerySeryjne->count());
    m_ticking = true;
    for (int i = 0; i < lstNumerySeryjne->count(); ++i)
        lstNumerySeryjne->item(i)->setCheckState(i < n ? Qt::Checked : Qt::Unchecked);
    m_ticking = false;
}

// The opposite direction: ticks made by the user set the quantity, so three ticked numbers make it
// 3. Changes made by quantityTyped are ignored here, otherwise each single tick would overwrite
// the quantity being typed.
void TEditTowarDoMMPozycjaForm::tickChanged()
{
    if (m_ticking)
        return;
    int ticked = 0;
    for (int i = 0; i < lstNumerySeryjne->count(); ++i)
        ticked += lstNumerySeryjne->item(i)->checkState() == Qt::Checked ? 1 : 0;
    edtIlosc->setValue(Decimal(ticked));
}

void TEditTowarDoMMPozycjaForm::btnOKClick()
{
    SetModalResult(mrNone);
    // An empty quantity counts as 0 and passes the check below, which refuses only negative
    // values.
    const Decimal q = edtIlosc->value().value_or(Decimal());
    if (q < Decimal()) {
        ShowError(QStringLiteral("Ilość nie może być minejsza od zera"), this);
        edtIlosc->setFocus();
        return;
    }
    // The limit applies only when stock shortages aren't allowed and AvailableQuantity is above 0.
    // With 3 available, 3 passes and 4 is refused.
    if (!MirtValues.B_BRAKIMAGAZYNOWE && AvailableQuantity > Decimal() && q > AvailableQuantity) {
        ShowError(QStringLiteral("Towar nie jest dostępny na magazynie źródłowym w podanej ilości"), this);
        // A chosen batch offers what it holds for the user to confirm.
        if (MirtValues.ZKART)
            edtIlosc->setValue(AvailableQuantity);
        edtIlosc->setFocus();
        return;
    }
    SetModalResult(mrOk);
}
