// The header of the sales invoice window: customer and its defaults,
// recipient and payer, payment form and due date, currency and rate,
// document discount, remarks and the other pages. The rules that need no
// widget are in InvoiceHeader.h; this file puts them on the window.

#include "documents/sales/CenySprzedazy.h"
#include "documents/sales/CustomsRates.h"
#include "documents/sales/DokumentFS.h"
#include "documents/sales/SalesQueries.h"
#include "documents/sales/InvoiceGrid.h"
#include "documents/sales/InvoiceHeader.h"

#include "core/Login.h"
#include "core/MirtDM.h"
#include "core/MirtDMRoutines.h"
#include "core/MirtGlobals.h"
#include "core/MirtUtils.h"
#include "documents/base/DocumentUtils.h"
#include "documents/generators/LeaseDocuments.h"
#include "exchange/nbp/KursyNBP.h"
#include "platform/base/NumberFormat.h"
#include "platform/db/Transaction.h"
#include "ui/BaseModalForm.h"
#include "ui/DecimalEdit.h"
#include "ui/DiscountCombo.h"
#include "ui/InputDialogs.h"
#include "ui/MirtDialog.h"
#include "ui/MirtLaunchers.h"
#include "ui/print/MemoLaunchers.h"
#include "ui/WaitCursor.h"

#include <QAction>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFontInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using kel::Decimal;
using kel::db::Connection;
using kel::db::DbError;
using kel::db::Query;

namespace {

// Used by setRateHint when a foreign currency has no DATAKURSU; currency -1 gets an empty hint in
// the same case.
const QString NoRateDateText = QStringLiteral("Brak określonej daty dla kursu waluty.");

QString money(const Decimal& D)
{
    return kel::FormatAmount(D, 2);
}

// The customer edit: a printable key opens the picker with that key as its
// filter, Enter opens it without one.
class TCustomerKeys : public QObject {
public:
    // The edit being watched is passed as Parent, so Qt deletes the filter together with it and
    // the callback cannot outlive the widget it serves.
    TCustomerKeys(QObject* Parent, std::function<void(const QString&)> Pick)
        : QObject(Parent)
        , m_pick(std::move(Pick))
    {
    }

protected:
    // Returning true consumes the key, so the watched edit does not see it. What the filter does
    // not handle goes to the base class, which lets the edit process it as usual.
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        // The cast to QKeyEvent below is valid only for key events, so everything else has to
        // leave here first.
        if (Event->type() != QEvent::KeyPress)
            return QObject::eventFilter(Watched, Event);
        auto* key = static_cast<QKeyEvent*>(Event);
        // Qt reports the main Enter key as Key_Return and the keypad one as Key_Enter, so both are
        // tested. The null string passed on means that the picker opens without a filter.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            m_pick(QString());
            return true;
        }
        const QString text = key->text();
        // Arrows and bare modifier keys have an empty text, which must be ruled out before at(0)
        // is read. Combinations with Ctrl or Alt are left alone so that shortcuts keep working:
        // "k" opens the picker filtered by "k", while Ctrl+K passes through to its action.
        if (!text.isEmpty() && text.at(0).isPrint() && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            m_pick(text);
            return true;
        }
        return QObject::eventFilter(Watched, Event);
    }

private:
    std::function<void(const QString&)> m_pick;
};

// Key handling of a combo: Delete / Backspace clear it, Ctrl+F drops it
// down.
class TComboKeys : public QObject {
public:
    // One instance handles a single clear key: the marking combo uses Backspace and the payment
    // form combo Delete. What clearing means is left to the callback, since one combo has an empty
    // item to go back to and the other has none.
    TComboKeys(QObject* Parent, int ClearKey, std::function<void()> Clear)
        : QObject(Parent)
        , m_clearKey(ClearKey)
        , m_clear(std::move(Clear))
    {
    }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(Event);
            // The clear key counts only without modifiers, so a combination such as Shift+Delete
            // still reaches the combo.
            if (key->key() == m_clearKey && key->modifiers() == Qt::NoModifier) {
                m_clear();
                return true;
            }
            // Ctrl+F is swallowed even if the watched object is not a combo, so it does not travel
            // on to another handler.
            if (key->key() == Qt::Key_F && (key->modifiers() & Qt::ControlModifier)) {
                if (auto* combo = qobject_cast<QComboBox*>(Watched))
                    combo->showPopup();
                return true;
            }
        }
        return QObject::eventFilter(Watched, Event);
    }

private:
    int m_clearKey;
    std::function<void()> m_clear;
};

// The parent widget owns the button. The object name lets the button be found by name, as
// updateHeaderActions does with lblDni.
QToolButton* toolButton(QWidget* Parent, const QString& Name, const QString& Text)
{
    auto* b = new QToolButton(Parent);
    b->setObjectName(Name);
    b->setText(Text);
    return b;
}

}  // namespace

// ------------------------------------------------------------------ building

void TDokumentFSForm::buildHeaderControls(QVBoxLayout* Main)
{
    // The query is only created here. ApplyCustomerDefaults sets its ID parameter and opens it,
    // which is why showHeaderFields tests isOpen before it reads the customer's name or debts.
    QFirma = CreateQuery(kel::sales::InvoiceCustomerSql());

    auto* header = new QWidget(MainPanel);
    header->setObjectName(QStringLiteral("pnlNaglowek"));
    auto* grid = new QGridLayout(header);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setVerticalSpacing(2);
    lblTytul = new QLabel(header);
    lblTytul->setObjectName(QStringLiteral("lblTytul"));
    QFont f = lblTytul->font();
    f.setBold(true);
    // Qt returns a point size of -1 for a font that was set in pixels. Adding 3 to that would give
    // a wrong size, so such a font is enlarged through its real pixel size instead.
    if (f.pointSizeF() > 0)
        f.setPointSizeF(f.pointSizeF() + 3);
    else
        f.setPixelSize(QFontInfo(f).pixelSize() + 4);
    lblTytul->setFont(f);
    grid->addWidget(lblTytul, 0, 0, 1, 2);

    // gross mode and marking beside the title
    grid->addWidget(new QLabel(QStringLiteral("Podatek VAT liczony od cen:"), header), 0, 2, Qt::AlignRight);
    cmbBrutto = new QComboBox(header);
    cmbBrutto->setObjectName(QStringLiteral("cmbBrutto"));
    // The order matters: showHeaderFields selects index 1 for a true B_BRUTTO and index 0
    // otherwise, while the item data carries the value that is written to the field.
    cmbBrutto->addItem(QStringLiteral("netto"), false);
    cmbBrutto->addItem(QStringLiteral("brutto"), true);
    grid->addWidget(cmbBrutto, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("Dodatkowe oznaczenie:"), header), 0, 4, Qt::AlignRight);
    cmbOznaczenie = new QComboBox(header);
    cmbOznaczenie->setObjectName(QStringLiteral("cmbOznaczenie"));
    cmbOznaczenie->setMinimumWidth(110);
    // Setting the index from code does not emit activated, so the field has to be cleared
    // explicitly. Index 0 is the empty item that openHeaderLists puts first.
    cmbOznaczenie->installEventFilter(new TComboKeys(cmbOznaczenie, Qt::Key_Backspace, [this] {
        cmbOznaczenie->setCurrentIndex(0);
        headerFieldChanged(QStringLiteral("X_FS_OZNACZENIE"), QVariant(), false);
    }));
    grid->addWidget(cmbOznaczenie, 0, 5);

    // the customer
    lblKontrahent = new QLabel(QStringLiteral("Kontrahent:"), header);
    lblKontrahent->setObjectName(QStringLiteral("lblKontrahent"));
    grid->addWidget(lblKontrahent, 1, 0);
    auto* customerRow = new QHBoxLayout;
    customerRow->setSpacing(2);
    edtKontrahent = new QLineEdit(header);
    edtKontrahent->setObjectName(QStringLiteral("edtKontrahent"));
    // The name is not typed here: it follows the customer picked. The event filter sees the keys
    // before the edit does, so a read-only edit can still open the picker.
    edtKontrahent->setReadOnly(true);
    edtKontrahent->setMinimumWidth(220);
    edtKontrahent->installEventFilter(new TCustomerKeys(edtKontrahent, [this](const QString& Filter) {
        if (!ViewMode)
            PickCustomer(Filter);
    }));
    customerRow->addWidget(edtKontrahent, 1);
    btnKontrahentWybierz = toolButton(header, QStringLiteral("btnKontrahentWybierz"), QStringLiteral("..."));
    btnKontrahentWybierz->setToolTip(QStringLiteral("Wybierz kontrahenta (Ctrl+K)"));
    customerRow->addWidget(btnKontrahentWybierz);
    btnKontrahentNowy = toolButton(header, QStringLiteral("btnKontrahentNowy"), QStringLiteral("+"));
    btnKontrahentNowy->setToolTip(QStringLiteral("Nowy kontrahent"));
    customerRow->addWidget(btnKontrahentNowy);
    btnKontrahentMenu = toolButton(header, QStringLiteral("btnKontrahentMenu"), QStringLiteral("Dane do wydruku"));
    btnKontrahentMenu->setMinimumWidth(btnKontrahentMenu->sizeHint().width() + 14);
    btnKontrahentMenu->setPopupMode(QToolButton::InstantPopup);
    customerRow->addWidget(btnKontrahentMenu);
    lblOdbiorca = new QLabel(QStringLiteral("Odbiorca"), header);
    lblOdbiorca->setObjectName(QStringLiteral("lblOdbiorca"));
    lblOdbiorca->setStyleSheet(QStringLiteral("color: #1f4e9c;"));
    // Hidden until showHeaderFields finds a text in ODBIORCA_OPIS; the payer label below works the
    // same way with PLATNIK_OPIS.
    lblOdbiorca->setVisible(false);
    customerRow->addWidget(lblOdbiorca);
    lblPlatnik = new QLabel(QStringLiteral("Płatnik"), header);
    lblPlatnik->setObjectName(QStringLiteral("lblPlatnik"));
    lblPlatnik->setStyleSheet(QStringLiteral("color: #1f4e9c;"));
    lblPlatnik->setVisible(false);
    customerRow->addWidget(lblPlatnik);
    grid->addLayout(customerRow, 1, 1, 1, 3);
    lblNaleznosci = new QLabel(header);
    lblNaleznosci->setObjectName(QStringLiteral("lblNaleznosci"));
    lblNaleznosci->setToolTip(QStringLiteral("Informacje o nieuregulowanych i spóźnionych należnościach"));
    lblNaleznosci->setStyleSheet(QStringLiteral("color: #b00000;"));
    grid->addWidget(lblNaleznosci, 1, 4, 1, 3);

    // dates
    grid->addWidget(new QLabel(QStringLiteral("Data:"), header), 2, 0);
    edtData = new QDateTimeEdit(header);
    edtData->setObjectName(QStringLiteral("edtData"));
    edtData->setCalendarPopup(true);
    edtData->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    grid->addWidget(edtData, 2, 1);
    lblDataSprzedazy = new QLabel(QStringLiteral("Sprzedaż:"), header);
    lblDataSprzedazy->setObjectName(QStringLiteral("lblDataSprzedazy"));
    grid->addWidget(lblDataSprzedazy, 2, 2, Qt::AlignRight);
    edtDataSprzedazy = new QDateTimeEdit(header);
    edtDataSprzedazy->setObjectName(QStringLiteral("edtDataSprzedazy"));
    edtDataSprzedazy->setCalendarPopup(true);
    edtDataSprzedazy->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    grid->addWidget(edtDataSprzedazy, 2, 3);
    cmbFakturaData = new QComboBox(header);
    cmbFakturaData->setObjectName(QStringLiteral("cmbFakturaData"));
    cmbFakturaData->setMinimumWidth(150);
    grid->addWidget(cmbFakturaData, 2, 4, 1, 2);
    grid->setColumnStretch(6, 1);

    // the pages
    pcNaglowek = new QTabWidget(header);
    pcNaglowek->setObjectName(QStringLiteral("pcNaglowek"));

    auto* payment = new QWidget(pcNaglowek);
    payment->setObjectName(QStringLiteral("tsPlatnosc"));
    auto* pg = new QGridLayout(payment);
    pg->setContentsMargins(4, 2, 4, 2);
    pg->setVerticalSpacing(1);
    pg->addWidget(new QLabel(QStringLiteral("Forma płatności:"), payment), 0, 0);
    cmbFormaPlatnosci = new QComboBox(payment);
    cmbFormaPlatnosci->setObjectName(QStringLiteral("cmbFormaPlatnosci"));
    cmbFormaPlatnosci->setMinimumWidth(130);
    // This list has no empty item, so clearing means index -1 and a null X_FORMAPLATNOSCI.
    // PaymentFormSettles then finds no current data and answers false.
    cmbFormaPlatnosci->installEventFilter(new TComboKeys(cmbFormaPlatnosci, Qt::Key_Delete, [this] {
        cmbFormaPlatnosci->setCurrentIndex(-1);
        headerFieldChanged(QStringLiteral("X_FORMAPLATNOSCI"), QVariant(), false);
    }));
    pg->addWidget(cmbFormaPlatnosci, 0, 1);
    lblTerminPlatnosci = new QLabel(QStringLiteral("Termin płatności:"), payment);
    pg->addWidget(lblTerminPlatnosci, 1, 0);
    auto* termRow = new QHBoxLayout;
    edtTerminPlatnosci = new QDateTimeEdit(payment);
    edtTerminPlatnosci->setObjectName(QStringLiteral("edtTerminPlatnosci"));
    edtTerminPlatnosci->setCalendarPopup(true);
    edtTerminPlatnosci->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    termRow->addWidget(edtTerminPlatnosci);
    edtDni = new QSpinBox(payment);
    edtDni->setObjectName(QStringLiteral("edtDni"));
    // The days cannot go below 0, so a due date earlier than the issue date has no exact value
    // here. The code that fills this edit from two dates raises a negative distance to 0.
    edtDni->setRange(0, 9999);
    termRow->addWidget(edtDni);
    auto* lblDni = new QLabel(QStringLiteral("dni"), payment);
    // The label has no member of its own; updateHeaderActions looks it up by this name to disable
    // it on an advance invoice, so the two strings must stay equal.
    lblDni->setObjectName(QStringLiteral("lblDni"));
    termRow->addWidget(lblDni);
    pg->addLayout(termRow, 1, 1);
    pg->addWidget(new QLabel(QStringLiteral("Wpłata na konto:"), payment), 2, 0);
    cmbKonto = new QComboBox(payment);
    cmbKonto->setObjectName(QStringLiteral("cmbKonto"));
    cmbKonto->setMinimumWidth(130);
    cmbKonto->setMaximumWidth(200);
    pg->addWidget(cmbKonto, 2, 1);
    pg->addWidget(new QLabel(QStringLiteral("Waluta:"), payment), 0, 2);
    cmbWaluta = new QComboBox(payment);
    cmbWaluta->setObjectName(QStringLiteral("cmbWaluta"));
    pg->addWidget(cmbWaluta, 0, 3);
    pg->addWidget(new QLabel(QStringLiteral("Kurs:"), payment), 1, 2);
    auto* rateRow = new QHBoxLayout;
    rateRow->setSpacing(2);
    edtKurs = new TDecimalEdit(4, 6, payment);
    edtKurs->setObjectName(QStringLiteral("edtKurs"));
    edtKurs->setMaximumWidth(75);
    rateRow->addWidget(edtKurs);
    btnKS = toolButton(payment, QStringLiteral("btnKS"), QStringLiteral(" KŚ"));
    btnKS->setToolTip(QStringLiteral("Pobierz kurs średni z dnia wystawienia faktury ze strony NBP"));
    rateRow->addWidget(btnKS);
    btnKC = toolButton(payment, QStringLiteral("btnKC"), QStringLiteral(" KC"));
    btnKC->setToolTip(QStringLiteral("Pobierz kurs celny z dnia z biblioteki kursów celnych"));
    rateRow->addWidget(btnKC);
    rateRow->addWidget(new QLabel(QStringLiteral("z dnia:"), payment));
    edtDataKursu = new QLineEdit(payment);
    edtDataKursu->setObjectName(QStringLiteral("edtDataKursu"));
    edtDataKursu->setPlaceholderText(QStringLiteral("rrrr-mm-dd"));
    edtDataKursu->setMaximumWidth(80);
    // The validator limits the characters and the length, not the date itself: "2024-02-30" passes
    // it. The editingFinished reaction parses the text and ignores what is not a real date. An
    // empty text is accepted as well, because emptying the edit is how the date is removed.
    edtDataKursu->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9-]{0,10}")), edtDataKursu));
    rateRow->addWidget(edtDataKursu);
    pg->addLayout(rateRow, 1, 3);
    pg->addWidget(new QLabel(QStringLiteral("Rabat:"), payment), 2, 2);
    auto* discountRow = new QHBoxLayout;
    cmbRabat = new QComboBox(payment);
    cmbRabat->setObjectName(QStringLiteral("cmbRabat"));
    cmbRabat->setEditable(true);
    // A typed percentage must not become a list item by itself, because it would have no discount
    // id behind it. DiscountEntered gets a row for it and refills the list.
    cmbRabat->setInsertPolicy(QComboBox::NoInsert);
    cmbRabat->lineEdit()->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.%]*")), cmbRabat));
    cmbRabat->setMinimumWidth(80);
    discountRow->addWidget(cmbRabat);
    lblRabatNazwa = new QLabel(payment);
    lblRabatNazwa->setObjectName(QStringLiteral("lblRabatNazwa"));
    discountRow->addWidget(lblRabatNazwa, 1);
    pg->addLayout(discountRow, 2, 3);
    lblDoZaplatyNaglowek = new QLabel(QStringLiteral("Do zapłaty:"), payment);
    lblDoZaplatyNaglowek->setObjectName(QStringLiteral("lblDoZaplatyNaglowek"));
    pg->addWidget(lblDoZaplatyNaglowek, 0, 4);
    lblDoZaplaty = new QLabel(payment);
    lblDoZaplaty->setObjectName(QStringLiteral("lblDoZaplaty"));
    QFont bold = lblDoZaplaty->font();
    bold.setBold(true);
    lblDoZaplaty->setFont(bold);
    pg->addWidget(lblDoZaplaty, 0, 5);
    lblZaliczkaNaglowek = new QLabel(QStringLiteral("Zaliczka:"), payment);
    lblZaliczkaNaglowek->setObjectName(QStringLiteral("lblZaliczkaNaglowek"));
    pg->addWidget(lblZaliczkaNaglowek, 1, 4);
    edtZaliczka = new TDecimalEdit(2, 12, payment);
    edtZaliczka->setObjectName(QStringLiteral("edtZaliczka"));
    pg->addWidget(edtZaliczka, 1, 5);
    lblBruttoInfo = new QLabel(payment);
    lblBruttoInfo->setObjectName(QStringLiteral("lblBruttoInfo"));
    QFont small = lblBruttoInfo->font();
    // A font set in pixels reports no positive point size and is left as it is.
    if (small.pointSizeF() > 0)
        small.setPointSizeF(small.pointSizeF() - 1);
    lblBruttoInfo->setFont(small);
    pg->addWidget(lblBruttoInfo, 2, 4, 1, 3);
    pg->setColumnStretch(6, 1);
    pcNaglowek->addTab(payment, QStringLiteral("Płatność"));

    auto* vatPage = new QWidget(pcNaglowek);
    auto* vl = new QVBoxLayout(vatPage);
    vl->setContentsMargins(4, 4, 4, 4);
    memUwagiVatZw = new QPlainTextEdit(vatPage);
    memUwagiVatZw->setObjectName(QStringLiteral("memUwagiVatZw"));
    vl->addWidget(memUwagiVatZw);
    pcNaglowek->addTab(vatPage, QStringLiteral("Podstawa prawna zwolnienia z VAT"));
    pcNaglowek->setMaximumHeight(112);
    grid->addWidget(pcNaglowek, 3, 0, 1, 7);
    Main->addWidget(header);

    // reactions
    connect(btnKontrahentWybierz, &QToolButton::clicked, this, [this] { PickCustomer(QString()); });
    connect(btnKontrahentNowy, &QToolButton::clicked, this, [this] { NewCustomer(); });
    // The activated signal comes from the user's choice and not from setCurrentIndex, so
    // showHeaderFields can set the combos without writing fields back. The note about the last
    // invoice's mode is cleared because the choice is now made by hand.
    connect(cmbBrutto, &QComboBox::activated, this, [this](int Index) {
        lblBruttoInfo->clear();
        headerFieldChanged(QStringLiteral("B_BRUTTO"), cmbBrutto->itemData(Index), false);
    });
    connect(cmbOznaczenie, &QComboBox::activated, this, [this](int Index) {
        headerFieldChanged(QStringLiteral("X_FS_OZNACZENIE"), cmbOznaczenie->itemData(Index), false);
    });
    connect(cmbFormaPlatnosci, &QComboBox::activated, this, [this](int Index) {
        const QVariant form = cmbFormaPlatnosci->itemData(Index);
        headerFieldChanged(QStringLiteral("X_FORMAPLATNOSCI"), form, false);
        try {
            // Setting the days starts the edtDni reaction, which works out and stores the due
            // date. The form is stored first, so it is already in the header when the date
            // follows. If the new form has the same number of days as the edit shows, valueChanged
            // is not emitted and the due date stays.
            edtDni->setValue(kel::sales::PaymentFormDays(*Connection(), form.toInt()));
        } catch (const DbError& e) {
            ShowError(e.message(), this);
        }
    });
    connect(edtDni, &QSpinBox::valueChanged, this, [this](int Days) {
        // HeaderShowing is up while showHeaderFields fills the edits. Without this test, merely
        // displaying a document would write its due date back and mark it as modified.
        if (HeaderShowing || m_salesDateGuard || !PaymentTermsLive || ViewMode || !QDokument->isOpen())
            return;
        const QDateTime due = kel::sales::DueDateAfter(QDokument->field(QStringLiteral("DATA")).asDateTime(), Days);
        // Only the calendar dates are compared, so a different time of day does not cause a write
        // and a post.
        if (QDokument->field(QStringLiteral("TERMINPLATNOSCI")).asDateTime().date() != due.date())
            headerFieldChanged(QStringLiteral("TERMINPLATNOSCI"), due, false);
        // Puts the new due date into its edit. The call raises HeaderShowing and blocks that
        // edit's signals, so the two reactions do not start each other.
        showHeaderFields();
    });
    connect(edtTerminPlatnosci, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime& Value) {
        if (HeaderShowing || m_salesDateGuard || !PaymentTermsLive || ViewMode || !QDokument->isOpen())
            return;
        headerFieldChanged(QStringLiteral("TERMINPLATNOSCI"), Value, false);
        // The block keeps the date that was just entered. With a due date two days before DATA the
        // distance is -2 and the edit gets 0; unblocked, its reaction would then replace the
        // entered date with the one for 0 days.
        const QSignalBlocker block(edtDni);
        edtDni->setValue(std::max(0, kel::sales::DaysBetween(QDokument->field(QStringLiteral("DATA")).asDateTime(), Value)));
    });
    // The due date keeps its distance from the issue date (an advance
    // invoice's too). This reaction may run before the window's own one that
    // posts DATA: the new date is taken here first, so that the days shown
    // afterwards are counted from it and not from the old one.
    connect(edtData, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime& Value) {
        if (HeaderShowing || m_salesDateGuard || !PaymentTermsLive || ViewMode || !QDokument->isOpen())
            return;
        QDokument->setValue(QStringLiteral("DATA"), Value);
        // edtDni still holds the distance from the old issue date, and it must be read before
        // showHeaderFields recalculates it. DATA was set a line earlier, so both dates go into the
        // same PostHeader.
        headerFieldChanged(QStringLiteral("TERMINPLATNOSCI"), kel::sales::DueDateAfter(Value, edtDni->value()), false);
        showHeaderFields();
    });
    connect(cmbWaluta, &QComboBox::activated, this, [this](int Index) {
        headerFieldChanged(QStringLiteral("X_WALUTA"), cmbWaluta->itemData(Index), false);
        // The currency text next to the amount to pay, the rate hint and the state of the rate
        // buttons all depend on the selected currency, so they are shown anew.
        showHeaderFields();
    });
    connect(edtKurs, &TDecimalEdit::editingFinished, this, [this] {
        if (HeaderShowing || m_salesDateGuard || !WindowReady || ViewMode || !QDokument->isOpen())
            return;
        const auto rate = edtKurs->value();
        // Leaving the edit without a change must not post the header or refresh the lines. An
        // emptied edit has no value, skips this test and stores null.
        if (rate && *rate == QDokument->field(QStringLiteral("KURSWALUTY")).asDecimal())
            return;
        headerFieldChanged(QStringLiteral("KURSWALUTY"), rate ? QVariant::fromValue(*rate) : QVariant(), true);
    });
    connect(edtDataKursu, &QLineEdit::editingFinished, this, [this] {
        // RateDateGuard is up while storeRate and the currency calculator write the rate with its
        // date. If the edit lost focus in that time, this reaction would otherwise start a second
        // lookup.
        if (HeaderShowing || m_salesDateGuard || RateDateGuard || !WindowReady || ViewMode || !QDokument->isOpen())
            return;
        const QString text = edtDataKursu->text().trimmed();
        if (text.isEmpty()) {
            // Emptying the edit goes through RateDateEntered with an invalid date, which skips the
            // lookup and stores rate 0 with a null date. If no date was stored, there is nothing
            // to change.
            if (!QDokument->field(QStringLiteral("DATAKURSU")).isNull())
                RateDateEntered(QDate());
            return;
        }
        const QDate d = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
        // An impossible date is ignored and stays in the edit until the header is shown again. The
        // stored date is ignored too, so leaving the field does not look up the rate again.
        if (!d.isValid() || d == QDokument->field(QStringLiteral("DATAKURSU")).asDate())
            return;
        RateDateEntered(d);
    });
    connect(btnKS, &QToolButton::clicked, this, [this] { FetchExchangeRate(); });
    connect(btnKC, &QToolButton::clicked, this, [this] {
        // The customs rate needs a currency other than -1. The user is then asked for a day, with
        // the issue date offered as the default; giving none leaves the rate as it was.
        if (ViewMode || !QDokument->isOpen() || cmbWaluta->currentData().toInt() == -1)
            return;
        const auto day = ShowInputOkresDate(this, QStringLiteral("Kurs celny z dnia:"),
                                            QDokument->field(QStringLiteral("DATA")).asDate());
        if (day)
            FetchCustomsRate(*day);
    });
    connect(cmbKonto, &QComboBox::activated, this, [this](int Index) {
        headerFieldChanged(QStringLiteral("X_KONTOBANKOWE"), cmbKonto->itemData(Index), true);
    });
    connect(cmbRabat, &QComboBox::activated, this, [this](int Index) {
        if (HeaderShowing || m_salesDateGuard || !WindowReady)
            return;
        DiscountEntered(cmbRabat->itemText(Index));
    });
    // Picking from the list and then leaving the combo can report the same discount twice, once
    // here and once through activated. DiscountEntered compares it with the stored id and drops
    // the repeat.
    connect(cmbRabat->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        if (HeaderShowing || m_salesDateGuard || !WindowReady)
            return;
        DiscountEntered(cmbRabat->currentText());
    });
    connect(edtZaliczka, &TDecimalEdit::editingFinished, this, [this] {
        // On a final invoice this edit displays DOROZLICZENIA, so its content must not be written
        // into ZALICZKA.
        if (HeaderShowing || m_salesDateGuard || ViewMode || !QDokument->isOpen() || IsFinal)
            return;
        const auto v = edtZaliczka->value();
        headerFieldChanged(QStringLiteral("ZALICZKA"), v ? QVariant::fromValue(*v) : QVariant(), true);
    });
    connect(memUwagiVatZw, &QPlainTextEdit::textChanged, this, [this] {
        if (HeaderShowing || m_salesDateGuard || Loading || !QDokument->isOpen() || ViewMode)
            return;
        // Each change goes into the open header without a post, unlike headerFieldChanged, so
        // typing does not write to the database letter by letter. The text goes out with the next
        // post of the header.
        QDokument->setValue(QStringLiteral("UWAGI_VAT_ZW"), memUwagiVatZw->toPlainText());
        SetModified(true);
    });
}

// The remarks and other pages of the foot strip: called once the foot's
// tab strip exists.
void TDokumentFSForm::buildHeaderActions()
{
    // remarks tabs: the issuer's remarks, and for an export invoice its
    // own remarks and the two signatures
    auto memo = [this](QPlainTextEdit*& Edit, const QString& Name, const QString& Caption, const QString& Field) {
        Edit = new QPlainTextEdit(pcUwagi);
        Edit->setObjectName(Name);
        // Inserting at count() - 1 puts the page just before the last tab, which therefore stays
        // last. With 3 tabs the new one gets index 2 and the last moves to 3. The order of the
        // memo calls below is thus the order of the tabs.
        pcUwagi->insertTab(pcUwagi->count() - 1, Edit, Caption);
        QPlainTextEdit* e = Edit;
        connect(e, &QPlainTextEdit::textChanged, this, [this, e, Field] {
            // showHeaderFields fills these editors too, and textChanged does not tell typing from
            // a fill, so the flags have to.
            if (HeaderShowing || m_salesDateGuard || Loading || !QDokument->isOpen() || ViewMode)
                return;
            QDokument->setValue(Field, e->toPlainText());
            SetModified(true);
        });
    };
    pcUwagi->setTabText(0, QStringLiteral("Uwagi do dokum."));
    memo(memUwagiWystawcy, QStringLiteral("memUwagiWystawcy"), QStringLiteral("Uwagi wystawcy"),
         QStringLiteral("UWAGIWYSTAWCY"));
    memo(memUwagiEksport, QStringLiteral("memUwagiEksport"), QStringLiteral("Uwagi eksport."),
         QStringLiteral("UWAGI_EKSPORT"));
    memo(memPodpisSprzedajacy, QStringLiteral("memPodpisSprzedajacy"), QStringLiteral("Strona sprzed."),
         QStringLiteral("PODPIS_SPRZEDAJACY"));
    memo(memPodpisOdbierajacy, QStringLiteral("memPodpisOdbierajacy"), QStringLiteral("Strona wystaw."),
         QStringLiteral("PODPIS_ODBIERAJACY"));
    // The three export pages stay hidden until showHeaderFields meets an invoice with B_FE set.
    // They are looked up by widget and not by position, so inserting another tab does not break
    // this.
    for (QWidget* w : {static_cast<QWidget*>(memUwagiEksport), static_cast<QWidget*>(memPodpisSprzedajacy),
                       static_cast<QWidget*>(memPodpisOdbierajacy)})
        pcUwagi->setTabVisible(pcUwagi->indexOf(w), false);
    // Opening a signature page puts the cursor into its editor at once, so the user can type
    // without another click.
    connect(pcUwagi, &QTabWidget::currentChanged, this, [this](int Index) {
        QWidget* page = pcUwagi->widget(Index);
        if (page == memPodpisSprzedajacy || page == memPodpisOdbierajacy)
            page->setFocus();
    });

    // The header's pages take the height the lines grid could spare.
    GridPozycje->setMinimumHeight(120);

    // the "Inne" page
    QWidget* other = lblWygenerowano->parentWidget();
    auto* ol = static_cast<QVBoxLayout*>(other->layout());
    ol->setContentsMargins(4, 2, 4, 2);
    ol->setSpacing(1);
    auto* og = new QGridLayout;
    og->setVerticalSpacing(1);
    og->addWidget(new QLabel(QStringLiteral("Wystawił:"), other), 0, 0);
    edtWystawil = new QLineEdit(other);
    edtWystawil->setObjectName(QStringLiteral("edtWystawil"));
    edtWystawil->setMaxLength(85);
    og->addWidget(edtWystawil, 0, 1);
    og->addWidget(new QLabel(QStringLiteral("Odebrał:"), other), 0, 2);
    cmbOdebral = new QComboBox(other);
    cmbOdebral->setObjectName(QStringLiteral("cmbOdebral"));
    cmbOdebral->setEditable(true);
    cmbOdebral->setInsertPolicy(QComboBox::NoInsert);
    cmbOdebral->lineEdit()->setMaxLength(80);
    cmbOdebral->setMinimumWidth(160);
    og->addWidget(cmbOdebral, 0, 3);
    og->addWidget(new QLabel(QStringLiteral("Do zamówienia:"), other), 1, 0);
    edtNrZamowienia = new QLineEdit(other);
    edtNrZamowienia->setObjectName(QStringLiteral("edtNrZamowienia"));
    edtNrZamowienia->setMaxLength(50);
    og->addWidget(edtNrZamowienia, 1, 1);
    lblDuplikat = new QLabel(other);
    lblDuplikat->setObjectName(QStringLiteral("lblDuplikat"));
    og->addWidget(lblDuplikat, 1, 2, 1, 2);
    og->setColumnStretch(4, 1);
    // Position 0 places these edits above what the page already holds, including the label used to
    // find the page.
    ol->insertLayout(0, og);
    // The textEdited signal comes from the user's typing and not from setText, so filling the
    // edits in showHeaderFields does not count as a change. As with the memos, the field is set
    // without a post.
    auto text = [this](QLineEdit* Edit, const QString& Field) {
        connect(Edit, &QLineEdit::textEdited, this, [this, Edit, Field] {
            if (HeaderShowing || m_salesDateGuard || Loading || !QDokument->isOpen() || ViewMode)
                return;
            QDokument->setValue(Field, Edit->text());
            // A changed issuer is recorded only for an invoice that was already saved; on a new
            // one the name is simply part of what is being entered.
            if (Field == QLatin1String("IMIENAZWISKO") && !IsNew)
                IssuerChanged = true;
            SetModified(true);
        });
    };
    text(edtWystawil, QStringLiteral("IMIENAZWISKO"));
    text(edtNrZamowienia, QStringLiteral("NRZAMOWIENIA"));
    text(cmbOdebral->lineEdit(), QStringLiteral("ODEBRAL"));
    // Choosing a name from the list does not emit textEdited, so it needs its own reaction. This
    // one posts the header at once, while typed letters wait for a later post.
    connect(cmbOdebral, &QComboBox::activated, this, [this](int Index) {
        headerFieldChanged(QStringLiteral("ODEBRAL"), cmbOdebral->itemText(Index), false);
    });

    // actions of the customer
    auto make = [this](QAction*& A, const QString& Name, const QString& Text) {
        // Edit by reference: the new action is stored in the member passed in, and the window is
        // its parent and owner.
        A = new QAction(Text, this);
        A->setObjectName(Name);
        return A;
    };
    make(actWybierzKontrahenta, QStringLiteral("actWybierzKontrahenta"), QStringLiteral("Wybierz"));
    actWybierzKontrahenta->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    actWybierzKontrahenta->setShortcutContext(Qt::WindowShortcut);
    // The action is added to the window as well as to the button's menu, so Ctrl+K does not depend
    // on that menu being opened.
    addAction(actWybierzKontrahenta);
    make(actNabywcaOpis, QStringLiteral("actNabywcaOpis"), QStringLiteral("Zmień treść pola 'Kontrahent' do wydruku"));
    make(actSprzedawcaOpis, QStringLiteral("actSprzedawcaOpis"), QStringLiteral("Zmień treść pola 'Sprzedawca' do wydruku"));
    make(actWybierzOdbiorce, QStringLiteral("actWybierzOdbiorce"), QStringLiteral("Wybierz odbiorcę"));
    make(actUsunOdbiorce, QStringLiteral("actUsunOdbiorce"), QStringLiteral("Usuń wybranego odbiorcę"));
    make(actOdbiorcaOpis, QStringLiteral("actOdbiorcaOpis"), QStringLiteral("Zmień treść pola 'Odbiorca'"));
    make(actWybierzPlatnika, QStringLiteral("actWybierzPlatnika"), QStringLiteral("Wybierz płatnika"));
    make(actUsunPlatnika, QStringLiteral("actUsunPlatnika"), QStringLiteral("Usuń wybranego płatnika"));
    make(actPlatnikOpis, QStringLiteral("actPlatnikOpis"), QStringLiteral("Zmień tekst pola 'Płatnik'"));
    make(actKalkulatorWalut, QStringLiteral("actKalkulatorWalut"), QStringLiteral("Kalkulator walut"));
    auto* menu = new QMenu(btnKontrahentMenu);
    menu->addAction(actWybierzKontrahenta);
    menu->addSeparator();
    menu->addActions({actNabywcaOpis, actSprzedawcaOpis});
    menu->addSeparator();
    menu->addActions({actWybierzOdbiorce, actUsunOdbiorce, actOdbiorcaOpis});
    menu->addSeparator();
    menu->addActions({actWybierzPlatnika, actUsunPlatnika, actPlatnikOpis});
    btnKontrahentMenu->setMenu(menu);
    GridPozycje->addAction(actKalkulatorWalut);

    connect(actWybierzKontrahenta, &QAction::triggered, this, [this] {
        if (!ViewMode)
            PickCustomer(QString());
    });
    // The text editors of the printed texts; the header is posted first so
    // the editor sees what the window holds.
    connect(actNabywcaOpis, &QAction::triggered, this, [this] { EditPartyText(0); });
    connect(actSprzedawcaOpis, &QAction::triggered, this, [this] { EditPartyText(1); });
    connect(actOdbiorcaOpis, &QAction::triggered, this, [this] { EditPartyText(2); });
    connect(actPlatnikOpis, &QAction::triggered, this, [this] { EditPartyText(3); });
    connect(actWybierzOdbiorce, &QAction::triggered, this, [this] { PickRecipientOrPayer(false); });
    connect(actWybierzPlatnika, &QAction::triggered, this, [this] { PickRecipientOrPayer(true); });
    connect(actUsunOdbiorce, &QAction::triggered, this, [this] { RemoveRecipientOrPayer(false); });
    connect(actUsunPlatnika, &QAction::triggered, this, [this] { RemoveRecipientOrPayer(true); });
    connect(actKalkulatorWalut, &QAction::triggered, this, [this] { CurrencyCalculator(); });
    // The price information replaces the placeholder the lines' menu had.
    disconnect(actCenySprzedazy, nullptr, this, nullptr);
    // Must come after the disconnect, which removes every connection from this action to the
    // window. In the reverse order it would remove this new reaction too.
    connect(actCenySprzedazy, &QAction::triggered, this, [this] { ShowLinePrices(); });
}

// Fills the lists that do not depend on the document. The ids are stored as int because
// showHeaderFields looks them up with findData on an int. There is no try block, so a database
// error goes to the caller.
void TDokumentFSForm::openHeaderLists()
{
    kel::db::Connection& c = *Connection();
    {
        const QSignalBlocker block(cmbFormaPlatnosci);
        cmbFormaPlatnosci->clear();
        for (const auto& [id, name] : kel::sales::PaymentFormChoices(c))
            cmbFormaPlatnosci->addItem(name, id.toInt());
    }
    {
        const QSignalBlocker block(cmbOznaczenie);
        cmbOznaczenie->clear();
        // The empty item with a null value stands for no marking. Both the Backspace handling and
        // showHeaderFields expect it at index 0.
        cmbOznaczenie->addItem(QString(), QVariant());
        for (const auto& [id, name] : kel::sales::InvoiceMarkingChoices(c))
            cmbOznaczenie->addItem(name, id.toInt());
    }
    {
        const QSignalBlocker block(cmbRabat);
        FillRabatCombo(c, 0, cmbRabat);
        // No discount is shown as index -1, so whatever the fill may have selected is dropped.
        cmbRabat->setCurrentIndex(-1);
    }
}

// ------------------------------------------------------------------ showing

void TDokumentFSForm::showHeaderFields()
{
    if (!QDokument->isOpen())
        return;
    // The old value is kept and put back at the end instead of a plain false. A call made while
    // another one is still showing the header thus leaves the outer one protected.
    const bool was = HeaderShowing;
    HeaderShowing = true;
    kel::db::Connection& c = *Connection();
    try {
        // the account list holds the active accounts and the invoice's own
        const QVariant account = QDokument->field(QStringLiteral("X_KONTOBANKOWE")).value();
        {
            const QSignalBlocker block(cmbKonto);
            cmbKonto->clear();
            // The invoice's own account id is passed along, so an account that is no longer active
            // still appears on an old invoice. Without it findData would return -1 and the combo
            // would look empty.
            for (const auto& [id, name] : kel::sales::BankAccountChoices(c, account.isNull() ? 0 : account.toInt()))
                cmbKonto->addItem(name, id.toInt());
            cmbKonto->setCurrentIndex(account.isNull() ? -1 : cmbKonto->findData(account.toInt()));
        }
        // The usual name, or the full name of a customer that has none.
        QString name;
        if (QFirma->isOpen() && !QFirma->isEmpty()) {
            name = QFirma->field(QStringLiteral("NAZWAZWYCZAJOWA")).asString().trimmed();
            if (name.isEmpty())
                name = QFirma->field(QStringLiteral("NAZWA")).asString();
        }
        edtKontrahent->setText(name);
        // The debt text is shown only for a sum above zero, and only once QFirma has been opened
        // and has found the customer.
        const bool overdue =
            QFirma->isOpen() && !QFirma->isEmpty() && QFirma->field(QStringLiteral("NALEZNOSC_SUMA")).asDecimal() > Decimal();
        lblNaleznosci->setText(overdue ? QFirma->field(QStringLiteral("NALEZNOSC")).asString() : QString());
        cmbBrutto->setCurrentIndex(QDokument->field(QStringLiteral("B_BRUTTO")).asBoolean() ? 1 : 0);
        const QVariant marking = QDokument->field(QStringLiteral("X_FS_OZNACZENIE")).value();
        // A marking that is missing from the list gives -1 from findData and is raised to 0, the
        // empty item. The payment form below has no such item, so an unknown one leaves that combo
        // with nothing selected.
        cmbOznaczenie->setCurrentIndex(marking.isNull() ? 0 : std::max(0, cmbOznaczenie->findData(marking.toInt())));
        const QVariant form = QDokument->field(QStringLiteral("X_FORMAPLATNOSCI")).value();
        cmbFormaPlatnosci->setCurrentIndex(form.isNull() ? -1 : cmbFormaPlatnosci->findData(form.toInt()));
        // Setting the value may emit valueChanged. The reaction returns at once because
        // HeaderShowing is up, so the rounded-up 0 of a negative distance does not touch the
        // stored due date.
        edtDni->setValue(std::max(0, kel::sales::DaysBetween(QDokument->field(QStringLiteral("DATA")).asDateTime(),
                                                             QDokument->field(QStringLiteral("TERMINPLATNOSCI")).asDateTime())));
        // The due date shows what the days (or the payment form) made of
        // it at once, not only when the lines refresh the whole header.
        const QDateTime due = QDokument->field(QStringLiteral("TERMINPLATNOSCI")).asDateTime();
        // A null due date is not valid and leaves the edit as it is.
        if (due.isValid() && edtTerminPlatnosci->dateTime() != due) {
            const QSignalBlocker block(edtTerminPlatnosci);
            edtTerminPlatnosci->setDateTime(due);
        }
        const QVariant rateDate = QDokument->field(QStringLiteral("DATAKURSU")).value();
        edtDataKursu->setText(rateDate.isNull() ? QString()
                                                : QDokument->field(QStringLiteral("DATAKURSU")).asDate().toString(
                                                      QStringLiteral("yyyy-MM-dd")));
        // The currency text comes from the combo and not from the field. This method does not
        // select the currency, so callers that change X_WALUTA in code have to set cmbWaluta
        // before they call it.
        lblDoZaplaty->setText(money(QDokument->field(QStringLiteral("DOZAPLATY")).asDecimal()) + QLatin1Char(' ') +
                              cmbWaluta->currentText());
        const QVariant discount = QDokument->field(QStringLiteral("X_RABAT")).value();
        {
            const QSignalBlocker block(cmbRabat);
            // Refills the list if it is still empty, since findData could not find the invoice's
            // discount in it.
            if (cmbRabat->count() == 0)
                FillRabatCombo(c, 0, cmbRabat);
            cmbRabat->setCurrentIndex(discount.isNull() ? -1 : cmbRabat->findData(discount.toInt()));
            // The combo is editable, so a typed text is blanked explicitly together with the
            // selection.
            if (discount.isNull())
                cmbRabat->setEditText(QString());
        }
        lblRabatNazwa->setText(
            discount.isNull() ? QString()
                              : kel::sales::DiscountName(c, discount));
        // A final invoice shows what is left to pay in the advance edit.
        const QString advanceField = IsFinal ? QStringLiteral("DOROZLICZENIA") : QStringLiteral("ZALICZKA");
        const QVariant advance = QDokument->field(advanceField).value();
        edtZaliczka->setValue(advance.isNull() ? std::nullopt
                                               : std::optional<Decimal>(QDokument->field(advanceField).asDecimal()));
        // An advance is typed in edit mode; a final invoice's amount shows
        // until Modify, which takes it out of reach.
        edtZaliczka->setEnabled(IsAdvance ? !ViewMode : IsFinal && ViewMode);
        edtZaliczka->setReadOnly(IsFinal);
        // setPlainText moves the cursor to the start and drops the undo history. Skipping an equal
        // text lets the user go on typing in a memo while the header is shown again.
        auto setText = [](QPlainTextEdit* Edit, const QString& Text) {
            if (Edit->toPlainText() != Text)
                Edit->setPlainText(Text);
        };
        setText(memUwagiWystawcy, QDokument->field(QStringLiteral("UWAGIWYSTAWCY")).asString());
        setText(memUwagiEksport, QDokument->field(QStringLiteral("UWAGI_EKSPORT")).asString());
        setText(memPodpisSprzedajacy, QDokument->field(QStringLiteral("PODPIS_SPRZEDAJACY")).asString());
        setText(memPodpisOdbierajacy, QDokument->field(QStringLiteral("PODPIS_ODBIERAJACY")).asString());
        setText(memUwagiVatZw, QDokument->field(QStringLiteral("UWAGI_VAT_ZW")).asString());
        edtWystawil->setText(QDokument->field(QStringLiteral("IMIENAZWISKO")).asString());
        cmbOdebral->setEditText(QDokument->field(QStringLiteral("ODEBRAL")).asString());
        edtNrZamowienia->setText(QDokument->field(QStringLiteral("NRZAMOWIENIA")).asString());
        const QString duplicate = QDokument->field(QStringLiteral("IMIENAZWISKO_DUPLIKAT")).asString();
        lblDuplikat->setText(duplicate.trimmed().isEmpty()
                                 ? QString()
                                 : QStringLiteral("Duplikat wystawił: %1 w dniu: %2")
                                       .arg(duplicate, ShortDateText(QDokument->field(QStringLiteral("DATA_DUPLIKAT")).asDate())));
        // The label depends on the printed text and not on the party's id, so a party whose text
        // is blank is not announced. The text itself is in the tooltip.
        auto party = [this](QLabel* Label, const QString& Field, const QString& Caption) {
            const QString text = QDokument->field(Field).asString();
            Label->setVisible(!text.trimmed().isEmpty());
            Label->setToolTip(Caption + QStringLiteral(":\r\n") + text);
        };
        party(lblOdbiorca, QStringLiteral("ODBIORCA_OPIS"), QStringLiteral("Odbiorca"));
        party(lblPlatnik, QStringLiteral("PLATNIK_OPIS"), QStringLiteral("Płatnik"));
        if (QDokument->field(QStringLiteral("B_FE")).asBoolean())
            for (QWidget* w : {static_cast<QWidget*>(memUwagiEksport), static_cast<QWidget*>(memPodpisSprzedajacy),
                               static_cast<QWidget*>(memPodpisOdbierajacy)})
                pcUwagi->setTabVisible(pcUwagi->indexOf(w), true);
    } catch (const DbError& e) {
        ShowError(e.message(), this);
    }
    // These two run even if a query above has failed, so the hint and the enabled state still
    // match the header. HeaderShowing is lowered only after them.
    setRateHint();
    updateHeaderActions();
    HeaderShowing = was;
}

void TDokumentFSForm::setRateHint()
{
    if (!QDokument->isOpen())
        return;
    const int currency = cmbWaluta->currentData().toInt();
    const QVariant date = QDokument->field(QStringLiteral("DATAKURSU")).value();
    QString hint;
    // For example, currency -1 without a date gives an empty hint, another currency without a date
    // gives the missing date text, and a date that is set gives the caption built by
    // FormatRateCaption.
    if (date.isNull())
        hint = currency == -1 ? QString() : NoRateDateText;
    else
        FormatRateCaption(currency, cmbWaluta->currentText(), hint, QDokument->field(QStringLiteral("DATAKURSU")).asDate());
    edtKurs->setToolTip(hint);
}

void TDokumentFSForm::updateHeaderActions()
{
    // No action here is enabled in view mode. Removing a party or editing its text also needs that
    // party's id, so those actions change as soon as one is picked or removed.
    const bool edit = !ViewMode && QDokument->isOpen();
    const bool recipient = QDokument->isOpen() && !QDokument->field(QStringLiteral("X_ODBIORCA")).isNull();
    const bool payer = QDokument->isOpen() && !QDokument->field(QStringLiteral("X_PLATNIK")).isNull();
    actWybierzKontrahenta->setEnabled(edit);
    btnKontrahentWybierz->setEnabled(edit);
    btnKontrahentNowy->setEnabled(edit);
    actNabywcaOpis->setEnabled(edit);
    actSprzedawcaOpis->setEnabled(edit);
    actWybierzOdbiorce->setEnabled(edit);
    actWybierzPlatnika->setEnabled(edit);
    actUsunOdbiorce->setEnabled(edit && recipient);
    actOdbiorcaOpis->setEnabled(edit && recipient);
    actUsunPlatnika->setEnabled(edit && payer);
    actPlatnikOpis->setEnabled(edit && payer);
    actKalkulatorWalut->setEnabled(edit && LinesLive() && !IsReceipt);
    // Currency -1 has no rate to fetch. On a receipt both buttons stay disabled whatever the
    // currency is.
    const bool foreign = cmbWaluta->currentData().toInt() != -1;
    btnKS->setEnabled(edit && !IsReceipt && foreign);
    btnKC->setEnabled(edit && !IsReceipt && foreign);
    edtDataKursu->setEnabled(edit && !IsReceipt);
    // Modify enables the whole header again: a receipt keeps its currency
    // and rate out of reach, an advance invoice its due date (the day of
    // the payment) and days.
    if (IsReceipt) {
        cmbWaluta->setEnabled(false);
        edtKurs->setEnabled(false);
    }
    if (IsAdvance)
        for (QWidget* w : {static_cast<QWidget*>(lblTerminPlatnosci), static_cast<QWidget*>(edtTerminPlatnosci),
                           static_cast<QWidget*>(edtDni), findChild<QWidget*>(QStringLiteral("lblDni"))})
            if (w)
                w->setEnabled(false);
}

// ------------------------------------------------------------------ values

int TDokumentFSForm::PaymentDays() const
{
    // Returns 0 when the header controls have not been built yet.
    return edtDni ? edtDni->value() : 0;
}

bool TDokumentFSForm::PaymentFormSettles() const
{
    const QVariant form = cmbFormaPlatnosci->currentData();
    // With nothing selected the combo returns an invalid variant, which counts as a form that does
    // not settle.
    if (!form.isValid() || form.isNull())
        return false;
    try {
        return kel::sales::PaymentFormSettlesAtOnce(*Connection(), form.toInt());
    } catch (const DbError&) {
        // A failed query also counts as not settling, and no message is shown; a caller cannot
        // tell this from a real no.
        return false;
    }
}

// The common way from a control to the header: set the field, post, refresh if asked, mark as
// modified. Refresh is true for the rate, the account and the advance. The other callers pass
// false, and some of them call showHeaderFields themselves.
void TDokumentFSForm::headerFieldChanged(const QString& Field, const QVariant& Value, bool Refresh)
{
    // The same flags that the reactions test are tested again here, because several controls call
    // this method directly. Without the test, values set while a document is loaded or shown would
    // be posted back.
    if (HeaderShowing || m_salesDateGuard || Loading || ViewMode || !QDokument->isOpen())
        return;
    QDokument->setValue(Field, Value);
    // After a refused post the document is not marked as modified and nothing is refreshed.
    if (!PostHeader())
        return;
    if (Refresh) {
        RefreshLines();
        RefreshHeader();
    }
    SetModified(true);
}

// ------------------------------------------------------------------ the customer

void TDokumentFSForm::ApplyCustomerDefaults()
{
    // The base class does the first step, and the numbered steps below continue from it.
    TBaseDokumentForm::ApplyCustomerDefaults();
    kel::db::Connection& c = *Connection();
    try {
        // 2. the customer's block, contact persons, own goods symbols
        QFirma->setParam(QStringLiteral("ID"), CustomerId);
        // Has to come before showHeaderFields at the end, which takes the customer's name and
        // debts from this query.
        QFirma->open();
        edtKontrahent->setToolTip(QFirma->isEmpty() ? QString() : QFirma->field(QStringLiteral("RABATOPIS")).asString());
        {
            const QSignalBlocker block(cmbOdebral);
            // Clearing an editable combo also empties its text, so the name already typed is saved
            // and put back once the new customer's people are listed.
            const QString typed = cmbOdebral->currentText();
            cmbOdebral->clear();
            for (const QString& name : kel::sales::CustomerPeopleNames(c, CustomerId))
                cmbOdebral->addItem(name);
            cmbOdebral->setEditText(typed);
        }
        if (QPozycje->isOpen())
            RefreshLines();

        // 3. a new document takes the customer's terms
        if (IsNew && !ViewMode && QDokument->isOpen()) {
            kel::sales::TCustomerDefaultsInput in;
            in.CustomerId = CustomerId;
            in.DocumentId = DocumentId;
            in.Date = QDokument->field(QStringLiteral("DATA")).asDateTime();
            in.CustomerChanged = CustomerChanged;
            in.IsReceipt = IsReceipt;
            in.IsAdvance = IsAdvance;
            in.IsExport = QDokument->field(QStringLiteral("B_FE")).asBoolean();
            in.Loading = Loading;
            in.LastInvoiceGrossMode = MirtValues.B_LASTVATFS;
            in.CompanyPaymentForm = MirtValues.X_FORMAPLATNOSCI;
            const kel::sales::TCustomerDefaults d = kel::sales::CustomerDefaults(c, in);
            // The object silences the query's change handling for as long as it lives. It sits in
            // an optional so that it exists only while loading, yet lasts through the assignments
            // and the post below and not just to the end of the if.
            std::optional<Query::SilentChanges> silent;
            if (Loading)
                silent.emplace(*QDokument);
            // Results left empty mean that the field keeps its value. The mode is written only if
            // it differs, but the note about the last invoice is shown either way.
            if (d.Gross) {
                if (QDokument->field(QStringLiteral("B_BRUTTO")).asBoolean() != *d.Gross)
                    QDokument->setValue(QStringLiteral("B_BRUTTO"), *d.Gross);
                lblBruttoInfo->setText(kel::sales::LastInvoiceGrossNote(*d.Gross));
            }
            if (d.PaymentForm)
                QDokument->setValue(QStringLiteral("X_FORMAPLATNOSCI"), *d.PaymentForm);
            // A due date supplied with the defaults goes first. Otherwise it is counted from the
            // issue date with the days of the payment form, except on an advance invoice, where it
            // stays as it is.
            if (d.DueDate)
                QDokument->setValue(QStringLiteral("TERMINPLATNOSCI"), *d.DueDate);
            else if (d.PaymentForm && !IsAdvance)
                QDokument->setValue(QStringLiteral("TERMINPLATNOSCI"),
                                    kel::sales::DueDateAfter(in.Date, kel::sales::PaymentFormDays(c, *d.PaymentForm)));
            if (d.Account)
                QDokument->setValue(QStringLiteral("X_KONTOBANKOWE"), *d.Account);
            if (d.TakesDiscountAndCurrency) {
                QDokument->setValue(QStringLiteral("X_RABAT"), d.Discount);
                QDokument->setValue(QStringLiteral("X_WALUTA"), d.Currency);
            }
            if (d.Remarks)
                QDokument->setValue(QStringLiteral("UWAGI"), *d.Remarks);
            // The Browse state means that no value was set above, so there is nothing to post.
            if (QDokument->state() != Query::State::Browse && PostHeader()) {
                QDokument->refresh();
                const QSignalBlocker block(cmbWaluta);
                const QVariant currency = QDokument->field(QStringLiteral("X_WALUTA")).value();
                // showHeaderFields reads the currency from this combo, so it is selected first. A
                // null currency is looked up as -1, and one missing from the list falls back to
                // the first item.
                cmbWaluta->setCurrentIndex(std::max(0, cmbWaluta->findData(currency.isNull() ? -1 : currency.toInt())));
            }
            // The refresh is left out while the document is still loading.
            if (!Loading && QPozycje->isOpen()) {
                RefreshLines();
                RefreshHeader();
            }
        }
        showHeaderFields();
    } catch (const DbError& e) {
        ShowError(e.message(), this);
    }
    // 4. the customer's active lease
    OfferLeaseBilling();
}

void TDokumentFSForm::OfferLeaseBilling()
{
    kel::db::Connection& c = *Connection();
    QVector<kel::sales::TActiveLease> leases;
    try {
        leases = kel::sales::ActiveLeases(c, CustomerId, DocumentId);
        // The flag also needs a new invoice, while LeaseId and LeaseIssueId take the first lease
        // found, or 0, whatever the state of the invoice.
        HasActiveLease = !leases.isEmpty() && IsNew;
        LeaseId = leases.isEmpty() ? 0 : leases.first().Id;
        LeaseIssueId = leases.isEmpty() ? 0 : leases.first().IssueId;
        // This test looks at the first lease only; once the user agrees, the loop below goes
        // through all the leases found.
        if (!HasActiveLease || !kel::sales::LeaseDueForBilling(c, LeaseId))
            return;
    } catch (const DbError& e) {
        ShowError(e.message(), this);
        return;
    }
    if (!AskQuestion(QStringLiteral("Wybrany kontrahent ma aktywną dzierżawę.\r\nCzy chcesz ją rozliczyć na tej fakturze?"),
                     this, true, QStringLiteral("Kel")))
        return;
    bool added = false;
    for (const kel::sales::TActiveLease& lease : leases) {
        QDate from, to;
        const Decimal amount = EditLeasePeriod(lease.Id, c, from, to, true, this);
        // An amount of zero or less means that this lease is not billed, and the loop goes on to
        // the next one.
        if (amount <= Decimal())
            continue;
        // Each billing goes in under a savepoint: a refused one leaves the
        // others and the invoice as they were.
        try {
            DbError error{QString()};
            // A refused line comes back as false with its message in error, and the loop
            // continues. The outer catch takes database errors that are thrown instead of
            // returned.
            if (kel::db::RunUnderSavepoint(
                    c, [&] { kel::sales::AddLeaseBillingLine(c, DocumentId, lease, from, to, amount); }, &error))
                added = true;
            else
                ShowError(error.message(), this);
        } catch (const DbError& e) {
            ShowError(e.message(), this);
        }
    }
    // The lines and the header are refreshed once, after the last lease, and only if at least one
    // line was added.
    if (added) {
        LinesChanged = true;
        if (QPozycje->isOpen())
            RefreshLines();
        RefreshHeader();
        SetModified(true);
    }
}

void TDokumentFSForm::PickCustomer(const QString& Filter)
{
    int id = CustomerId;
    // The current customer goes in as the preselected one and the choice comes back in the same
    // variable. Picking the same customer again changes nothing, so the terms already on the
    // invoice are not set anew.
    if (!ShowSelectKontrahentForm(id, this, Filter, 0) || id <= 0 || id == CustomerId)
        return;
    SetCustomer(id);
    RefreshHeader();
    SetModified(true);
}

void TDokumentFSForm::NewCustomer()
{
    int id = 0;
    // The id of the new customer comes back through the variable; 0 or less means that there is
    // none to set.
    if (!ShowEditKlientForm(id, {.Owner = this}) || id <= 0)
        return;
    SetCustomer(id);
    RefreshHeader();
    SetModified(true);
}

void TDokumentFSForm::EditPartyText(int Which)
{
    // Which is 0 for the buyer, 1 for the seller, 2 for the recipient and 3 for the payer, as
    // connected in buildHeaderActions. The first two texts are edited by document id, so the
    // document must have one.
    if (ViewMode || !QDokument->isOpen() || DocumentId == 0)
        return;
    // Browse means that no edits are pending. Otherwise they are posted, and a refused post stops
    // here before the editor opens.
    if (QDokument->state() != Query::State::Browse && !PostHeader())
        return;
    kel::db::Connection& c = *Connection();
    const auto header = [this](const char* Field) { return QDokument->field(QString::fromLatin1(Field)); };
    // Without a customer the Polish form of the text is used.
    bool polish = true;
    if (CustomerId > 0) {
        try {
            polish = kel::sales::CustomerIsPolish(c, CustomerId);
        } catch (const DbError& e) {
            ShowError(e.message(), this);
            return;
        }
    }
    bool changed = false;
    switch (Which) {
    case 0:
        changed = EditMemoInTable(c, DocumentId, QStringLiteral("FS"), QStringLiteral("NABYWCA_OPIS"),
                                  QStringLiteral("Dane kontrahenta"), QStringLiteral("Kontrahent:"), CustomerId,
                                  polish ? 0 : 1, this);
        break;
    case 1:
        changed = EditMemoInTableEx(c, DocumentId, QStringLiteral("FS"), QStringLiteral("SPRZEDAWCA_OPIS"),
                                    QStringLiteral("Dane sprzedawcy"), QStringLiteral("Sprzedawca:"),
                                    header("X_KONTOBANKOWE").asInteger(), polish, header("X_WALUTA").asInteger(), 0,
                                    this);
        break;
    case 2:
    case 3: {
        const bool payer = Which == 3;
        const int party = header(payer ? "X_PLATNIK" : "X_ODBIORCA").asInteger();
        // Without a recipient or payer there is no party whose text could be edited.
        if (party <= 0)
            return;
        // The foreign form follows the invoice's currency here.
        const int kind = header("X_WALUTA").asInteger() != -1 ? 1 : 0;
        // This editor works on a field of the open header query, so the change has to be posted
        // below. The buyer's and seller's texts are edited through the connection in the FS table
        // instead.
        changed = EditMemoField(QDokument, payer ? QStringLiteral("PLATNIK_OPIS") : QStringLiteral("ODBIORCA_OPIS"),
                                payer ? QStringLiteral("Platnik:") : QStringLiteral("Odbiorca:"),
                                payer ? QStringLiteral("Dane płatnika") : QStringLiteral("Dane odbiorcy"), party, kind,
                                &c, this);
        if (changed && !PostHeader())
            return;
        break;
    }
    default:
        return;
    }
    if (!changed)
        return;
    // The buyer's and seller's texts were changed outside the open query, so the header has to be
    // loaded again. The other two are already in the query's fields and only need showing.
    if (Which < 2)
        RefreshHeader();
    else
        showHeaderFields();
    SetModified(true);
}

void TDokumentFSForm::PickRecipientOrPayer(bool Payer)
{
    if (ViewMode || !QDokument->isOpen())
        return;
    const QString idField = Payer ? QStringLiteral("X_PLATNIK") : QStringLiteral("X_ODBIORCA");
    // The present recipient or payer is offered as the preselected one.
    int id = QDokument->field(idField).asInteger();
    if (!ShowSelectKontrahentForm(id, this, QString(), 0) || id <= 0)
        return;
    QString text;
    GetRecipientPayerData(*DM, id, *Connection(), text);
    QDokument->setValue(idField, id);
    // The text is stored on the invoice next to the id, so it can be edited for this document
    // through EditPartyText.
    QDokument->setValue(Payer ? QStringLiteral("PLATNIK_OPIS") : QStringLiteral("ODBIORCA_OPIS"), text);
    if (PostHeader())
        SetModified(true);
    // Called even if the post was refused, so the labels and actions match what the header holds
    // now.
    showHeaderFields();
}

void TDokumentFSForm::RemoveRecipientOrPayer(bool Payer)
{
    if (ViewMode || !QDokument->isOpen())
        return;
    // The id and the text are cleared together. The label depends on the text and the actions on
    // the id, so clearing just one would leave them contradicting each other.
    QDokument->setValue(Payer ? QStringLiteral("X_PLATNIK") : QStringLiteral("X_ODBIORCA"), QVariant());
    QDokument->setValue(Payer ? QStringLiteral("PLATNIK_OPIS") : QStringLiteral("ODBIORCA_OPIS"), QVariant());
    if (PostHeader())
        SetModified(true);
    showHeaderFields();
}

// ------------------------------------------------------------------ rates

void TDokumentFSForm::FetchExchangeRate()
{
    if (!QDokument->isOpen())
        return;
    const int currency = cmbWaluta->currentData().toInt();
    if (currency == -1)
        return;
    // The proxy password is in clear only for the length of the download.
    LoadNbpProxySettings();
    // The destructor runs on each way out, including the early return for a rate that was not
    // found and an exception. The characters are overwritten before the string is emptied.
    struct TForgetPassword {
        ~TForgetPassword()
        {
            NbpProxyPassword.fill(QLatin1Char('\0'));
            NbpProxyPassword.clear();
        }
    } forget;
    const QDateTime issued = QDokument->field(QStringLiteral("DATA")).asDateTime();
    // The day to look for follows from the KURSY_WALUT setting and the issue date, so it may
    // differ from the issue date itself.
    const QDate day = GetNbpRateDate(MirtValues.KURSY_WALUT, issued.date());
    Decimal rate;
    QDateTime used;
    bool found = false;
    {
        TWaitCursor wait;
        found = FindNbpRateBackwards(14, cmbWaluta->currentText(), false, QDateTime(day, issued.time()), rate, used);
    }
    // The rate and its date stay as they were; only the hint is removed.
    if (!found) {
        edtKurs->setToolTip(QString());
        return;
    }
    // The date stored is the one returned with the rate, which may be earlier than the day asked
    // for because the search goes backwards.
    storeRate(rate, used.date());
}

void TDokumentFSForm::storeRate(const Decimal& Rate, const QDate& Date)
{
    // The rate and its date are written as a pair in one post. The guard keeps the rate date edit
    // from starting another lookup if it loses focus meanwhile, and it is lowered before the
    // refresh.
    RateDateGuard = true;
    QDokument->setValue(QStringLiteral("KURSWALUTY"), QVariant::fromValue(Rate));
    QDokument->setValue(QStringLiteral("DATAKURSU"), Date.isValid() ? QVariant(Date) : QVariant());
    const bool posted = PostHeader();
    RateDateGuard = false;
    if (posted) {
        SetModified(true);
        if (QPozycje->isOpen())
            RefreshLines();
        RefreshHeader();
    }
}

void TDokumentFSForm::RateDateEntered(const QDate& Date)
{
    if (!QDokument->isOpen() || cmbWaluta->currentData().toInt() == -1)
        return;
    Decimal rate;
    bool found = false;
    // An invalid date comes from an emptied edit. No lookup is made, found stays false, and
    // storeRate gets rate 0 and turns the date into null.
    if (Date.isValid()) {
        try {
            TWaitCursor wait;
            found = GetNbpRateForDate(cmbWaluta->currentText(), Date, rate);
        } catch (const kel::KelException& e) {
            ShowError(e.message(), this);
        }
    }
    // No table of that day: the rate is 0 and the save refuses it.
    storeRate(found ? rate : Decimal(), Date);
    // Done after storeRate, because the header refresh there may set a hint again.
    if (!found)
        edtKurs->setToolTip(QString());
}

void TDokumentFSForm::FetchCustomsRate(const QDate& Date)
{
    if (!QDokument->isOpen())
        return;
    QString error;
    std::optional<Decimal> rate;
    {
        TWaitCursor wait;
        rate = kel::sales::CustomsRateOfDay(cmbWaluta->currentText(),
                                            QDateTime(Date, QDokument->field(QStringLiteral("DATA")).asDateTime().time()),
                                            error);
    }
    // The lookup gives its reason in error when it returns no rate, and the header is left
    // untouched.
    if (!rate) {
        ShowInfo(error, this);
        return;
    }
    // The day asked for serves the lookup only; the rate is written through headerFieldChanged,
    // which also refreshes the lines and the header.
    headerFieldChanged(QStringLiteral("KURSWALUTY"), QVariant::fromValue(*rate), true);
}

void TDokumentFSForm::CurrencyCalculator()
{
    if (ViewMode || !QDokument->isOpen() || !LinesLive())
        return;
    int currency = cmbWaluta->currentData().toInt();
    Decimal rate = QDokument->field(QStringLiteral("KURSWALUTY")).asDecimal();
    QDate rateDate = QDokument->field(QStringLiteral("DATAKURSU")).asDate();
    // The form takes these variables by reference and changes them. A factor of 1 would leave the
    // prices unconverted; it is used only if the form ends with OK.
    Decimal factor(1);
    if (ShowKalkulatorWalutForm(currency, rate, rateDate, this, factor, QDokument->field(QStringLiteral("DATA")).asDate()) !=
        int(mrOk))
        return;
    // The header's currency, rate and date change in the same operation as the line prices. Prices
    // converted to one currency under a header in another would be wrong, so both succeed or both
    // are given up.
    const bool ok = RunLineOperation([&] {
        RateDateGuard = true;
        QDokument->setValue(QStringLiteral("X_WALUTA"), currency);
        QDokument->setValue(QStringLiteral("KURSWALUTY"), QVariant::fromValue(rate));
        QDokument->setValue(QStringLiteral("DATAKURSU"), rateDate.isValid() ? QVariant(rateDate) : QVariant());
        QDokument->post();
        RateDateGuard = false;
        kel::sales::ConvertLinePrices(*Connection(), DocumentId, GrossMode(), factor);
        LinesChanged = true;
        // Set only for an invoice that was already saved, as in DiscountEntered.
        if (!IsNew)
            AmountsChanged = true;
    });
    // Lowered once more because an exception inside the operation would skip the line that lowers
    // it there, and the rate date edit would then stop reacting.
    RateDateGuard = false;
    if (!ok) {
        // Drops the values that were set but not posted, and the refresh shows the header as it
        // was before.
        QDokument->cancel();
        RefreshHeader();
        return;
    }
    {
        const QSignalBlocker block(cmbWaluta);
        // The combo still shows the old currency at this point, and showHeaderFields takes the
        // currency text from it.
        cmbWaluta->setCurrentIndex(std::max(0, cmbWaluta->findData(currency)));
    }
    showHeaderFields();
    SetModified(true);
}

// ------------------------------------------------------------------ discount

void TDokumentFSForm::DiscountEntered(const QString& Text)
{
    if (ViewMode || !QDokument->isOpen())
        return;
    kel::db::Connection& c = *Connection();
    QVariant id;
    // The list is searched first, so typing a text equal to an existing item uses that discount
    // instead of asking for a row. An empty text is tested before the result is used and means no
    // discount.
    const int item = cmbRabat->findText(Text);
    if (Text.trimmed().isEmpty()) {
        id = QVariant();
    } else if (item >= 0) {
        id = cmbRabat->itemData(item);
    } else {
        // The combo's validator admits any mix of digits, dots and percent signs, so the text can
        // still fail to be a number. The stored discount is then left alone.
        const auto percent = kel::sales::ParseDiscountText(Text);
        if (!percent) {
            ShowError(QStringLiteral("Błędnie zdefiniowana liczba"), this);
            return;
        }
        int newId = 0;
        DbError error{QString()};
        // The row for the percentage is obtained under a savepoint, so a refusal undoes only this
        // step and not the rest of the invoice's transaction.
        if (!kel::db::RunUnderSavepoint(c, [&] { newId = kel::sales::DiscountRowFor(c, *percent); }, &error)) {
            ShowError(error.message(), this);
            return;
        }
        id = newId;
        const QSignalBlocker block(cmbRabat);
        // The list is filled again with the new id so that showHeaderFields can find the discount
        // in it.
        FillRabatCombo(c, newId, cmbRabat);
    }
    const QVariant current = QDokument->field(QStringLiteral("X_RABAT")).value();
    // Nothing is done if both are null or both hold the same id: stored 5 and chosen 5 return
    // here, while stored null and chosen 5 go on. toInt turns null into 0, so the null states are
    // compared separately.
    if (current.isNull() == id.isNull() && (id.isNull() || current.toInt() == id.toInt()))
        return;
    QDokument->setValue(QStringLiteral("X_RABAT"), id);
    if (!PostHeader())
        return;
    if (!IsNew)
        AmountsChanged = true;
    RefreshLines();
    RefreshHeader();
    SetModified(true);
}

// ------------------------------------------------------------------ prices

void TDokumentFSForm::ShowLinePrices()
{
    const int row = GridPozycje->currentIndex().row();
    // An empty grid or one without a current cell gives row -1.
    if (row < 0)
        return;
    const int goods = mdPozycje->Value(row, QStringLiteral("X_TOWAR")).toInt();
    // A line without goods reads as 0 here, and there are no prices to show for it.
    if (goods <= 0)
        return;
    ShowSalesPriceInfo(this, goods, CustomerId);
}
