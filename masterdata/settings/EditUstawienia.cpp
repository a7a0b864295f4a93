/*
 * Shows the company's data and the program options on three tabs and saves them together. The page
 * builders enter most line edits and check boxes in the maps Podmiot and Flags under their column
 * names, so that loading and gathering are loops; the memos, combos, radio groups and pickers are
 * handled one by one. FormShow fills the lists, loads the stored settings into m_loaded and
 * spreads them over the controls. Values() lays the controls over a copy of m_loaded, and
 * btnOKClick checks the required fields, saves that copy and then refreshes the program's globals.
 * The two pickers show text only, while their ids live in m_bankAccountId and m_customerId.
 */
#include "masterdata/settings/EditUstawienia.h"

#include "core/MirtDM.h"
#include "core/MirtDMRoutines.h"
#include "core/MirtGlobals.h"
#include "ui/MirtDialog.h"
#include "ui/launchers/FormLauncher.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using kel::settings::TCompanySettings;

// ---- TPickerBox

TPickerBox::TPickerBox(QWidget* Parent)
    : QLineEdit(Parent)
{
    // The text is only the description of a chosen record, so it cannot be typed over; the form
    // keeps the id.
    setReadOnly(true);
    m_button = new QToolButton(this);
    m_button->setText(QStringLiteral("..."));
    // Without its own cursor the button would show the text cursor of the edit it lies on.
    m_button->setCursor(Qt::ArrowCursor);
    // A click on the button leaves the focus where it is.
    m_button->setFocusPolicy(Qt::NoFocus);
    // Keeps long text from running under the button that resizeEvent() puts at the right end.
    setTextMargins(0, 0, 24, 0);
}

// A key press goes to keyHandler first. True means the key is used up; false, or no handler,
// passes it on to the ordinary line edit, which is how Tab still leaves the box when the handler
// declines it.
bool TPickerBox::event(QEvent* Event)
{
    // Tab reaches event() before keyPressEvent moves the focus on, so the
    // picker's keys are taken here.
    if (Event->type() == QEvent::KeyPress && keyHandler && keyHandler(static_cast<QKeyEvent*>(Event)))
        return true;
    return QLineEdit::event(Event);
}

void TPickerBox::resizeEvent(QResizeEvent* Event)
{
    QLineEdit::resizeEvent(Event);
    // The button is a square with 2 pixels free above, below and to its right: in a box of 200 by
    // 24 it is 20 wide and starts at 178. The fixed text margin of 24 covers it up to a box height
    // of 26.
    const int h = height() - 4;
    m_button->setGeometry(width() - h - 2, 2, h, h);
}

namespace {

// Holding Shift or Ctrl arrives as a key press of its own. The bank account box opens its list on
// nearly any key, so these have to be told apart or the list would open before the second key of a
// combination.
bool modifierOnly(const QKeyEvent* k)
{
    switch (k->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
        return true;
    default:
        return false;
    }
}

// A MaxLength of 0 sets no limit and leaves the line edit with its own default. The caller enters
// the edit in the Podmiot map where it belongs there.
QLineEdit* addLine(QFormLayout* Form, QWidget* Parent, const QString& Caption, const QString& Name, int MaxLength)
{
    auto* e = new QLineEdit(Parent);
    e->setObjectName(Name);
    if (MaxLength > 0)
        e->setMaxLength(MaxLength);
    auto* l = new QLabel(Caption, Parent);
    l->setBuddy(e);
    Form->addRow(l, e);
    return e;
}

QPlainTextEdit* addMemo(QFormLayout* Form, QWidget* Parent, const QString& Caption, const QString& Name)
{
    auto* e = new QPlainTextEdit(Parent);
    e->setObjectName(Name);
    // Otherwise Tab would be written into the text and the keyboard could not leave the memo that
    // way.
    e->setTabChangesFocus(true);
    e->setFixedHeight(44);
    Form->addRow(new QLabel(Caption, Parent), e);
    return e;
}

// The position in Items is the button's id and also the number stored in the column, so Items may
// be extended at the end but not reordered. Items must not be empty, as the first button is
// checked unconditionally.
QButtonGroup* addRadios(QWidget* Parent, QLayout* Layout, const QStringList& Items, const QString& Name)
{
    auto* group = new QButtonGroup(Parent);
    group->setObjectName(Name);
    int id = 0;
    for (const QString& item : Items) {
        auto* r = new QRadioButton(item, Parent);
        r->setObjectName(Name + QString::number(id));
        group->addButton(r, id++);
        Layout->addWidget(r);
    }
    // One button is checked from the start, and an exclusive group keeps it so; checkedId()
    // therefore gives a real id and not -1 when Values() reads it.
    group->button(0)->setChecked(true);
    return group;
}

// A stored number with no button falls back to the first one: 2 in a group of two options selects
// 0, and the next save writes 0.
void setChecked(QButtonGroup* Group, int Id)
{
    if (QAbstractButton* b = Group->button(Id))
        b->setChecked(true);
    else
        Group->button(0)->setChecked(true);
}

// An id of 0, or one that is not in the list, is not found and gives index -1, an empty selection.
// Values() reads that back as 0, which is stored as NULL.
void selectData(QComboBox* Combo, int Id)
{
    Combo->setCurrentIndex(Combo->findData(Id));
}

} // namespace

// ---- the window

TEditUstawieniaForm::TEditUstawieniaForm(QWidget* Owner, kel::db::Connection* Connection)
    : TBaseModalForm(Owner, Connection)
{
    setObjectName(QStringLiteral("TEditUstawieniaForm"));
    setWindowTitle(QStringLiteral("Ustawienia administracyjne"));
    auto* outer = new QVBoxLayout(ClientArea());
    outer->setContentsMargins(6, 6, 6, 6);
    // Must exist before the builders run, since each of them creates its page with pcMain as the
    // parent. The controls stay without data until FormShow.
    pcMain = new QTabWidget(ClientArea());
    pcMain->setObjectName(QStringLiteral("pcMain"));
    pcMain->addTab(buildCompanyPage(), QStringLiteral("Informacje o podmiocie"));
    pcMain->addTab(buildBusinessPage(), QStringLiteral("Opcje prowadzenia działalności"));
    pcMain->addTab(buildDocumentsPage(), QStringLiteral("Opcje dokumentów i kartotek"));
    outer->addWidget(pcMain);
}

// Edits put in Podmiot are loaded and gathered by their key, so a field added here also needs its
// column in PodmiotColumns(), or it will not be stored. The two memos are another widget type and
// stay outside the map.
QWidget* TEditUstawieniaForm::buildCompanyPage()
{
    auto* page = new QWidget(pcMain);
    auto* layout = new QHBoxLayout(page);

    auto* printed = new QGroupBox(QStringLiteral(" Dane podmiotu drukowane na dokumentach "), page);
    auto* f = new QFormLayout(printed);
    f->setVerticalSpacing(4);
    edtNazwa = addMemo(f, printed, QStringLiteral("Nazwa:"), QStringLiteral("edtNazwa"));
    edtNazwa->setToolTip(QStringLiteral("Nazwa firmy wdrażającej"));
    Podmiot[QStringLiteral("NIP")] = addLine(f, printed, QStringLiteral("NIP:"), QStringLiteral("edtNIP"), 30);
    Podmiot[QStringLiteral("REGON")] = addLine(f, printed, QStringLiteral("Regon:"), QStringLiteral("edtRegon"), 30);
    edtAdres = addMemo(f, printed, QStringLiteral("Adres:"), QStringLiteral("edtAdres"));
    Podmiot[QStringLiteral("TELEFON")] =
        addLine(f, printed, QStringLiteral("Telefony:"), QStringLiteral("edtTelefon"), 100);
    Podmiot[QStringLiteral("FAX")] = addLine(f, printed, QStringLiteral("Fax:"), QStringLiteral("edtFax"), 30);
    Podmiot[QStringLiteral("EMAIL")] = addLine(f, printed, QStringLiteral("E-Mail:"), QStringLiteral("edtEmail"), 100);
    Podmiot[QStringLiteral("WWW")] = addLine(f, printed, QStringLiteral("WWW:"), QStringLiteral("edtWWW"), 100);
    QLineEdit* nipe = addLine(f, printed, QStringLiteral("NIP unijny:"), QStringLiteral("edtNIPE"), 100);
    nipe->setReadOnly(true);
    Podmiot[QStringLiteral("NIPE")] = nipe;
    // The number follows each change of the NIP, also one made by setText() while loading. It uses
    // the same function as the save, so the screen shows what will be stored.
    connect(Podmiot[QStringLiteral("NIP")], &QLineEdit::textChanged, nipe,
            [nipe](const QString& nip) { nipe->setText(kel::settings::EuropeanVatNumber(nip)); });
    edtKontoBankowe = new TPickerBox(printed);
    edtKontoBankowe->setObjectName(QStringLiteral("edtKontoBankowe"));
    f->addRow(new QLabel(QStringLiteral("Konto bankowe:"), printed), edtKontoBankowe);
    // Delete clears the account, after which OK refuses until another is chosen. Any other key
    // except a bare modifier opens the list and is used up, Tab included.
    edtKontoBankowe->keyHandler = [this](QKeyEvent* k) {
        if (k->key() == Qt::Key_Delete) {
            setBankAccount(0);
            return true;
        }
        if (modifierOnly(k))
            return false;
        PickBankAccount();
        return true;
    };
    connect(edtKontoBankowe->Button(), &QToolButton::clicked, this, &TEditUstawieniaForm::PickBankAccount);
    // This is a MIRT column shown on the company page, so it is kept out of the Podmiot map and
    // handled by name.
    edtMiastoDok = addLine(f, printed, QStringLiteral("Miejscowość wystawienia:"), QStringLiteral("edtMiastoDok"), 50);
    layout->addWidget(printed, 3);

    auto* jpk = new QGroupBox(QStringLiteral(" Dane podmiotu dla raportów JPK"), page);
    auto* g = new QFormLayout(jpk);
    g->setVerticalSpacing(4);
    // The third value is the longest text allowed, with 0 for no limit. The column serves both as
    // the key in Podmiot and as the end of the object name, so KRAJ gives edtKRAJ.
    const struct {
        const char* column;
        const char* caption;
        int length;
    } jpkFields[] = {{"KRAJ", "Kraj:", 50},
                     {"ULICA", "Ulica:", 0},
                     {"NR_DOMU", "Nr domu:", 0},
                     {"NR_LOKALU", "Nr lokalu:", 0},
                     {"KOD_POCZTOWY", "Kod pocztowy:", 0},
                     {"MIEJSCOWOSC", "Miejscowość:", 0},
                     {"GMINA", "Gmina:", 0},
                     {"POWIAT", "Powiat:", 0},
                     {"WOJEWODZTWO", "Wojewodztwo:", 0},
                     {"POCZTA", "Poczta:", 0},
                     {"KOD_WALUTY", "Kod waluty:", 0},
                     {"KOD_URZEDU_SKARBOWEGO", "Kod US:", 0},
                     {"KOD_KRAJU", "Kod kraju:", 0}};
    for (const auto& j : jpkFields) {
        const QString column = QString::fromLatin1(j.column);
        Podmiot[column] = addLine(g, jpk, QString::fromUtf8(j.caption), QStringLiteral("edt") + column, j.length);
    }
    layout->addWidget(jpk, 2);
    return page;
}

QWidget* TEditUstawieniaForm::buildBusinessPage()
{
    auto* page = new QWidget(pcMain);
    auto* v = new QVBoxLayout(page);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Sposób wyprowadzania towarów z magazynu:"), page));
    cmbZKART = new QComboBox(page);
    cmbZKART->setObjectName(QStringLiteral("cmbZKART"));
    // FormShow and Values() go by the index, 0 for false and 1 for true, so the two items must
    // keep this order.
    cmbZKART->addItem(QStringLiteral("Wg kolejki FIFO"), false);
    cmbZKART->addItem(QStringLiteral("Wybór towaru z dostawy"), true);
    row->addWidget(cmbZKART);
    row->addStretch();
    v->addLayout(row);
    // Creates the box and enters it in Flags, which is all that loading and gathering need. The
    // column must also be in MirtFlagColumns() to be read and stored.
    auto add = [&](const char* column, const char* caption, QWidget* parent, QLayout* into) {
        auto* c = new QCheckBox(QString::fromUtf8(caption), parent);
        c->setObjectName(QStringLiteral("chk") + QString::fromLatin1(column));
        Flags[QString::fromLatin1(column)] = c;
        into->addWidget(c);
        return c;
    };
    add("B_VATBRUTTO", "Podatek VAT na fakturze VAT wyliczany domyślnie od ceny BRUTTO", page, v);
    add("B_LASTVATFS", "Sposób wylicznia podatku VAT pobierz z ostatniego dokumentu", page, v);
    add("B_VATKLIENT", "Sposób wylicznia podatku VAT pobierz z ustawień kontrahenta", page, v);
    add("B_MMAG", "Pozwalaj na wystawienie faktury VAT dla towarów z różnych magazynów", page, v);
    add("AKCEPTACJAFS", "Wymuszaj akceptację faktur VAT z cenami niezgodnymi z zakresem cen z cennika", page, v);
    add("DODATKOWEPOZYCJEFS", "Dodatkowe pozycje bez VAT na fakturze", page, v);
    QCheckBox* shortages =
        add("B_BRAKIMAGAZYNOWE", "Pomiń gospodarkę magazynową (dopuszcza ujemne stany magazynowe)", page, v);
    QCheckBox* acceptance = add("B_AKCEPTACJA_BRAKOW", "Wymagaj akceptacji dla braków magazynowych", page, v);
    acceptance->setContentsMargins(20, 0, 0, 0);
    // The acceptance option matters only with shortages allowed and is shown only then. Hiding it
    // does not clear it: its state is still gathered and saved.
    connect(shortages, &QCheckBox::toggled, acceptance, [acceptance](bool on) { acceptance->setVisible(on); });
    add("WGWYSTAWIAJACYCH", "Obrót handlowców wg wystawiającego dokument (nie przez przypisanie)", page, v);
    add("B_VATBRUTTOFZ", "Podatek VAT na fakturze zakupu wyliczany domyślnie od ceny BRUTTO", page, v);
    auto* audit = new QGroupBox(QStringLiteral(" Auditing "), page);
    auto* a = new QVBoxLayout(audit);
    add("B_LOG", "Loguj działania użytkowników systemu", audit, a);
    v->addWidget(audit);
    v->addStretch();
    return page;
}

// The boxes made here without the helper of the business page are entered in Flags by hand; one
// left out would neither show its stored value nor be saved.
QWidget* TEditUstawieniaForm::buildDocumentsPage()
{
    auto* page = new QWidget(pcMain);
    auto* grid = new QGridLayout(page);
    grid->setVerticalSpacing(4);

    auto* numbers = new QGroupBox(QStringLiteral(" Postać numeru dokumentów "), page);
    auto* nl = new QVBoxLayout(numbers);
    nl->setSpacing(0);
    // The ids 0, 1 and 2 in this order are the values of DOCNR.
    rgDOCNR = addRadios(numbers, nl,
                        {QStringLiteral("AUTONUMER / mm / rrrr"), QStringLiteral("AUTONUMER / rrrr"),
                         QStringLiteral("AUTONUMER / rrrr / SYMBOL_MAGAZYNU")},
                        QStringLiteral("rgDOCNR"));
    grid->addWidget(numbers, 0, 0);

    auto* defaults = new QWidget(page);
    auto* f = new QFormLayout(defaults);
    f->setContentsMargins(0, 0, 0, 0);
    cmbWaluta = new QComboBox(defaults);
    cmbWaluta->setObjectName(QStringLiteral("cmbWaluta"));
    cmbWaluta->setToolTip(QStringLiteral("Waluta podstawowa używana w systemie"));
    f->addRow(QStringLiteral("Domyślna waluta:"), cmbWaluta);
    cmbFormaPlatnosci = new QComboBox(defaults);
    cmbFormaPlatnosci->setObjectName(QStringLiteral("cmbFormaPlatnosci"));
    cmbFormaPlatnosci->setToolTip(QStringLiteral("Domyślna forma platności dla faktur"));
    f->addRow(QStringLiteral("Domyślna forma płatności:"), cmbFormaPlatnosci);
    edtMiastoKlient = addLine(f, defaults, QStringLiteral("Domyślna miejscowość kontrahenta:"),
                              QStringLiteral("edtMiastoKlient"), 100);
    edtKrajKlient =
        addLine(f, defaults, QStringLiteral("Domyślny kraj kontrahenta:"), QStringLiteral("edtKrajKlient"), 100);
    grid->addWidget(defaults, 0, 1);

    auto* settle = new QCheckBox(
        QStringLiteral(" Automatyczne włączenie opcji \"Do rozliczenia\" dla nowych dokumentów kasowych i bankowych"),
        page);
    settle->setObjectName(QStringLiteral("chkB_DO_ROZLICZENIA"));
    Flags[QStringLiteral("B_DO_ROZLICZENIA")] = settle;
    grid->addWidget(settle, 1, 0, 1, 2);

    auto* rates = new QGroupBox(QStringLiteral("Sposób pobierania kursu waluty"), page);
    auto* rl = new QHBoxLayout(rates);
    rl->setContentsMargins(6, 2, 6, 4);
    auto* sales = new QGroupBox(QStringLiteral("Dla dokumentów sprzedaży"), rates);
    auto* sl = new QVBoxLayout(sales);
    sl->setSpacing(0);
    sl->setContentsMargins(6, 2, 6, 2);
    rgKursyWalut = addRadios(sales, sl,
                             {QStringLiteral("Z dnia wystawienia"), QStringLiteral("Z dnia poprzedzającego dzień wystawienia")},
                             QStringLiteral("rgKursyWalut"));
    auto* purchase = new QGroupBox(QStringLiteral("Dla dokumentów zakupu"), rates);
    auto* pl = new QVBoxLayout(purchase);
    pl->setSpacing(0);
    pl->setContentsMargins(6, 2, 6, 2);
    // The first two ids mean the same as in the sales group; only purchases have the third, id 2.
    rgKursyWalutZakupu = addRadios(purchase, pl,
                                   {QStringLiteral("Z dnia wystawienia"),
                                    QStringLiteral("Z dnia poprzedzającego dzień wystawienia"),
                                    QStringLiteral("Na dzień następny po dniu wystawienia")},
                                   QStringLiteral("rgKursyWalutZakupu"));
    rl->addWidget(sales);
    rl->addWidget(purchase);
    grid->addWidget(rates, 2, 0, 1, 2);

    auto* receipts = new QGroupBox(QStringLiteral(" Domyślne wartości dla paragonów fiskalnych"), page);
    auto* rf = new QFormLayout(receipts);
    edtFirma = new TPickerBox(receipts);
    edtFirma->setObjectName(QStringLiteral("edtFirma"));
    rf->addRow(QStringLiteral("Domyślny kontrahent:"), edtFirma);
    // Delete clears the customer, and a printable character opens the search with that character
    // as its filter: typing "k" calls PickCustomer("k"). Everything else is declined, so Tab,
    // whose text is not printable, moves the focus on as usual.
    edtFirma->keyHandler = [this](QKeyEvent* k) {
        if (k->key() == Qt::Key_Delete) {
            setCustomer(0);
            return true;
        }
        const QString text = k->text();
        // Ctrl and Alt combinations may carry text too and are kept out, so that they do not start
        // a search.
        if (text.isEmpty() || !text.at(0).isPrint() || (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return false;
        PickCustomer(text);
        return true;
    };
    // The button opens the same search without a filter.
    connect(edtFirma->Button(), &QToolButton::clicked, this, [this] { PickCustomer(QString()); });
    grid->addWidget(receipts, 3, 0, 1, 2);

    auto* store = new QGroupBox(QStringLiteral(" Magazyn "), page);
    auto* ml = new QVBoxLayout(store);
    ml->setSpacing(2);
    // One caption whose run of blanks puts its second half on a line of
    // its own: a wrapping label beside the box keeps the text as it is.
    auto* orderRow = new QHBoxLayout;
    auto* order = new QCheckBox(store);
    order->setObjectName(QStringLiteral("chkB_DATYWGTYPU"));
    auto* orderLabel = new QLabel(QStringLiteral(" Porządkuj dokumenty magazynowe w danym dniu w następującej kolejności:")
                                      + QString(25, u' ')
                                      + QStringLiteral("inwentaryzacje, przyjęcia, przesunięcia międzymagazynowe, wydania"),
                                  store);
    orderLabel->setWordWrap(true);
    orderLabel->setBuddy(order);
    orderRow->addWidget(order, 0, Qt::AlignTop);
    orderRow->addWidget(orderLabel, 1);
    Flags[QStringLiteral("B_DATYWGTYPU")] = order;
    ml->addLayout(orderRow);
    auto* alarm = new QCheckBox(QStringLiteral(" Zawiadamiaj wybrane stanowisko przy wystawieniu zamówień wewnętrznych"),
                                store);
    alarm->setObjectName(QStringLiteral("chkZO_ALARM"));
    Flags[QStringLiteral("ZO_ALARM")] = alarm;
    ml->addWidget(alarm);
    auto* wl = new QHBoxLayout;
    wl->addWidget(new QLabel(QStringLiteral("Magazyn dla zamówień:"), store));
    cmbMagazyn = new QComboBox(store);
    cmbMagazyn->setObjectName(QStringLiteral("cmbMagazyn"));
    wl->addWidget(cmbMagazyn, 1);
    ml->addLayout(wl);
    grid->addWidget(store, 4, 0, 1, 2);

    auto* goods = new QGroupBox(QStringLiteral(" Towary"), page);
    auto* gl = new QVBoxLayout(goods);
    auto* pkwiu = new QCheckBox(
        QStringLiteral("Zablokuj wprowadzenie towaru ze stawką inną niż podstawowa bez wypełniania PKWIU "), goods);
    pkwiu->setObjectName(QStringLiteral("chkB_VATWGPKWIU"));
    Flags[QStringLiteral("B_VATWGPKWIU")] = pkwiu;
    gl->addWidget(pkwiu);
    grid->addWidget(goods, 5, 0, 1, 2);
    // Row 6 holds nothing; it takes the spare height so that the groups above stay together at the
    // top.
    grid->setRowStretch(6, 1);
    return page;
}

// Fills the three combos with the name as text and the record's id as item data, which
// selectData() searches and Values() reads. Each is cleared first, because FormShow may run again
// and would otherwise double the entries.
void TEditUstawieniaForm::loadLists()
{
    kel::db::Connection& c = QueryConnection();
    cmbWaluta->clear();
    kel::db::Query w(c, QStringLiteral("SELECT ID, NAZWA FROM WALUTA ORDER BY NAZWA"));
    w.open();
    for (bool ok = w.first(); ok; ok = w.next())
        cmbWaluta->addItem(w[QStringLiteral("NAZWA")].asString(), w[QStringLiteral("ID")].asInteger());
    cmbFormaPlatnosci->clear();
    // The row with ID -1000 comes first whatever its name; the others follow by name.
    kel::db::Query p(c, QStringLiteral("SELECT ID, NAZWA, DNI FROM FORMAPLATNOSCI "
                                       "ORDER BY CASE WHEN ID = -1000 THEN 0 ELSE 1 END, NAZWA"));
    p.open();
    for (bool ok = p.first(); ok; ok = p.next())
        cmbFormaPlatnosci->addItem(
            kel::settings::PaymentFormCaption(p[QStringLiteral("NAZWA")].asString(), p[QStringLiteral("DNI")].asInteger()),
            p[QStringLiteral("ID")].asInteger());
    cmbMagazyn->clear();
    // Only active warehouses are offered. If the stored one is no longer active, the combo shows
    // no selection.
    kel::db::Query m(c, QStringLiteral("SELECT ID, NAZWA FROM MAGAZYN WHERE B_AKTYWNY ORDER BY NAZWA"));
    m.open();
    for (bool ok = m.first(); ok; ok = m.next())
        cmbMagazyn->addItem(m[QStringLiteral("NAZWA")].asString(), m[QStringLiteral("ID")].asInteger());
}

// The lists have to be filled before the stored ids are selected, otherwise no id would be found
// and the combos would stay empty. A database error in either load is not handled here and leaves
// the method.
void TEditUstawieniaForm::FormShow()
{
    TBaseModalForm::FormShow();
    loadLists();
    // Kept for the whole life of the window: it holds the ids of both rows and the columns that
    // have no control.
    m_loaded = kel::settings::LoadCompanySettings(QueryConnection());
    const QVariantMap& p = m_loaded.Podmiot;
    const QVariantMap& m = m_loaded.Mirt;
    edtNazwa->setPlainText(p.value(QStringLiteral("NAZWA")).toString());
    edtAdres->setPlainText(p.value(QStringLiteral("ADRES")).toString());
    for (auto& [column, edit] : Podmiot)
        edit->setText(p.value(column).toString());
    edtMiastoDok->setText(m.value(QStringLiteral("MIASTO_DOK")).toString());
    for (auto& [column, box] : Flags)
        box->setChecked(m.value(column).toBool());
    cmbZKART->setCurrentIndex(m.value(QStringLiteral("ZKART")).toBool() ? 1 : 0);
    // The radio groups go through setChecked(), so a number outside their range still leaves one
    // option chosen.
    setChecked(rgDOCNR, m.value(QStringLiteral("DOCNR")).toInt());
    setChecked(rgKursyWalut, m.value(QStringLiteral("KURSY_WALUT")).toInt());
    setChecked(rgKursyWalutZakupu, m.value(QStringLiteral("KURSY_WALUT_ZAKUPU")).toInt());
    selectData(cmbWaluta, m.value(QStringLiteral("X_WALUTA")).toInt());
    selectData(cmbFormaPlatnosci, m.value(QStringLiteral("X_FORMAPLATNOSCI")).toInt());
    selectData(cmbMagazyn, m.value(QStringLiteral("X_MAGAZYN")).toInt());
    edtMiastoKlient->setText(m.value(QStringLiteral("MIASTO_KLIENT")).toString());
    edtKrajKlient->setText(m.value(QStringLiteral("KRAJ_KLIENT")).toString());
    setBankAccount(m.value(QStringLiteral("X_KONTOBANKOWE")).toInt());
    setCustomer(m.value(QStringLiteral("X_FIRMA")).toInt());
    // toggled comes only with a change. When the stored flag is false and the box is already
    // unchecked, no signal arrives, and the acceptance box would stay visible without this line.
    Flags[QStringLiteral("B_AKCEPTACJA_BRAKOW")]->setVisible(Flags[QStringLiteral("B_BRAKIMAGAZYNOWE")]->isChecked());
    pcMain->setCurrentIndex(0);
    edtNazwa->setFocus();
}

// Keeps the id and its description in step. An id whose row no longer exists is turned into 0 with
// an empty box, so the check in btnOKClick catches it as if no account had been chosen.
void TEditUstawieniaForm::setBankAccount(int Id)
{
    m_bankAccountId = Id;
    QString text;
    if (Id != 0) {
        kel::db::Query q(QueryConnection(), QStringLiteral("SELECT BANK, NRKONTA FROM KONTOBANKOWE WHERE ID = :ID"));
        q.setParam(QStringLiteral("ID"), Id);
        q.open();
        if (q.isEmpty())
            m_bankAccountId = 0;
        else
            text = q[QStringLiteral("BANK")].asString() + QStringLiteral("  ") + q[QStringLiteral("NRKONTA")].asString();
    }
    edtKontoBankowe->setText(text);
}

// Works as setBankAccount() does, but an empty customer is allowed: 0 passes btnOKClick and is
// stored as NULL.
void TEditUstawieniaForm::setCustomer(int Id)
{
    m_customerId = Id;
    QString text;
    if (Id != 0) {
        kel::db::Query q(QueryConnection(), QStringLiteral("SELECT NAZWA FROM FIRMA WHERE ID = :ID"));
        q.setParam(QStringLiteral("ID"), Id);
        q.open();
        if (q.isEmpty())
            m_customerId = 0;
        else
            text = q[QStringLiteral("NAZWA")].asString();
    }
    edtFirma->setText(text);
}

void TEditUstawieniaForm::PickBankAccount()
{
    // The current account is handed to the list. An answer of 0 means nothing was chosen and
    // leaves the present one; clearing is done with Delete.
    const int id = ShowListKontoBankoweFormSelect(this, 1, m_bankAccountId, 0, true, true);
    if (id != 0)
        setBankAccount(id);
}

void TEditUstawieniaForm::PickCustomer(const QString& Filter)
{
    // The search starts from the current id and works on this local copy, so a cancelled search or
    // an id that is not positive leaves m_customerId untouched.
    int id = m_customerId;
    if (ShowSelectKontrahentForm(id, this, Filter, 0) && id > 0)
        setCustomer(id);
}

// Starts from a copy of what was loaded, so the row ids and UWAGI, which no control shows, pass
// through unchanged. The form itself is not altered.
TCompanySettings TEditUstawieniaForm::Values() const
{
    TCompanySettings s = m_loaded;
    for (const auto& [column, edit] : Podmiot)
        s.Podmiot[column] = edit->text();
    s.Podmiot[QStringLiteral("NAZWA")] = edtNazwa->toPlainText();
    s.Podmiot[QStringLiteral("ADRES")] = edtAdres->toPlainText();
    // Worked out afresh from the NIP, replacing the text the loop above took from the read-only
    // box.
    s.Podmiot[QStringLiteral("NIPE")] = kel::settings::EuropeanVatNumber(Podmiot.at(QStringLiteral("NIP"))->text());
    for (const auto& [column, box] : Flags)
        s.Mirt[column] = box->isChecked();
    s.Mirt[QStringLiteral("ZKART")] = cmbZKART->currentIndex() == 1;
    s.Mirt[QStringLiteral("DOCNR")] = rgDOCNR->checkedId();
    s.Mirt[QStringLiteral("KURSY_WALUT")] = rgKursyWalut->checkedId();
    s.Mirt[QStringLiteral("KURSY_WALUT_ZAKUPU")] = rgKursyWalutZakupu->checkedId();
    // With nothing selected currentData() is an invalid variant and toInt() gives 0, the value for
    // no choice. The same holds for the two combos below.
    s.Mirt[QStringLiteral("X_WALUTA")] = cmbWaluta->currentData().toInt();
    s.Mirt[QStringLiteral("X_FORMAPLATNOSCI")] = cmbFormaPlatnosci->currentData().toInt();
    s.Mirt[QStringLiteral("X_MAGAZYN")] = cmbMagazyn->currentData().toInt();
    s.Mirt[QStringLiteral("MIASTO_DOK")] = edtMiastoDok->text();
    s.Mirt[QStringLiteral("MIASTO_KLIENT")] = edtMiastoKlient->text();
    s.Mirt[QStringLiteral("KRAJ_KLIENT")] = edtKrajKlient->text();
    s.Mirt[QStringLiteral("X_KONTOBANKOWE")] = m_bankAccountId;
    s.Mirt[QStringLiteral("X_FIRMA")] = m_customerId;
    s.Mirt[QStringLiteral("SCIEZKA_LOGO")] = QString();
    return s;
}

// Shows the message, brings the control into view and keeps the window open. It reports and
// returns false, but does not stop the caller, which has to return by itself.
bool TEditUstawieniaForm::refuse(QWidget* Control, const QString& Message, bool Error)
{
    if (Error)
        ShowError(Message, this, QStringLiteral("Kel"), 400, 180);
    else
        ShowInfo(Message, this, QStringLiteral("Kel"), 400, 180);
    // Climbs from the control through its parents until one of them is a tab page; indexOf() gives
    // -1 for the group boxes between. The page is switched before the focus is set, because a
    // control on a hidden page could not show it.
    for (QWidget* w = Control; w; w = w->parentWidget())
        if (int i = pcMain->indexOf(w); i >= 0) {
            pcMain->setCurrentIndex(i);
            break;
        }
    Control->setFocus();
    // Cancels the result set by the OK button, so the window does not close.
    SetModalResult(mrNone);
    return false;
}

// The checks run one at a time and stop at the first failure, so the user sees a single message
// and lands on its field. Nothing is written until all of them pass. Texts are trimmed for the
// test only; they are stored as typed.
void TEditUstawieniaForm::btnOKClick()
{
    // Tests the id and not the text in the box, as the id is what gets stored.
    if (m_bankAccountId == 0) {
        refuse(edtKontoBankowe, QStringLiteral("Domyślne konto bankowe musi zostać określone"));
        return;
    }
    if (edtNazwa->toPlainText().trimmed().isEmpty()) {
        refuse(edtNazwa, QStringLiteral("Proszę wprowadzić nazwę firmy"));
        return;
    }
    if (edtAdres->toPlainText().trimmed().isEmpty()) {
        refuse(edtAdres, QStringLiteral("Proszę wprowadzić adres firmy"));
        return;
    }
    if (Podmiot[QStringLiteral("NIP")]->text().trimmed().isEmpty()) {
        refuse(Podmiot[QStringLiteral("NIP")], QStringLiteral("Proszę wprowadzić NIP firmy"));
        return;
    }
    if (edtMiastoDok->text().trimmed().isEmpty()) {
        refuse(edtMiastoDok, QStringLiteral("Symbol miejscowości na dokumentach nie może być pusty"), true);
        return;
    }
    if (Podmiot[QStringLiteral("KRAJ")]->text().trimmed().isEmpty()) {
        refuse(Podmiot[QStringLiteral("KRAJ")], QStringLiteral("Proszę wprowadzić nazwę kraju."));
        return;
    }
    // The save changes the settings it is given, for instance the id of a new PODMIOT row. Working
    // on this copy leaves m_loaded as it was when the save fails, and the user can correct the
    // input and press OK again.
    TCompanySettings s = Values();
    QString error;
    if (!kel::settings::SaveCompanySettings(QueryConnection(), s, &error)) {
        ShowError(QStringLiteral("Nie udało się zapisać ustawień; nic nie zostało zmienione.\r\n") + error, this,
                  QStringLiteral("Kel"), 400, 180);
        SetModalResult(mrNone);
        return;
    }
    // Only a stored save reaches this workstation's copies of the options.
    kel::settings::ApplyCompanySettingsToGlobals(s);
    // Comes after the save, so that the header text is built from the data just stored.
    GetCompanyHeaderText(*DM, QueryConnection(), CompanyHeaderText);
    // Later calls of Values() start from the stored state. This includes the id of a PODMIOT row
    // inserted by this save, so another OK updates that row instead of adding a second one.
    m_loaded = s;
}
