/*
 * Builds the header part of an invoice window and keeps its controls and the window's open
 * document row in step. A user's edit runs through a signal handler into the row, mostly by way of
 * fieldChanged, which posts it and marks the document modified; ShowRow and ShowFields carry
 * values back from the row to the controls. Filling a control can emit the same signals as typing,
 * so m_showing and m_showingRow are raised meanwhile and the handlers leave early. OpenLists has
 * to fill the combos before a row is shown, and AttachFoot has to run before ShowFields, which
 * writes to the edits it creates.
 */
#include "documents/sales/InvoiceHeaderPanel.h"
#include "documents/sales/CustomsRates.h"
#include "documents/sales/SalesQueries.h"

#include "core/Login.h"
#include "core/MirtDM.h"
#include "core/MirtDMRoutines.h"
#include "core/MirtGlobals.h"
#include "core/MirtUtils.h"
#include "documents/base/DocumentUtils.h"
#include "documents/base/BaseDokument.h"
#include "exchange/nbp/KursyNBP.h"
#include "platform/base/NumberFormat.h"
#include "platform/db/Transaction.h"
#include "ui/BaseModalForm.h"
#include "ui/DecimalEdit.h"
#include "ui/LayoutBuilder.h"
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

// The customer edit: a printable key opens the picker with that key as its
// filter, Enter opens it without one.
class TCustomerKeys : public QObject {
public:
    // The parent owns the filter. The panel passes the watched edit itself, so the filter lives
    // exactly as long as the edit and needs no removal.
    TCustomerKeys(QObject* Parent, std::function<void(const QString&)> Pick)
        : QObject(Parent)
        , m_pick(std::move(Pick))
    {
    }

protected:
    // Returning true swallows the key. The customer edit is read-only, so nothing typed is lost;
    // keys not handled here, such as Tab or the arrows, go on to the edit as usual.
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() != QEvent::KeyPress)
            return QObject::eventFilter(Watched, Event);
        auto* key = static_cast<QKeyEvent*>(Event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            m_pick(QString());
            return true;
        }
        // Arrows and function keys carry no text and control characters are not printable, so
        // neither opens the picker. Ctrl and Alt combinations are left out so that shortcuts such
        // as Ctrl+K keep working. Typing "k" passes "k" to the picker, so the first letter of a
        // search is not lost.
        const QString text = key->text();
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
    // One instance reacts to one clearing key, given as ClearKey: Backspace for the marking combo,
    // Delete for the payment form. What clearing means is left to the callback, which has to
    // update both the combo and the row.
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
            // The key has to come without any modifier, so Shift+Delete, for example, is passed on
            // to the combo. Keypad keys carry a modifier of their own and are passed on too.
            if (key->key() == m_clearKey && key->modifiers() == Qt::NoModifier) {
                m_clear();
                return true;
            }
            // Tests that Ctrl is among the modifiers, not that it is alone, so Ctrl+Shift+F drops
            // the list down as well.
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

}  // namespace

// Host is kept by reference and asked for the window, the row and its state on nearly all paths,
// so it has to outlive the panel. It must already be able to answer when the first reaction fires.
TInvoiceHeaderPanel::TInvoiceHeaderPanel(TInvoiceHeaderHost& Host, QWidget* Parent)
    : QWidget(Parent)
    , m_host(Host)
{
    // The order is fixed: buildActions hangs its menu on btnKontrahentMenu, and connectReactions
    // connects widgets, all of which exist only after buildControls.
    buildControls();
    buildActions();
    connectReactions();
}

TBaseDokumentForm& TInvoiceHeaderPanel::doc() const
{
    return m_host.HeaderWindow();
}

// The query is fetched anew from the window at each call and not cached here, so a window that
// replaces it is followed. QDokument is dereferenced without a test and has to exist by then;
// whether it is open is a separate question, which callers put with isOpen().
kel::db::Query& TInvoiceHeaderPanel::row() const
{
    return *m_host.HeaderWindow().QDokument;
}

// Messages and pickers belong to the window, not to the panel.
QWidget* TInvoiceHeaderPanel::owner() const
{
    return &m_host.HeaderWindow();
}

// The gate of fieldChanged. It is true while the panel fills its own controls, while the host
// loads the header, in view mode and with no open row. Handlers that write to the row without
// fieldChanged, or that do more than call it, repeat the conditions they need.
bool TInvoiceHeaderPanel::quiet() const
{
    return m_showing || m_showingRow || m_host.HeaderLoading() || doc().ViewMode || !row().isOpen();
}

// ------------------------------------------------------------------ building

void TInvoiceHeaderPanel::buildControls()
{
    using namespace kel::layout;
    setObjectName(QStringLiteral("pnlNaglowek"));
    // View mode disables the controls, not the panel that holds them.
    setProperty("documentPanel", true);
    const auto date = [](QDateTimeEdit* E) {
        E->setCalendarPopup(true);
        E->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    };
    // Hidden from the start; ShowFields reveals the label once the row holds a text for that
    // party.
    const auto partyLabel = [](QLabel* L) {
        L->setStyleSheet(QStringLiteral("color: #1f4e9c;"));
        L->setVisible(false);
    };
    Grid{
        Span(2, KEL_FIELD(lblTytul).with([](QLabel* L) {
            // A font set in pixels reports a point size of -1, so adding 3 to it would give a
            // wrong size. A title font of 9 points becomes 12 points; one set in pixels grows by 4
            // pixels from its resolved size.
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
            // The order matters: ShowFields selects index 0 or 1 straight from B_BRUTTO without
            // searching the item data.
            C->addItem(QStringLiteral("netto"), false);
            C->addItem(QStringLiteral("brutto"), true);
        }),
        Align(Qt::AlignRight, "Dodatkowe oznaczenie:"),
        KEL_FIELD(cmbOznaczenie).with([this](QComboBox* C) {
            C->setMinimumWidth(110);
            // setCurrentIndex does not emit activated, the signal the combo's reaction listens to,
            // so clearing by key has to store the empty value itself. Index 0 is the blank entry
            // added by OpenLists.
            C->installEventFilter(new TComboKeys(C, Qt::Key_Backspace, [this] {
                cmbOznaczenie->setCurrentIndex(0);
                fieldChanged(QStringLiteral("X_FS_OZNACZENIE"), QVariant(), false);
            }));
        }),
        br,
        KEL_FIELD(lblKontrahent).text(QStringLiteral("Kontrahent:")),
        Span(3, Row{
                    Stretch(1, KEL_FIELD(edtKontrahent).with([this](QLineEdit* E) {
                        // The name cannot be typed freely. It comes from the chosen customer, and
                        // the key filter below turns typing into a search.
                        E->setReadOnly(true);
                        E->setMinimumWidth(220);
                        // The key filter works regardless of the state of the actions, hence its
                        // own test for view mode before the picker opens.
                        E->installEventFilter(new TCustomerKeys(E, [this](const QString& Filter) {
                            if (!doc().ViewMode)
                                PickCustomer(Filter);
                        }));
                    })),
                    KEL_FIELD(btnKontrahentWybierz).text(QStringLiteral("...")).with([](QToolButton* B) {
                        B->setToolTip(QStringLiteral("Wybierz kontrahenta (Ctrl+K)"));
                    }),
                    KEL_FIELD(btnKontrahentNowy).text(QStringLiteral("+")).with([](QToolButton* B) {
                        B->setToolTip(QStringLiteral("Nowy kontrahent"));
                    }),
                    KEL_FIELD(btnKontrahentMenu).text(QStringLiteral("Dane do wydruku")).with([](QToolButton* B) {
                        B->setMinimumWidth(B->sizeHint().width() + 14);
                        // The button has no click action of its own; pressing it opens the menu
                        // that buildActions attaches.
                        B->setPopupMode(QToolButton::InstantPopup);
                    }),
                    KEL_FIELD(lblOdbiorca).text(QStringLiteral("Odbiorca")).with(partyLabel),
                    KEL_FIELD(lblPlatnik).text(QStringLiteral("Płatnik")).with(partyLabel),
                }.spacing(2)),
        Span(3, KEL_FIELD(lblNaleznosci).with([](QLabel* L) {
            L->setToolTip(QStringLiteral("Informacje o nieuregulowanych i spóźnionych należnościach"));
            L->setStyleSheet(QStringLiteral("color: #b00000;"));
        })),
        br,
        "Data:",
        KEL_FIELD(edtData).with(date),
        Align(Qt::AlignRight, KEL_FIELD(lblDataSprzedazy).text(QStringLiteral("Sprzedaż:"))),
        KEL_FIELD(edtDataSprzedazy).with(date),
        Span(2, KEL_FIELD(cmbFakturaData).with([](QComboBox* C) { C->setMinimumWidth(150); })),
        br,
        Span(7, KEL_FIELD(pcNaglowek).with([this](QTabWidget* T) { buildPages(T); })),
    }
        .margins(4)
        .columnStretch(6, 1)
        .attachTo(this);
    // The cast relies on attachTo having given the panel a grid layout, so it has to stay after
    // the Grid expression.
    static_cast<QGridLayout*>(layout())->setVerticalSpacing(2);
}

// "Płatność" and "Podstawa prawna zwolnienia z VAT".
void TInvoiceHeaderPanel::buildPages(QTabWidget* Pages)
{
    using namespace kel::layout;
    auto* payment = new QWidget(Pages);
    payment->setObjectName(QStringLiteral("tsPlatnosc"));
    const auto smaller = [](QLabel* L) {
        QFont f = L->font();
        // Only a font sized in points is made smaller. One sized in pixels reports -1 here and
        // keeps its size.
        if (f.pointSizeF() > 0)
            f.setPointSizeF(f.pointSizeF() - 1);
        L->setFont(f);
    };
    Grid{
        "Forma płatności:",
        KEL_FIELD(cmbFormaPlatnosci).with([this](QComboBox* C) {
            C->setMinimumWidth(130);
            // Index -1 leaves no payment form selected and the empty QVariant clears the field. As
            // with the marking, the store is explicit because a change made in code does not emit
            // activated. The days and the due date are left as they are.
            C->installEventFilter(new TComboKeys(C, Qt::Key_Delete, [this] {
                cmbFormaPlatnosci->setCurrentIndex(-1);
                fieldChanged(QStringLiteral("X_FORMAPLATNOSCI"), QVariant(), false);
            }));
        }),
        "Waluta:",
        KEL_FIELD(cmbWaluta),
        KEL_FIELD(lblDoZaplatyNaglowek).text(QStringLiteral("Do zapłaty:")),
        KEL_FIELD(lblDoZaplaty).with([](QLabel* L) {
            QFont bold = L->font();
            bold.setBold(true);
            L->setFont(bold);
        }),
        br,
        KEL_FIELD(lblTerminPlatnosci).text(QStringLiteral("Termin płatności:")),
        Row{
            KEL_FIELD(edtTerminPlatnosci).with([](QDateTimeEdit* E) {
                E->setCalendarPopup(true);
                E->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
            }),
            KEL_FIELD(edtDni).with([](QSpinBox* S) { S->setRange(0, 9999); }),
            Make<QLabel>(QStringLiteral("lblDni")).text(QStringLiteral("dni")),
        },
        "Kurs:",
        Row{
            KEL_FIELD(edtKurs).with([](TDecimalEdit* E) {
                E->setDecimals(4);
                E->setIntegerDigits(6);
                E->setMaximumWidth(75);
            }),
            KEL_FIELD(btnKS).text(QStringLiteral(" KŚ")).with([](QToolButton* B) {
                B->setToolTip(QStringLiteral("Pobierz kurs średni z dnia wystawienia faktury ze strony NBP"));
            }),
            KEL_FIELD(btnKC).text(QStringLiteral(" KC")).with([](QToolButton* B) {
                B->setToolTip(QStringLiteral("Pobierz kurs celny z dnia z biblioteki kursów celnych"));
            }),
            "z dnia:",
            KEL_FIELD(edtDataKursu).with([](QLineEdit* E) {
                E->setPlaceholderText(QStringLiteral("rrrr-mm-dd"));
                E->setMaximumWidth(80);
                // Limits the characters and the length, not the meaning: "2024-02-30" or a
                // half-typed date passes. Whether the text is a real date is checked when editing
                // ends. An empty text passes too, which lets the user clear the date.
                E->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9-]{0,10}")), E));
            }),
        }
            .spacing(2),
        KEL_FIELD(lblZaliczkaNaglowek).text(QStringLiteral("Zaliczka:")),
        KEL_FIELD(edtZaliczka).with([](TDecimalEdit* E) {
            E->setDecimals(2);
            E->setIntegerDigits(12);
        }),
        br,
        "Wpłata na konto:",
        KEL_FIELD(cmbKonto).with([](QComboBox* C) {
            C->setMinimumWidth(130);
            C->setMaximumWidth(200);
        }),
        "Rabat:",
        Row{
            KEL_FIELD(cmbRabat).with([](QComboBox* C) {
                // Free text is allowed beside the listed discounts, and NoInsert keeps a typed
                // value from becoming a new list entry. The validator lets through digits, points
                // and percent signs in any order, so the text still has to be interpreted in
                // DiscountEntered.
                C->setEditable(true);
                C->setInsertPolicy(QComboBox::NoInsert);
                C->lineEdit()->setValidator(
                    new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.%]*")), C));
                C->setMinimumWidth(80);
            }),
            Stretch(1, KEL_FIELD(lblRabatNazwa)),
        },
        Span(3, KEL_FIELD(lblBruttoInfo).with(smaller)),
    }
        .margins(4, 2, 4, 2)
        .columnStretch(6, 1)
        .attachTo(payment);
    static_cast<QGridLayout*>(payment->layout())->setVerticalSpacing(1);
    // Down the columns, as the eye reads the page.
    tabOrder({cmbFormaPlatnosci, edtTerminPlatnosci, edtDni, cmbKonto, cmbWaluta, edtKurs, btnKS, btnKC, edtDataKursu,
              cmbRabat, edtZaliczka});
    Pages->addTab(payment, QStringLiteral("Płatność"));

    auto* vatPage = new QWidget(Pages);
    Column{KEL_FIELD(memUwagiVatZw)}.margins(4).attachTo(vatPage);
    Pages->addTab(vatPage, QStringLiteral("Podstawa prawna zwolnienia z VAT"));
    Pages->setMaximumHeight(112);
}

// Two kinds of signal meet here. QComboBox::activated comes from the user alone, so those handlers
// can go straight to fieldChanged. valueChanged, dateTimeChanged and textChanged also fire when
// code sets the control, so their handlers must test the showing flags first, or displaying a row
// would write it back and mark the document modified.
void TInvoiceHeaderPanel::connectReactions()
{
    connect(btnKontrahentWybierz, &QToolButton::clicked, this, [this] { PickCustomer(QString()); });
    connect(btnKontrahentNowy, &QToolButton::clicked, this, [this] { NewCustomer(); });
    connect(cmbBrutto, &QComboBox::activated, this, [this](int Index) {
        // The note was made for the previous net or gross setting, so it is dropped before the new
        // one is stored.
        lblBruttoInfo->clear();
        fieldChanged(QStringLiteral("B_BRUTTO"), cmbBrutto->itemData(Index), false);
    });
    connect(cmbOznaczenie, &QComboBox::activated, this, [this](int Index) {
        fieldChanged(QStringLiteral("X_FS_OZNACZENIE"), cmbOznaczenie->itemData(Index), false);
    });
    connect(cmbFormaPlatnosci, &QComboBox::activated, this, [this](int Index) {
        const QVariant form = cmbFormaPlatnosci->itemData(Index);
        fieldChanged(QStringLiteral("X_FORMAPLATNOSCI"), form, false);
        try {
            // Setting the days is what moves the due date: the spin box emits valueChanged and the
            // handler below stores the new TERMINPLATNOSCI. If the form's days equal those already
            // shown, no signal comes and the due date stays. The form is posted first, so a failed
            // lookup of the days leaves the form stored.
            edtDni->setValue(kel::sales::PaymentFormDays(*doc().Connection(), form.toInt()));
        } catch (const DbError& e) {
            ShowError(e.message(), owner());
        }
    });
    connect(edtDni, &QSpinBox::valueChanged, this, [this](int Days) {
        // m_paymentTermsLive holds back the link between days and due date; until it is set,
        // changes of the days, the due date or the issue date do not recalculate one another.
        if (m_showing || m_showingRow || !m_paymentTermsLive || doc().ViewMode || !row().isOpen())
            return;
        // The due date is counted from the row's DATA, not from the date edit. Only the calendar
        // dates are compared, so a difference in the time of day alone does not post the row.
        const QDateTime due = kel::sales::DueDateAfter(row().field(QStringLiteral("DATA")).asDateTime(), Days);
        if (row().field(QStringLiteral("TERMINPLATNOSCI")).asDateTime().date() != due.date())
            fieldChanged(QStringLiteral("TERMINPLATNOSCI"), due, false);
        ShowFields();
    });
    connect(edtTerminPlatnosci, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime& Value) {
        if (m_showing || m_showingRow || !m_paymentTermsLive || doc().ViewMode || !row().isOpen())
            return;
        fieldChanged(QStringLiteral("TERMINPLATNOSCI"), Value, false);
        // Without the blocker the new number of days would run the handler above and recalculate
        // the due date just entered. That shows when the due date lies before the issue date: for
        // a difference of -3 the box shows 0, and 0 days would then overwrite the typed date.
        const QSignalBlocker block(edtDni);
        edtDni->setValue(std::max(0, kel::sales::DaysBetween(row().field(QStringLiteral("DATA")).asDateTime(), Value)));
    });
    // The due date keeps its distance from the issue date (an advance
    // invoice's too). This reaction runs before the one below that posts
    // DATA: the new date is taken here first, so that the days shown
    // afterwards are counted from it and not from the old one.
    connect(edtData, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime& Value) {
        // Two handlers listen to this signal and Qt runs them in the order they were connected, so
        // this connect has to stay ahead of the one that calls IssueDateChanged.
        if (m_showing || m_showingRow || !m_paymentTermsLive || doc().ViewMode || !row().isOpen())
            return;
        // Sets DATA in the row without posting; the post inside fieldChanged on the next line
        // carries both dates. With 14 days shown and the date moved from 1 to 5 March, the due
        // date is asked for 14 days after the 5th. Had ShowFields still found 1 March in the row,
        // it would count 18 days.
        row().setValue(QStringLiteral("DATA"), Value);
        fieldChanged(QStringLiteral("TERMINPLATNOSCI"), kel::sales::DueDateAfter(Value, edtDni->value()), false);
        ShowFields();
    });
    connect(cmbWaluta, &QComboBox::activated, this, [this](int Index) {
        fieldChanged(QStringLiteral("X_WALUTA"), cmbWaluta->itemData(Index), false);
        // The amount to pay carries the currency name, and the rate hint and rate buttons depend
        // on the currency, so the fields are shown again.
        ShowFields();
    });
    connect(edtKurs, &TDecimalEdit::editingFinished, this, [this] {
        if (m_showing || m_showingRow || !m_host.HeaderReady() || doc().ViewMode || !row().isOpen())
            return;
        // editingFinished also comes when the edit merely loses focus, so an unchanged rate ends
        // here and does not refresh the lines. An emptied edit yields no value and clears
        // KURSWALUTY.
        const auto rate = edtKurs->value();
        if (rate && *rate == row().field(QStringLiteral("KURSWALUTY")).asDecimal())
            return;
        fieldChanged(QStringLiteral("KURSWALUTY"), rate ? QVariant::fromValue(*rate) : QVariant(), true);
    });
    connect(edtDataKursu, &QLineEdit::editingFinished, this, [this] {
        // m_storingRate keeps this handler out as well, so that a rate and its date being stored
        // are not taken for a date typed by the user.
        if (m_showing || m_showingRow || m_storingRate || !m_host.HeaderReady() || doc().ViewMode || !row().isOpen())
            return;
        const QString text = edtDataKursu->text().trimmed();
        // An emptied edit is passed on as an invalid QDate, the sign for "no date", but only if
        // the row holds one; leaving an empty edit twice does nothing.
        if (text.isEmpty()) {
            if (!row().field(QStringLiteral("DATAKURSU")).isNull())
                RateDateEntered(QDate());
            return;
        }
        // A text that is not a full valid date, such as "2024-02-30", is ignored: the row keeps
        // its date and the edit shows the typed text until the next ShowFields. The date already
        // stored is skipped too, so passing through the field has no effect.
        const QDate d = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
        if (!d.isValid() || d == row().field(QStringLiteral("DATAKURSU")).asDate())
            return;
        RateDateEntered(d);
    });
    connect(btnKS, &QToolButton::clicked, this, [this] { FetchExchangeRate(); });
    connect(btnKC, &QToolButton::clicked, this, [this] {
        // The value -1 marks PLN in the currency list, and PLN needs no customs rate. The day
        // offered is the issue date; an empty answer from the dialog fetches nothing.
        if (doc().ViewMode || !row().isOpen() || cmbWaluta->currentData().toInt() == -1)
            return;
        const auto day = ShowInputOkresDate(owner(), QStringLiteral("Kurs celny z dnia:"),
                                            row().field(QStringLiteral("DATA")).asDate());
        if (day)
            FetchCustomsRate(*day);
    });
    connect(cmbKonto, &QComboBox::activated, this, [this](int Index) {
        fieldChanged(QStringLiteral("X_KONTOBANKOWE"), cmbKonto->itemData(Index), true);
    });
    connect(cmbRabat, &QComboBox::activated, this, [this](int Index) {
        // Picking from the list and finishing typing both end in DiscountEntered. After a pick the
        // edit can still report editingFinished, so DiscountEntered has to cope with receiving the
        // same text twice.
        if (m_showing || m_showingRow || !m_host.HeaderReady())
            return;
        DiscountEntered(cmbRabat->itemText(Index));
    });
    connect(cmbRabat->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        if (m_showing || m_showingRow || !m_host.HeaderReady())
            return;
        DiscountEntered(cmbRabat->currentText());
    });
    connect(edtZaliczka, &TDecimalEdit::editingFinished, this, [this] {
        // On a final invoice this edit shows DOROZLICZENIA, the amount left to settle. Without the
        // m_final test leaving the edit would store that amount as ZALICZKA.
        if (m_showing || m_showingRow || doc().ViewMode || !row().isOpen() || m_final)
            return;
        const auto v = edtZaliczka->value();
        fieldChanged(QStringLiteral("ZALICZKA"), v ? QVariant::fromValue(*v) : QVariant(), true);
    });
    connect(memUwagiVatZw, &QPlainTextEdit::textChanged, this, [this] {
        // textChanged comes with each keystroke, so the text is only put into the row, with no
        // post. It is written out by whichever post of the header comes next.
        if (m_showing || m_showingRow || m_host.HeaderLoading() || !row().isOpen() || doc().ViewMode)
            return;
        row().setValue(QStringLiteral("UWAGI_VAT_ZW"), memUwagiVatZw->toPlainText());
        doc().SetModified(true);
    });
    // The dates posted: the sale date kinds follow the issue date, the VAT
    // rates offered the sale date.
    connect(edtData, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime& Value) {
        // Does not ask for m_paymentTermsLive, so the issue date is stored even while the payment
        // terms are not linked. m_showing needs no test, because ShowFields does not touch this
        // edit; ShowRow does, under m_showingRow.
        if (m_showingRow || m_host.HeaderLoading() || !row().isOpen() || doc().ViewMode)
            return;
        row().setValue(QStringLiteral("DATA"), Value);
        // The host hears of the new date only after a successful post, so what it reloads for that
        // date is based on a stored header. A failed post leaves the modified mark as it was.
        if (doc().PostHeader()) {
            doc().SetModified(true);
            m_host.IssueDateChanged();
        }
    });
    connect(edtDataSprzedazy, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime& Value) {
        if (m_showingRow || m_host.HeaderLoading() || !row().isOpen() || doc().ViewMode)
            return;
        // The sale date does not enter the payment terms, which are counted from DATA, so one
        // handler is enough here.
        row().setValue(QStringLiteral("DATASPRZEDAZY"), Value);
        if (doc().PostHeader()) {
            doc().SetModified(true);
            m_host.SaleDateChanged();
        }
    });
    connect(cmbFakturaData, &QComboBox::activated, this, [this](int Index) {
        if (!row().isOpen() || doc().ViewMode)
            return;
        // Writes and posts without fieldChanged, so it has just the two tests above it. That
        // suffices because activated is not emitted when the combo is filled or set by code.
        row().setValue(QStringLiteral("X_FS_DATA"), cmbFakturaData->itemData(Index));
        if (doc().PostHeader())
            doc().SetModified(true);
    });
}

// Takes widgets the window has already built. Remarks needs at least one tab, which is renamed,
// and OtherPage must have a QVBoxLayout, since its layout is cast without a test. Call it once: a
// second call would add another set of edits and redirect the members to them.
void TInvoiceHeaderPanel::AttachFoot(QTabWidget* Remarks, QWidget* OtherPage)
{
    m_remarks = Remarks;
    // remarks tabs: the issuer's remarks, and for an export invoice its
    // own remarks and the two signatures
    auto memo = [this](QPlainTextEdit*& Edit, const QString& Name, const QString& Caption, const QString& Field) {
        Edit = new QPlainTextEdit(m_remarks);
        Edit->setObjectName(Name);
        // Inserts before the last tab, which therefore stays last. Starting from tabs A and Z, the
        // four calls below give A, issuer, export, first signature, second signature, Z.
        m_remarks->insertTab(m_remarks->count() - 1, Edit, Caption);
        // The lambda outlives this call, so it captures a plain copy of the pointer and not the
        // reference parameter.
        QPlainTextEdit* e = Edit;
        connect(e, &QPlainTextEdit::textChanged, this, [this, e, Field] {
            if (m_showing || m_showingRow || m_host.HeaderLoading() || !row().isOpen() || doc().ViewMode)
                return;
            row().setValue(Field, e->toPlainText());
            doc().SetModified(true);
        });
    };
    // Has to come before the inserts. If Remarks held a single tab, the first insert would go to
    // index 0 and this would rename the wrong one.
    m_remarks->setTabText(0, QStringLiteral("Uwagi do dokum."));
    memo(memUwagiWystawcy, QStringLiteral("memUwagiWystawcy"), QStringLiteral("Uwagi wystawcy"),
         QStringLiteral("UWAGIWYSTAWCY"));
    memo(memUwagiEksport, QStringLiteral("memUwagiEksport"), QStringLiteral("Uwagi eksport."),
         QStringLiteral("UWAGI_EKSPORT"));
    memo(memPodpisSprzedajacy, QStringLiteral("memPodpisSprzedajacy"), QStringLiteral("Strona sprzed."),
         QStringLiteral("PODPIS_SPRZEDAJACY"));
    memo(memPodpisOdbierajacy, QStringLiteral("memPodpisOdbierajacy"), QStringLiteral("Strona wystaw."),
         QStringLiteral("PODPIS_ODBIERAJACY"));
    // The three export tabs stay hidden until ShowFields finds B_FE set in the row. They are
    // looked up by widget because their index depends on how many tabs there were before.
    for (QWidget* w : {static_cast<QWidget*>(memUwagiEksport), static_cast<QWidget*>(memPodpisSprzedajacy),
                       static_cast<QWidget*>(memPodpisOdbierajacy)})
        m_remarks->setTabVisible(m_remarks->indexOf(w), false);
    // Opening a signature tab puts the cursor straight into its edit; the other tabs leave the
    // focus where the tab widget puts it.
    connect(m_remarks, &QTabWidget::currentChanged, this, [this](int Index) {
        QWidget* page = m_remarks->widget(Index);
        if (page == memPodpisSprzedajacy || page == memPodpisOdbierajacy)
            page->setFocus();
    });

    // the "Inne" page
    QWidget* other = OtherPage;
    // The page keeps what it already holds: its margins are tightened and the new grid goes in at
    // position 0, above the rest.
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
    ol->insertLayout(0, og);
    auto text = [this](QLineEdit* Edit, const QString& Field) {
        // textEdited comes from the user's typing and not from setText, so ShowFields can fill
        // these edits freely. As with the memos, the text waits in the row for a later post.
        connect(Edit, &QLineEdit::textEdited, this, [this, Edit, Field] {
            if (m_showing || m_showingRow || m_host.HeaderLoading() || !row().isOpen() || doc().ViewMode)
                return;
            row().setValue(Field, Edit->text());
            // For a document already stored, the host is told that the issuer's name was changed
            // by hand here. It is told at each keystroke, so its answer has to be cheap and
            // repeatable.
            if (Field == QLatin1String("IMIENAZWISKO") && !doc().IsNew)
                m_host.IssuerChangedByHeader();
            doc().SetModified(true);
        });
    };
    text(edtWystawil, QStringLiteral("IMIENAZWISKO"));
    text(edtNrZamowienia, QStringLiteral("NRZAMOWIENIA"));
    text(cmbOdebral->lineEdit(), QStringLiteral("ODEBRAL"));
    // Choosing from the list does not emit textEdited, so the pick is stored separately. Unlike
    // typing, it is posted at once through fieldChanged.
    connect(cmbOdebral, &QComboBox::activated, this, [this](int Index) {
        fieldChanged(QStringLiteral("ODEBRAL"), cmbOdebral->itemText(Index), false);
    });

}

void TInvoiceHeaderPanel::buildActions()
{
    // Creates the action with the panel as its owner and writes it to the member passed by
    // reference, so the members are valid for the menu and connections below.
    auto make = [this](QAction*& A, const QString& Name, const QString& Text) {
        A = new QAction(Text, this);
        A->setObjectName(Name);
        return A;
    };
    make(actWybierzKontrahenta, QStringLiteral("actWybierzKontrahenta"), QStringLiteral("Wybierz"));
    actWybierzKontrahenta->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    actWybierzKontrahenta->setShortcutContext(Qt::WindowShortcut);
    // The action is added to the panel itself, as well as to the menu, so that Ctrl+K is
    // registered with a widget of the window. With the window context it works wherever the focus
    // is in that window.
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

    connect(actWybierzKontrahenta, &QAction::triggered, this, [this] {
        if (!doc().ViewMode)
            PickCustomer(QString());
    });
    // The text editors of the printed texts; the header is posted first so
    // the editor sees what the window holds.
    connect(actNabywcaOpis, &QAction::triggered, this, [this] { EditPartyText(0); });
    // The number tells EditPartyText which printed text to open: 0 buyer, 1 seller, 2 recipient, 3
    // payer.
    connect(actSprzedawcaOpis, &QAction::triggered, this, [this] { EditPartyText(1); });
    connect(actOdbiorcaOpis, &QAction::triggered, this, [this] { EditPartyText(2); });
    connect(actPlatnikOpis, &QAction::triggered, this, [this] { EditPartyText(3); });
    // The flag chooses the party for picking and removing alike: false is the recipient, true the
    // payer.
    connect(actWybierzOdbiorce, &QAction::triggered, this, [this] { PickRecipientOrPayer(false); });
    connect(actWybierzPlatnika, &QAction::triggered, this, [this] { PickRecipientOrPayer(true); });
    connect(actUsunOdbiorce, &QAction::triggered, this, [this] { RemoveRecipientOrPayer(false); });
    connect(actUsunPlatnika, &QAction::triggered, this, [this] { RemoveRecipientOrPayer(true); });
    connect(actKalkulatorWalut, &QAction::triggered, this, [this] { CurrencyCalculator(); });
}

// Fills the combos that do not depend on a particular invoice; the bank accounts do, and are
// reloaded in ShowFields. The document's connection has to be in place, and errors are not caught
// here, so the caller has to deal with a DbError.
void TInvoiceHeaderPanel::OpenLists()
{
    kel::db::Connection& c = *doc().Connection();
    cmbWaluta->clear();
    // PLN comes first under -1, the value that stands for no foreign currency across the panel.
    // ShowRow falls back to index 0, so this entry must stay on top. An entry with -1 from the
    // query is skipped, or PLN would be listed twice.
    cmbWaluta->addItem(QStringLiteral("PLN"), -1);
    for (const auto& [id, name] : kel::sales::CurrencyChoices(c))
        if (id.toInt() != -1)
            cmbWaluta->addItem(name, id.toInt());
    {
        const QSignalBlocker block(cmbFormaPlatnosci);
        cmbFormaPlatnosci->clear();
        for (const auto& [id, name] : kel::sales::PaymentFormChoices(c))
            cmbFormaPlatnosci->addItem(name, id.toInt());
    }
    {
        const QSignalBlocker block(cmbOznaczenie);
        cmbOznaczenie->clear();
        // The blank entry at index 0 means "no marking". Its empty data clears the field when it
        // is picked, and both ShowFields and the Backspace key rely on its position.
        cmbOznaczenie->addItem(QString(), QVariant());
        for (const auto& [id, name] : kel::sales::InvoiceMarkingChoices(c))
            cmbOznaczenie->addItem(name, id.toInt());
    }
    {
        const QSignalBlocker block(cmbRabat);
        FillRabatCombo(c, 0, cmbRabat);
        cmbRabat->setCurrentIndex(-1);
    }
}

// ------------------------------------------------------------------ showing

void TInvoiceHeaderPanel::SetVariant(const QString& Title, bool Receipt, bool Advance, bool Final)
{
    // The flags are kept because they are needed long after this call: ShowFields chooses the
    // advance field by them and UpdateActions disables controls by them. Set the variant before
    // the first row is shown.
    m_receipt = Receipt;
    m_advance = Advance;
    m_final = Final;
    lblTytul->setText(Title);
    // For an advance invoice the second date is the day of payment, so its label changes and the
    // choice of sale date kind disappears. UpdateActions disables the due date again later, since
    // switching to edit mode enables the header as a whole.
    if (Advance) {
        lblDataSprzedazy->setText(QStringLiteral("Wpłata:"));
        cmbFakturaData->setVisible(false);
        lblTerminPlatnosci->setEnabled(false);
        edtTerminPlatnosci->setEnabled(false);
    }
}

// Shows the whole header, including the dates, currency and rate that ShowFields leaves mostly
// alone. m_showingRow stays up until the end, so that none of the changed signals writes a value
// back. The currency is set before ShowFields, which reads its name from the combo.
void TInvoiceHeaderPanel::ShowRow()
{
    m_showingRow = true;
    edtData->setDateTime(row().field(QStringLiteral("DATA")).asDateTime());
    edtDataSprzedazy->setDateTime(row().field(QStringLiteral("DATASPRZEDAZY")).asDateTime());
    edtTerminPlatnosci->setDateTime(row().field(QStringLiteral("TERMINPLATNOSCI")).asDateTime());
    const int currency =
        row().field(QStringLiteral("X_WALUTA")).isNull() ? -1 : row().field(QStringLiteral("X_WALUTA")).asInteger();
    // A NULL currency became -1 and finds PLN at index 0. A currency missing from the list gives
    // findData -1, which max turns into 0, so the combo shows PLN and is never blank.
    cmbWaluta->setCurrentIndex(std::max(0, cmbWaluta->findData(currency)));
    edtKurs->setValue(row().field(QStringLiteral("KURSWALUTY")).asDecimal());
    ShowFields();
    m_showingRow = false;
}

void TInvoiceHeaderPanel::WindowShown(bool NewDocument)
{
    pcNaglowek->setCurrentIndex(0);
    // A customer can be added from here only while the document is new; in an existing one the
    // button is hidden, not just disabled.
    btnKontrahentNowy->setVisible(NewDocument);
    // Without the customs-rate library beside the program there is no
    // customs rate to fetch.
    btnKC->setVisible(kel::sales::CustomsRateLibraryPresent());
    showRateHint();
}

// Refreshes the controls from the row after any change that may have touched several fields. It
// leaves the issue and sale dates, the currency and the rate to ShowRow. It runs from inside
// handlers and from ShowRow, so the former m_showing is saved and put back at the end, not simply
// cleared.
void TInvoiceHeaderPanel::ShowFields()
{
    if (!row().isOpen())
        return;
    const bool was = m_showing;
    m_showing = true;
    kel::db::Connection& c = *doc().Connection();
    try {
        // the account list holds the active accounts and the invoice's own
        const QVariant account = row().field(QStringLiteral("X_KONTOBANKOWE")).value();
        {
            const QSignalBlocker block(cmbKonto);
            cmbKonto->clear();
            // The list is rebuilt each time because it depends on the invoice: its own account is
            // passed along, with 0 for none. An account that still is not in the list gives index
            // -1 and a blank combo.
            for (const auto& [id, name] : kel::sales::BankAccountChoices(c, account.isNull() ? 0 : account.toInt()))
                cmbKonto->addItem(name, id.toInt());
            cmbKonto->setCurrentIndex(account.isNull() ? -1 : cmbKonto->findData(account.toInt()));
        }
        // The name and the overdue notice come from the customer held by the panel, not from the
        // row. With no customer both are emptied, so the previous ones do not linger.
        edtKontrahent->setText(m_customer ? m_customer->Name : QString());
        lblNaleznosci->setText(m_customer ? m_customer->OverdueText : QString());
        cmbBrutto->setCurrentIndex(row().field(QStringLiteral("B_BRUTTO")).asBoolean() ? 1 : 0);
        const QVariant marking = row().field(QStringLiteral("X_FS_OZNACZENIE")).value();
        // A marking missing from the list shows as the blank entry at index 0. The payment form
        // below has no blank entry, so there an unknown value gives -1 and nothing is selected.
        cmbOznaczenie->setCurrentIndex(marking.isNull() ? 0 : std::max(0, cmbOznaczenie->findData(marking.toInt())));
        const QVariant form = row().field(QStringLiteral("X_FORMAPLATNOSCI")).value();
        cmbFormaPlatnosci->setCurrentIndex(form.isNull() ? -1 : cmbFormaPlatnosci->findData(form.toInt()));
        // A due date before the issue date shows as 0 days. The change does not reach the due
        // date, because m_showing is up and the handler of the days leaves at once.
        edtDni->setValue(std::max(0, kel::sales::DaysBetween(row().field(QStringLiteral("DATA")).asDateTime(),
                                                             row().field(QStringLiteral("TERMINPLATNOSCI")).asDateTime())));
        // The due date shows what the days (or the payment form) made of
        // it at once, not only when the lines refresh the whole header.
        const QDateTime due = row().field(QStringLiteral("TERMINPLATNOSCI")).asDateTime();
        // A missing due date leaves the edit as it is, as a date edit cannot show an empty value.
        // An equal one is not set again.
        if (due.isValid() && edtTerminPlatnosci->dateTime() != due) {
            const QSignalBlocker block(edtTerminPlatnosci);
            edtTerminPlatnosci->setDateTime(due);
        }
        const QVariant rateDate = row().field(QStringLiteral("DATAKURSU")).value();
        edtDataKursu->setText(rateDate.isNull() ? QString()
                                                : row().field(QStringLiteral("DATAKURSU")).asDate().toString(
                                                      QStringLiteral("yyyy-MM-dd")));
        lblDoZaplaty->setText(kel::FormatAmount(row().field(QStringLiteral("DOZAPLATY")).asDecimal(), 2) + QLatin1Char(' ') +
                              cmbWaluta->currentText());
        const QVariant discount = row().field(QStringLiteral("X_RABAT")).value();
        {
            const QSignalBlocker block(cmbRabat);
            // Fills the list here if it is still empty, for otherwise findData could not find the
            // row's discount.
            if (cmbRabat->count() == 0)
                FillRabatCombo(c, 0, cmbRabat);
            cmbRabat->setCurrentIndex(discount.isNull() ? -1 : cmbRabat->findData(discount.toInt()));
            // An editable combo can show text with no entry selected, so a typed discount is wiped
            // explicitly when the row has none.
            if (discount.isNull())
                cmbRabat->setEditText(QString());
        }
        lblRabatNazwa->setText(
            discount.isNull() ? QString()
                              : kel::sales::DiscountName(c, discount));
        // A final invoice shows what is left to pay in the advance edit.
        const QString advanceField = m_final ? QStringLiteral("DOROZLICZENIA") : QStringLiteral("ZALICZKA");
        // A NULL amount empties the edit, which keeps "nothing entered" apart from an advance of
        // 0.00.
        const QVariant advance = row().field(advanceField).value();
        edtZaliczka->setValue(advance.isNull() ? std::nullopt
                                               : std::optional<Decimal>(row().field(advanceField).asDecimal()));
        // An advance is typed in edit mode; a final invoice's amount shows
        // until Modify, which takes it out of reach.
        edtZaliczka->setEnabled(m_advance ? !doc().ViewMode : m_final && doc().ViewMode);
        // On a final invoice the amount can be read and copied but not typed over, as it comes
        // from the settlement and not from the user.
        edtZaliczka->setReadOnly(m_final);
        // setPlainText moves the cursor to the start and drops the undo history. Writing only a
        // differing text lets a refresh happen while the user is in the memo without disturbing
        // the typing.
        auto setText = [](QPlainTextEdit* Edit, const QString& Text) {
            if (Edit->toPlainText() != Text)
                Edit->setPlainText(Text);
        };
        setText(memUwagiWystawcy, row().field(QStringLiteral("UWAGIWYSTAWCY")).asString());
        setText(memUwagiEksport, row().field(QStringLiteral("UWAGI_EKSPORT")).asString());
        setText(memPodpisSprzedajacy, row().field(QStringLiteral("PODPIS_SPRZEDAJACY")).asString());
        setText(memPodpisOdbierajacy, row().field(QStringLiteral("PODPIS_ODBIERAJACY")).asString());
        setText(memUwagiVatZw, row().field(QStringLiteral("UWAGI_VAT_ZW")).asString());
        edtWystawil->setText(row().field(QStringLiteral("IMIENAZWISKO")).asString());
        cmbOdebral->setEditText(row().field(QStringLiteral("ODEBRAL")).asString());
        edtNrZamowienia->setText(row().field(QStringLiteral("NRZAMOWIENIA")).asString());
        const QString duplicate = row().field(QStringLiteral("IMIENAZWISKO_DUPLIKAT")).asString();
        // The line appears only if the row names someone who issued a duplicate; a name of blanks
        // counts as none.
        lblDuplikat->setText(duplicate.trimmed().isEmpty()
                                 ? QString()
                                 : QStringLiteral("Duplikat wystawił: %1 w dniu: %2")
                                       .arg(duplicate, ShortDateText(row().field(QStringLiteral("DATA_DUPLIKAT")).asDate())));
        // A party's label is visible as long as its printed text is not blank, and the full text
        // is in the tooltip. The label follows the text, while UpdateActions goes by the party's
        // key field, so the two can differ.
        auto party = [this](QLabel* Label, const QString& Field, const QString& Caption) {
            const QString text = row().field(Field).asString();
            Label->setVisible(!text.trimmed().isEmpty());
            Label->setToolTip(Caption + QStringLiteral(":\r\n") + text);
        };
        party(lblOdbiorca, QStringLiteral("ODBIORCA_OPIS"), QStringLiteral("Odbiorca"));
        party(lblPlatnik, QStringLiteral("PLATNIK_OPIS"), QStringLiteral("Płatnik"));
        // Reveals the export tabs hidden by AttachFoot. There is no branch that hides them again,
        // so once shown they stay for the life of the panel.
        if (row().field(QStringLiteral("B_FE")).asBoolean())
            for (QWidget* w : {static_cast<QWidget*>(memUwagiEksport), static_cast<QWidget*>(memPodpisSprzedajacy),
                               static_cast<QWidget*>(memPodpisOdbierajacy)})
                m_remarks->setTabVisible(m_remarks->indexOf(w), true);
    } catch (const DbError& e) {
        ShowError(e.message(), owner());
    }
    // These steps stand outside the try, so after a database error the hint and the actions are
    // still brought up to date and the flag is still restored. The controls not reached before the
    // error keep their former content.
    showRateHint();
    UpdateActions();
    m_showing = was;
}

void TInvoiceHeaderPanel::showRateHint()
{
    if (!row().isOpen())
        return;
    // Takes the currency from the combo and the rate date from the row, so the combo has to be set
    // before this is called.
    const int currency = cmbWaluta->currentData().toInt();
    edtKurs->setToolTip(TBaseDokumentForm::RateDateHint(currency, cmbWaluta->currentText(),
                                                        row().field(QStringLiteral("DATAKURSU")).value()));
}

// Derives what can be used from the view mode, the row and the variant. It ends ShowFields, so it
// runs after nearly all changes; call it as well when the mode changes without a refresh. Removing
// a party or editing its text also needs that party to be chosen.
void TInvoiceHeaderPanel::UpdateActions()
{
    const bool edit = !doc().ViewMode && row().isOpen();
    const bool recipient = row().isOpen() && !row().field(QStringLiteral("X_ODBIORCA")).isNull();
    const bool payer = row().isOpen() && !row().field(QStringLiteral("X_PLATNIK")).isNull();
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
    actKalkulatorWalut->setEnabled(edit && m_host.LinesEditable() && !m_receipt);
    // PLN has the value -1, so any other value counts as foreign. The list has to be filled by
    // then: an empty combo gives 0, which would enable both rate buttons.
    const bool foreign = cmbWaluta->currentData().toInt() != -1;
    btnKS->setEnabled(edit && !m_receipt && foreign);
    btnKC->setEnabled(edit && !m_receipt && foreign);
    edtDataKursu->setEnabled(edit && !m_receipt);
    // Modify enables the whole header again: a receipt keeps its currency
    // and rate out of reach, an advance invoice its due date (the day of
    // the payment) and days.
    if (m_receipt) {
        cmbWaluta->setEnabled(false);
        edtKurs->setEnabled(false);
    }
    // These controls are only switched off here and not on again. The label "dni" has no member,
    // so it is found by its object name, and the loop tolerates its absence.
    if (m_advance)
        for (QWidget* w : {static_cast<QWidget*>(lblTerminPlatnosci), static_cast<QWidget*>(edtTerminPlatnosci),
                           static_cast<QWidget*>(edtDni), findChild<QWidget*>(QStringLiteral("lblDni"))})
            if (w)
                w->setEnabled(false);
}

// ------------------------------------------------------------------ values

int TInvoiceHeaderPanel::PaymentDays() const
{
    // Gives 0 if asked before the spin box exists.
    return edtDni ? edtDni->value() : 0;
}

// Tells whether the payment form selected in the combo settles the invoice at once. With no form
// selected, or if the lookup fails, the answer is false and no message appears, so callers treat
// the invoice as still to be paid.
bool TInvoiceHeaderPanel::PaymentFormSettles() const
{
    const QVariant form = cmbFormaPlatnosci->currentData();
    if (!form.isValid() || form.isNull())
        return false;
    try {
        return kel::sales::PaymentFormSettlesAtOnce(*doc().Connection(), form.toInt());
    } catch (const DbError&) {
        return false;
    }
}

// The common way of an edit into the row: set, post, refresh if wanted, mark as modified. If the
// post fails, neither the refresh nor the mark follows. An empty QVariant clears the field.
// Refresh is passed as true for the rate, the bank account and the advance, where the lines and
// the header are read again after the post.
void TInvoiceHeaderPanel::fieldChanged(const QString& Field, const QVariant& Value, bool Refresh)
{
    if (quiet())
        return;
    row().setValue(Field, Value);
    if (!doc().PostHeader())
        return;
    if (Refresh) {
        // Both refreshes come after the post, so that they work from the stored header, and the
        // lines go before the header.
        m_host.RefreshLines();
        m_host.RefreshHeader();
    }
    doc().SetModified(true);
}
