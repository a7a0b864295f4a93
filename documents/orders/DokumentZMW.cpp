// The order window: creation, loading, the counterparty and its defaults,
// the header with its editors, rates and discount. The lines, the check,
// the save and the print are in DokumentZMWLines.cpp.

#include "documents/orders/DokumentZMW.h"
#include "documents/orders/OrderQueries.h"

#include "core/Login.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtUtils.h"
#include "documents/base/DocumentKinds.h"
#include "documents/base/DocumentUtils.h"
#include "documents/sales/CustomsRates.h"
#include "documents/sales/InvoiceGrid.h"
#include "documents/sales/InvoiceHeader.h"
#include "documents/sales/SalesQueries.h"
#include "exchange/nbp/KursyNBP.h"
#include "masterdata/common/NullableDateEdit.h"
#include "platform/base/NumberFormat.h"
#include "platform/db/Transaction.h"
#include "ui/DateGuard.h"
#include "ui/DecimalEdit.h"
#include "ui/DiscountCombo.h"
#include "ui/InputDialogs.h"
#include "ui/LayoutBuilder.h"
#include "ui/MirtDialog.h"
#include "ui/MirtLaunchers.h"
#include "ui/WaitCursor.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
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
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using kel::Decimal;
using kel::db::DbError;
using kel::db::Query;

namespace {

// Used for both the document date and the delivery date, so the two editors show time to the
// minute in the same way.
void orderDateTimeEditor(QDateTimeEdit* E)
{
    E->setCalendarPopup(true);
    E->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
}

} // namespace

// ------------------------------------------------------------------ the print panel

TOrderPrintPanel::TOrderPrintPanel(const kel::orders::TOrderShape& Shape, QWidget* Parent)
    : QWidget(Parent)
{
    setObjectName(QStringLiteral("PrintPanel"));
    auto* g = new QGridLayout(this);
    g->setContentsMargins(4, 4, 4, 4);
    // The row counter moves on with the last widget of each row, so an optional check box takes a
    // row only when its shape has it and the rest follows without a gap.
    int row = 0;
    g->addWidget(new QLabel(QStringLiteral("Liczba wydruków:"), this), row, 0);
    edtKopie = new QSpinBox(this);
    edtKopie->setObjectName(QStringLiteral("edtKopie"));
    edtKopie->setRange(1, 99);
    edtKopie->setValue(1);
    edtKopie->setToolTip(QStringLiteral("Liczba wydruków"));
    g->addWidget(edtKopie, row++, 1);
    chkLogo = new QCheckBox(QStringLiteral("Logo i kolor"), this);
    chkLogo->setObjectName(QStringLiteral("chkLogo"));
    g->addWidget(chkLogo, row++, 0, 1, 3);
    lblJezyk = new QLabel(QStringLiteral("Język:"), this);
    cmbJezyk = new QComboBox(this);
    cmbJezyk->setObjectName(QStringLiteral("cmbJezyk"));
    g->addWidget(lblJezyk, row, 0);
    g->addWidget(cmbJezyk, row++, 1, 1, 2);
    // Without the shape's flag the box is not created, and Flag relies on the null pointer to tell
    // which box exists.
    if (Shape.ProducerSymbol) {
        chkSymbolProducenta = new QCheckBox(QStringLiteral("Użyj symbolu producenta dla towaru na wydruku"), this);
        chkSymbolProducenta->setObjectName(QStringLiteral("chkSymbolProducenta"));
        g->addWidget(chkSymbolProducenta, row++, 0, 1, 3);
    }
    if (Shape.Confirmation) {
        chkPotwierdzenie = new QCheckBox(QStringLiteral("Potwierdzenie zamówienia"), this);
        chkPotwierdzenie->setObjectName(QStringLiteral("chkPotwierdzenie"));
        g->addWidget(chkPotwierdzenie, row++, 0, 1, 3);
    }
    g->addWidget(new QLabel(QStringLiteral("Napis na wydruku:"), this), row, 0);
    cmbOznaczenieDokumentu = new QComboBox(this);
    cmbOznaczenieDokumentu->setObjectName(QStringLiteral("cmbOznaczenieDokumentu"));
    g->addWidget(cmbOznaczenieDokumentu, row++, 1, 1, 2);
    g->setColumnStretch(2, 1);
    g->setRowStretch(row, 1);
    // A mark brings the number of printouts remembered for it.
    connect(cmbOznaczenieDokumentu, &QComboBox::activated, this,
            [this] { edtKopie->setValue(GetPrintCopies(Marking(), 1)); });
}

// Fills both combos and chooses their defaults. Each item carries its row id as data, which
// Language and Marking later return. Both combos are cleared first, so loading again does not
// double the items.
void TOrderPrintPanel::Load(kel::db::Connection& Connection)
{
    cmbJezyk->clear();
    // Polish is added by hand under id -1 and excluded from the query, so it appears once, comes
    // first and is the default.
    cmbJezyk->addItem(QStringLiteral("polski"), -1);
    Query languages(Connection, QStringLiteral("SELECT ID, NAZWA FROM JEZYK WHERE ID <> -1 ORDER BY NAZWA, ID"));
    languages.open();
    for (bool more = languages.first(); more; more = languages.next())
        cmbJezyk->addItem(languages.field(1).asString(), languages.field(0).asInteger());
    cmbJezyk->setCurrentIndex(0);
    // When there is no real choice the combo is hidden, and Language then answers -1 whatever the
    // combo holds.
    const bool choice = kel::orders::LanguageCount(Connection) > 1;
    lblJezyk->setVisible(choice);
    cmbJezyk->setVisible(choice);

    cmbOznaczenieDokumentu->clear();
    Query marks(Connection, QStringLiteral("SELECT ID, OZNACZENIE, COALESCE(B_DOMYSLNY, false) FROM OZNACZENIE_DOKUMENTU "
                                           "WHERE ID BETWEEN 0 AND 4 ORDER BY ID"));
    marks.open();
    // The first mark flagged as default wins: with flags on 2 and 3, preferred becomes 2. Without
    // a flag it stays -1, findData finds nothing and the first mark is taken.
    int preferred = -1;
    for (bool more = marks.first(); more; more = marks.next()) {
        cmbOznaczenieDokumentu->addItem(marks.field(1).asString(), marks.field(0).asInteger());
        if (marks.field(2).asBoolean() && preferred < 0)
            preferred = marks.field(0).asInteger();
    }
    const int at = cmbOznaczenieDokumentu->findData(preferred);
    cmbOznaczenieDokumentu->setCurrentIndex(at >= 0 ? at : 0);
    // The combo's activated signal comes only from the user, so the remembered number of copies
    // has to be fetched here for the default mark.
    edtKopie->setValue(GetPrintCopies(Marking(), 1));
}

int TOrderPrintPanel::Language() const
{
    // isVisibleTo asks whether the combo would show if the panel did. A plain isVisible would be
    // false while the panel itself is hidden, and the chosen language would be lost.
    return cmbJezyk->isVisibleTo(this) && cmbJezyk->currentIndex() >= 0 ? cmbJezyk->currentData().toInt() : -1;
}

int TOrderPrintPanel::Marking() const
{
    return cmbOznaczenieDokumentu->currentIndex() < 0 ? 0 : cmbOznaczenieDokumentu->currentData().toInt();
}

bool TOrderPrintPanel::Flag() const
{
    // A single answer serves both kinds of panel. The producer symbol box is taken when it exists,
    // otherwise the confirmation box, and with neither the answer is false.
    const QCheckBox* box = chkSymbolProducenta ? chkSymbolProducenta : chkPotwierdzenie;
    return box && box->isChecked();
}

// ------------------------------------------------------------------ creation

TOrderDocumentForm::TOrderDocumentForm(const TDocumentWindowInputs& In, const kel::orders::TOrderShape& Shape)
    : TBaseDokumentForm(In.Owner, In.Connection, In.Modal)
    , m_shape(Shape)
{
    // What differs between the kinds of order comes from m_shape: tables, statements, rights and
    // optional fields. It is copied in the initializer list because everything from here on reads
    // it.
    Params = In.Params;
    Kind = m_shape.Kind;
    NumberingTable = m_shape.Table;
    SessionTable = m_shape.Table;
    CustomerField = QStringLiteral("X_FIRMA");
    SetHeaderQuery(kel::orders::OrderHeaderSql(m_shape), m_shape.Table);

    QTowary = CreateQuery(kel::orders::OrderLinesSql(m_shape));
    QTowary->setUpdateTable(m_shape.LinesTable);
    // A new line gets its parent when it is posted, not when the query is created, because
    // DocumentId is known only after LoadDocument. A parent already set is left alone.
    QTowary->beforePost = [this](Query& Q) {
        if (Q.state() == Query::State::Insert && Q.field(m_shape.ParentField).isNull())
            Q.setValue(m_shape.ParentField, DocumentId);
    };
    // Values that change while loading or viewing are not the user's edits and must not mark the
    // document as changed.
    QTowary->fieldChanged = [this](Query&, const QString&) {
        if (!Loading && !ViewMode)
            SetModified(true);
    };
    AddDocumentQuery(QTowary);
    QVat = CreateQuery(kel::orders::OrderVatRatesSql(m_shape));

    // These columns describe the datasets handed out by GetWorkDocumentDataSets. Columns of
    // optional parts are appended below only when the shape has those parts.
    WorkDocumentHeaderColumns = {QStringLiteral("X_FIRMA"),   QStringLiteral("DATADOSTAWY"), QStringLiteral("UWAGI"),
                                 QStringLiteral("X_WALUTA"),  QStringLiteral("KURSWALUTY"),  QStringLiteral("DATAKURSU"),
                                 QStringLiteral("X_RABAT"),   QStringLiteral("B_BRUTTO"),    QStringLiteral("X_FORMAPLATNOSCI"),
                                 QStringLiteral("TERMINPLATNOSCI")};
    WorkDocumentLineColumns = {QStringLiteral("X_TOWAR"),   QStringLiteral("X_JEDNOSTKAMIARY"), QStringLiteral("ILOSC"),
                               QStringLiteral("CENANETTO"), QStringLiteral("CENABRUTTO"),       QStringLiteral("X_VAT"),
                               QStringLiteral("X_RABAT"),   QStringLiteral("UWAGI"),            QStringLiteral("TRESC")};
    if (m_shape.BankAccount)
        WorkDocumentHeaderColumns << QStringLiteral("X_KONTOBANKOWE");
    if (m_shape.OriginalNumber)
        WorkDocumentHeaderColumns << QStringLiteral("NRORG");
    if (m_shape.ValidityAndDescription)
        WorkDocumentHeaderColumns << QStringLiteral("DATA_WAZNOSCI") << QStringLiteral("OPIS");

    PrintPanel = new TOrderPrintPanel(m_shape, this);
    PrintPanel->hide();
    buildActions();
    // buildHeader and buildFooter append their panels to the vertical layout of MainPanel, so the
    // order of these calls is also the order on screen.
    buildHeader();
    buildLines();
    buildFooter();
    // The number is given by the numbering only.
    if (btnZmianaNumeru)
        btnZmianaNumeru->setVisible(false);
    resize(860, 600);
}

TOrderDocumentForm::~TOrderDocumentForm() = default;

// This constructor and the two after it only choose a shape and an object name; the differences in
// behaviour follow from the shape's flags.
TDokumentZMWForm::TDokumentZMWForm(const TDocumentWindowInputs& In)
    : TOrderDocumentForm(In, kel::orders::PurchaseOrderShape())
{
    setObjectName(QStringLiteral("DokumentZMWForm"));
}

TDokumentZMOForm::TDokumentZMOForm(const TDocumentWindowInputs& In)
    : TOrderDocumentForm(In, kel::orders::SalesOrderShape())
{
    setObjectName(QStringLiteral("DokumentZMOForm"));
}

TDokumentOSForm::TDokumentOSForm(const TDocumentWindowInputs& In)
    : TOrderDocumentForm(In, kel::orders::OfferShape())
{
    setObjectName(QStringLiteral("DokumentOSForm"));
}

// Most editors are created for every shape and merely hidden when unused, so other methods can use
// them without null checks. The description is the exception: lblOpis and memOpis exist only when
// ValidityAndDescription is set, and code touching them must test that flag.
void TOrderDocumentForm::buildHeader()
{
    using namespace kel::layout;
    auto* header = new QWidget(MainPanel);
    header->setObjectName(QStringLiteral("pnlNaglowek"));
    header->setProperty("documentPanel", true);
    Grid{
        Span(3, KEL_FIELD(lblTytul).text(m_shape.Caption.toUpper()).with([](QLabel* L) {
            QFont f = L->font();
            f.setBold(true);
            // A font defined in pixels reports a point size of -1, so the title is then enlarged
            // through its pixel size. A 9 point font becomes 12 points, a 12 pixel font 16 pixels.
            if (f.pointSizeF() > 0)
                f.setPointSizeF(f.pointSizeF() + 3);
            else
                f.setPixelSize(QFontInfo(f).pixelSize() + 4);
            L->setFont(f);
        })),
        Align(Qt::AlignRight, "Podatek VAT liczony od cen:"),
        Row{KEL_FIELD(rbNetto).text(QStringLiteral("netto")), KEL_FIELD(rbBrutto).text(QStringLiteral("brutto"))}.spacing(6),
        br,
        "Kontrahent:",
        Span(4, Row{
                    Stretch(1, KEL_FIELD(edtKontrahent).with([](QLineEdit* E) {
                        E->setReadOnly(true);
                        E->setMinimumWidth(300);
                    })),
                    KEL_FIELD(btnKontrahentWybierz).text(QStringLiteral("...")).with([](QToolButton* B) {
                        B->setToolTip(QStringLiteral("Wybierz kontrahenta"));
                    }),
                    KEL_FIELD(btnKontrahentNowy).text(QStringLiteral("+")).with([](QToolButton* B) {
                        B->setToolTip(QStringLiteral("Nowy kontrahent"));
                    }),
                }.spacing(2)),
        br,
        "Data:",
        KEL_FIELD(edtData).with(orderDateTimeEditor),
        Align(Qt::AlignRight, "Data dostawy:"),
        KEL_FIELD(edtDataDostawy).with(orderDateTimeEditor),
        Row{KEL_FIELD(lblZamowienie).text(QStringLiteral("Zamówienie:")),
            KEL_FIELD(lblStatus).with([](QLabel* L) {
                QFont bold = L->font();
                bold.setBold(true);
                L->setFont(bold);
            }),
            KEL_FIELD(lblDataWaznosci).text(QStringLiteral("Data ważności oferty:")),
            KEL_FIELD(edtDataWaznosci)}.spacing(4),
        br,
        KEL_FIELD(lblNrOrg).text(QStringLiteral("Nr orginału:")),
        KEL_FIELD(edtNrOrg).with([](QLineEdit* E) { E->setMaxLength(25); }),
    }
        .margins(4)
        .columnStretch(4, 1)
        .attachTo(header);
    static_cast<QGridLayout*>(header->layout())->setVerticalSpacing(2);
    static_cast<QVBoxLayout*>(MainPanel->layout())->addWidget(header);
    lblZamowienie->setVisible(m_shape.Statuses);
    lblStatus->setVisible(m_shape.Statuses);
    lblDataWaznosci->setVisible(m_shape.ValidityAndDescription);
    edtDataWaznosci->setVisible(m_shape.ValidityAndDescription);
    lblDataWaznosci->setBuddy(edtDataWaznosci);
    lblNrOrg->setVisible(m_shape.OriginalNumber);
    edtNrOrg->setVisible(m_shape.OriginalNumber);
    lblNrOrg->setBuddy(edtNrOrg);
    // The offer's description, above its lines.
    if (m_shape.ValidityAndDescription) {
        auto* description = new QWidget(MainPanel);
        description->setObjectName(QStringLiteral("pnlOpis"));
        Grid{KEL_FIELD(lblOpis).text(QStringLiteral("Opis")), br,
             KEL_FIELD(memOpis).with([](QPlainTextEdit* E) {
                 E->setTabChangesFocus(true);
                 E->setMaximumHeight(54);
             })}
            .margins(4, 0, 4, 2)
            .attachTo(description);
        lblOpis->setBuddy(memOpis);
        static_cast<QVBoxLayout*>(MainPanel->layout())->addWidget(description);
    }
    // The two radio buttons exclude each other, which is why bindHandlers needs to listen to
    // rbBrutto only: it toggles in both directions.
    auto* group = new QButtonGroup(this);
    group->addButton(rbNetto);
    group->addButton(rbBrutto);
    // The field is read-only, so typing reaches it only through eventFilter, which opens the
    // customer choice with the typed character.
    edtKontrahent->installEventFilter(this);
    connect(btnKontrahentWybierz, &QToolButton::clicked, this, [this] { pickCustomer(QString()); });
    connect(btnKontrahentNowy, &QToolButton::clicked, this, [this] { newCustomer(); });
    InstallDateGuard(edtData);
    InstallDateGuard(edtDataDostawy);
}

// Lays out the three tabs below the lines. No editor gets a handler that writes to the document
// here; that waits for bindHandlers, after the first values have been filled in.
void TOrderDocumentForm::buildFooter()
{
    using namespace kel::layout;
    auto* tabs = new QTabWidget(MainPanel);
    tabs->setObjectName(QStringLiteral("pcStopka"));
    pcStopka = tabs;
    auto* value = new QWidget(tabs);
    value->setObjectName(QStringLiteral("tsWartosc"));
    Grid{
        "Wartość:",
        KEL_FIELD(lblWartosc).with([](QLabel* L) {
            QFont bold = L->font();
            bold.setBold(true);
            L->setFont(bold);
            L->setMinimumWidth(110);
        }),
        "Forma płatności:",
        KEL_FIELD(cmbFormaPlatnosci).with([](QComboBox* C) { C->setMinimumWidth(140); }),
        "Waluta:",
        KEL_FIELD(cmbWaluta),
        br,
        "Rabat:",
        KEL_FIELD(cmbFSRabat).with([](QComboBox* C) {
            // The combo is editable so that a percent can be typed. NoInsert stops Qt from adding
            // the raw text as an item without an id; DiscountEntered finds or creates the proper
            // row instead.
            C->setEditable(true);
            C->setInsertPolicy(QComboBox::NoInsert);
            C->setMinimumWidth(90);
        }),
        "Termin płatności:",
        Row{
            KEL_FIELD(edtTerminPlatnosci).with([](QDateEdit* E) {
                E->setCalendarPopup(true);
                E->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
            }),
            KEL_FIELD(edtDni).with([](QSpinBox* S) { S->setRange(0, 9999); }),
            "dni",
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
            KEL_FIELD(btnGetKC).text(QStringLiteral(" KC")).with([](QToolButton* B) {
                B->setToolTip(QStringLiteral("Pobierz kurs celny"));
            }),
            KEL_FIELD(edtDataKursu).with([](QLineEdit* E) {
                E->setPlaceholderText(QStringLiteral("rrrr-mm-dd"));
                E->setMaximumWidth(80);
                // The pattern limits only the characters and the length, so that a half-typed date
                // is accepted. Whether it is a real date is tested when editing finishes.
                E->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9-]{0,10}")), E));
            }),
        }
            .spacing(2),
        br,
        KEL_FIELD(lblKonto).text(QStringLiteral("Wpłata na konto:")),
        Span(5, KEL_FIELD(cmbKonto).with([](QComboBox* C) { C->setMinimumWidth(260); })),
    }
        .margins(4, 2, 4, 2)
        .columnStretch(6, 1)
        .attachTo(value);
    tabs->addTab(value, QStringLiteral("Wartość"));
    auto* remarks = new QWidget(tabs);
    remarks->setObjectName(QStringLiteral("tsUwagi"));
    Grid{KEL_FIELD(memUwagi)}.margins(4, 2, 4, 2).attachTo(remarks);
    tabs->addTab(remarks, QStringLiteral("Uwagi"));
    auto* other = new QWidget(tabs);
    other->setObjectName(QStringLiteral("tsInne"));
    Grid{"Wystawił:", KEL_FIELD(edtWystawil).with([](QLineEdit* E) { E->setMaxLength(85); }), br, Span(2, Stretch())}
        .margins(4, 2, 4, 2)
        .columnStretch(1, 1)
        .attachTo(other);
    tabs->addTab(other, QStringLiteral("Inne"));
    // The taller limit makes room for the bank account row, which is hidden for shapes without
    // one.
    tabs->setMaximumHeight(m_shape.BankAccount ? 136 : 110);
    lblKonto->setBuddy(cmbKonto);
    lblKonto->setVisible(m_shape.BankAccount);
    cmbKonto->setVisible(m_shape.BankAccount);
    static_cast<QVBoxLayout*>(MainPanel->layout())->addWidget(tabs);
    cmbFSRabat->installEventFilter(this);
    // In an editable combo the keys go to the inner line edit, so it needs the filter itself for
    // eventFilter to restrict what is typed.
    cmbFSRabat->lineEdit()->installEventFilter(this);
    btnGet->installEventFilter(this);
}

// Fills the currency and payment form combos, with the ids as item data. It has to run before
// showHeader, which selects items by those ids.
void TOrderDocumentForm::openLists()
{
    kel::db::Connection& c = *Connection();
    RunShowingErrorUnderSavepoint([&] {
        const QSignalBlocker b1(cmbWaluta);
        cmbWaluta->clear();
        // PLN is placed first under id -1 and skipped in the loop, so it appears once and sits at
        // index 0, where showHeader falls back when a currency is not found.
        cmbWaluta->addItem(QStringLiteral("PLN"), -1);
        for (const auto& [id, name] : kel::sales::CurrencyChoices(c))
            if (id.toInt() != -1)
                cmbWaluta->addItem(name, id.toInt());
        const QSignalBlocker b2(cmbFormaPlatnosci);
        cmbFormaPlatnosci->clear();
        // Payment forms with an id of -1000 or lower are not offered: -999 would be listed, -1000
        // would not.
        for (const auto& [id, name] : kel::sales::PaymentFormChoices(c))
            if (id.toInt() > -1000)
                cmbFormaPlatnosci->addItem(name, id.toInt());
    });
}

// The active accounts, and the document's own when it is no longer active.
void TOrderDocumentForm::fillBankAccounts()
{
    if (!m_shape.BankAccount)
        return;
    // The stored account comes from the header row, so this runs after OpenHeader. A new document
    // passes 0, having no earlier account that must stay selectable.
    const int own = !IsNew && QDokument->isOpen() ? QDokument->field(QStringLiteral("X_KONTOBANKOWE")).asInteger() : 0;
    const QSignalBlocker block(cmbKonto);
    cmbKonto->clear();
    RunShowingErrorUnderSavepoint([&] {
        for (const auto& [id, name] : kel::sales::BankAccountChoices(*Connection(), own))
            cmbKonto->addItem(name, id.toInt());
    });
}

// ------------------------------------------------------------------ loading

void TOrderDocumentForm::LoadDocument(int Id)
{
    // Until the end of this method the flag keeps quiet() true and stops line changes from marking
    // the document, so the values filled in below are not written back.
    Loading = true;
    // Automatic entry needs both a shape that allows it and "AUTO" as the first parameter;
    // paintEvent starts it later.
    AutoMode = m_shape.AutoMode && !Params.isEmpty() && Params.value(0).toString() == QLatin1String("AUTO");
    if (m_shape.ProFormaSource)
        ProForma = kel::orders::ProFormaOrigin(Params);
    TBaseDokumentForm::LoadDocument(Id);
    Kind = m_shape.Kind;
    openLists();
    // A new document is inserted first and then opened like a stored one, so the rest of the
    // loading is the same for both.
    if (DocumentId < 1)
        insertNewRow();
    OpenHeader();
    fillBankAccounts();
    Printed = QDokument->field(QStringLiteral("B_PRINTED")).asBoolean();
    Emailed = QDokument->field(QStringLiteral("B_EMAILED")).asBoolean();
    // A new sales document is its creator's to edit: the opener let him
    // create it.
    ModifyAllowed = HasRight(CurrentUserId, m_shape.ModifyRight, false) || (IsNew && !m_shape.NewNeedsModifyRight);
    // Statuses 3 and 4 lock the document whatever the user's rights are. OrderStatus gives 0 for
    // shapes without statuses, so those are not locked here.
    const int status = OrderStatus();
    if (status == 3 || status == 4)
        ModifyAllowed = false;
    {
        // The discount rows must be in the combo before showHeader looks for the document's
        // X_RABAT among them.
        const QSignalBlocker block(cmbFSRabat);
        const QVariant discount = QDokument->field(QStringLiteral("X_RABAT")).value();
        RunShowingErrorUnderSavepoint([&] {
            FillRabatCombo(*Connection(), discount.isNull() ? 0 : discount.toInt(), cmbFSRabat);
        });
    }
    SetCustomer(QDokument->field(QStringLiteral("X_FIRMA")).asInteger());
    // Bound only now, because for a new document insertNewRow has just supplied the id.
    QTowary->setParam(QStringLiteral("DOC_ID"), DocumentId);
    // For a new document NumberText already holds the number that insertNewRow stored; for an
    // existing one it is taken from the row.
    if (!IsNew)
        NumberText = QDokument->field(QStringLiteral("NR")).asString();
    updateCaption();
    ReloadVatRates();
    showHeader();
    RefreshLines();
    Loading = false;
}

// The new order's row lives in this window's transaction only: closing
// the window unsaved leaves nothing behind.
void TOrderDocumentForm::insertNewRow()
{
    kel::db::Connection& c = *Connection();
    // A single reading of the time serves the document date, the delivery date and the due date,
    // so the three agree with each other.
    const QDateTime now = kel::orders::ServerNow(c);
    const auto [form, days] = kel::orders::FirstPaymentForm(c);
    const bool sales = m_shape.Side == kel::orders::TOrderSide::Sales;
    // Idx and NumberText must be set by now, since both go into the row and LoadDocument does not
    // read the number back for a new document. The order starts in PLN, id -1, at a rate of 1.
    // Whether it counts from gross prices follows the company's sales or purchase setting.
    QVariantMap v{
        {QStringLiteral("IDX"), Idx},
        {QStringLiteral("NR"), NumberText},
        {QStringLiteral("DATA"), now},
        {QStringLiteral("DATADOSTAWY"), now},
        {QStringLiteral("X_UZYTKOWNIK"), CurrentUserId},
        {QStringLiteral("IMIENAZWISKO"), CurrentUserName.left(85)},
        {QStringLiteral("X_WALUTA"), -1},
        {QStringLiteral("KURSWALUTY"), 1},
        {QStringLiteral("SESSION_ID"), GetSessionId(c)},
        {QStringLiteral("B_BRUTTO"), sales ? MirtValues.B_VATBRUTTO : MirtValues.B_VATBRUTTOFZ},
    };
    if (m_shape.Statuses)
        v.insert(QStringLiteral("X_ZM_STATUS"), 1);
    // A form of 0 means there is none to propose, and both fields then stay empty. Otherwise the
    // due date follows from the form: an order of 1 March with 14 days falls due on 15 March.
    if (form != 0) {
        v.insert(QStringLiteral("X_FORMAPLATNOSCI"), form);
        v.insert(QStringLiteral("TERMINPLATNOSCI"), now.date().addDays(days));
    }
    if (m_shape.BankAccount) {
        // The company's default account, else the first active one.
        const int account = MirtValues.KONTOBANKOWE_DEFAULT != 0 ? MirtValues.KONTOBANKOWE_DEFAULT
                                                                  : kel::sales::FirstActiveBankAccount(c);
        if (account != 0)
            v.insert(QStringLiteral("X_KONTOBANKOWE"), account);
    }
    // The returned id replaces the one below 1 that LoadDocument was called with; opening the
    // header and the lines depends on it.
    DocumentId = InsertHeaderRow(m_shape.Table, v);
}

// Gives 0 when the shape has no statuses or the header is not open, so callers can compare the
// result without testing either.
int TOrderDocumentForm::OrderStatus() const
{
    return m_shape.Statuses && QDokument->isOpen() ? QDokument->field(QStringLiteral("X_ZM_STATUS")).asInteger() : 0;
}

// The window title carries the number, while the caption strip, when there is one, shows only the
// kind of document.
void TOrderDocumentForm::updateCaption()
{
    CaptionText = m_shape.Caption + QLatin1Char(' ') + NumberText;
    setWindowTitle(CaptionText);
    if (CaptionStrip)
        CaptionStrip->SetText(m_shape.Caption);
}

// Prepares the loaded document for display: editors are filled, then handlers are connected, then
// view mode is entered if changes are not allowed. ModifyAllowed comes from LoadDocument, which
// therefore has to run first.
void TOrderDocumentForm::PrepareShow(bool& CanShow)
{
    TBaseDokumentForm::PrepareShow(CanShow);
    updateCaption();
    showHeader();
    // The day count from the due date, as a change of the due date does: a
    // new order starts with unsaved changes.
    if (!ViewMode && IsNew && QDokument->isOpen()) {
        // A due date earlier than the document date gives a negative difference, which is shown as
        // 0 days.
        const int days = kel::sales::DaysBetween(QDokument->field(QStringLiteral("DATA")).asDateTime(),
                                                 QDateTime(QDokument->field(QStringLiteral("TERMINPLATNOSCI")).asDate(), QTime()));
        const QSignalBlocker block(edtDni);
        edtDni->setValue(std::max(0, days));
        SetModified(true);
    }
    // The handlers come now: filling the editors while loading is no change.
    bindHandlers();
    if (!ModifyAllowed)
        EnterViewMode();
    btnModyfikuj->setVisible(ModifyAllowed);
    updateActions();
}

void TOrderDocumentForm::FormShow()
{
    TBaseDokumentForm::FormShow();
    // The customs rate button is offered only where the library behind it is present.
    btnGetKC->setVisible(kel::sales::CustomsRateLibraryPresent());
    pcStopka->setCurrentIndex(0);
    {
        // The check mark is cleared with signals blocked, so resetting it does not run what the
        // user's own click would.
        const QSignalBlocker block(actAllVat);
        actAllVat->setChecked(false);
    }
    actAllVat->setEnabled(true);
    // Set near the end of showing. Until then the rate and discount handlers return at once and
    // paintEvent does not start automatic entry, so focus moving between editors during opening
    // changes nothing.
    WindowReady = true;
    updateActions();
}

void TOrderDocumentForm::paintEvent(QPaintEvent* Event)
{
    TBaseDokumentForm::paintEvent(Event);
    if (AutoMode && !m_autoDone && WindowReady) {
        // The flag is set before the timer is started, so further paints do not schedule a second
        // run. The zero delay lets this paint finish first; a dialog opened directly from here
        // would run its event loop inside the paint event.
        m_autoDone = true;
        QTimer::singleShot(0, this, [this] { RunAutoMode(); });
    }
}

void TOrderDocumentForm::RunAutoMode()
{
    if (ViewMode)
        return;
    int id = CustomerId;
    // The choice counts only when it was confirmed and names another customer than the present
    // one. id is handed in as the starting value and comes back changed.
    if (ShowSelectKontrahentForm(id, this, QString(), 0) && id > 0 && id != CustomerId) {
        SetCustomer(id);
        RefreshHeader();
        SetModified(true);
    }
    // Line entry starts even when the customer choice was cancelled.
    AddLine();
}

void TOrderDocumentForm::SetModified(bool Value)
{
    TBaseDokumentForm::SetModified(Value);
    // Print, PDF and mail only of what is saved.
    if (!m_printing && QTowary && QTowary->isOpen() && !IsNew) {
        // The output actions are touched only outside printing, with the lines open and for a
        // document that is not new; in other cases they keep the state they had.
        const bool may = !Value;
        for (QAction* a : {actDrukuj, actZapiszPDF, actSendEMail})
            a->setEnabled(may);
    }
}

// A new number has to reach the window title, which is built from NumberText.
void TOrderDocumentForm::AssignNumber(bool Force)
{
    TBaseDokumentForm::AssignNumber(Force);
    updateCaption();
}

void TOrderDocumentForm::EnterViewMode()
{
    TBaseDokumentForm::EnterViewMode();
    updateActions();
}

void TOrderDocumentForm::EnterEditMode()
{
    TBaseDokumentForm::EnterEditMode();
    updateActions();
}

QString TOrderDocumentForm::RelatedDocumentsSql() const
{
    return kel::orders::OrderRelatedDocumentsSql(m_shape);
}

// The window's own live queries are handed out, not copies, so whatever the caller does to their
// position or state shows in this window.
void TOrderDocumentForm::GetWorkDocumentDataSets(Query*& Header, Query*& Lines)
{
    Header = QDokument;
    Lines = QTowary;
}

// ------------------------------------------------------------------ the counterparty

void TOrderDocumentForm::SetCustomer(int Id)
{
    // The base goes first because the name is looked up by CustomerId, not by the Id passed in.
    // The document is not marked as changed here; the methods that react to the user do that
    // themselves.
    TBaseDokumentForm::SetCustomer(Id);
    RunShowingErrorUnderSavepoint([&] {
        edtKontrahent->setText(kel::orders::CounterpartyName(*Connection(), CustomerId));
    });
}

// Proposes payment form, due date and currency for the chosen counterparty, on a new document
// only. The Loading test keeps the values of a document being opened from being replaced while
// LoadDocument calls SetCustomer.
void TOrderDocumentForm::ApplyCustomerDefaults()
{
    TBaseDokumentForm::ApplyCustomerDefaults();
    // An order made from a pro forma keeps the pro forma's terms.
    if (!IsNew || ViewMode || !QDokument->isOpen() || CustomerId <= 0 || Loading || ProForma)
        return;
    kel::db::Connection& c = *Connection();
    kel::orders::TCounterparty party;
    int lastCurrency = 0;
    // All facts about the counterparty are read before the first field is written, so a failed
    // read leaves the header as it was.
    if (!RunShowingErrorUnderSavepoint([&] {
            party = kel::orders::Counterparty(c, CustomerId);
            if (m_shape.Side == kel::orders::TOrderSide::Purchase)
                lastCurrency = LastPurchaseCurrency(CustomerId);
        }))
        return;
    const QDateTime date = QDokument->field(QStringLiteral("DATA")).asDateTime();
    const auto lastOrderForm = [&] {
        const int form = m_shape.LastPaymentForm(CustomerId);
        // With no earlier form to repeat, the values already in the header stay.
        if (form == 0)
            return;
        QDokument->setValue(QStringLiteral("X_FORMAPLATNOSCI"), form);
        QDokument->setValue(QStringLiteral("TERMINPLATNOSCI"), date.date().addDays(m_shape.LastPaymentDays(CustomerId)));
    };
    // A form taken from the counterparty or the company brings its days:
    // the document falls due that many days after its date.
    const auto takeForm = [&](int Form) {
        // If the days cannot be read, neither field is written, so the form and the due date do
        // not drift apart.
        int days = 0;
        if (!RunShowingErrorUnderSavepoint([&] { days = kel::orders::PaymentFormDays(c, Form); }))
            return;
        QDokument->setValue(QStringLiteral("X_FORMAPLATNOSCI"), Form);
        QDokument->setValue(QStringLiteral("TERMINPLATNOSCI"), date.date().addDays(days));
    };
    // The counterparty's own form comes first, and the company's setting applies only when that is
    // null. At either level the value LastInvoicePaymentForm means repeating the last form instead
    // of naming one. A company setting of 0 leaves the form that insertNewRow proposed.
    if (party.PaymentForm.isNull()) {
        const int company = MirtValues.X_FORMAPLATNOSCI;
        if (company == kel::sales::LastInvoicePaymentForm)
            lastOrderForm();
        else if (company != 0)
            takeForm(company);
    } else if (party.PaymentForm.toInt() == kel::sales::LastInvoicePaymentForm) {
        lastOrderForm();
    } else {
        takeForm(party.PaymentForm.toInt());
    }
    // The last purchase currency wins over the counterparty's, and PLN closes the chain: 5 and 3
    // give 5, 0 and 3 give 3, 0 and 0 give -1. On sales documents lastCurrency stays 0, so only
    // the last two steps apply.
    const int currency = lastCurrency != 0 ? lastCurrency : (party.Currency != 0 ? party.Currency : -1);
    if (QDokument->field(QStringLiteral("X_WALUTA")).asInteger() != currency)
        QDokument->setValue(QStringLiteral("X_WALUTA"), currency);
    // The fields set above go to the database in one post, and the row is then refreshed to show
    // what is stored. In Browse state nothing is pending and the post is skipped.
    if (QDokument->state() != Query::State::Browse && PostHeader())
        QDokument->refresh();
    showHeader();
}

void TOrderDocumentForm::pickCustomer(const QString& Filter)
{
    if (ViewMode || !QDokument->isOpen())
        return;
    // The present customer is offered as the starting choice. Cancelling or confirming the same
    // one ends here, so the document is not marked as changed for nothing.
    int id = CustomerId;
    if (!ShowSelectKontrahentForm(id, this, Filter, 0) || id <= 0 || id == CustomerId)
        return;
    // SetCustomer comes first, because RefreshHeader reads the row again and should show what the
    // change of customer brought.
    SetCustomer(id);
    RefreshHeader();
    SetModified(true);
}

void TOrderDocumentForm::newCustomer()
{
    if (ViewMode || !QDokument->isOpen())
        return;
    // The id starts at 0 because the counterparty does not exist yet; only a positive id on return
    // means that one was saved.
    int id = 0;
    if (!ShowEditKlientForm(id, {.Owner = this}) || id <= 0)
        return;
    SetCustomer(id);
    RefreshHeader();
    SetModified(true);
}

// ------------------------------------------------------------------ the header

bool TOrderDocumentForm::quiet() const
{
    // Tells the handlers that a signal from an editor is not a user's change to be stored:
    // showHeader is filling the editors, the document is loading or only viewed, or there is no
    // open header to write to.
    return m_showing || Loading || ViewMode || !QDokument->isOpen();
}

int TOrderDocumentForm::CurrencyId() const
{
    return HeaderCurrencyId();
}

QString TOrderDocumentForm::currencyName() const
{
    // The name is taken from the combo by id, so it does not depend on which item is selected at
    // the moment. The rate lookups pass it on as the currency; an unknown id gives an empty text.
    const int at = cmbWaluta->findData(CurrencyId());
    return at >= 0 ? cmbWaluta->itemText(at) : QString();
}

bool TOrderDocumentForm::GrossMode() const
{
    // Net prices are assumed while the header is not open.
    return QDokument->isOpen() && QDokument->field(QStringLiteral("B_BRUTTO")).asBoolean();
}

// Copies the header row into the editors and never the other way. It can be called at any time
// after loading, since m_showing keeps the connected handlers from writing the values back.
void TOrderDocumentForm::showHeader()
{
    if (!QDokument->isOpen())
        return;
    // The earlier value is restored at the end instead of false, so a nested call does not switch
    // the protection off for the outer one.
    const bool was = m_showing;
    m_showing = true;
    const Query& r = *QDokument;
    (GrossMode() ? rbBrutto : rbNetto)->setChecked(true);
    edtData->setDateTime(r.field(QStringLiteral("DATA")).asDateTime());
    edtDataDostawy->setDateTime(r.field(QStringLiteral("DATADOSTAWY")).asDateTime());
    lblStatus->setText(r.field(QStringLiteral("STATUS")).asString());
    const QVariant form = r.field(QStringLiteral("X_FORMAPLATNOSCI")).value();
    {
        const QSignalBlocker block(cmbFormaPlatnosci);
        // Both an empty form and one missing from the combo leave nothing selected, instead of
        // showing a form the document does not have.
        cmbFormaPlatnosci->setCurrentIndex(form.isNull() ? -1 : cmbFormaPlatnosci->findData(form.toInt()));
    }
    {
        // The due date and the day count describe the same thing, and the handler of each sets the
        // other. Both are therefore blocked while they are filled from the row.
        const QSignalBlocker a(edtTerminPlatnosci), b(edtDni);
        edtTerminPlatnosci->setDate(r.field(QStringLiteral("TERMINPLATNOSCI")).asDate());
        edtDni->setValue(std::max(0, kel::sales::DaysBetween(r.field(QStringLiteral("DATA")).asDateTime(),
                                                             QDateTime(r.field(QStringLiteral("TERMINPLATNOSCI")).asDate(), QTime()))));
    }
    // Selected before the value label is written further down, because that label takes the
    // currency name from the combo's current text.
    cmbWaluta->setCurrentIndex(std::max(0, cmbWaluta->findData(CurrencyId())));
    edtKurs->setValue(r.field(QStringLiteral("KURSWALUTY")).asDecimal());
    const QVariant rateDate = r.field(QStringLiteral("DATAKURSU")).value();
    edtDataKursu->setText(rateDate.isNull() ? QString()
                                            : r.field(QStringLiteral("DATAKURSU")).asDate().toString(QStringLiteral("yyyy-MM-dd")));
    const QVariant discount = r.field(QStringLiteral("X_RABAT")).value();
    {
        const QSignalBlocker block(cmbFSRabat);
        // A discount that is null, 0 or not in the combo shows as an empty field. The text has to
        // be cleared separately, since an editable combo can hold text that belongs to no item.
        const int at = discount.isNull() || discount.toInt() == 0 ? -1 : cmbFSRabat->findData(discount.toInt());
        cmbFSRabat->setCurrentIndex(at);
        if (at < 0)
            cmbFSRabat->setEditText(QString());
    }
    lblWartosc->setText(kel::FormatAmount(r.field(QStringLiteral("WARTOSCBRUTTO")).asDecimal(), 2) + QLatin1Char(' ') +
                        cmbWaluta->currentText());
    // The text is replaced only when it differs, because setPlainText would drop the undo history
    // and move the cursor away from where the user is typing.
    if (memUwagi->toPlainText() != r.field(QStringLiteral("UWAGI")).asString())
        memUwagi->setPlainText(r.field(QStringLiteral("UWAGI")).asString());
    if (edtWystawil->text() != r.field(QStringLiteral("IMIENAZWISKO")).asString())
        edtWystawil->setText(r.field(QStringLiteral("IMIENAZWISKO")).asString());
    if (m_shape.BankAccount) {
        const QSignalBlocker block(cmbKonto);
        const QVariant account = r.field(QStringLiteral("X_KONTOBANKOWE")).value();
        cmbKonto->setCurrentIndex(account.isNull() ? -1 : cmbKonto->findData(account.toInt()));
    }
    if (m_shape.OriginalNumber && edtNrOrg->text() != r.field(QStringLiteral("NRORG")).asString())
        edtNrOrg->setText(r.field(QStringLiteral("NRORG")).asString());
    if (m_shape.ValidityAndDescription) {
        const QSignalBlocker block(edtDataWaznosci);
        const QVariant until = r.field(QStringLiteral("DATA_WAZNOSCI")).value();
        edtDataWaznosci->SetDate(until.isNull() ? std::nullopt
                                                : std::optional<QDate>(r.field(QStringLiteral("DATA_WAZNOSCI")).asDate()));
        if (memOpis->toPlainText() != r.field(QStringLiteral("OPIS")).asString())
            memOpis->setPlainText(r.field(QStringLiteral("OPIS")).asString());
    }
    edtKurs->setToolTip(RateHint());
    if (WindowReady)
        updateActions();
    m_showing = was;
}

QString TOrderDocumentForm::RateHint() const
{
    if (!QDokument->isOpen())
        return QString();
    return RateDateHint(CurrencyId(), currencyName(), QDokument->field(QStringLiteral("DATAKURSU")).value());
}

void TOrderDocumentForm::RefreshHeader()
{
    // The row is read again before it is shown, so values the database computed, such as
    // WARTOSCBRUTTO, reach the editors.
    RereadHeaderRow();
    showHeader();
}

// The common way for an editor to change one header field: it is set and posted at once, and the
// document is marked as changed. True comes back only when the value was stored, so callers can
// make their follow-up steps depend on it.
bool TOrderDocumentForm::writeHeader(const QString& Field, const QVariant& Value, bool Refresh)
{
    if (quiet())
        return false;
    QDokument->setValue(Field, Value);
    if (!PostHeader())
        return false;
    // Asked for when the lines and totals have to be read again: price mode, currency, rate and
    // discount pass true, while dates, payment form and bank account pass false.
    if (Refresh) {
        RefreshLines();
        RefreshHeader();
    }
    SetModified(true);
    return true;
}

void TOrderDocumentForm::SetGross(bool Gross)
{
    // A mode equal to the stored one is ignored, so a repeated choice causes no write and no
    // reread.
    if (quiet() || Gross == GrossMode())
        return;
    // The database gives every line its other price in the new mode.
    if (writeHeader(QStringLiteral("B_BRUTTO"), Gross, true))
        GridPozycje->viewport()->update();
}

void TOrderDocumentForm::bindHandlers()
{
    // A second connection of the same handlers would store every change twice, so the work is done
    // once per window.
    if (m_handlersBound)
        return;
    m_handlersBound = true;
    connect(rbBrutto, &QRadioButton::toggled, this, [this](bool On) { SetGross(On); });
    connect(edtData, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime& Value) {
        // Moving the document date keeps the due date and adapts the day count: 14 days become 10
        // when the date moves four days later. The spin box is blocked, as its handler would
        // otherwise move the due date again.
        if (!writeHeader(QStringLiteral("DATA"), Value, false))
            return;
        const QSignalBlocker block(edtDni);
        edtDni->setValue(std::max(0, kel::sales::DaysBetween(Value, QDateTime(edtTerminPlatnosci->date(), QTime()))));
    });
    connect(edtDataDostawy, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime& Value) {
        // The VAT rates are reloaded only after the new delivery date has been stored.
        if (writeHeader(QStringLiteral("DATADOSTAWY"), Value, false))
            ReloadVatRates();
    });
    // The combos use activated, which Qt sends only for a user's choice, while the date editors
    // and the spin box also signal changes made by code and need blockers or quiet().
    connect(cmbFormaPlatnosci, &QComboBox::activated, this, [this](int Index) { PaymentFormChosen(Index); });
    connect(cmbKonto, &QComboBox::activated, this, [this](int Index) { BankAccountChosen(Index); });
    connect(edtDni, &QSpinBox::valueChanged, this, [this](int Days) {
        if (quiet())
            return;
        const QDateTime due = kel::sales::DueDateAfter(QDokument->field(QStringLiteral("DATA")).asDateTime(), Days);
        // The date editor follows only after a successful write, and with its signals blocked, so
        // that its own handler does not store the same date again.
        if (writeHeader(QStringLiteral("TERMINPLATNOSCI"), due.date(), false)) {
            const QSignalBlocker block(edtTerminPlatnosci);
            edtTerminPlatnosci->setDate(due.date());
        }
    });
    connect(edtTerminPlatnosci, &QDateEdit::dateChanged, this, [this](const QDate& Value) {
        if (!writeHeader(QStringLiteral("TERMINPLATNOSCI"), Value, false))
            return;
        const QSignalBlocker block(edtDni);
        edtDni->setValue(std::max(0, kel::sales::DaysBetween(QDokument->field(QStringLiteral("DATA")).asDateTime(),
                                                             QDateTime(Value, QTime()))));
    });
    connect(cmbWaluta, &QComboBox::activated, this,
            [this](int Index) { writeHeader(QStringLiteral("X_WALUTA"), cmbWaluta->itemData(Index), true); });
    connect(edtKurs, &TDecimalEdit::editingFinished, this, [this] {
        if (quiet() || !WindowReady)
            return;
        // Leaving the field also ends editing, so an unchanged rate must not be written again. An
        // emptied field has no value and is stored as null.
        const auto rate = edtKurs->value();
        if (rate && *rate == QDokument->field(QStringLiteral("KURSWALUTY")).asDecimal())
            return;
        writeHeader(QStringLiteral("KURSWALUTY"), rate ? QVariant::fromValue(*rate) : QVariant(), true);
    });
    connect(edtDataKursu, &QLineEdit::editingFinished, this, [this] {
        // PLN, id -1, takes no rate date. RateDateGuard is set while storeRate writes and
        // refreshes, when an end of editing must not start another lookup.
        if (quiet() || !WindowReady || RateDateGuard || CurrencyId() == -1)
            return;
        const QString text = edtDataKursu->text().trimmed();
        // Clearing the field matters only if a date was stored; the invalid QDate then tells
        // RateDateEntered to remove it.
        if (text.isEmpty()) {
            if (!QDokument->field(QStringLiteral("DATAKURSU")).isNull())
                RateDateEntered(QDate());
            return;
        }
        const QDate d = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
        // An incomplete or impossible date, such as 30 February, is passed over without a message,
        // and so is the date already stored.
        if (!d.isValid() || d == QDokument->field(QStringLiteral("DATAKURSU")).asDate())
            return;
        RateDateEntered(d);
    });
    connect(btnGet, &QToolButton::clicked, this, [this] { FetchExchangeRate(); });
    connect(btnGetKC, &QToolButton::clicked, this, [this] {
        if (ViewMode || !QDokument->isOpen() || CurrencyId() == -1)
            return;
        // The document date is proposed, and cancelling returns no day, which leaves the rate
        // alone.
        const auto day = ShowInputOkresDate(this, QStringLiteral("Kurs celny z dnia:"),
                                            QDokument->field(QStringLiteral("DATA")).asDate());
        if (day)
            FetchCustomsRate(*day);
    });
    connect(cmbFSRabat, &QComboBox::activated, this, [this](int Index) { DiscountChosen(Index); });
    connect(cmbFSRabat->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        if (!quiet() && WindowReady)
            DiscountEntered(cmbFSRabat->currentText());
    });
    connect(memUwagi, &QPlainTextEdit::textChanged, this, [this] {
        if (quiet())
            return;
        // Texts typed by the user are only set in the row and wait for the next post of the
        // header, instead of being written to the database at every keystroke.
        QDokument->setValue(QStringLiteral("UWAGI"), memUwagi->toPlainText());
        SetModified(true);
    });
    connect(edtWystawil, &QLineEdit::textEdited, this, [this](const QString& Text) {
        if (quiet())
            return;
        QDokument->setValue(QStringLiteral("IMIENAZWISKO"), Text);
        SetModified(true);
    });
    if (m_shape.OriginalNumber)
        connect(edtNrOrg, &QLineEdit::textEdited, this, [this](const QString& Text) {
            if (quiet())
                return;
            QDokument->setValue(QStringLiteral("NRORG"), Text);
            SetModified(true);
        });
    if (m_shape.ValidityAndDescription) {
        connect(edtDataWaznosci, &TNullableDateEdit::DateValueChanged, this, [this] {
            const std::optional<QDate> until = edtDataWaznosci->Date();
            // The day is stored as midnight of that date, and an emptied editor stores null.
            writeHeader(QStringLiteral("DATA_WAZNOSCI"), until ? QVariant(QDateTime(*until, QTime(0, 0))) : QVariant(),
                        false);
        });
        connect(memOpis, &QPlainTextEdit::textChanged, this, [this] {
            if (quiet())
                return;
            QDokument->setValue(QStringLiteral("OPIS"), memOpis->toPlainText());
            SetModified(true);
        });
    }
}

void TOrderDocumentForm::PaymentFormChosen(int Index)
{
    if (Index < 0 || !writeHeader(QStringLiteral("X_FORMAPLATNOSCI"), cmbFormaPlatnosci->itemData(Index), false))
        return;
    // On the purchase order another form changes neither the days nor the
    // due date; on sales documents the form's days bring the due date.
    if (!m_shape.PaymentFormSetsDays)
        return;
    int days = 0;
    if (!RunShowingErrorUnderSavepoint([&] {
            days = kel::orders::PaymentFormDays(*Connection(), cmbFormaPlatnosci->itemData(Index).toInt());
        }))
        return;
    // Changing the spin box runs its own handler, which stores the due date and moves the date
    // editor. If the count is already the same, no signal comes and the due date stays.
    edtDni->setValue(days);
}

void TOrderDocumentForm::BankAccountChosen(int Index)
{
    if (Index >= 0)
        writeHeader(QStringLiteral("X_KONTOBANKOWE"), cmbKonto->itemData(Index), false);
}

int TOrderDocumentForm::rateRule() const
{
    // The company keeps separate rules for sales and purchases. Both the download and the hint on
    // its button use this choice, so the hint describes the day that is really asked for.
    return m_shape.Side == kel::orders::TOrderSide::Sales ? MirtValues.KURSY_WALUT : MirtValues.KURSY_WALUT_ZAKUPU;
}

// ------------------------------------------------------------------ the discount

void TOrderDocumentForm::DiscountChosen(int Index)
{
    if (quiet() || !WindowReady)
        return;
    // No item or a blank one means no discount, which is kept as null and not as id 0.
    const QVariant id = Index < 0 || cmbFSRabat->itemText(Index).trimmed().isEmpty() ? QVariant() : cmbFSRabat->itemData(Index);
    const QVariant current = QDokument->field(QStringLiteral("X_RABAT")).value();
    // Nothing is done when both are null or both name the same row. A stored 0 against a chosen
    // null counts as a change.
    if (current.isNull() == id.isNull() && (id.isNull() || current.toInt() == id.toInt()))
        return;
    // The order keeps the discount as the fraction its lines' values take
    // off; the row's percent gives it.
    Decimal fraction;
    // With no discount chosen the fraction keeps its starting value of zero. If the row cannot be
    // read, the document keeps its old discount.
    if (!RunShowingErrorUnderSavepoint([&] {
            if (!id.isNull())
                fraction = kel::orders::DiscountFraction(*Connection(), id.toInt());
        }))
        return;
    // The fraction is only set here; the writeHeader call that follows posts it together with
    // X_RABAT, so the row id and the fraction reach the database in the same step.
    QDokument->setValue(QStringLiteral("RABAT"), QVariant::fromValue(fraction));
    writeHeader(QStringLiteral("X_RABAT"), id, true);
}

void TOrderDocumentForm::DiscountEntered(const QString& Text)
{
    if (quiet())
        return;
    kel::db::Connection& c = *Connection();
    // An emptied field removes the discount, but only if there was one; otherwise leaving the
    // field would store and reread for nothing.
    if (Text.trimmed().isEmpty()) {
        if (!QDokument->field(QStringLiteral("X_RABAT")).isNull()) {
            QDokument->setValue(QStringLiteral("RABAT"), QVariant::fromValue(Decimal()));
            writeHeader(QStringLiteral("X_RABAT"), QVariant(), true);
        }
        return;
    }
    const std::optional<Decimal> percent = kel::orders::OrderDiscountNumber(Text);
    if (!percent) {
        ShowError(QStringLiteral("Błędnie zdefiniowana liczba"), this);
        return;
    }
    QVariant id;
    // An item with exactly the typed text gives its row id at once. The fraction still comes from
    // the number parsed above, not from the item.
    const int item = cmbFSRabat->findText(Text);
    if (item >= 0) {
        id = cmbFSRabat->itemData(item);
    } else {
        // A typed percent: the discount row of that percent, made when
        // there is none.
        int newId = 0;
        DbError error{QString()};
        // Creating the discount row may fail, and the savepoint confines that failure to this
        // step, so the unsaved document in the same transaction survives.
        if (!kel::db::RunUnderSavepoint(c, [&] { newId = kel::sales::DiscountRowFor(c, *percent); }, &error)) {
            ShowError(error.message(), this);
            return;
        }
        id = newId;
        // The combo is filled again because the row may be new, and showHeader can only display a
        // discount it finds there.
        const QSignalBlocker block(cmbFSRabat);
        RunShowingErrorUnderSavepoint([&] {
            FillRabatCombo(c, newId, cmbFSRabat);
        });
    }
    // Kept as the fraction the lines' values take off.
    QDokument->setValue(QStringLiteral("RABAT"), QVariant::fromValue(*percent * *Decimal::parse(u"0.01")));
    // A typed 12.5 has put 0.125 into RABAT above, and this call posts it along with the id of the
    // row.
    writeHeader(QStringLiteral("X_RABAT"), id, true);
}

// ------------------------------------------------------------------ rates

void TOrderDocumentForm::storeRate(const Decimal& Rate, const QVariant& Date)
{
    // Stores the rate and its day in one post, so that neither is kept without the other. The
    // guard covers the rereads as well, which put new text into the rate date field.
    RateDateGuard = true;
    QDokument->setValue(QStringLiteral("KURSWALUTY"), QVariant::fromValue(Rate));
    QDokument->setValue(QStringLiteral("DATAKURSU"), Date);
    // When the post fails, the document is not marked as changed and nothing is read again, but
    // the guard is still released below.
    if (PostHeader()) {
        SetModified(true);
        RefreshLines();
        RefreshHeader();
    }
    RateDateGuard = false;
}

void TOrderDocumentForm::FetchExchangeRate()
{
    if (ViewMode || !QDokument->isOpen() || CurrencyId() == -1)
        return;
    const TNbpProxyForDownload proxy;
    // The day asked for is derived from the company's rule and the document date, so it need not
    // be the document date itself.
    const QDate day = GetNbpRateDate(rateRule(), QDokument->field(QStringLiteral("DATA")).asDate());
    Decimal rate;
    QDateTime used;
    bool found = false;
    {
        TWaitCursor wait;
        // The search goes backwards from the day, so the rate may belong to an earlier one. The
        // day really used comes back in used, and that one is stored as the rate date.
        found = FindNbpRateBackwards(14, currencyName(), false, QDateTime(day, QTime(0, 0)), rate, used);
    }
    // When nothing was found, the stored rate and its date stay as they were and only the hint is
    // cleared.
    if (!found) {
        edtKurs->setToolTip(QString());
        return;
    }
    storeRate(rate, used.isValid() ? QVariant(used.date()) : QVariant());
    // Set after storeRate, because RateHint reads the rate date from the header row.
    edtKurs->setToolTip(used.isValid() ? RateHint() : RateDateHint(CurrencyId(), currencyName(), QVariant()));
}

void TOrderDocumentForm::RateDateEntered(const QDate& Date)
{
    if (ViewMode || !QDokument->isOpen() || CurrencyId() == -1 || RateDateGuard || !WindowReady)
        return;
    Decimal rate;
    bool found = false;
    // An invalid date is how the caller asks for the rate date to be cleared: no lookup is made,
    // and the rate becomes 0 with no day.
    if (Date.isValid()) {
        const TNbpProxyForDownload proxy;
        try {
            TWaitCursor wait;
            found = GetNbpRateForDate(currencyName(), Date, rate);
        } catch (const kel::KelException& e) {
            // A failed download is shown and then treated like a day without a rate, since found
            // stays false.
            ShowError(e.message(), this);
        }
    }
    // No table of that day: the rate is 0 and the save refuses it.
    storeRate(found ? rate : Decimal(), Date.isValid() ? QVariant(Date) : QVariant());
    edtKurs->setToolTip(found ? RateHint() : QString());
}

void TOrderDocumentForm::FetchCustomsRate(const QDate& Date)
{
    if (ViewMode || !QDokument->isOpen() || CurrencyId() == -1)
        return;
    QString error;
    std::optional<Decimal> rate;
    {
        TWaitCursor wait;
        // An empty result may come with a text in error, which the code below shows only when the
        // library is present.
        rate = kel::sales::CustomsRateOfDay(currencyName(), QDateTime(Date, QTime(0, 0)), error);
    }
    if (!rate) {
        // Without the library nothing happens; its failure is told.
        if (!error.isEmpty() && kel::sales::CustomsRateLibraryPresent())
            ShowInfo(error, this);
        return;
    }
    // The rate date stays: the customs rate has no table day.
    writeHeader(QStringLiteral("KURSWALUTY"), QVariant::fromValue(*rate), true);
}

// ------------------------------------------------------------------ keys

bool TOrderDocumentForm::eventFilter(QObject* Watched, QEvent* Event)
{
    // The hint is renewed each time the pointer enters the button, so it follows the current rule.
    // The event is not consumed and goes on to the tests below.
    if (Watched == btnGet && Event->type() == QEvent::Enter)
        SetNbpRateHint(rateRule(), btnGet);
    if (Watched == edtKontrahent && Event->type() == QEvent::KeyPress && !ViewMode) {
        auto* key = static_cast<QKeyEvent*>(Event);
        const QString text = key->text();
        // A printable key opens the customer choice with that character as the filter, and the key
        // is used up. Combinations with Ctrl or Alt pass through, so shortcuts keep working on
        // this field.
        if (!text.isEmpty() && text.at(0).isPrint() && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            pickCustomer(text);
            return true;
        }
    }
    if (cmbFSRabat && Watched == cmbFSRabat->lineEdit() && Event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(Event);
        const QString text = key->text();
        // Only digits, "%", "." and the decimal separator are typed.
        if (!text.isEmpty() && text.at(0).isPrint()) {
            // Keys such as Backspace carry no printable text and do not reach this test. The
            // separator depends on the locale: with a decimal comma, both "12,5" and "12.5" can be
            // typed.
            const QChar ch = text.at(0);
            const bool allowed = ch.isDigit() || ch == QLatin1Char('%') || ch == QLatin1Char('.') ||
                                 ch == QLocale().decimalPoint().at(0);
            if (!allowed)
                return true;
        }
    }
    if (Watched == GridPozycje && Event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(Event);
        // Lines go only through "Usuń pozycję" and its question.
        if (key->key() == Qt::Key_Delete && !(key->modifiers() & Qt::ShiftModifier))
            return true;
    }
    // Whatever was not consumed above goes to the base, including Delete with Shift held down.
    return TBaseDokumentForm::eventFilter(Watched, Event);
}
