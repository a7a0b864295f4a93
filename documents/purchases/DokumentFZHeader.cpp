// The header of the purchase invoice window: supplier, dates, payment
// form and term, currency, the bank's and the customs rate, the document
// discount, customs amount and the totals typed by hand. Each change is
// posted at once; the database carries discount, rate and gross mode into
// the lines and the totals.

#include "documents/purchases/DokumentFZ.h"
#include "documents/purchases/PurchaseQueries.h"

#include "core/Login.h"
#include "core/MirtGlobals.h"
#include "core/MirtUtils.h"
#include "documents/base/DocumentUtils.h"
#include "documents/sales/CustomsRates.h"
#include "documents/sales/InvoiceHeader.h"
#include "documents/sales/SalesQueries.h"
#include "exchange/nbp/KursyNBP.h"
#include "platform/base/NumberFormat.h"
#include "platform/db/Transaction.h"
#include "ui/DecimalEdit.h"
#include "ui/DiscountCombo.h"
#include "ui/InputDialogs.h"
#include "ui/LayoutBuilder.h"
#include "ui/MirtDialog.h"
#include "ui/WaitCursor.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QEvent>
#include <QFontInfo>
#include <QKeyEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using kel::Decimal;
using kel::db::DbError;
using kel::db::Query;

namespace {

// Passed by name to the builder for each plain date editor, so they share one look.
void dateEditor(QDateEdit* E)
{
    E->setCalendarPopup(true);
    E->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
}

}  // namespace

// ------------------------------------------------------------------ building

void TDokumentFZForm::buildHeader()
{
    using namespace kel::layout;
    auto* header = new QWidget(MainPanel);
    header->setObjectName(QStringLiteral("pnlNaglowek"));
    // View mode disables the controls, not the panel that holds them.
    header->setProperty("documentPanel", true);
    // The grid is six columns wide: the title row fills it as 2+1+1+2, the supplier row as 1+5. A
    // cell added to a row has to keep to that sum, or the tab widget spanning six columns no
    // longer matches the rows above.
    Grid{
        Span(2, KEL_FIELD(lblTytul).text(QStringLiteral("FAKTURA ZAKUPU")).with([](QLabel* L) {
            // A font set in pixels reports a point size of -1, so its size is raised in pixels
            // instead. 9 points become 12, while 12 pixels become 16.
            QFont f = L->font();
            f.setBold(true);
            if (f.pointSizeF() > 0)
                f.setPointSizeF(f.pointSizeF() + 3);
            else
                f.setPixelSize(QFontInfo(f).pixelSize() + 4);
            L->setFont(f);
        })),
        Align(Qt::AlignRight, "Podatek VAT liczony od cen:"),
        KEL_FIELD(cmbBrutto).with([](QComboBox* C) {
            // The item data is the value written to B_BRUTTO. The order matters too: showHeader
            // picks index 0 for net and 1 for gross.
            C->addItem(QStringLiteral("netto"), false);
            C->addItem(QStringLiteral("brutto"), true);
        }),
        Span(2, KEL_FIELD(chkFK).text(QStringLiteral("Faktura kosztowa "))),
        br,
        KEL_FIELD(lblKontrahent).text(QStringLiteral("Kontrahent:")),
        Span(5, Row{
                    Stretch(1, KEL_FIELD(edtKontrahent).with([](QLineEdit* E) {
                        // The name cannot be typed here. Key presses go through eventFilter, which
                        // opens the supplier picker.
                        E->setReadOnly(true);
                        E->setMinimumWidth(260);
                    })),
                    KEL_FIELD(btnKontrahentWybierz).text(QStringLiteral("...")).with([](QToolButton* B) {
                        B->setToolTip(QStringLiteral("Wybierz kontrahenta (Ctrl+K)"));
                    }),
                    KEL_FIELD(btnKontrahentNowy).text(QStringLiteral("+")).with([](QToolButton* B) {
                        B->setToolTip(QStringLiteral("Nowy kontrahent"));
                    }),
                    KEL_FIELD(btnKontrahentMenu).text(QStringLiteral("Dane do wydruku")).with([](QToolButton* B) {
                        B->setMinimumWidth(B->sizeHint().width() + 14);
                        B->setPopupMode(QToolButton::InstantPopup);
                    }),
                }.spacing(2)),
        br,
        "Data:",
        KEL_FIELD(edtData).with([](QDateTimeEdit* E) {
            E->setCalendarPopup(true);
            E->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
        }),
        Align(Qt::AlignRight, "Nr oryginału:"),
        KEL_FIELD(edtNrOrg).with([](QLineEdit* E) {
            E->setMaxLength(25);
            E->setMinimumWidth(140);
        }),
        Align(Qt::AlignRight, "Data oryginału:"),
        KEL_FIELD(edtDataWystawienia).with(dateEditor),
        br,
        Span(3, Stretch()),
        Align(Qt::AlignRight, "Data zobowiązania:"),
        KEL_FIELD(edtDataZobowiazania).with(dateEditor),
        br,
        Span(6, KEL_FIELD(pcNaglowek).with([this](QTabWidget* T) {
            auto* payment = new QWidget(T);
            payment->setObjectName(QStringLiteral("tsPlatnosc"));
            buildPaymentPage(payment);
            T->addTab(payment, QStringLiteral("Płatność"));
            auto* pack = new QWidget(T);
            pack->setObjectName(QStringLiteral("tsOpakowania"));
            // This page gets an empty layout only; its content is not made in this method.
            new QVBoxLayout(pack);
            pack->layout()->setContentsMargins(4, 2, 4, 2);
            T->addTab(pack, QStringLiteral("Opakowania"));
            auto* remarks = new QWidget(T);
            remarks->setObjectName(QStringLiteral("tsUwagi"));
            Grid{
                Span(4, KEL_FIELD(memUwagi)), br,
                "Wystawił:", KEL_FIELD(edtWystawil).with([](QLineEdit* E) { E->setReadOnly(true); }),
                "Odebrał:", KEL_FIELD(edtOdebral).with([](QLineEdit* E) { E->setMaxLength(80); }),
            }
                .margins(4, 2, 4, 2)
                .attachTo(remarks);
            T->addTab(remarks, QStringLiteral("Uwagi"));
            T->setMaximumHeight(120);
        })),
    }
        .margins(4)
        .columnStretch(5, 1)
        .attachTo(header);
    // Possible only after attachTo, which gives the panel its grid layout.
    static_cast<QGridLayout*>(header->layout())->setVerticalSpacing(2);
    static_cast<QVBoxLayout*>(MainPanel->layout())->addWidget(header);

    // setMenu does not take ownership, so the button is made the menu's parent and deletes it.
    auto* menu = new QMenu(btnKontrahentMenu);
    menu->addAction(actWybierzDostawce);
    menu->addSeparator();
    menu->addActions({actFirmaWdrazajacaEdit, actKontrahentEdit});
    btnKontrahentMenu->setMenu(menu);
    // Needed for the supplier keys handled in eventFilter.
    edtKontrahent->installEventFilter(this);
    connect(btnKontrahentWybierz, &QToolButton::clicked, this, &TDokumentFZForm::OnHeaderActionPickSupplier);
    connect(btnKontrahentNowy, &QToolButton::clicked, this, &TDokumentFZForm::OnHeaderActionNewSupplier);
}

void TDokumentFZForm::buildPaymentPage(QWidget* Page)
{
    using namespace kel::layout;
    // Shared by the net, VAT, gross and customs amounts, so that all four accept the same range:
    // 12 digits before the decimal point and 2 after it.
    const auto money = [](TDecimalEdit* E) {
        E->setDecimals(2);
        E->setIntegerDigits(12);
        E->setMaximumWidth(110);
    };
    Grid{
        "Forma płatności:",
        KEL_FIELD(cmbFormaPlatnosci).with([](QComboBox* C) { C->setMinimumWidth(130); }),
        "Waluta:",
        KEL_FIELD(cmbWaluta),
        "Wartość netto:",
        KEL_FIELD(edtWartoscNetto).with(money),
        br,
        "Termin płatności:",
        Row{
            KEL_FIELD(edtTerminPlatnosci).with(dateEditor),
            Make<QLabel>(QStringLiteral("lblDni")).text(QStringLiteral("dni:")),
            KEL_FIELD(edtDni).with([](QSpinBox* S) { S->setRange(0, 9999); }),
        }
            .spacing(2),
        "Kurs:",
        Row{
            KEL_FIELD(edtKurs).with([](TDecimalEdit* E) {
                E->setDecimals(4);
                E->setIntegerDigits(6);
                E->setMaximumWidth(75);
            }),
            KEL_FIELD(btnGet).text(QStringLiteral(" KŚ")).with([](QToolButton* B) {
                B->setToolTip(QStringLiteral("Pobierz kurs średni z dnia wystawienia oryginału faktury ze strony NBP"));
                B->setAttribute(Qt::WA_Hover);
            }),
            KEL_FIELD(btnGetKC).text(QStringLiteral(" KC")).with([](QToolButton* B) {
                B->setToolTip(QStringLiteral("Pobierz kurs celny z dnia z biblioteki kursów celnych"));
            }),
            "z dnia:",
            KEL_FIELD(edtDataKursu).with([](QLineEdit* E) {
                E->setPlaceholderText(QStringLiteral("rrrr-mm-dd"));
                E->setMaximumWidth(80);
                // Limits the characters only: "9999-99-99" gets through although it is no date.
                // The real check is the parsing in the editingFinished handler.
                E->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9-]{0,10}")), E));
            }),
        }
            .spacing(2),
        "Wartość VAT:",
        KEL_FIELD(edtWartoscVat).with(money),
        br,
        "Rabat:",
        KEL_FIELD(cmbRabat).with([](QComboBox* C) {
            C->setEditable(true);
            // Qt must not add typed text as an item, because an item needs the id of a discount
            // row. DiscountEntered finds or makes that row and fills the list again.
            C->setInsertPolicy(QComboBox::NoInsert);
            C->lineEdit()->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,%]*")), C));
            C->setMinimumWidth(80);
        }),
        "Wartość cła (zł):",
        KEL_FIELD(edtClo).with(money),
        "Brutto do zapłaty:",
        KEL_FIELD(edtWartoscBrutto).with(money),
        br,
        Span(4, Stretch()),
        "Do zapłaty:",
        KEL_FIELD(lblDoZaplaty).with([](QLabel* L) {
            QFont bold = L->font();
            bold.setBold(true);
            L->setFont(bold);
        }),
    }
        .margins(4, 2, 4, 2)
        .columnStretch(3, 1)
        .attachTo(Page);
    static_cast<QGridLayout*>(Page->layout())->setVerticalSpacing(1);
}

void TDokumentFZForm::openLists()
{
    kel::db::Connection& c = *Connection();
    // All three lists are read under one savepoint, so a failed read is shown and leaves the
    // transaction usable.
    RunShowingErrorUnderSavepoint([&] {
        // Each blocker lasts to the end of this block, so clearing and filling the combos starts
        // no reaction.
        const QSignalBlocker b1(cmbWaluta);
        cmbWaluta->clear();
        // The home currency always stands first with the id -1, and the loop skips a row of that
        // id so that it is not listed twice. showHeader relies on index 0 being PLN.
        cmbWaluta->addItem(QStringLiteral("PLN"), -1);
        for (const auto& [id, name] : kel::sales::CurrencyChoices(c))
            if (id.toInt() != -1)
                cmbWaluta->addItem(name, id.toInt());
        const QSignalBlocker b2(cmbFormaPlatnosci);
        cmbFormaPlatnosci->clear();
        for (const auto& [id, name] : kel::sales::PaymentFormChoices(c))
            cmbFormaPlatnosci->addItem(name, id.toInt());
        const QSignalBlocker b3(cmbRabat);
        FillRabatCombo(c, 0, cmbRabat);
        cmbRabat->setCurrentIndex(-1);
    });
}

// ------------------------------------------------------------------ showing

bool TDokumentFZForm::quiet() const
{
    // The common test of the editors' reactions: true while the window itself fills the editors,
    // loads or only views, and when there is no header row to write to.
    return m_showing || Loading || ViewMode || !QDokument->isOpen();
}

int TDokumentFZForm::currencyId() const
{
    return HeaderCurrencyId();
}

QString TDokumentFZForm::currencyName() const
{
    // The name comes from the combo, so openLists must have run. A currency missing from the list
    // gives an empty name. The rate lookups use this text to name the currency.
    const int at = cmbWaluta->findData(currencyId());
    return at >= 0 ? cmbWaluta->itemText(at) : QString();
}

void TDokumentFZForm::showHeader()
{
    if (!QDokument->isOpen())
        return;
    // The former value is kept and put back at the end, so a nested call does not end the quiet
    // state of the outer one. Date editors, spin box and check box signal changes made by code
    // too, and would otherwise write the row back to itself.
    const bool was = m_showing;
    m_showing = true;
    const Query& r = *QDokument;
    cmbBrutto->setCurrentIndex(r.field(QStringLiteral("B_BRUTTO")).asBoolean() ? 1 : 0);
    chkFK->setChecked(r.field(QStringLiteral("B_FK")).asBoolean());
    edtData->setDateTime(r.field(QStringLiteral("DATA")).asDateTime());
    // Set only when different, because setText moves the cursor to the end, which would disturb
    // someone typing.
    if (edtNrOrg->text() != r.field(QStringLiteral("NRORG")).asString())
        edtNrOrg->setText(r.field(QStringLiteral("NRORG")).asString());
    edtDataWystawienia->setDate(r.field(QStringLiteral("DATAWYSTAWIENIA")).asDate());
    edtDataZobowiazania->setDate(r.field(QStringLiteral("DATA_ZOBOWIAZANIA")).asDate());
    const QVariant form = r.field(QStringLiteral("X_FORMAPLATNOSCI")).value();
    // A null payment form and one missing from the list both leave the combo empty.
    cmbFormaPlatnosci->setCurrentIndex(form.isNull() ? -1 : cmbFormaPlatnosci->findData(form.toInt()));
    edtTerminPlatnosci->setDate(r.field(QStringLiteral("TERMINPLATNOSCI")).asDate());
    // The days are derived, not stored: an invoice of the 1st payable on the 15th shows 14. A term
    // before the invoice date would be negative and shows 0.
    edtDni->setValue(std::max<qint64>(0, r.field(QStringLiteral("DATAWYSTAWIENIA"))
                                             .asDate()
                                             .daysTo(r.field(QStringLiteral("TERMINPLATNOSCI")).asDate())));
    // A currency that is not in the list falls back to index 0, PLN.
    cmbWaluta->setCurrentIndex(std::max(0, cmbWaluta->findData(currencyId())));
    edtKurs->setValue(r.field(QStringLiteral("KURSWALUTY")).asDecimal());
    const QVariant rateDate = r.field(QStringLiteral("DATAKURSU")).value();
    edtDataKursu->setText(rateDate.isNull() ? QString()
                                            : r.field(QStringLiteral("DATAKURSU")).asDate().toString(QStringLiteral("yyyy-MM-dd")));
    const QVariant discount = r.field(QStringLiteral("X_RABAT")).value();
    {
        // The combo is editable, so its signals are blocked for both index and text. An empty text
        // stands for no discount, the same meaning DiscountEntered gives it.
        const QSignalBlocker block(cmbRabat);
        cmbRabat->setCurrentIndex(discount.isNull() ? -1 : cmbRabat->findData(discount.toInt()));
        if (discount.isNull())
            cmbRabat->setEditText(QString());
    }
    edtClo->setValue(r.field(QStringLiteral("CLO")).asDecimal());
    edtWartoscNetto->setValue(r.field(QStringLiteral("WARTOSCNETTO")).asDecimal());
    edtWartoscVat->setValue(r.field(QStringLiteral("WARTOSCVAT")).asDecimal());
    edtWartoscBrutto->setValue(r.field(QStringLiteral("WARTOSCBRUTTO")).asDecimal());
    // Takes the currency from the combo, which therefore has to be set earlier in this method.
    lblDoZaplaty->setText(kel::FormatAmount(r.field(QStringLiteral("DOZAPLATY")).asDecimal(), 2) + QLatin1Char(' ') +
                          cmbWaluta->currentText());
    // setPlainText would reset the cursor and the undo history, so unchanged remarks are left
    // alone.
    if (memUwagi->toPlainText() != r.field(QStringLiteral("UWAGI")).asString())
        memUwagi->setPlainText(r.field(QStringLiteral("UWAGI")).asString());
    if (edtOdebral->text() != r.field(QStringLiteral("ODEBRAL")).asString())
        edtOdebral->setText(r.field(QStringLiteral("ODEBRAL")).asString());
    edtWystawil->setText(r.field(QStringLiteral("IMIENAZWISKO")).asString());
    edtKurs->setToolTip(RateHint());
    // Before FormShow the actions are updated by PrepareShow and FormShow themselves.
    if (WindowReady)
        updateActions();
    // Put back rather than cleared, for the nested case.
    m_showing = was;
}

QString TDokumentFZForm::RateHint() const
{
    if (!QDokument->isOpen())
        return QString();
    return RateDateHint(currencyId(), currencyName(), QDokument->field(QStringLiteral("DATAKURSU")).value());
}

void TDokumentFZForm::RefreshHeader()
{
    RereadHeaderRow();
    showHeader();
}

// ------------------------------------------------------------------ reactions

bool TDokumentFZForm::writeHeader(const QString& Field, const QVariant& Value, bool Refresh)
{
    // False means either that nothing was to be written or that the post failed. Handlers with a
    // follow-up step stop on it, so a due date or a VAT list is never derived from a value that
    // was not posted.
    if (quiet())
        return false;
    QDokument->setValue(Field, Value);
    if (!PostHeader())
        return false;
    // The lines are read before the header, so the editors end up showing the totals that belong
    // to the new lines.
    if (Refresh) {
        RefreshLines();
        RefreshHeader();
    }
    SetModified(true);
    return true;
}

// Raises the flags the save reads, in step with the line callbacks in the constructor. A new
// currency on a stored invoice, for example, raises LinesChanged, CustomsChanged and PriceChanged;
// on a new invoice only the last two. Customs alone raises CustomsChanged, a total typed by hand
// PriceChanged.
void TDokumentFZForm::headerFieldChanged(const QString& Field)
{
    if (Loading || ViewMode)
        return;
    const QString f = Field.toUpper();
    if (f == QLatin1String("X_FIRMA") && IsNew) {
        // Read under a savepoint of its own, a failure shown once.
        QString text;
        GetCustomerAddressText(QDokument->field(QStringLiteral("X_FIRMA")).asInteger(), *Connection(), text);
        edtKontrahent->setToolTip(text);
    } else if (f == QLatin1String("CLO")) {
        CustomsChanged = true;
    } else if (f == QLatin1String("X_RABAT") || f == QLatin1String("X_WALUTA") || f == QLatin1String("RABAT") ||
               f == QLatin1String("KURSWALUTY")) {
        if (!IsNew)
            LinesChanged = true;
        CustomsChanged = true;
        PriceChanged = true;
    } else if (f == QLatin1String("WARTOSCNETTO") || f == QLatin1String("WARTOSCVAT") ||
               f == QLatin1String("WARTOSCBRUTTO")) {
        PriceChanged = true;
    }
}

// Works out the term as issue date plus days: the 10th with 14 days gives the 24th. It reads the
// issue date from the row, not from the editor, so a changed issue date has to be posted first.
// Without a valid issue date the term stays.
void TDokumentFZForm::dueDateFromDays()
{
    const QDate issued = QDokument->field(QStringLiteral("DATAWYSTAWIENIA")).asDate();
    if (!issued.isValid())
        return;
    const QDate due = issued.addDays(edtDni->value());
    if (QDokument->field(QStringLiteral("TERMINPLATNOSCI")).asDate() != due)
        writeHeader(QStringLiteral("TERMINPLATNOSCI"), due, false);
    // The term is already written; without the block the editor's own handler would write it a
    // second time.
    const QSignalBlocker block(edtTerminPlatnosci);
    edtTerminPlatnosci->setDate(due);
}

void TDokumentFZForm::bindHeaderHandlers()
{
    // Binding twice would connect each reaction twice and wrap the field callback around itself,
    // so a second PrepareShow must not get past this.
    if (m_handlersBound)
        return;
    m_handlersBound = true;
    // The callback already installed is kept and called after the flags are set. Replacing it
    // outright would drop what it does.
    auto modified = QDokument->fieldChanged;
    QDokument->fieldChanged = [this, modified](Query& Q, const QString& Field) {
        headerFieldChanged(Field);
        if (modified)
            modified(Q, Field);
    };
    // activated comes only from the user's choice, not from setCurrentIndex.
    connect(cmbBrutto, &QComboBox::activated, this, [this](int Index) {
        // The database gives every line its other price in the new mode.
        if (writeHeader(QStringLiteral("B_BRUTTO"), cmbBrutto->itemData(Index), true))
            UpdatePriceColumns();
    });
    connect(chkFK, &QCheckBox::toggled, this, [this](bool On) { writeHeader(QStringLiteral("B_FK"), On, false); });
    connect(edtData, &QDateTimeEdit::dateTimeChanged, this,
            [this](const QDateTime& Value) { writeHeader(QStringLiteral("DATA"), Value, false); });
    // editingFinished also comes when the editor merely loses focus, so an unchanged number is not
    // written again.
    connect(edtNrOrg, &QLineEdit::editingFinished, this, [this] {
        if (edtNrOrg->text() != QDokument->field(QStringLiteral("NRORG")).asString())
            writeHeader(QStringLiteral("NRORG"), edtNrOrg->text(), false);
    });
    // Moving the issue date keeps the number of days: with 14 days, an issue date three days later
    // moves the term three days as well. The VAT rates are read again because they may differ on
    // the new date.
    connect(edtDataWystawienia, &QDateEdit::dateChanged, this, [this](const QDate& Value) {
        if (!writeHeader(QStringLiteral("DATAWYSTAWIENIA"), Value, false))
            return;
        dueDateFromDays();
        ReloadVatRates();
    });
    connect(edtDataZobowiazania, &QDateEdit::dateChanged, this,
            [this](const QDate& Value) { writeHeader(QStringLiteral("DATA_ZOBOWIAZANIA"), Value, false); });
    connect(cmbFormaPlatnosci, &QComboBox::activated, this, [this](int Index) {
        const QVariant form = cmbFormaPlatnosci->itemData(Index);
        if (!writeHeader(QStringLiteral("X_FORMAPLATNOSCI"), form, false))
            return;
        int days = 0;
        // Setting the days lets the handler below work out and post the term. If the new form has
        // the same number of days, the spin box signals nothing and the term stays.
        if (RunShowingErrorUnderSavepoint([&] { days = kel::sales::PaymentFormDays(*Connection(), form.toInt()); }))
            edtDni->setValue(days);
    });
    connect(edtDni, &QSpinBox::valueChanged, this, [this](int) {
        // Tested here as well, because dueDateFromDays sets the term editor even when writeHeader
        // declines to write.
        if (!quiet())
            dueDateFromDays();
    });
    connect(edtTerminPlatnosci, &QDateEdit::dateChanged, this, [this](const QDate& Value) {
        if (!writeHeader(QStringLiteral("TERMINPLATNOSCI"), Value, false))
            return;
        // Without the block the days would write the term back. A term three days before the
        // invoice date shows 0 days, and the handler of the days would then move it to the invoice
        // date itself.
        const QSignalBlocker block(edtDni);
        edtDni->setValue(std::max<qint64>(0, QDokument->field(QStringLiteral("DATAWYSTAWIENIA")).asDate().daysTo(Value)));
    });
    connect(cmbWaluta, &QComboBox::activated, this, [this](int Index) {
        writeHeader(QStringLiteral("X_WALUTA"), cmbWaluta->itemData(Index), true);
    });
    connect(edtKurs, &TDecimalEdit::editingFinished, this, [this] {
        if (quiet() || !WindowReady)
            return;
        // An emptied editor gives no value, skips the comparison and is written as null.
        const auto rate = edtKurs->value();
        if (rate && *rate == QDokument->field(QStringLiteral("KURSWALUTY")).asDecimal())
            return;
        writeHeader(QStringLiteral("KURSWALUTY"), rate ? QVariant::fromValue(*rate) : QVariant(), true);
    });
    connect(edtDataKursu, &QLineEdit::editingFinished, this, [this] {
        // RateDateGuard is set while storeRate runs, so an editor losing focus during the post or
        // the refresh does not start a second rate lookup.
        if (quiet() || !WindowReady || RateDateGuard || currencyId() == -1)
            return;
        const QString text = edtDataKursu->text().trimmed();
        if (text.isEmpty()) {
            if (!QDokument->field(QStringLiteral("DATAKURSU")).isNull())
                RateDateEntered(QDate());
            return;
        }
        // Text that is no complete date changes nothing in the row, and neither does the date
        // already stored, so leaving the editor untouched does not download again.
        const QDate d = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
        if (!d.isValid() || d == QDokument->field(QStringLiteral("DATAKURSU")).asDate())
            return;
        RateDateEntered(d);
    });
    connect(btnGet, &QToolButton::clicked, this, [this] { FetchExchangeRate(); });
    // eventFilter fills the button's hint when the mouse enters it.
    btnGet->installEventFilter(this);
    connect(btnGetKC, &QToolButton::clicked, this, [this] {
        // FetchCustomsRate makes the same test, but here it comes before the user is asked for a
        // day. The question suggests the issue date.
        if (ViewMode || !QDokument->isOpen() || currencyId() == -1)
            return;
        const auto day = ShowInputOkresDate(this, QStringLiteral("Kurs celny z dnia:"),
                                            QDokument->field(QStringLiteral("DATAWYSTAWIENIA")).asDate());
        if (day)
            FetchCustomsRate(*day);
    });
    // Choosing an item can be followed by editingFinished of the line edit with the same text. The
    // second call of DiscountEntered finds the discount already stored and returns.
    connect(cmbRabat, &QComboBox::activated, this, [this](int Index) {
        if (!quiet() && WindowReady)
            DiscountEntered(cmbRabat->itemText(Index));
    });
    connect(cmbRabat->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        if (!quiet() && WindowReady)
            DiscountEntered(cmbRabat->currentText());
    });
    // An empty customs amount counts as 0, both in the comparison and when written.
    connect(edtClo, &TDecimalEdit::editingFinished, this, [this] {
        const auto v = edtClo->value();
        if (!quiet() && v.value_or(Decimal()) != QDokument->field(QStringLiteral("CLO")).asDecimal())
            writeHeader(QStringLiteral("CLO"), QVariant::fromValue(v.value_or(Decimal())), false);
    });
    // Editor and column name are captured by value, because the connection outlives this call and
    // its arguments.
    const auto total = [this](TDecimalEdit* E, const QString& Field) {
        connect(E, &TDecimalEdit::editingFinished, this, [this, E, Field] {
            if (!quiet() && E->value().value_or(Decimal()) != QDokument->field(Field).asDecimal())
                TotalEntered(Field, E->value());
        });
    };
    total(edtWartoscNetto, QStringLiteral("WARTOSCNETTO"));
    total(edtWartoscVat, QStringLiteral("WARTOSCVAT"));
    total(edtWartoscBrutto, QStringLiteral("WARTOSCBRUTTO"));
    // The text only goes into the pending row, so typing sends no statement for each key. The next
    // PostHeader stores it together with the other pending columns.
    connect(memUwagi, &QPlainTextEdit::textChanged, this, [this] {
        if (quiet())
            return;
        QDokument->setValue(QStringLiteral("UWAGI"), memUwagi->toPlainText());
        SetModified(true);
    });
    // textEdited comes from typing only, so setText in showHeader does not reach this. As with the
    // remarks, the value waits for the next post.
    connect(edtOdebral, &QLineEdit::textEdited, this, [this](const QString& Text) {
        if (quiet())
            return;
        QDokument->setValue(QStringLiteral("ODEBRAL"), Text);
        SetModified(true);
    });
}

// The total and the mark B_RECZNAWARTOSC go out in one post, so the row never holds a hand-typed
// total without the mark. An empty editor means 0. The header is read again even after a refused
// post, so the editors follow the row.
void TDokumentFZForm::TotalEntered(const QString& Field, const std::optional<Decimal>& Value)
{
    if (quiet())
        return;
    QDokument->setValue(Field, QVariant::fromValue(Value.value_or(Decimal())));
    QDokument->setValue(QStringLiteral("B_RECZNAWARTOSC"), true);
    if (PostHeader())
        SetModified(true);
    RefreshHeader();
}

void TDokumentFZForm::DiscountEntered(const QString& Text)
{
    if (quiet())
        return;
    kel::db::Connection& c = *Connection();
    QVariant id;
    // An empty text means no discount, and a text found in the list gives that item's id. Anything
    // else has to be a number: "7,5" missing from the list is parsed, DiscountRowFor supplies a
    // row for that percentage, and the combo is filled again so that it knows the new id.
    const int item = cmbRabat->findText(Text);
    if (Text.trimmed().isEmpty()) {
        id = QVariant();
    } else if (item >= 0) {
        id = cmbRabat->itemData(item);
    } else {
        const auto percent = kel::sales::ParseDiscountText(Text);
        if (!percent) {
            ShowError(QStringLiteral("Błędnie zdefiniowana liczba"), this);
            return;
        }
        int newId = 0;
        DbError error{QString()};
        // A discount row the server refuses is undone alone; the message is shown and the invoice
        // keeps its present discount.
        if (!kel::db::RunUnderSavepoint(c, [&] { newId = kel::sales::DiscountRowFor(c, *percent); }, &error)) {
            ShowError(error.message(), this);
            return;
        }
        id = newId;
        // Filling the list must not signal a choice, which would lead back into this method.
        const QSignalBlocker block(cmbRabat);
        FillRabatCombo(c, newId, cmbRabat);
    }
    const QVariant current = QDokument->field(QStringLiteral("X_RABAT")).value();
    // Equal means both null or both the same id. Null against 5 differs at the first comparison
    // and goes on; 5 against 5 returns without a post or a refresh.
    if (current.isNull() == id.isNull() && (id.isNull() || current.toInt() == id.toInt()))
        return;
    // The database gives every line its value after the new discount. It
    // takes the fraction from a discount row only: an emptied discount
    // clears the fraction too, or the lines would keep the old one.
    if (id.isNull())
        QDokument->setValue(QStringLiteral("RABAT"), QVariant::fromValue(Decimal()));
    // Posts a RABAT cleared just above together with the null X_RABAT, then reads lines and header
    // again.
    writeHeader(QStringLiteral("X_RABAT"), id, true);
}

// ------------------------------------------------------------------ rates

void TDokumentFZForm::storeRate(const Decimal& Rate, const QVariant& Date)
{
    // Rate and date are set before a single post, so the row never has a new rate with the old
    // date. The guard is held over the post and the refresh, because both can make the date editor
    // finish and ask for a rate again. After a refused post nothing is read again and the window
    // is not marked modified.
    RateDateGuard = true;
    QDokument->setValue(QStringLiteral("KURSWALUTY"), QVariant::fromValue(Rate));
    QDokument->setValue(QStringLiteral("DATAKURSU"), Date);
    const bool posted = PostHeader();
    if (posted) {
        SetModified(true);
        RefreshLines();
        RefreshHeader();
    }
    RateDateGuard = false;
}

void TDokumentFZForm::FetchExchangeRate()
{
    if (ViewMode || !QDokument->isOpen() || currencyId() == -1)
        return;
    // Declared for the whole method so that it outlives the download.
    const TNbpProxyForDownload proxy;
    const QDate issued = QDokument->field(QStringLiteral("DATAWYSTAWIENIA")).asDate();
    // The setting and the issue date decide which day is asked for. The search then goes backwards
    // from it, and the day whose rate was found is returned separately in used.
    const QDate day = GetNbpRateDate(MirtValues.KURSY_WALUT_ZAKUPU, issued);
    Decimal rate;
    QDateTime used;
    bool found = false;
    {
        // The block ends the wait cursor before the rate is stored, so an error message from the
        // post does not appear under it.
        TWaitCursor wait;
        found = FindNbpRateBackwards(14, currencyName(), false, QDateTime(day, QTime(0, 0)), rate, used);
    }
    // Nothing is stored, so the invoice keeps its former rate and date; only the hint is emptied.
    if (!found) {
        edtKurs->setToolTip(QString());
        return;
    }
    // Stores the day of the rate found, not the day asked for: if only an earlier day had a rate,
    // DATAKURSU shows that earlier day.
    storeRate(rate, used.date());
    edtKurs->setToolTip(RateHint());
}

void TDokumentFZForm::RateDateEntered(const QDate& Date)
{
    // The guard is tested here too, for callers that do not come through the date editor.
    if (ViewMode || !QDokument->isOpen() || currencyId() == -1 || RateDateGuard)
        return;
    Decimal rate;
    bool found = false;
    // Three outcomes lead to storeRate: a rate found is stored with its date, a day without a rate
    // stores 0 with the typed date, and a cleared date stores 0 with a null date and downloads
    // nothing.
    if (Date.isValid()) {
        const TNbpProxyForDownload proxy;
        // A failed download is shown and then treated like a day without a rate, since found is
        // still false.
        try {
            TWaitCursor wait;
            found = GetNbpRateForDate(currencyName(), Date, rate);
        } catch (const kel::KelException& e) {
            ShowError(e.message(), this);
        }
    }
    // No table of that day: the rate is 0 and the save refuses it.
    storeRate(found ? rate : Decimal(), Date.isValid() ? QVariant(Date) : QVariant());
    edtKurs->setToolTip(found ? RateHint() : QString());
}

void TDokumentFZForm::FetchCustomsRate(const QDate& Date)
{
    if (ViewMode || !QDokument->isOpen() || currencyId() == -1)
        return;
    QString error;
    std::optional<Decimal> rate;
    {
        TWaitCursor wait;
        rate = kel::sales::CustomsRateOfDay(currencyName(), QDateTime(Date, QTime(0, 0)), error);
    }
    // The lookup explains a missing rate in error. The invoice keeps the rate it had.
    if (!rate) {
        ShowInfo(error, this);
        return;
    }
    // The rate date stays what it was: the customs rate has no table day.
    writeHeader(QStringLiteral("KURSWALUTY"), QVariant::fromValue(*rate), true);
}

// ------------------------------------------------------------------ keys and hover

bool TDokumentFZForm::eventFilter(QObject* Watched, QEvent* Event)
{
    // The event is not consumed and goes on to the base class, so the button still gets its normal
    // hover behaviour.
    if (Watched == btnGet && Event->type() == QEvent::Enter)
        SetNbpRateHint(MirtValues.KURSY_WALUT_ZAKUPU, btnGet);
    // The supplier editor is read only, so its keys are used as commands: Ctrl+Down opens the
    // picker and Insert the form for a new supplier. Each handled key returns true, which keeps it
    // from the editor.
    if (Watched == edtKontrahent && Event->type() == QEvent::KeyPress && !ViewMode) {
        auto* key = static_cast<QKeyEvent*>(Event);
        if (key->key() == Qt::Key_Down && (key->modifiers() & Qt::ControlModifier)) {
            OnHeaderActionPickSupplier();
            return true;
        }
        if (key->key() == Qt::Key_Insert) {
            OnHeaderActionNewSupplier();
            return true;
        }
        // A typed character opens the picker with it as the filter.
        const QString text = key->text();
        // Typing "k" opens the picker filtered by "k". Shift is allowed, so capitals work, while
        // Ctrl and Alt combinations such as Ctrl+C pass on to the editor.
        if (!text.isEmpty() && text.at(0).isPrint() && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            pickSupplier(text);
            return true;
        }
    }
    // Only Delete without Shift is swallowed here; other keys go on to the base class.
    if (Watched == GridPozycje && Event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(Event);
        // Lines go only through "Usuń wybrane pozycje" and its question.
        if (key->key() == Qt::Key_Delete && !(key->modifiers() & Qt::ShiftModifier))
            return true;
    }
    return TBaseDokumentForm::eventFilter(Watched, Event);
}
