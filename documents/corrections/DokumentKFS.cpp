// The sales correction window: creation, loading, captions, the header and
// its reactions, the customer, the rate and the number.

#include "documents/corrections/DokumentKFS.h"
#include "documents/corrections/CorrectionQueries.h"
#include "documents/corrections/KFSPrintPanel.h"

#include "core/Login.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtUtils.h"
#include "documents/base/DocumentKinds.h"
#include "documents/base/DocumentUtils.h"
#include "documents/sales/InvoiceGrid.h"
#include "documents/sales/InvoiceHeader.h"
#include "documents/sales/SalesQueries.h"
#include "exchange/nbp/KursyNBP.h"
#include "platform/base/NumberFormat.h"
#include "platform/db/Transaction.h"
#include "ui/DecimalEdit.h"
#include "ui/LayoutBuilder.h"
#include "ui/MirtDialog.h"
#include "ui/WaitCursor.h"
#include "ui/launchers/FormLauncher.h"
#include "ui/print/MemoLaunchers.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QEvent>
#include <QFontInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using kel::Decimal;
using kel::db::DbError;
using kel::db::Query;
namespace kc = kel::corrections;

namespace {

void kfsDateEditor(QDateEdit* E)
{
    E->setCalendarPopup(true);
    E->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
}

}  // namespace

// ------------------------------------------------------------------ creation

TDokumentKFSForm::TDokumentKFSForm(const TDocumentWindowInputs& In)
    : TBaseDokumentForm(In.Owner, In.Connection, In.Modal)
{
    // Only sets the window up: the line queries get their KFS_ID in LoadDocument, once the row's
    // id is known, and the header editors are connected to their reactions in PrepareShow.
    setObjectName(QStringLiteral("DokumentKFSForm"));
    Params = In.Params;
    Kind = dkKFS;
    NumberingTable = QStringLiteral("KFS");
    SessionTable = QStringLiteral("KFS");
    CustomerField = QStringLiteral("X_FIRMA");
    SetHeaderQuery(kc::CorrectionHeaderSql(), QStringLiteral("KFS"));

    QTowary = CreateQuery(kc::CorrectionLinesSql());
    QTowary->setUpdateTable(QStringLiteral("KFS_X_POZYCJA"));
    // A new line gets its correction's id when it is posted. The handler reads DocumentId at that
    // moment, because the id does not exist yet while the constructor runs. An id already set on
    // the line is kept.
    QTowary->beforePost = [this](Query& Q) {
        if (Q.state() == Query::State::Insert && Q.field(QStringLiteral("X_KFS")).isNull())
            Q.setValue(QStringLiteral("X_KFS"), DocumentId);
    };
    // Changes made while the document loads or is only viewed are not the user's edits, so they
    // neither mark the document modified nor ask for a renewed return.
    QTowary->fieldChanged = [this](Query&, const QString& Field) {
        if (Loading || ViewMode)
            return;
        // A quantity changed after the first save renews the return.
        if (Field.compare(QLatin1String("ILOSC"), Qt::CaseInsensitive) == 0 && !IsNew)
            QuantityChanged = true;
        SetModified(true);
    };
    AddDocumentQuery(QTowary);
    QDodatkowe = CreateQuery(kc::CorrectionExtraLinesSql());
    QDodatkowe->setUpdateTable(QStringLiteral("KFS_X_POZYCJADODATKOWA"));
    QDodatkowe->beforePost = [this](Query& Q) {
        if (Q.state() == Query::State::Insert && Q.field(QStringLiteral("X_KFS")).isNull())
            Q.setValue(QStringLiteral("X_KFS"), DocumentId);
    };
    AddDocumentQuery(QDodatkowe);
    QVat = CreateQuery(kc::CorrectionVatRatesSql());

    WorkDocumentHeaderColumns = {QStringLiteral("X_FIRMA"),          QStringLiteral("DATASPRZEDAZY"),
                                 QStringLiteral("TERMINPLATNOSCI"),  QStringLiteral("X_FORMAPLATNOSCI"),
                                 QStringLiteral("X_WALUTA"),         QStringLiteral("KURSWALUTY"),
                                 QStringLiteral("DATAKURSU"),        QStringLiteral("X_KONTOBANKOWE"),
                                 QStringLiteral("ODEBRAL"),          QStringLiteral("UWAGI"),
                                 QStringLiteral("UWAGIWYSTAWCY"),    QStringLiteral("ZALICZKA")};
    WorkDocumentLineColumns = {QStringLiteral("LP"),        QStringLiteral("X_TOWAR"),     QStringLiteral("X_JEDNOSTKAMIARY"),
                               QStringLiteral("X_VAT"),     QStringLiteral("X_VAT_NEW"),   QStringLiteral("ILOSC_OLD"),
                               QStringLiteral("ILOSC"),     QStringLiteral("CENANETTO_OLD"), QStringLiteral("CENANETTO"),
                               QStringLiteral("CENABRUTTO_OLD"), QStringLiteral("CENABRUTTO"), QStringLiteral("TRESC")};

    PrintPanel = new TKFSPrintPanel(this);
    PrintPanel->hide();
    buildActions();
    buildHeader();
    buildLines();
    resize(900, 620);
}

TDokumentKFSForm::~TDokumentKFSForm() = default;

// ------------------------------------------------------------------ loading

void TDokumentKFSForm::LoadDocument(int Id)
{
    // Stays set until the end of the method. quiet() then answers true, so filling the editors
    // writes nothing back to the row, and the handler of line changes ignores what happens
    // meanwhile.
    Loading = true;
    TBaseDokumentForm::LoadDocument(Id);
    Kind = dkKFS;
    // The parameter matters only for a row created here: insertNewRow stores the flag in
    // B_ZALICZKA. Once the header is open the flag is read from the row again, so for an existing
    // correction the row decides.
    Advance = !Params.isEmpty() && Params.first().toInt() == 37;
    QuantityChanged = false;
    LastReceiptId = -1;
    // The lists have to be filled before insertNewRow, which falls back to the first account of
    // cmbKonto when there is no default one.
    openLists();
    if (DocumentId <= 0)
        insertNewRow();
    OpenHeader();
    Advance = QDokument->field(QStringLiteral("B_ZALICZKA")).asBoolean();
    ModifyAllowed = HasRight(CurrentUserId, Right::ModifySalesDocuments, false);
    const int fs = QDokument->field(QStringLiteral("X_FS")).asInteger();
    try {
        ReceiptCorrected = fs > 0 && kc::CorrectsReceipt(*Connection(), fs);
        // A new correction is not locked. A saved one is locked when the user lacks the right to
        // modify sales documents or when a later correction of the same invoice exists, whichever
        // comes first.
        LockedForGood = !IsNew && (!ModifyAllowed || kc::LaterCorrectionExists(*Connection(), fs, DocumentId));
    } catch (const DbError& e) {
        ShowError(e.message(), this);
    }
    if (LockedForGood)
        ModifyAllowed = false;
    // Set before updateCaption runs, because the window's caption is put together from this
    // label's text.
    lblDoFaktury->setText(ReceiptCorrected ? QStringLiteral("Do paragonu:") : QStringLiteral("Do faktury:"));
    SetCustomer(QDokument->field(QStringLiteral("X_FIRMA")).asInteger());
    Printed = QDokument->field(QStringLiteral("B_PRINTED")).asBoolean();
    // By now DocumentId is valid for a new correction too, since insertNewRow has replaced the
    // missing id with that of the inserted row.
    QTowary->setParam(QStringLiteral("KFS_ID"), DocumentId);
    QDodatkowe->setParam(QStringLiteral("KFS_ID"), DocumentId);
    NumberText = QDokument->field(QStringLiteral("NR")).asString();
    GridDodatkowe->setVisible(MirtValues.DODATKOWEPOZYCJEFS);
    if (LockedForGood)
        lockForGood();
    applyAdvanceLayout();
    updateCaption();
    showHeader();
    ReloadVatRates();
    RefreshLines();
    Loading = false;
}

// A correction written from scratch gets its row inside this window's
// transaction, so that closing the window unsaved leaves nothing behind.
void TDokumentKFSForm::insertNewRow()
{
    kel::db::Connection& c = *Connection();
    // The server's time is read once and used for the issue date, the sale date and the due date,
    // so the three agree whatever the workstation's clock shows.
    const QDateTime now = kel::sales::ServerNow(c);
    const int form = kc::FirstPaymentForm(c);
    // The default account wins, then the first one in the list. With neither, account stays 0 and
    // the column is left out of the insert instead of receiving an invalid id.
    int account = DefaultBankAccount;
    if (account <= 0)
        account = cmbKonto->count() > 0 ? cmbKonto->itemData(0).toInt() : 0;
    QVariantMap v;
    v[QStringLiteral("IDX")] = Idx;
    v[QStringLiteral("NR")] = NumberText;
    v[QStringLiteral("DATA")] = now;
    v[QStringLiteral("DATASPRZEDAZY")] = now.date();
    v[QStringLiteral("X_UZYTKOWNIK")] = CurrentUserId;
    v[QStringLiteral("IMIENAZWISKO")] = CurrentUserName;
    v[QStringLiteral("X_WALUTA")] = kc::BaseCurrency(c);
    v[QStringLiteral("KURSWALUTY")] = 1;
    // The due date follows from the payment form: one of 14 days makes the correction due 14 days
    // after today. Without any form it is due on the day of issue and X_FORMAPLATNOSCI is not set.
    if (form > 0) {
        v[QStringLiteral("X_FORMAPLATNOSCI")] = form;
        v[QStringLiteral("TERMINPLATNOSCI")] = now.date().addDays(kel::sales::PaymentFormDays(c, form));
    } else {
        v[QStringLiteral("TERMINPLATNOSCI")] = now.date();
    }
    if (account > 0)
        v[QStringLiteral("X_KONTOBANKOWE")] = account;
    v[QStringLiteral("SESSION_ID")] = GetSessionId(c);
    v[QStringLiteral("B_ZALICZKA")] = Advance;
    v[QStringLiteral("B_BRUTTO")] = MirtValues.B_VATBRUTTO;
    DocumentId = InsertHeaderRow(QStringLiteral("KFS"), v);
}

void TDokumentKFSForm::openLists()
{
    kel::db::Connection& c = *Connection();
    try {
        // The blockers keep the clearing and refilling from sending selection signals. The refill
        // also resets what was selected, so showHeader has to run afterwards to select the row's
        // values again.
        const QSignalBlocker b1(cmbWaluta);
        cmbWaluta->clear();
        // The base entry is added by hand under the id -1, the value the rest of the window
        // compares with to recognise a currency without a rate. The loop skips a row with that id
        // so that it is not listed twice.
        cmbWaluta->addItem(QStringLiteral("PLN"), -1);
        for (const auto& [id, name] : kel::sales::CurrencyChoices(c))
            if (id.toInt() != -1)
                cmbWaluta->addItem(name, id.toInt());
        const QSignalBlocker b2(cmbFormaPlatnosci);
        cmbFormaPlatnosci->clear();
        for (const auto& [id, name] : kel::sales::PaymentFormChoices(c))
            cmbFormaPlatnosci->addItem(name, id.toInt());
        const QSignalBlocker b3(cmbKonto);
        cmbKonto->clear();
        // During the first load the header is not open yet, so own is 0 and DefaultBankAccount
        // alone is passed on.
        const int own = QDokument->isOpen() ? QDokument->field(QStringLiteral("X_KONTOBANKOWE")).asInteger() : 0;
        for (const auto& [id, name] : kel::sales::BankAccountChoices(c, std::max(own, DefaultBankAccount)))
            cmbKonto->addItem(name, id.toInt());
    } catch (const DbError& e) {
        ShowError(e.message(), this);
    }
}

void TDokumentKFSForm::lockForGood()
{
    // Runs after loading and again from PrepareShow and EnterEditMode. It only switches things
    // off, so repeating it does no harm. With QDodatkowe no longer live, updateActions also keeps
    // the action for extra lines disabled.
    QTowary->setLive(false);
    QDodatkowe->setLive(false);
    for (QAction* a : {actDodajPozycje, actEdytujPozycje, actUsunPozycje})
        a->setEnabled(false);
    btnModyfikuj->setEnabled(false);
    btnModyfikuj->setVisible(false);
}

void TDokumentKFSForm::applyAdvanceLayout()
{
    lblKorektaZaliczki->setVisible(Advance);
    edtZaliczka->setVisible(Advance);
    lblDoWartosciZaliczki->setVisible(Advance);
    UpdatePriceColumns();
    // An ordinary correction needs no more than the hidden fields. For an advance the amount and
    // currency of the corrected invoice's advance are read and shown beside the editor, as the
    // value the correction refers to.
    if (!Advance)
        return;
    try {
        const kc::TAdvanceOfInvoice a =
            kc::AdvanceOfInvoice(*Connection(), QDokument->field(QStringLiteral("X_FS")).asInteger());
        lblDoWartosciZaliczki->setText(
            QStringLiteral("do wartości zaliczki: %1").arg(a.Amount.toString(2) + QLatin1Char(' ') + a.Currency));
    } catch (const DbError& e) {
        ShowError(e.message(), this);
    }
}

void TDokumentKFSForm::updateCaption()
{
    // NUMERFS_DOK is preferred and NUMERFS used only when it is empty. With both empty, or the
    // header closed, the caption has no invoice number.
    QString invoice;
    if (QDokument->isOpen()) {
        invoice = QDokument->field(QStringLiteral("NUMERFS_DOK")).asString();
        if (invoice.isEmpty())
            invoice = QDokument->field(QStringLiteral("NUMERFS")).asString();
    }
    // For example, the number 5 and the invoice 17 give "KFS 5 (Do faktury: 17)". The wording in
    // the brackets comes from the label, which LoadDocument switches when a receipt is corrected.
    CaptionText = QStringLiteral("KFS ") + NumberText + QStringLiteral(" (") + lblDoFaktury->text() + QLatin1Char(' ') +
                  invoice + QLatin1Char(')');
    setWindowTitle(CaptionText);
    lblNumerFS->setText(invoice);
    if (CaptionStrip)
        CaptionStrip->SetText(QStringLiteral("FAKTURA KORYGUJĄCA VAT"));
}

void TDokumentKFSForm::PrepareShow(bool& CanShow)
{
    TBaseDokumentForm::PrepareShow(CanShow);
    updateCaption();
    // The editors are filled again right after this with their signals connected. That writes
    // nothing, because showHeader raises m_showing, which quiet() checks.
    bindHeaderHandlers();
    showHeader();
    if (LockedForGood)
        lockForGood();
    updateActions();
}

void TDokumentKFSForm::FormShow()
{
    TBaseDokumentForm::FormShow();
    edtKurs->setToolTip(RateHint());
    pcNaglowek->setCurrentIndex(0);
    {
        // Blocked so that resetting the switch is not taken for the user turning it off.
        const QSignalBlocker block(actAllVat);
        actAllVat->setChecked(false);
    }
    actAllVat->setEnabled(true);
    // From here on showHeader refreshes the actions too, and the rate and rate date editors accept
    // what was typed. Before this, their editingFinished signals are ignored.
    WindowReady = true;
    updateActions();
}

void TDokumentKFSForm::EnterViewMode()
{
    TBaseDokumentForm::EnterViewMode();
    updateActions();
}

void TDokumentKFSForm::EnterEditMode()
{
    TBaseDokumentForm::EnterEditMode();
    // The lock is applied after the base class has switched to editing, so a correction locked for
    // good gets no editable lines by this way.
    if (LockedForGood)
        lockForGood();
    updateActions();
}

void TDokumentKFSForm::updateActions()
{
    const bool live = LinesLive();
    const int row = GridPozycje->currentIndex().row();
    const bool any = mdPozycje->rowCount() > 0;
    // A line without X_FS_X_POZYCJA has no invoice line behind it, so it was added in the
    // correction. Only such a line can be deleted; one that corrects an invoice line can only be
    // edited. The range test covers a grid without a current row, where row is -1.
    const bool added = row >= 0 && row < mdPozycje->rowCount() &&
                       mdPozycje->Value(row, QStringLiteral("X_FS_X_POZYCJA")).isNull();
    // In a correction of an advance the goods lines are not added, edited or deleted by hand; the
    // user enters the change in edtZaliczka instead.
    actDodajPozycje->setEnabled(live && !Advance);
    actEdytujPozycje->setEnabled(live && any && !Advance);
    actUsunPozycje->setEnabled(live && any && added && !Advance);
    actDodajPozycjeDodatkowa->setEnabled(!ViewMode && QDodatkowe->isLive());
    const bool edit = !ViewMode && QDokument->isOpen();
    actWybierzKlienta->setEnabled(edit);
    btnKontrahentWybierz->setEnabled(edit);
    // The id -1 stands for PLN, which has no rate to download and no rate date to type.
    const bool foreign = currencyId() != -1;
    btnGet->setEnabled(edit && foreign);
    edtDataKursu->setEnabled(edit && foreign);
    // Net or gross only while nothing depends on it yet.
    cmbBrutto->setEnabled(edit && QDokument->isOpen() && QDokument->field(QStringLiteral("X_FS")).asInteger() <= 0 &&
                          !any);
}

// ------------------------------------------------------------------ header building

void TDokumentKFSForm::buildHeader()
{
    using namespace kel::layout;
    auto* header = new QWidget(MainPanel);
    header->setObjectName(QStringLiteral("pnlNaglowek"));
    header->setProperty("documentPanel", true);
    const auto money = [](TDecimalEdit* E) {
        E->setDecimals(2);
        E->setIntegerDigits(12);
        E->setMaximumWidth(110);
    };
    Grid{
        Span(2, KEL_FIELD(lblTytul).text(QStringLiteral("FAKTURA KORYGUJĄCA VAT")).with([](QLabel* L) {
            // A font set in pixels reports a point size of -1, so adding 3 points to it would give
            // a wrong size. In that case the real pixel size is taken from QFontInfo and raised by
            // 4. A font of 9 points simply becomes 12.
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
            // The order matters: showHeader selects by position, 0 for net and 1 for gross, while
            // the reaction writes the item's boolean to B_BRUTTO.
            C->addItem(QStringLiteral("netto"), false);
            C->addItem(QStringLiteral("brutto"), true);
        }),
        br,
        "Kontrahent:",
        Span(3, Row{
                    Stretch(1, KEL_FIELD(edtKontrahent).with([](QLineEdit* E) {
                        E->setReadOnly(true);
                        E->setMinimumWidth(260);
                    })),
                    KEL_FIELD(btnKontrahentWybierz).text(QStringLiteral("...")).with([](QToolButton* B) {
                        B->setToolTip(QStringLiteral("Wybierz kontrahenta (Ctrl+K)"));
                    }),
                }.spacing(2)),
        br,
        KEL_FIELD(lblDoFaktury).text(QStringLiteral("Do faktury:")),
        KEL_FIELD(lblNumerFS).with([](QLabel* L) {
            QFont f = L->font();
            f.setBold(true);
            L->setFont(f);
            L->setMinimumWidth(160);
        }),
        Align(Qt::AlignRight, "Data wystawienia:"),
        KEL_FIELD(edtData).with([](QDateTimeEdit* E) {
            E->setCalendarPopup(true);
            E->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
        }),
        br,
        Span(2, Stretch()),
        Align(Qt::AlignRight, "Data sprzedaży:"),
        KEL_FIELD(edtDataSprzedazy).with(kfsDateEditor),
        br,
        Span(4, KEL_FIELD(pcNaglowek).with([this, money](QTabWidget* T) {
            auto* payment = new QWidget(T);
            payment->setObjectName(QStringLiteral("tsPlatnosc"));
            Grid{
                "Forma płatności:",
                KEL_FIELD(cmbFormaPlatnosci).with([](QComboBox* C) { C->setMinimumWidth(130); }),
                "Waluta:",
                KEL_FIELD(cmbWaluta),
                "Zmiana wartości:",
                KEL_FIELD(lblZmianaWartosci).with([](QLabel* L) {
                    QFont bold = L->font();
                    bold.setBold(true);
                    L->setFont(bold);
                    L->setMinimumWidth(110);
                }),
                br,
                "Termin płatności:",
                Row{
                    KEL_FIELD(edtTerminPlatnosci).with(kfsDateEditor),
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
                        B->setToolTip(QStringLiteral("Pobierz kurs średni z dnia wystawienia faktury ze strony NBP"));
                        B->setAttribute(Qt::WA_Hover);
                    }),
                    "z dnia:",
                    KEL_FIELD(edtDataKursu).with([](QLineEdit* E) {
                        E->setPlaceholderText(QStringLiteral("rrrr-mm-dd"));
                        E->setMaximumWidth(80);
                        // The validator limits the characters and the length only, so a text such
                        // as "99-99" can still be entered. Whether it is a real date is decided by
                        // the editingFinished handler.
                        E->setValidator(
                            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9-]{0,10}")), E));
                    }),
                }
                    .spacing(2),
                KEL_FIELD(lblKorektaZaliczki).text(QStringLiteral("Korekta zaliczki:")),
                KEL_FIELD(edtZaliczka).with(money),
                br,
                "Rachunek bankowy:",
                Span(3, KEL_FIELD(cmbKonto).with([](QComboBox* C) { C->setMinimumWidth(260); })),
                Span(2, KEL_FIELD(lblDoWartosciZaliczki)),
            }
                .margins(4, 2, 4, 2)
                .columnStretch(3, 1)
                .attachTo(payment);
            T->addTab(payment, QStringLiteral("Płatność"));
            auto* remarks = new QWidget(T);
            remarks->setObjectName(QStringLiteral("tsUwagi"));
            Grid{
                KEL_FIELD(cmbUwagi).with([](QComboBox* C) {
                    // Each item carries the name of its column. showHeader reads the memo's text
                    // from the chosen column and the memo's handler writes back to it, so one
                    // editor serves both kinds of remarks.
                    C->addItem(QStringLiteral("Uwagi do dokumentu"), QStringLiteral("UWAGI"));
                    C->addItem(QStringLiteral("Uwagi wystawcy"), QStringLiteral("UWAGIWYSTAWCY"));
                }),
                Span(3, Stretch()),
                br,
                Span(4, KEL_FIELD(memUwagi)),
                br,
                "Wystawił:",
                KEL_FIELD(edtWystawil).with([](QLineEdit* E) { E->setReadOnly(true); }),
                "Odebrał:",
                KEL_FIELD(cmbOdebral).with([](QComboBox* C) {
                    // Any name can be typed, not only one from the list, and NoInsert keeps Enter
                    // from adding the typed text to the list.
                    C->setEditable(true);
                    C->setInsertPolicy(QComboBox::NoInsert);
                    C->lineEdit()->setMaxLength(80);
                    C->setMinimumWidth(180);
                }),
            }
                .margins(4, 2, 4, 2)
                .attachTo(remarks);
            T->addTab(remarks, QStringLiteral("Uwagi"));
            T->setMaximumHeight(150);
        })),
    }
        .margins(4)
        .columnStretch(3, 1)
        .attachTo(header);
    // The cast relies on the builder above having given the header a grid layout; a different kind
    // of layout there would make it invalid.
    static_cast<QGridLayout*>(header->layout())->setVerticalSpacing(2);
    static_cast<QVBoxLayout*>(MainPanel->layout())->addWidget(header);
    // The customer field is read-only, so keys typed in it change nothing by themselves.
    // eventFilter catches them and opens the customer picker.
    edtKontrahent->installEventFilter(this);
    btnGet->installEventFilter(this);
    connect(btnKontrahentWybierz, &QToolButton::clicked, this, [this] { pickCustomer(QString()); });
}

// ------------------------------------------------------------------ showing

bool TDokumentKFSForm::quiet() const
{
    // The guard the header reactions share. An editor's change counts as the user's only when the
    // window is not filling its editors, not loading, not in view mode and has an open header row.
    return m_showing || Loading || ViewMode || !QDokument->isOpen();
}

int TDokumentKFSForm::currencyId() const
{
    return HeaderCurrencyId();
}

QString TDokumentKFSForm::currencyName() const
{
    // The name is taken from the list as displayed, and it is also what the NBP rate search is
    // given. An id missing from the list gives an empty name.
    const int at = cmbWaluta->findData(currencyId());
    return at >= 0 ? cmbWaluta->itemText(at) : QString();
}

void TDokumentKFSForm::showHeader()
{
    if (!QDokument->isOpen())
        return;
    // The earlier value is put back at the end, not plain false, so a call made while another one
    // is still filling the editors does not lift the guard too soon.
    const bool was = m_showing;
    m_showing = true;
    const Query& r = *QDokument;
    cmbBrutto->setCurrentIndex(r.field(QStringLiteral("B_BRUTTO")).asBoolean() ? 1 : 0);
    edtData->setDateTime(r.field(QStringLiteral("DATA")).asDateTime());
    edtDataSprzedazy->setDate(r.field(QStringLiteral("DATASPRZEDAZY")).asDate());
    const QVariant form = r.field(QStringLiteral("X_FORMAPLATNOSCI")).value();
    // A null payment form shows no selection. An id that is not in the list does the same, because
    // findData then returns -1. The bank account below is treated alike.
    cmbFormaPlatnosci->setCurrentIndex(form.isNull() ? -1 : cmbFormaPlatnosci->findData(form.toInt()));
    edtTerminPlatnosci->setDate(r.field(QStringLiteral("TERMINPLATNOSCI")).asDate());
    // The days are counted from the issue date to the due date: due 14 days after issue shows 14,
    // due 3 days before it shows 0, as the editor's range starts at 0.
    edtDni->setValue(std::max<qint64>(
        0, r.field(QStringLiteral("DATA")).asDateTime().date().daysTo(r.field(QStringLiteral("TERMINPLATNOSCI")).asDate())));
    const QVariant account = r.field(QStringLiteral("X_KONTOBANKOWE")).value();
    cmbKonto->setCurrentIndex(account.isNull() ? -1 : cmbKonto->findData(account.toInt()));
    // A currency missing from the list falls back to the first entry, which openLists makes PLN.
    // This has to precede the value label below, which takes the currency's name from the combo's
    // current text.
    cmbWaluta->setCurrentIndex(std::max(0, cmbWaluta->findData(currencyId())));
    edtKurs->setValue(r.field(QStringLiteral("KURSWALUTY")).asDecimal());
    const QVariant rateDate = r.field(QStringLiteral("DATAKURSU")).value();
    edtDataKursu->setText(rateDate.isNull() ? QString()
                                            : r.field(QStringLiteral("DATAKURSU")).asDate().toString(QStringLiteral("yyyy-MM-dd")));
    lblZmianaWartosci->setText(kel::FormatAmount(r.field(QStringLiteral("WARTOSCBRUTTO")).asDecimal(), 2) +
                               QLatin1Char(' ') + cmbWaluta->currentText());
    // An empty advance is shown as empty, not as zero, since the save refuses a missing amount and
    // a zero one with different messages.
    if (r.field(QStringLiteral("ZALICZKA")).isNull())
        edtZaliczka->clearValue();
    else
        edtZaliczka->setValue(r.field(QStringLiteral("ZALICZKA")).asDecimal());
    // The text is replaced only when it differs. Setting it again would move the cursor to the
    // start and drop the undo history while the user is typing.
    const QString remarks = r.field(cmbUwagi->currentData().toString()).asString();
    if (memUwagi->toPlainText() != remarks)
        memUwagi->setPlainText(remarks);
    if (cmbOdebral->currentText() != r.field(QStringLiteral("ODEBRAL")).asString())
        cmbOdebral->setEditText(r.field(QStringLiteral("ODEBRAL")).asString());
    edtWystawil->setText(r.field(QStringLiteral("IMIENAZWISKO")).asString());
    edtKurs->setToolTip(RateHint());
    if (WindowReady)
        updateActions();
    m_showing = was;
}

QString TDokumentKFSForm::RateHint() const
{
    if (!QDokument->isOpen())
        return QString();
    return RateDateHint(currencyId(), currencyName(), QDokument->field(QStringLiteral("DATAKURSU")).value());
}

void TDokumentKFSForm::RefreshHeader()
{
    // The row is read again first, so the editors show what the database holds after a write, not
    // the values the window held before it.
    RereadHeaderRow();
    showHeader();
}

// ------------------------------------------------------------------ reactions

bool TDokumentKFSForm::writeHeader(const QString& Field, const QVariant& Value, bool Refresh)
{
    // The common way from an editor to the row: one field is set and posted at once. False means
    // that nothing was accepted, either because the change was not the user's or because the post
    // failed, and callers then skip their follow-up. Refresh is for fields that affect the lines
    // or totals, such as the currency, its rate or net against gross.
    if (quiet())
        return false;
    QDokument->setValue(Field, Value);
    if (!PostHeader())
        return false;
    if (Refresh) {
        RefreshLines();
        RefreshHeader();
    }
    SetModified(true);
    return true;
}

void TDokumentKFSForm::dueDateFromDays()
{
    const QDate issued = QDokument->field(QStringLiteral("DATA")).asDateTime().date();
    if (!issued.isValid())
        return;
    // The issue date plus the days, so 0 gives the issue day itself. The row is written only when
    // the date really changes.
    const QDate due = issued.addDays(edtDni->value());
    if (QDokument->field(QStringLiteral("TERMINPLATNOSCI")).asDate() != due)
        writeHeader(QStringLiteral("TERMINPLATNOSCI"), due, false);
    // Without the blocker, setting the date would trigger the dateChanged handler, which would
    // write the same value a second time.
    const QSignalBlocker block(edtTerminPlatnosci);
    edtTerminPlatnosci->setDate(due);
}

void TDokumentKFSForm::bindHeaderHandlers()
{
    // PrepareShow can run again for the same window. A second set of connections would make each
    // reaction run twice.
    if (m_handlersBound)
        return;
    m_handlersBound = true;
    // The combos use activated, which Qt sends only for a choice made by the user, so selecting an
    // entry in showHeader does not come here.
    connect(cmbBrutto, &QComboBox::activated, this, [this](int Index) {
        if (writeHeader(QStringLiteral("B_BRUTTO"), cmbBrutto->itemData(Index), true))
            UpdatePriceColumns();
    });
    // Moving the issue date keeps the due date and recounts the days: with 14 days to go, an issue
    // date 4 days later leaves 10. The blocker stops that new number from moving the due date in
    // turn.
    connect(edtData, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime& Value) {
        if (!writeHeader(QStringLiteral("DATA"), Value, false))
            return;
        const QSignalBlocker block(edtDni);
        edtDni->setValue(std::max<qint64>(0, Value.date().daysTo(QDokument->field(QStringLiteral("TERMINPLATNOSCI")).asDate())));
    });
    // The sale date affects which VAT rates are offered, so they are loaded again once the new
    // date has been stored.
    connect(edtDataSprzedazy, &QDateEdit::dateChanged, this, [this](const QDate& Value) {
        if (writeHeader(QStringLiteral("DATASPRZEDAZY"), Value, false))
            ReloadVatRates();
    });
    connect(cmbFormaPlatnosci, &QComboBox::activated, this, [this](int Index) {
        const QVariant form = cmbFormaPlatnosci->itemData(Index);
        if (!writeHeader(QStringLiteral("X_FORMAPLATNOSCI"), form, false))
            return;
        try {
            // Not blocked on purpose, unlike the other places that set this editor: the
            // valueChanged signal is what carries the new number of days on to the due date
            // through dueDateFromDays.
            edtDni->setValue(kel::sales::PaymentFormDays(*Connection(), form.toInt()));
        } catch (const DbError& e) {
            ShowError(e.message(), this);
        }
    });
    connect(edtDni, &QSpinBox::valueChanged, this, [this](int) {
        if (!quiet())
            dueDateFromDays();
    });
    // The counterpart of the days editor: a due date typed directly is stored and the days are
    // recounted from it, blocked so that they do not write the date again.
    connect(edtTerminPlatnosci, &QDateEdit::dateChanged, this, [this](const QDate& Value) {
        if (!writeHeader(QStringLiteral("TERMINPLATNOSCI"), Value, false))
            return;
        const QSignalBlocker block(edtDni);
        edtDni->setValue(std::max<qint64>(0, QDokument->field(QStringLiteral("DATA")).asDateTime().date().daysTo(Value)));
    });
    connect(cmbKonto, &QComboBox::activated, this,
            [this](int Index) { writeHeader(QStringLiteral("X_KONTOBANKOWE"), cmbKonto->itemData(Index), false); });
    connect(cmbWaluta, &QComboBox::activated, this,
            [this](int Index) { writeHeader(QStringLiteral("X_WALUTA"), cmbWaluta->itemData(Index), true); });
    connect(edtKurs, &TDecimalEdit::editingFinished, this, [this] {
        if (quiet() || !WindowReady)
            return;
        const auto rate = edtKurs->value();
        // editingFinished also comes when the focus just leaves the field. An unchanged rate is
        // dropped here, because writing it would mark the document modified and refresh all its
        // lines for nothing. An emptied editor does go on and stores null.
        if (rate && *rate == QDokument->field(QStringLiteral("KURSWALUTY")).asDecimal())
            return;
        writeHeader(QStringLiteral("KURSWALUTY"), rate ? QVariant::fromValue(*rate) : QVariant(), true);
    });
    connect(edtDataKursu, &QLineEdit::editingFinished, this, [this] {
        if (quiet() || !WindowReady || RateDateGuard || currencyId() == -1)
            return;
        const QString text = edtDataKursu->text().trimmed();
        // An emptied field removes the stored date by passing an invalid QDate to RateDateEntered,
        // but only if there was one to remove.
        if (text.isEmpty()) {
            if (!QDokument->field(QStringLiteral("DATAKURSU")).isNull())
                RateDateEntered(QDate());
            return;
        }
        // Text that is not a complete date in this format is ignored: nothing is stored and no
        // rate is searched for. The same date typed again does not fetch the rate a second time.
        const QDate d = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
        if (d.isValid() && d != QDokument->field(QStringLiteral("DATAKURSU")).asDate())
            RateDateEntered(d);
    });
    connect(btnGet, &QToolButton::clicked, this, [this] { FetchExchangeRate(); });
    connect(edtZaliczka, &TDecimalEdit::editingFinished, this, [this] {
        if (quiet())
            return;
        const auto v = edtZaliczka->value();
        const QVariant value = v ? QVariant::fromValue(*v) : QVariant();
        // The database spreads the advance's correction over the advance's
        // parts when the row is written.
        if (writeHeader(QStringLiteral("ZALICZKA"), value, false))
            RefreshHeader();
    });
    // Shows the text of the newly chosen kind of remarks; what was typed for the other kind is
    // already in the row, since the memo's handler stores each change.
    connect(cmbUwagi, &QComboBox::activated, this, [this] { showHeader(); });
    connect(memUwagi, &QPlainTextEdit::textChanged, this, [this] {
        if (quiet())
            return;
        // The text goes into the open row without a post, so typing does not cause a database
        // write for each character. It reaches the database with the next post of the header.
        QDokument->setValue(cmbUwagi->currentData().toString(), memUwagi->toPlainText());
        SetModified(true);
    });
    connect(cmbOdebral, &QComboBox::currentTextChanged, this, [this](const QString& Text) {
        // Compared first, so that text set by the program that equals the stored name does not
        // mark the document modified.
        if (quiet() || Text == QDokument->field(QStringLiteral("ODEBRAL")).asString())
            return;
        QDokument->setValue(QStringLiteral("ODEBRAL"), Text);
        SetModified(true);
    });
}

// ------------------------------------------------------------------ rates

void TDokumentKFSForm::storeRate(const Decimal& Rate, const QVariant& Date)
{
    // Set while the row is posted and refreshed, so that an editingFinished signal arriving
    // meanwhile cannot start another rate search. The rate and its date are stored in one post and
    // so do not get separated.
    RateDateGuard = true;
    QDokument->setValue(QStringLiteral("KURSWALUTY"), QVariant::fromValue(Rate));
    QDokument->setValue(QStringLiteral("DATAKURSU"), Date);
    if (PostHeader()) {
        SetModified(true);
        RefreshLines();
        RefreshHeader();
    }
    RateDateGuard = false;
}

void TDokumentKFSForm::FetchExchangeRate()
{
    if (ViewMode || !QDokument->isOpen() || currencyId() == -1)
        return;
    // Kept in a named variable so that it lives until the method returns, around the whole
    // download.
    const TNbpProxyForDownload proxy;
    const QDate issued = QDokument->field(QStringLiteral("DATA")).asDateTime().date();
    // The day to start searching from depends on the program's setting for exchange rates as well
    // as on the issue date, so it need not be the issue date itself.
    const QDate day = GetNbpRateDate(MirtValues.KURSY_WALUT, issued);
    Decimal rate;
    QDateTime used;
    bool found = false;
    {
        TWaitCursor wait;
        found = FindNbpRateBackwards(14, currencyName(), false, QDateTime(day, QTime(0, 0)), rate, used);
    }
    // When no rate is found, the stored rate and date stay as they were and only the hint is
    // cleared.
    if (!found) {
        edtKurs->setToolTip(QString());
        return;
    }
    // The date stored is the one the search reports for the found rate, which can be earlier than
    // the day it started from.
    storeRate(rate, used.date());
    edtKurs->setToolTip(RateHint());
}

void TDokumentKFSForm::RateDateEntered(const QDate& Date)
{
    if (ViewMode || !QDokument->isOpen() || currencyId() == -1 || RateDateGuard)
        return;
    Decimal rate;
    bool found = false;
    // An invalid date means the field was emptied, so nothing is searched for and found stays
    // false.
    if (Date.isValid()) {
        const TNbpProxyForDownload proxy;
        try {
            TWaitCursor wait;
            found = GetNbpRateForDate(currencyName(), Date, rate);
        } catch (const kel::KelException& e) {
            ShowError(e.message(), this);
        }
    }
    // Without a rate, zero is stored together with the typed date, so the rate of the previous
    // date does not stay beside the new one. This also happens after a failed download, once its
    // error has been shown. An emptied date stores null.
    storeRate(found ? rate : Decimal(), Date.isValid() ? QVariant(Date) : QVariant());
    edtKurs->setToolTip(found ? RateHint() : QString());
}

// ------------------------------------------------------------------ the customer

void TDokumentKFSForm::SetCustomer(int Id)
{
    // The flag is put back whatever the base class does with it. LoadDocument calls this in the
    // middle of loading and needs it to stay set until its own end.
    const bool was = Loading;
    TBaseDokumentForm::SetCustomer(Id);
    Loading = was;
    QString text;
    try {
        // With no customer chosen the name is cleared, and the tooltip becomes empty as well
        // because text is not filled. Otherwise the tooltip shows the customer's address.
        edtKontrahent->setText(CustomerId > 0 ? kc::CustomerName(*Connection(), CustomerId) : QString());
        if (CustomerId > 0)
            GetCustomerAddressText(CustomerId, *Connection(), text);
    } catch (const DbError& e) {
        ShowError(e.message(), this);
    }
    edtKontrahent->setToolTip(text);
}

void TDokumentKFSForm::ApplyCustomerDefaults()
{
    TBaseDokumentForm::ApplyCustomerDefaults();
    if (!QDokument->isOpen())
        return;
    try {
        // Clearing an editable combo also empties its text. The name stored in the row is
        // therefore put back after the list is filled with the customer's people, and the blocker
        // keeps both steps from being written to the row as edits.
        const QSignalBlocker block(cmbOdebral);
        const QString typed = QDokument->field(QStringLiteral("ODEBRAL")).asString();
        cmbOdebral->clear();
        if (CustomerId > 0)
            for (const QString& name : kel::sales::CustomerPeopleNames(*Connection(), CustomerId))
                cmbOdebral->addItem(name);
        cmbOdebral->setEditText(typed);
        // Applies only while loading a document whose row has no account yet. The lists are then
        // rebuilt with the customer's account as the default, and showHeader, which LoadDocument
        // calls later, restores the selections.
        if (Loading && QDokument->field(QStringLiteral("X_KONTOBANKOWE")).isNull() && CustomerId > 0) {
            // The customer's own account is kept in the list even inactive.
            DefaultBankAccount =
                kel::db::queryValue(*Connection(), QStringLiteral("SELECT X_KONTOBANKOWE FROM FIRMA WHERE ID = :ID"),
                                    {CustomerId})
                    .toInt();
            openLists();
        }
    } catch (const DbError& e) {
        ShowError(e.message(), this);
    }
}

void TDokumentKFSForm::pickCustomer(const QString& Filter)
{
    if (ViewMode || !QDokument->isOpen())
        return;
    // The picker starts from the current customer and changes id. Cancelling it, or choosing the
    // same customer again, leaves the document untouched and unmodified.
    int id = CustomerId;
    if (!ShowSelectKontrahentForm(id, this, Filter, 0) || id <= 0 || id == CustomerId)
        return;
    SetCustomer(id);
    RefreshHeader();
    SetModified(true);
}

// ------------------------------------------------------------------ overrides

void TDokumentKFSForm::AssignNumber(bool Force)
{
    TBaseDokumentForm::AssignNumber(Force);
    CaptionText = QStringLiteral("KFS ") + NumberText;
    setWindowTitle(CaptionText);
}

void TDokumentKFSForm::GetWorkDocumentDataSets(Query*& Header, Query*& Lines)
{
    Header = QDokument;
    Lines = QTowary;
}

void TDokumentKFSForm::UpdateHeaderView()
{
    CustomerId = QDokument->field(QStringLiteral("X_FIRMA")).asInteger();
    showHeader();
}

void TDokumentKFSForm::UpdateLinesView()
{
    RefreshLines();
}

QString TDokumentKFSForm::RelatedDocumentsSql() const
{
    return kc::CorrectionRelatedDocumentsSql();
}

// "Zmień numer": a saved correction is renumbered only with the right to
// modify sales documents, and the change is audited.
void TDokumentKFSForm::ChangeNumber()
{
    // Pending edits of the header are posted first. If the renumbering then fails, cancelling the
    // row discards only the new number and not what the user typed before.
    if (ViewMode || !QDokument->isOpen() || !PostHeader())
        return;
    if (!IsNew && !HasRight(CurrentUserId, Right::ModifySalesDocuments, true))
        return;
    const QString before = QDokument->field(QStringLiteral("NR")).asString();
    QString number;
    int idx = 0;
    if (!ShowEditZmianaNumeruForm(before, dkKFS, number, -1, this, idx))
        return;
    DbError error{QString()};
    // The new number and its audit entry share one savepoint, so either both are kept or neither,
    // and the rest of the window's transaction is not affected by a failure.
    const bool ok = kel::db::RunUnderSavepoint(
        *Connection(),
        [&] {
            {
                Query::SilentChanges silent(*QDokument);
                QDokument->setValue(QStringLiteral("IDX"), idx);
                QDokument->setValue(QStringLiteral("NR"), number);
                QDokument->post();
            }
            kc::LogNumberChange(*Connection(), before, number, CurrentUserId);
        },
        &error);
    if (!ok) {
        // The row still holds the refused number after the failure. It is cancelled here and read
        // again below, so the window goes back to the old one.
        QDokument->cancel();
        ShowError(DocumentErrorText(error), this);
        RefreshHeader();
        return;
    }
    // The window's own copies change only after the database has accepted the number, so they do
    // not run ahead of the row.
    NumberText = number;
    Idx = idx;
    NumberChangedByUser = true;
    CaptionText = QStringLiteral("%1 %2").arg(QStringLiteral("KFS"), NumberText);
    setWindowTitle(CaptionText);
    SetModified(true);
}

// ------------------------------------------------------------------ keys and hover

bool TDokumentKFSForm::eventFilter(QObject* Watched, QEvent* Event)
{
    // The hint is set each time the mouse enters the button, so it follows the current setting.
    // The event still goes on to the base class.
    if (Watched == btnGet && Event->type() == QEvent::Enter)
        SetNbpRateHint(MirtValues.KURSY_WALUT, btnGet);
    if (Watched == edtKontrahent && Event->type() == QEvent::KeyPress && !ViewMode) {
        auto* key = static_cast<QKeyEvent*>(Event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            pickCustomer(QString());
            return true;
        }
        const QString text = key->text();
        // A printable key opens the picker with that character as its first filter, so typing "k"
        // starts the search at "k". Combinations with Ctrl or Alt are let through, so shortcuts
        // such as Ctrl+K keep working.
        if (!text.isEmpty() && text.at(0).isPrint() && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            pickCustomer(text);
            return true;
        }
    }
    if (Watched == GridDodatkowe && Event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(Event);
        // Enter in the grid of extra lines leads to the recipient's name, and returning true keeps
        // the grid from handling the key as well.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            cmbOdebral->setFocus();
            return true;
        }
    }
    return TBaseDokumentForm::eventFilter(Watched, Event);
}

// ------------------------------------------------------------------ registration

void RegisterCorrectionWindows()
{
    // Ties the document kind dwtKFS to a function that builds this window, so this has to run
    // before a window of that kind is asked for.
    RegisterDocumentWindow(dwtKFS, [](const TDocumentWindowInputs& In) { return new TDokumentKFSForm(In); });
}
