/*
 * Edits one price list on three tabs: its pricing parameters, the customers attached to it and its
 * goods lines with their prices. The parameters are fields of the edited row, while customers and
 * goods lines are changed straight through the connection and their grid is then read again. A
 * changed parameter only sets m_paramsChanged; the prices are recomputed when the user moves to
 * another tab, or on OK after the row is posted if the flag is still set. m_shown and m_loading
 * keep the form's own loading from counting as a user change.
 */
#include "masterdata/pricelists/EditCennik.h"

#include "core/vornUtils.h"
#include "masterdata/pricelists/PriceListGrid.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "ui/DecimalEdit.h"
#include "ui/MirtDialog.h"
#include "ui/WaitCursor.h"
#include "ui/launchers/FormLauncher.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace kel::pricelists;

namespace {

// The position of a letter is the id of its radio button in rgCena: Z is 0, A is 1, B is 2 and C
// is 3. The captions in the constructor must keep the same order, or a button would store another
// button's letter.
const char kLetters[] = "ZABC";

// The LEFT JOIN keeps goods that have no VAT rate in the list. X_TOWAR has no grid column, but
// EditGoods opens the goods card by it. CT.ID ends the sort so that lines with equal name and
// symbol keep a fixed order.
QString goodsLinesSql()
{
    return QStringLiteral("SELECT CT.ID, CT.X_TOWAR, T.NAZWA, T.SYMBOL, CT.CENABAZOWA, CT.CENABAZOWA_DATA, "
                          "CT.CENANETTO, V.NAZWA AS VAT, CT.CENABRUTTO FROM CENNIK_X_TOWAR CT "
                          "JOIN TOWAR T ON T.ID = CT.X_TOWAR LEFT JOIN VAT V ON V.ID = T.X_VAT "
                          "WHERE CT.X_CENNIK = :X_CENNIK ORDER BY T.NAZWA, T.SYMBOL, CT.ID");
}

// ID is the key of the link row and X_FIRMA that of the customer. The grid shows neither, but
// EditCustomer reads X_FIRMA.
QString customersSql()
{
    return QStringLiteral("SELECT FX.ID, FX.X_FIRMA, F.NAZWA, F.NAZWAZWYCZAJOWA FROM FIRMA_X_CENNIK FX "
                          "JOIN FIRMA F ON F.ID = FX.X_FIRMA WHERE FX.X_CENNIK = :X_CENNIK ORDER BY F.NAZWA, FX.ID");
}

} // namespace

TEditCennikForm::TEditCennikForm(QWidget* Owner, kel::db::Connection* Connection)
    : TDictionaryTransactionEditForm(Owner, Connection, QStringLiteral("CENNIK"))
{
    setWindowTitle(QStringLiteral("Cennik"));
    auto* layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(4, 4, 4, 4);
    pcMain = new QTabWidget(ClientArea());
    pcMain->setObjectName(QStringLiteral("pcMain"));
    pcMain->setTabPosition(QTabWidget::West);
    pcMain->setStyleSheet(QStringLiteral("QTabBar::tab { min-height: 107px; min-width: 36px; }"));
    layout->addWidget(pcMain);

    // ---- "Dane cennika"
    tsDane = new QWidget(pcMain);
    pcMain->addTab(tsDane, QStringLiteral("Dane cennika"));
    auto* form = new QFormLayout(tsDane);
    edtNazwa = new QLineEdit(tsDane);
    edtNazwa->setObjectName(QStringLiteral("edtNazwa"));
    edtNazwa->setMaxLength(100);
    form->addRow(QStringLiteral("Nazwa:"), edtNazwa);
    memUwagi = new QPlainTextEdit(tsDane);
    memUwagi->setObjectName(QStringLiteral("memUwagi"));
    memUwagi->setMaximumHeight(80);
    form->addRow(QStringLiteral("Uwagi:"), memUwagi);

    auto* boxCena = new QGroupBox(QStringLiteral("Cennik wg ceny"), tsDane);
    auto* boxCenaLayout = new QVBoxLayout(boxCena);
    rgCena = new QButtonGroup(this);
    const QStringList letterCaptions = {QStringLiteral("Cena Z - cena zakupu towaru"),
                                        QStringLiteral("Cena A - cena z kartoteki towarów"),
                                        QStringLiteral("Cena B - cena z kartoteki towarów"),
                                        QStringLiteral("Cena C - cena z kartoteki towarów")};
    for (int i = 0; i < letterCaptions.size(); ++i) {
        auto* r = new QRadioButton(letterCaptions[i], boxCena);
        r->setObjectName(QStringLiteral("rbCena%1").arg(QLatin1Char(kLetters[i])));
        boxCenaLayout->addWidget(r);
        // The id is the index into kLetters, so the handler below and CurrentParams can turn a
        // button straight into its letter; the third button has id 2 and stands for B.
        rgCena->addButton(r, i);
    }
    form->addRow(boxCena);

    auto* boxBrutto = new QGroupBox(QStringLiteral("Cennik wg cen"), tsDane);
    auto* boxBruttoLayout = new QHBoxLayout(boxBrutto);
    rgBrutto = new QButtonGroup(this);
    auto* rbNetto = new QRadioButton(QStringLiteral("Netto"), boxBrutto);
    rbNetto->setObjectName(QStringLiteral("rbNetto"));
    auto* rbBrutto = new QRadioButton(QStringLiteral("Brutto"), boxBrutto);
    rbBrutto->setObjectName(QStringLiteral("rbBrutto"));
    boxBruttoLayout->addWidget(rbNetto);
    boxBruttoLayout->addWidget(rbBrutto);
    boxBruttoLayout->addStretch();
    rgBrutto->addButton(rbNetto, 0);
    rgBrutto->addButton(rbBrutto, 1);
    form->addRow(boxBrutto);

    auto* rabatRow = new QWidget(tsDane);
    auto* rabatLayout = new QHBoxLayout(rabatRow);
    rabatLayout->setContentsMargins(0, 0, 0, 0);
    edtRabatMarza = new TDecimalEdit(2, 14, rabatRow);
    edtRabatMarza->setObjectName(QStringLiteral("edtRabatMarza"));
    edtRabatMarza->setMaximumWidth(120);
    chkProcent = new QCheckBox(QStringLiteral("%"), rabatRow);
    chkProcent->setObjectName(QStringLiteral("chkProcent"));
    rabatLayout->addWidget(edtRabatMarza);
    rabatLayout->addWidget(chkProcent);
    rabatLayout->addStretch();
    form->addRow(QStringLiteral("Rabat/Marża"), rabatRow);
    lblAktualizacja = new QLabel(tsDane);
    lblAktualizacja->setObjectName(QStringLiteral("lblAktualizacja"));
    form->addRow(lblAktualizacja);

    BindField(edtNazwa, QStringLiteral("NAZWA"));
    BindField(memUwagi, QStringLiteral("UWAGI"));
    BindField(edtRabatMarza, QStringLiteral("RABAT_MARZA"));
    BindField(chkProcent, QStringLiteral("B_PROCENT"));
    // idClicked comes from user clicks and not from setChecked, so loadParams can set the buttons
    // without writing CENA or B_BRUTTO back to the row.
    connect(rgCena, &QButtonGroup::idClicked, this, [this](int Id) {
        SetFieldValue(QStringLiteral("CENA"), QString(QLatin1Char(kLetters[Id])));
        paramChanged();
    });
    connect(rgBrutto, &QButtonGroup::idClicked, this, [this](int Id) {
        SetFieldValue(QStringLiteral("B_BRUTTO"), Id == 1);
        paramChanged();
    });
    // Unlike idClicked, toggled also fires when code sets the box, so these two rely on the tests
    // in paramChanged to ignore loading.
    connect(edtRabatMarza, &TDecimalEdit::valueChanged, this, [this] { paramChanged(); });
    connect(chkProcent, &QCheckBox::toggled, this, [this] { paramChanged(); });

    // ---- "Kontrahenci"
    tsKontrahenci = new QWidget(pcMain);
    pcMain->addTab(tsKontrahenci, QStringLiteral("Kontrahenci"));
    auto* kLayout = new QVBoxLayout(tsKontrahenci);
    grdKontrahenci = new TPriceListGrid(*Connection, customersSql(), tsKontrahenci);
    grdKontrahenci->setObjectName(QStringLiteral("grdKontrahenci"));
    grdKontrahenci->SetColumns({{QStringLiteral("NAZWA"), QStringLiteral("Firma")}});
    kLayout->addWidget(grdKontrahenci);
    pmKontrahenci = new QMenu(grdKontrahenci);
    // Builds one command for a grid and its menu. Without a key the command is reached through the
    // menu alone.
    auto action = [this](QMenu* Menu, QWidget* Grid, const QString& Text, const QKeySequence& Key = {}) {
        auto* a = new QAction(Text, Grid);
        if (!Key.isEmpty()) {
            a->setShortcut(Key);
            // Both grids use Insert and Shift+Delete. Limiting the shortcut to the focused widget
            // keeps the two from clashing.
            a->setShortcutContext(Qt::WidgetShortcut);
        }
        // A widget shortcut works only for an action added to that widget, so the menu entry alone
        // would not be enough.
        Grid->addAction(a);
        Menu->addAction(a);
        return a;
    };
    actDodajKontrahenta = action(pmKontrahenci, grdKontrahenci, QStringLiteral("Dodaj kontrahenta do cennika"),
                                 QKeySequence(Qt::Key_Insert));
    actUsunKontrahenta = action(pmKontrahenci, grdKontrahenci, QStringLiteral("Usuń kontrahenta z cennika"),
                                QKeySequence(Qt::SHIFT | Qt::Key_Delete));
    pmKontrahenci->addSeparator();
    actEdytujKontrahenta = action(pmKontrahenci, grdKontrahenci, QStringLiteral("Edytuj kontrahenta"));

    // ---- "Towary"
    tsTowary = new QWidget(pcMain);
    pcMain->addTab(tsTowary, QStringLiteral("Towary"));
    auto* tLayout = new QVBoxLayout(tsTowary);
    grdTowary = new TPriceListGrid(*Connection, goodsLinesSql(), tsTowary);
    grdTowary->setObjectName(QStringLiteral("grdTowary"));
    using K = TGridColumn::TKind;
    grdTowary->SetColumns({{QStringLiteral("NAZWA"), QStringLiteral("Nazwa"), K::Text, false, 240},
                           {QStringLiteral("SYMBOL"), QStringLiteral("Symbol"), K::Text, false, 100},
                           {QStringLiteral("CENABAZOWA"), QStringLiteral("Cena bazowa"), K::Money, false, 100},
                           {QStringLiteral("CENABAZOWA_DATA"), QStringLiteral("Cena bazowa z dnia"), K::Date, false, 140},
                           {QStringLiteral("CENANETTO"), QStringLiteral("Cena netto"), K::Money, true, 100},
                           {QStringLiteral("VAT"), QStringLiteral("VAT"), K::Text, false, 60},
                           {QStringLiteral("CENABRUTTO"), QStringLiteral("Cena brutto"), K::Money, true, 100}});
    // An edited price goes to the database through storeLinePrice, not into the model.
    grdTowary->Model()->Writer = [this](int Row, const QString& Field, const QVariant& Value) {
        storeLinePrice(Row, Field, Value);
        return false;  // the grid shows what the database holds after the refresh
    };
    tLayout->addWidget(grdTowary);
    pmTowary = new QMenu(grdTowary);
    actDodajTowar = action(pmTowary, grdTowary, QStringLiteral("Dodaj towar do cennika"), QKeySequence(Qt::Key_Insert));
    actUsunTowar = action(pmTowary, grdTowary, QStringLiteral("Usuń towar z cennika"),
                          QKeySequence(Qt::SHIFT | Qt::Key_Delete));
    pmTowary->addSeparator();
    actAktualizuj = action(pmTowary, grdTowary, QStringLiteral("Aktualizacja cennika wg parametrów"));
    pmTowary->addSeparator();
    actEdytujTowar = action(pmTowary, grdTowary, QStringLiteral("Edytuj towar"));

    // Both grids get the same wiring: the commands follow the selection and each refresh.
    for (TPriceListGrid* grid : {grdKontrahenci, grdTowary}) {
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
        QMenu* menu = grid == grdTowary ? pmTowary : pmKontrahenci;
        connect(grid, &QWidget::customContextMenuRequested, this, [this, grid, menu](const QPoint& At) {
            // Brought up to date just before the menu opens, so its entries match the rows
            // selected at that moment.
            UpdateActions();
            // A scroll area reports the position in viewport coordinates, so the viewport maps it
            // to the screen.
            menu->popup(grid->viewport()->mapToGlobal(At));
        });
        connect(grid, &TPriceListGrid::Refreshed, this, [this] { UpdateActions(); });
        connect(grid->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { UpdateActions(); });
    }
    connect(actDodajKontrahenta, &QAction::triggered, this, [this] { AddCustomers(); });
    connect(actUsunKontrahenta, &QAction::triggered, this, [this] { RemoveCustomers(); });
    connect(actEdytujKontrahenta, &QAction::triggered, this, [this] { EditCustomer(); });
    connect(actDodajTowar, &QAction::triggered, this, [this] { AddGoods(); });
    connect(actUsunTowar, &QAction::triggered, this, [this] { RemoveGoods(); });
    connect(actAktualizuj, &QAction::triggered, this, [this] { UpdatePrices(); });
    connect(actEdytujTowar, &QAction::triggered, this, [this] { EditGoods(); });
    connect(pcMain, &QTabWidget::currentChanged, this, [this] { pageChanged(); });
    resize(860, 520);
}

void TEditCennikForm::FormShow()
{
    // Cleared first, so that signals sent while the boxes are filled and the first tab is selected
    // neither mark a change nor start a recompute. It is set again as the last step.
    m_shown = false;
    TDictionaryTransactionEditForm::FormShow();
    loadParams();
    pcMain->setCurrentWidget(tsDane);
    grdTowary->SetParam(QStringLiteral("X_CENNIK"), RecordId());
    grdKontrahenci->SetParam(QStringLiteral("X_CENNIK"), RecordId());
    // A failed read is reported and the form still opens. If the goods fail, the customers are not
    // read either, as both share this block.
    try {
        grdTowary->Open();
        grdKontrahenci->Open();
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this);
    }
    UpdateActions();
    // Drops a mark left from an earlier showing, before m_shown lets new ones through.
    m_paramsChanged = false;
    m_shown = true;
}

// Sets the two radio groups, which BindField does not cover, from the row.
void TEditCennikForm::loadParams()
{
    m_loading = true;
    const QChar letter = NormalizedLetter(QEdit->field(QStringLiteral("CENA")).value());
    // A stored B gives index 2 and checks the third button. A letter not in the list gives -1 and
    // checks button 1, which is A; the row itself is not changed by this.
    const int at = int(QByteArray(kLetters).indexOf(char(letter.toLatin1())));
    if (QAbstractButton* b = rgCena->button(at < 0 ? 1 : at))
        b->setChecked(true);
    if (QAbstractButton* b = rgBrutto->button(QEdit->field(QStringLiteral("B_BRUTTO")).asBoolean() ? 1 : 0))
        b->setChecked(true);
    showUpdateDate();
    m_loading = false;
}

void TEditCennikForm::showUpdateDate()
{
    // Stays null when the query fails, finds no row or reads NULL, and the label then ends after
    // its caption. A failure is not reported, since the date is only shown.
    QVariant date;
    try {
        // Read from the table and not from QEdit, because runUpdate calls this after a recompute
        // to show the date the table holds then.
        kel::db::Query q(*Connection(), QStringLiteral("SELECT DATA_AKTUALIZACJI FROM CENNIK WHERE ID = :ID"));
        q.setParam(QStringLiteral("ID"), RecordId());
        q.open();
        if (!q.isEmpty())
            date = q.field(0).value();
    } catch (const kel::db::DbError&) {
    }
    lblAktualizacja->setText(QStringLiteral("Aktualizacja cennika nastąpiła w dniu: ") +
                             (date.isNull() ? QString()
                                            : date.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))));
}

// Takes the parameters from the controls, so changes not yet posted count. SaveBesideRow uses
// StoredParams instead, which reads them from the database.
TPriceListParams TEditCennikForm::CurrentParams() const
{
    TPriceListParams p;
    const int at = rgCena->checkedId();
    // checkedId is -1 when no button is checked, and the letter is then A, the same fallback as in
    // loadParams.
    p.Letter = QLatin1Char(at >= 0 && at < 4 ? kLetters[at] : 'A');
    p.Gross = rgBrutto->checkedId() == 1;
    p.Percent = chkProcent->isChecked();
    // An empty box gives the default Decimal.
    p.Value = edtRabatMarza->value().value_or(kel::Decimal());
    return p;
}

// Only marks the prices as out of date. Recomputing here would run the update for each change in
// the discount box.
void TEditCennikForm::paramChanged()
{
    if (m_shown && !m_loading)
        m_paramsChanged = true;
}

// Recomputes once per set of changes: after a new discount is typed, moving to the goods tab
// updates the prices and clears the flag, and moving back does nothing.
void TEditCennikForm::pageChanged()
{
    if (!m_shown || !m_paramsChanged)
        return;
    // A refused recompute keeps the flag, so OK tries again.
    if (runUpdate(CurrentParams()))
        m_paramsChanged = false;
}

// Shared by the tab change, the menu command and OK. It does not touch m_paramsChanged; the result
// tells the caller whether the flag may be cleared.
bool TEditCennikForm::runUpdate(const TPriceListParams& Params)
{
    QString error;
    // Lives to the end of the method, so the wait cursor covers the grid refresh as well as the
    // update.
    TWaitCursor wait;
    if (!UpdatePriceListPrices(*Connection(), RecordId(), Params, &error)) {
        ShowError(error, this);
        return false;
    }
    // Reached only after a successful update. After a refused one the grid and the date stay as
    // they were.
    grdTowary->Refresh();
    showUpdateDate();
    return true;
}

// The menu command recomputes even when no parameter has changed, and it leaves m_paramsChanged as
// it is.
bool TEditCennikForm::UpdatePrices()
{
    return runUpdate(CurrentParams());
}

// Removal works on the whole selection, so it needs only a non-empty grid. Editing opens the
// current row, so it is switched off from two selected rows up: with three selected, remove is
// enabled and edit is not.
void TEditCennikForm::UpdateActions()
{
    const bool customers = !grdKontrahenci->IsEmpty();
    const bool goods = !grdTowary->IsEmpty();
    actDodajKontrahenta->setEnabled(true);
    actDodajTowar->setEnabled(true);
    actUsunKontrahenta->setEnabled(customers);
    actEdytujKontrahenta->setEnabled(customers && grdKontrahenci->SelectedCount() < 2);
    actUsunTowar->setEnabled(goods);
    actAktualizuj->setEnabled(goods);
    actEdytujTowar->setEnabled(goods && grdTowary->SelectedCount() < 2);
}

// New lines are added with the parameters shown on the first tab, posted or not. A cancelled
// picker or an empty choice changes nothing.
void TEditCennikForm::AddGoods()
{
    TIntegerDynArray ids;
    if (ShowSelectTowarDoCennikaForm(ids, RecordId(), Connection(), this) != mrOk || ids.isEmpty())
        return;
    QString error;
    TWaitCursor wait;
    if (!AddGoodsToPriceList(*Connection(), RecordId(), ids, CurrentParams(), &error))
        ShowError(error, this);
    // Runs after an error too, so the grid shows what the database really holds.
    grdTowary->Refresh();
}

void TEditCennikForm::RemoveGoods()
{
    const TIntegerDynArray ids = grdTowary->SelectedIds();
    if (ids.isEmpty())
        return;
    QString error;
    if (!RemoveGoodsLines(*Connection(), RecordId(), ids, &error))
        ShowError(error, this);
    grdTowary->Refresh();
}

void TEditCennikForm::EditGoods()
{
    if (grdTowary->IsEmpty())
        return;
    // X_TOWAR is the key of the goods, not of the price list line; the line's own ID would open
    // the wrong card.
    int id = grdTowary->Model()->Value(grdTowary->currentIndex().row(), QStringLiteral("X_TOWAR")).toInt();
    // toInt gives 0 for a value that is not a number, and then no card is opened.
    if (id <= 0)
        return;
    ShowEditTowarForm(id, nullptr, 0, true, 0, QString(), this);
    // Name, symbol and VAT come from the goods' own tables, so an edit of the card can change what
    // this grid shows.
    grdTowary->Refresh();
}

void TEditCennikForm::AddCustomers()
{
    TIntegerDynArray ids;
    if (ShowSelectKontrahentDoCennikaForm(ids, RecordId(), Connection(), this) != mrOk || ids.isEmpty())
        return;
    QString error;
    // Failure is a negative count here, not false as with goods.
    if (AddCustomersToPriceList(*Connection(), RecordId(), ids, &error) < 0)
        ShowError(error, this);
    grdKontrahenci->Refresh();
}

void TEditCennikForm::RemoveCustomers()
{
    const TIntegerDynArray ids = grdKontrahenci->SelectedIds();
    if (ids.isEmpty())
        return;
    QString error;
    // Three outcomes: a negative count is an error, a positive one is confirmed with a message,
    // and zero passes without any message.
    const int removed = RemoveCustomersFromPriceList(*Connection(), RecordId(), ids, &error);
    if (removed < 0)
        ShowError(error, this);
    else if (removed > 0)
        ShowInfo(CustomersRemovedText(), this, QStringLiteral("Kel"));
    grdKontrahenci->Refresh();
}

void TEditCennikForm::EditCustomer()
{
    if (grdKontrahenci->IsEmpty())
        return;
    // As in EditGoods, the id is the customer's own and not that of the link row in ID.
    int id = grdKontrahenci->Model()->Value(grdKontrahenci->currentIndex().row(), QStringLiteral("X_FIRMA")).toInt();
    if (id <= 0)
        return;
    ShowEditKlientForm(id, {.Owner = this});
    grdKontrahenci->Refresh();
}

// Saves one edited price of a line. SetLinePrices takes both prices, so the other one is passed as
// the grid holds it: on a line with 10.00 net and 12.30 gross, typing 11 as net passes 11 and
// 12.30. A field other than CENANETTO counts as gross.
void TEditCennikForm::storeLinePrice(int Row, const QString& Field, const QVariant& Value)
{
    const int lineId = grdTowary->Model()->RowId(Row);
    QVariant net = grdTowary->Model()->Value(Row, QStringLiteral("CENANETTO"));
    QVariant gross = grdTowary->Model()->Value(Row, QStringLiteral("CENABRUTTO"));
    // Left null when the cell was emptied, so an empty text is passed on as no price and not as
    // zero.
    QVariant typed;
    const QString text = Value.toString().trimmed();
    if (!text.isEmpty()) {
        const auto d = kel::Decimal::parseUserText(text);
        // Text that is no number is reported and nothing is written, so no refresh is needed.
        if (!d) {
            ShowError(QStringLiteral("„%1” nie jest ceną.").arg(text), this);
            return;
        }
        // Rounded to two places before saving, so 12.344 goes on as 12.34.
        typed = d->round(2).toString();
    }
    (Field.compare(QStringLiteral("CENANETTO"), Qt::CaseInsensitive) == 0 ? net : gross) = typed;
    QString error;
    if (!SetLinePrices(*Connection(), lineId, net, gross, &error))
        ShowError(error, this);
    // The Writer runs inside the model's edit of this cell. The zero timer puts off the reload
    // until control is back in the event loop, and with the grid as its context it is dropped if
    // the grid is deleted first.
    QTimer::singleShot(0, grdTowary, [this] { grdTowary->Refresh(); });
}

bool TEditCennikForm::CheckRecord()
{
    // Trimmed before the test, so a name of spaces alone counts as empty, and the trimmed text is
    // what the row gets.
    edtNazwa->setText(edtNazwa->text().trimmed());
    SetFieldValue(QStringLiteral("NAZWA"), edtNazwa->text());
    if (!edtNazwa->text().isEmpty())
        return true;
    // The name box may be on a hidden tab, so its tab is shown before the refusal points to it.
    pcMain->setCurrentWidget(tsDane);
    return RefuseName(edtNazwa, QStringLiteral("Proszę wprowadzić nazwę dla cennika."));
}

// Catches changes the tab switch has not handled, such as a discount typed just before OK without
// leaving the first tab. With the flag clear there is nothing to recompute.
bool TEditCennikForm::SaveBesideRow()
{
    if (!m_paramsChanged)
        return true;
    // The row is posted by now: the stored parameters are the saved ones.
    TPriceListParams saved;
    try {
        saved = StoredParams(*Connection(), RecordId());
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this);
        // Both failure exits leave m_paramsChanged set, so the next OK recomputes again.
        return false;
    }
    if (!runUpdate(saved))
        return false;
    m_paramsChanged = false;
    return true;
}
