#include "documents/warehouse/DokumentWZ.h"

#include "documents/base/DocumentUtils.h"
#include "documents/base/MirtDocuments.h"
#include "documents/generators/IssueGenerators.h"
#include "documents/lines/ItemEditors.h"
#include "documents/stock/CostLots.h"
#include "documents/stock/DocumentDateChecks.h"
#include "documents/warehouse/IssueLines.h"
#include "documents/warehouse/TrescSymbol.h"
#include "documents/warehouse/WarehouseQueries.h"

#include "core/Login.h"
#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "core/MirtGridLayout.h"
#include "core/MirtRights.h"
#include "core/MirtSettings.h"
#include "core/MirtTransactions.h"
#include "core/MirtUtils.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "reports/output/MirtReports.h"
#include "reports/warehouse/WarehouseReports.h"
#include "ui/MirtDialog.h"
#include "ui/MirtGridExport.h"
#include "ui/WaitCursor.h"
#include "ui/launchers/FormLauncher.h"
#include "ui/print/EditOpisMemo.h"
#include "ui/print/MirtPrintDialog.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

using kel::Decimal;
using kel::db::DbError;
using kel::db::Query;
using namespace kel::warehouse;

namespace {

// The captions of the columns each subtype leaves out.
const QStringList kCartonColumns = {QStringLiteral("Karton nr"), QStringLiteral("Waga brutto kartonu"),
                                    QStringLiteral("Waga netto sumaryczna"), QStringLiteral("Waga brutto sumaryczna")};
const QStringList kValueColumns = {QStringLiteral("Cena netto"), QStringLiteral("VAT"), QStringLiteral("Wartość brutto"),
                                   QStringLiteral("Rabat")};

}  // namespace

TDokumentWZForm::TDokumentWZForm(const TDocumentWindowInputs& In)
    : TWarehouseDocumentForm(In.Owner, In.Connection, In.Modal)
{
    SetUpKind(In, QStringLiteral("TDokumentWZForm"), 11, QStringLiteral("WZ"),
              IssueHeaderSql());
    PrintQuestion = QStringLiteral("Czy chcesz wydrukować dokument magazynowy?");
    WorkDocumentHeaderColumns = {QStringLiteral("DATA"),        QStringLiteral("X_FIRMA"),
                                 QStringLiteral("X_MAGAZYN"),   QStringLiteral("ODEBRAL"),
                                 QStringLiteral("PALET"),       QStringLiteral("NRZAMOWIENIA"),
                                 QStringLiteral("DATADOSTAWY"), QStringLiteral("UWAGI"),
                                 QStringLiteral("X_RABAT"),     QStringLiteral("UWAGI_TRANSPORT"),
                                 QStringLiteral("NRPOJAZDU"),   QStringLiteral("b_wze_grupuj_kartony")};
    WorkDocumentLineColumns = {QStringLiteral("X_TOWAR"),    QStringLiteral("ILOSC"),     QStringLiteral("X_JEDNOSTKAMIARY"),
                               QStringLiteral("CENANETTO"),  QStringLiteral("X_VAT"),     QStringLiteral("PCB"),
                               QStringLiteral("KARTONOW"),   QStringLiteral("X_RABAT"),   QStringLiteral("NRKARTONU"),
                               QStringLiteral("TRESC"),      QStringLiteral("TRESCSYMBOL"), QStringLiteral("X_TYPROZCHODU")};
    CreateLinesQuery(IssueLinesSql(), QStringLiteral("WZ_X_TOWAR"));
    // Posted by code (the picker, the editor): the quantity's limits apply
    // there too, as an error that keeps the row out.
    QTowary->beforePost = [this](Query& Q) {
        if (LoadingWorkDocument || !Q.hasField(QStringLiteral("ILOSC")))
            return;
        const QString refusal = QuantityRefusal(Q.field(QStringLiteral("ILOSC")).asDecimal(),
                                                Q.state() == Query::State::Insert);
        if (!refusal.isEmpty())
            throw DbError(refusal, QString(), QString());
    };
    QTowary->fieldChanged = [this](Query& Q, const QString& Field) {
        if (m_filling || ViewMode)
            return;
        if (Field.compare(QStringLiteral("ILOSC"), Qt::CaseInsensitive) == 0 && Q.field(QStringLiteral("X_TOWAR")).asInteger() > 0) {
            // A failed lookup leaves the weight for the next change; the quantity stands.
            Decimal weight;
            if (kel::db::RunUnderSavepoint(*Connection(), [&] {
                    weight = IssueNetWeight(*Connection(), Q.field(QStringLiteral("X_TOWAR")).asInteger(),
                                            Q.field(QStringLiteral("ILOSC")).asDecimal());
                })) {
                Query::SilentChanges silent(Q);
                Q.setValue(QStringLiteral("WAGANETTO"), weight.toString());
            }
        }
        SetModified(true);
    };
    buildControls();
    buildActions();
    buildColumns();
}

// ---------------------------------------------------------------- building

void TDokumentWZForm::buildControls()
{
    auto* main = static_cast<QVBoxLayout*>(MainPanel->layout());
    auto* grid = AddHeaderPanel(QStringLiteral("WYDANIE TOWARU"), m_topPanel);
    lblKontrahent = new QLabel(QStringLiteral("Kontrahent:"), m_topPanel);
    MakeCustomerField(m_topPanel);
    btnWybierzOdbiorce = MakeButton(m_topPanel, QStringLiteral("btnWybierzOdbiorce"), QStringLiteral("Kontrahent\n[K]"));
    auto* lblMagazyn = new QLabel(QStringLiteral("Magazyn:"), m_topPanel);
    cmbMagazyn = MakeWarehouseCombo(m_topPanel, QStringLiteral("cmbMagazyn"));
    auto* lblData = new QLabel(QStringLiteral("Data:"), m_topPanel);
    MakeDateEdit(m_topPanel);
    auto* lblOdebral = new QLabel(QStringLiteral("Odebrał:"), m_topPanel);
    MakeReceivedByEdit(m_topPanel);
    MakeIssuedByLabel(m_topPanel);
    lblRabat = new QLabel(QStringLiteral("Rabat:"), m_topPanel);
    cmbRabat = new QComboBox(m_topPanel);
    cmbRabat->setObjectName(QStringLiteral("cmbRabat"));
    btnTypRozchodu = MakeButton(m_topPanel, QStringLiteral("btnTypRozchodu"), QStringLiteral("Typy rozchodu"));
    btnKontrahent = MakeButton(m_topPanel, QStringLiteral("btnKontrahent"), QStringLiteral("Pozwól wybrać kontrahenta na dokumencie rozchodu"));
    btnKontrahent->setCheckable(true);

    grid->addWidget(lblKontrahent, 0, 0);
    grid->addWidget(edtKontrahent, 0, 1, 1, 3);
    grid->addWidget(btnWybierzOdbiorce, 0, 4, 2, 1);
    grid->addWidget(lblMagazyn, 1, 0);
    grid->addWidget(cmbMagazyn, 1, 1);
    grid->addWidget(lblData, 1, 2);
    grid->addWidget(edtData, 1, 3);
    grid->addWidget(lblOdebral, 2, 0);
    grid->addWidget(edtOdebral, 2, 1);
    grid->addWidget(lblRabat, 2, 2);
    grid->addWidget(cmbRabat, 2, 3);
    grid->addWidget(lblWystawil, 3, 0, 1, 2);
    grid->addWidget(btnTypRozchodu, 3, 2);
    grid->addWidget(btnKontrahent, 3, 3, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    main->addWidget(m_topPanel);

    m_deliveryPanel = new QWidget(MainPanel);
    m_deliveryPanel->setObjectName(QStringLiteral("pnlDostawa"));
    auto* delivery = new QGridLayout(m_deliveryPanel);
    delivery->setContentsMargins(0, 0, 0, 0);
    lblPalet = new QLabel(QStringLiteral("Palet:"), m_deliveryPanel);
    edtPalet = new QSpinBox(m_deliveryPanel);
    edtPalet->setObjectName(QStringLiteral("edtPalet"));
    edtPalet->setRange(0, 9999);
    lblNrPojazdu = new QLabel(QStringLiteral("Nr rej. pojazdu:"), m_deliveryPanel);
    edtNrPojazdu = new QLineEdit(m_deliveryPanel);
    edtNrPojazdu->setObjectName(QStringLiteral("edtNrPojazdu"));
    edtNrPojazdu->setMaxLength(10);
    lblZamowienie = new QLabel(QStringLiteral("Zamówienie:"), m_deliveryPanel);
    edtZamowienie = new QLineEdit(m_deliveryPanel);
    edtZamowienie->setObjectName(QStringLiteral("edtZamowienie"));
    edtZamowienie->setMaxLength(50);
    lblDataDostawy = new QLabel(QStringLiteral("Data dostawy:"), m_deliveryPanel);
    edtDataDostawy = new QDateEdit(m_deliveryPanel);
    edtDataDostawy->setObjectName(QStringLiteral("edtDataDostawy"));
    edtDataDostawy->setCalendarPopup(true);
    edtDataDostawy->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edtDataDostawy->setSpecialValueText(QStringLiteral(" "));
    edtDataDostawy->setMinimumDate(QDate(1900, 1, 1));
    delivery->addWidget(lblPalet, 0, 0);
    delivery->addWidget(edtPalet, 0, 1);
    delivery->addWidget(lblNrPojazdu, 0, 2);
    delivery->addWidget(edtNrPojazdu, 0, 3);
    delivery->addWidget(lblZamowienie, 1, 0);
    delivery->addWidget(edtZamowienie, 1, 1);
    delivery->addWidget(lblDataDostawy, 1, 2);
    delivery->addWidget(edtDataDostawy, 1, 3);
    delivery->setColumnStretch(1, 1);
    delivery->setColumnStretch(3, 1);
    main->addWidget(m_deliveryPanel);

    chkGrupujKartony = new QCheckBox(QStringLiteral("Specyfikacja sumaryczna kartonów"), MainPanel);
    chkGrupujKartony->setObjectName(QStringLiteral("chkGrupujKartony"));
    main->addWidget(chkGrupujKartony);

    CreateLinesGrid(QAbstractItemView::ExtendedSelection);
    LinesModel->Writer = [this](int Row, const QString& Field, const QVariant& Value) {
        return WriteLineValue(Row, Field, Value);
    };
    LinesModel->Editing = [this] { return !ViewMode && QTowary->isLive(); };
    LinesModel->TextColor = [this](int Row, const QString&) {
        const bool invoiced = QDokument->isOpen() && QDokument->field(QStringLiteral("DOFAKTURY")).asBoolean();
        if (IsNew || invoiced)
            return QColor();
        return LinesModel->Value(Row, QStringLiteral("ZWROT")).toBool() ? QColor() : QColor(Qt::red);
    };

    lblWartosc = new QLabel(MainPanel);
    lblWartosc->setObjectName(QStringLiteral("lblWartosc"));
    lblWartosc->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    main->addWidget(lblWartosc);

    tabUwagi = new QTabWidget(MainPanel);
    tabUwagi->setObjectName(QStringLiteral("tabUwagi"));
    memUwagi = new QPlainTextEdit(tabUwagi);
    memUwagi->setObjectName(QStringLiteral("memUwagi"));
    memUwagiTransport = new QPlainTextEdit(tabUwagi);
    memUwagiTransport->setObjectName(QStringLiteral("memUwagiTransport"));
    // Only an export issue gives it a tab of its own.
    memUwagiTransport->hide();
    tabUwagi->addTab(memUwagi, QStringLiteral("Uwagi"));
    tabUwagi->setMaximumHeight(110);
    main->addWidget(tabUwagi);

    // The print options shown inside the print dialog.
    auto* pp = static_cast<QGridLayout*>(BuildPrintPanel()->layout());
    m_transport = new QCheckBox(QStringLiteral("Drukuj dokument transportowy"), m_printPanel);
    m_transport->setObjectName(QStringLiteral("chkTransport"));
    m_barcode = new QCheckBox(QStringLiteral("Kod kreskowy w osobnej kolumnie"), m_printPanel);
    m_barcode->setObjectName(QStringLiteral("chkKodKreskowy"));
    pp->addWidget(m_transport, 2, 0, 1, 2);
    pp->addWidget(m_barcode, 3, 0, 1, 2);

    // The header follows the editors.
    BindCommonHeader();
    connect(edtNrPojazdu, &QLineEdit::textEdited, this,
            [this](const QString& T) { SetHeaderValue(QStringLiteral("NRPOJAZDU"), T); });
    connect(edtZamowienie, &QLineEdit::textEdited, this,
            [this](const QString& T) { SetHeaderValue(QStringLiteral("NRZAMOWIENIA"), T); });
    connect(edtPalet, &QSpinBox::valueChanged, this, [this](int V) { SetHeaderValue(QStringLiteral("PALET"), V); });
    connect(edtDataDostawy, &QDateEdit::dateChanged, this, [this](const QDate& V) {
        SetHeaderValue(QStringLiteral("DATADOSTAWY"), V == edtDataDostawy->minimumDate() ? QVariant() : QVariant(V));
    });
    connect(memUwagiTransport, &QPlainTextEdit::textChanged, this,
            [this] { SetHeaderValue(QStringLiteral("UWAGI_TRANSPORT"), memUwagiTransport->toPlainText()); });
    connect(cmbMagazyn, &QComboBox::currentIndexChanged, this, [this](int) {
        SetHeaderValue(QStringLiteral("X_MAGAZYN"), cmbMagazyn->currentData());
    });
    connect(cmbRabat, &QComboBox::currentIndexChanged, this,
            [this](int) { SetHeaderValue(QStringLiteral("X_RABAT"), cmbRabat->currentData()); });
    connect(chkGrupujKartony, &QCheckBox::toggled, this, [this](bool On) {
        SetHeaderValue(QStringLiteral("b_wze_grupuj_kartony"), On ? 1 : 0);
        applyCartonMode();
    });
    connect(btnKontrahent, &QToolButton::toggled, this, [this](bool On) {
        if (m_filling)
            return;
        WriteSettingBool(QStringLiteral("FIRMARW"), On);
        applyCustomerChoice();
    });
    connect(btnTypRozchodu, &QToolButton::clicked, this, [this] {
        ShowListTypRozchoduFormModal(this);
        loadDictionaries();
    });
    OnLineDoubleClick([this] { actKosztExecute(); });
}

void TDokumentWZForm::buildActions()
{
    auto make = [this](const QString& Name, const QString& Text, int Tag) { return MakeAction(Name, Text, Tag); };
    actWybierzOdbiorce = make(QStringLiteral("actWybierzOdbiorce"), QStringLiteral("Kontrahent"), 0);
    actWybierzOdbiorce->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    actDodajTowar = make(QStringLiteral("actDodajTowar"), QStringLiteral("Dodaj pozycję"), 0);
    actDodajTowar->setShortcut(QKeySequence(Qt::Key_Insert));
    actEdytujTowar = make(QStringLiteral("actEdytujTowar"), QStringLiteral("Zmień pozycję"), 0);
    actUsunTowar = make(QStringLiteral("actUsunTowar"), QStringLiteral("Usuń pozycję"), 0);
    actUsunTowar->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Delete));
    actKoszt = make(QStringLiteral("actKoszt"), QStringLiteral("Koszty zakupu"), 1);
    actPozycjaSprzedazy =
        make(QStringLiteral("actPozycjaSprzedazy"), QStringLiteral("Podepnij pozycję sprzedaży do pozycji wydania"), 0);
    actZmienTresc = make(QStringLiteral("actZmienTresc"), QStringLiteral("Zmień treść pozycji na wydruku"), 0);
    actKartony = make(QStringLiteral("actKartony"), QStringLiteral("Specyfikacja kartonów"), 0);
    actFakturaDoWZ = make(QStringLiteral("actFakturaDoWZ"), QStringLiteral("Wystaw fakturę do wydania"), 1);
    actFakturaDoWZPoNazwie = make(QStringLiteral("actFakturaDoWZPoNazwie"),
                                  QStringLiteral("Wystaw fakturę do wydania (grupuj towary po nazwie)"), 1);
    actFakturaDoWZPoWartosciCechy = make(QStringLiteral("actFakturaDoWZPoWartosciCechy"),
                                         QStringLiteral("Wystaw fakturę do wydania (grupuj towary po wartości cechy)"), 1);
    actEksportXML = make(QStringLiteral("actEksportXML"), QStringLiteral("Eksportuj dokument"), 0);
    actImportXML = make(QStringLiteral("actImportXML"), QStringLiteral("Importuj z zamówienia ECOD"), 0);
    actCzytnikKodow = make(QStringLiteral("actCzytnikKodow"), QStringLiteral("Korzystaj z czytnika kodów kreskowych"), 0);
    actCzytnikKodow->setShortcut(QKeySequence(Qt::Key_F2 | Qt::SHIFT));
    actCzytnikKodow->setCheckable(true);
    actZO = make(QStringLiteral("actZO"), QString(), 1);
    actDokument = make(QStringLiteral("actDokument"), QStringLiteral("Powiązane dokumenty"), 1);
    actExportGrid = make(QStringLiteral("actExportGrid"), QStringLiteral("Eksport do XLS"), 0);
    actPrintGrid = make(QStringLiteral("actPrintGrid"), QStringLiteral("Drukuj listę"), 0);
    actResetGrid = make(QStringLiteral("actResetGrid"), QStringLiteral("Przywróć domyślny układ"), 0);
    actKontrahentEdit->setText(QStringLiteral("Zmień treść pola 'Nabywca' do wydruku"));
    actFirmaWdrazajacaEdit->setText(QStringLiteral("Zmień treść pola 'Sprzedawca' do wydruku"));

    PasekWZ = AddToolBar(QStringLiteral("Wydanie"), QStringLiteral("PasekWZ"),
                         {actDodajTowar, actEdytujTowar, actUsunTowar, actKoszt, actKartony});
    btnFaktura = new QToolButton(PasekWZ);
    btnFaktura->setObjectName(QStringLiteral("btnFaktura"));
    btnFaktura->setDefaultAction(actFakturaDoWZ);
    PasekWZ->addWidget(btnFaktura);
    AddDocumentMenu(PasekWZ, {actEksportXML, actImportXML, actZmienTresc, actPozycjaSprzedazy, actKontrahentEdit,
                              actFirmaWdrazajacaEdit, actExportGrid, actPrintGrid, actResetGrid});
    PasekWZ->addAction(actDokument);
    PasekWZ->addAction(actZO);
    PasekWZ->addAction(actCzytnikKodow);
    AddCollectorButton(PasekWZ);

    AddLineGridMenu(actDodajTowar, actEdytujTowar, actUsunTowar, actKoszt);

    connect(actWybierzOdbiorce, &QAction::triggered, this, [this] { actWybierzOdbiorceExecute(); });
    connect(btnWybierzOdbiorce, &QToolButton::clicked, this, [this] { actWybierzOdbiorceExecute(); });
    connect(actDodajTowar, &QAction::triggered, this, [this] { actDodajTowarExecute(); });
    connect(actEdytujTowar, &QAction::triggered, this, [this] { actEdytujTowarExecute(); });
    connect(actUsunTowar, &QAction::triggered, this, [this] { actUsunTowarExecute(); });
    connect(actKoszt, &QAction::triggered, this, [this] { actKosztExecute(); });
    connect(actPozycjaSprzedazy, &QAction::triggered, this, [this] { actPozycjaSprzedazyExecute(); });
    connect(actZmienTresc, &QAction::triggered, this, [this] { actZmienTrescExecute(); });
    connect(actKartony, &QAction::triggered, this, [this] { actKartonyExecute(); });
    connect(actDokument, &QAction::triggered, this, [this] { actDokumentExecute(); });
    connect(actFakturaDoWZ, &QAction::triggered, this, [this] {
        SaveDocument();
        if (SaveSucceeded)
            RunDocumentLauncher(QStringLiteral("ShowFakturaDoWZForm"));
    });
    connect(actFakturaDoWZPoNazwie, &QAction::triggered, this, [this] {
        SaveDocument();
        if (SaveSucceeded)
            RunDocumentLauncher(QStringLiteral("ShowFakturaDoWZPoNazwieForm"));
    });
    connect(actFakturaDoWZPoWartosciCechy, &QAction::triggered, this, [this] {
        SaveDocument();
        if (SaveSucceeded)
            RunDocumentLauncher(QStringLiteral("ShowFakturaDoWZPoWartosciCechyForm"));
    });
    connect(actEksportXML, &QAction::triggered, this, [this] { RunDocumentLauncher(QStringLiteral("ShowEksportWZForm")); });
    connect(actImportXML, &QAction::triggered, this, [this] {
        if (RunDocumentLauncher(QStringLiteral("ShowImportZamowieniaECODForm")))
            LinesRewritten(RenumberIssueLines);
    });
    connect(actCzytnikKodow, &QAction::toggled, this,
            [this](bool) { RunDocumentLauncher(QStringLiteral("ShowCzytnikKodowWZ"), false); });
    connect(btnWczytajZKolektora, &QToolButton::clicked, this, [this] {
        if (RunDocumentLauncher(QStringLiteral("ShowKolektorWZForm")))
            LinesRewritten(RenumberIssueLines);
    });
    connect(actZO, &QAction::triggered, this, [this] {
        int order = 0;
        if (RunStep([&] {
                order = IssueFirstOrder(*Connection(), DocumentId);
            }) &&
            order > 0)
            OpenRelatedDocument(20, order);
    });
    ConnectGridActions(actExportGrid, actPrintGrid, actResetGrid);
    disconnect(actKontrahentEdit, nullptr, this, nullptr);
    disconnect(actFirmaWdrazajacaEdit, nullptr, this, nullptr);
    connect(actKontrahentEdit, &QAction::triggered, this, [this] { ShowBuyerText(); });
    connect(actFirmaWdrazajacaEdit, &QAction::triggered, this, [this] { ShowSellerText(); });
    // Printing and saving run the issue's own checks first.
    disconnect(actDrukuj, nullptr, this, nullptr);
    connect(actDrukuj, &QAction::triggered, this, [this] { actDrukujWZExecute(); });
}

void TDokumentWZForm::buildColumns()
{
    QVector<TLineColumn> c;
    auto add = [&c](const QString& Field, const QString& Caption, bool Editable, int Width, bool Numeric = false,
                    const QString& EditField = QString()) {
        AddLineColumn(c, Field, Caption, Editable, Width, Numeric, EditField);
    };
    add(QStringLiteral("LP"), QStringLiteral("Lp."), false, 36, true);
    add(QStringLiteral("TOWAR"), QStringLiteral("Towar"), false, 220);
    add(QStringLiteral("SYMBOL"), QStringLiteral("Symbol"), false, 90);
    add(QStringLiteral("ILOSC"), QStringLiteral("Ilość"), true, 70, true);
    add(QStringLiteral("JEDNOSTKAMIARY"), QStringLiteral("J.m."), false, 40);
    add(QStringLiteral("ROZCHOD"), QStringLiteral("Rozchód"), true, 110, false, QStringLiteral("X_TYPROZCHODU"));
    add(QStringLiteral("CENANETTO"), QStringLiteral("Cena netto"), true, 80, true);
    add(QStringLiteral("VAT"), QStringLiteral("VAT"), true, 50, false, QStringLiteral("X_VAT"));
    add(QStringLiteral("WARTOSC"), QStringLiteral("Wartość brutto"), false, 90, true);
    add(QStringLiteral("RABAT"), QStringLiteral("Rabat"), true, 90, false, QStringLiteral("X_RABAT"));
    add(QStringLiteral("PCB"), QStringLiteral("PCB"), true, 60, true);
    add(QStringLiteral("KARTONOW"), QStringLiteral("Kartonów"), true, 60, true);
    add(QStringLiteral("NRKARTONU"), QStringLiteral("Karton nr"), true, 60, true);
    add(QStringLiteral("WAGABRUTTO"), QStringLiteral("Waga brutto kartonu"), false, 80, true);
    add(QStringLiteral("WAGANETTO"), QStringLiteral("Waga netto sumaryczna"), true, 80, true);
    add(QStringLiteral("WZE_WAGA_BRUTTO"), QStringLiteral("Waga brutto sumaryczna"), true, 80, true);
    add(QStringLiteral("ZAKUP"), QStringLiteral("Ceny zakupu"), false, 80, true);
    add(QStringLiteral("NUMERY"), QStringLiteral("Numery seryjne"), false, 60);
    add(QStringLiteral("GRUPA"), QStringLiteral("Grupa"), false, 100);
    ApplyLineColumns(c);
    m_vatDelegate = new TWarehouseLookupDelegate(this);
    m_discountDelegate = new TWarehouseLookupDelegate(this);
    m_issueTypeDelegate = new TWarehouseLookupDelegate(this);
    GridPozycje->setItemDelegateForColumn(LinesModel->ColumnOf(QStringLiteral("VAT")), m_vatDelegate);
    GridPozycje->setItemDelegateForColumn(LinesModel->ColumnOf(QStringLiteral("Rabat")), m_discountDelegate);
    GridPozycje->setItemDelegateForColumn(LinesModel->ColumnOf(QStringLiteral("Rozchód")), m_issueTypeDelegate);
}

// ---------------------------------------------------------------- loading

void TDokumentWZForm::loadDictionaries()
{
    auto read = [this](TIdNameList (*List)(kel::db::Connection&)) {
        TIdNameList out;
        RunStep([&] { out = List(*Connection()); });
        return out;
    };
    m_vatDelegate->Items = read(VatRateChoices);
    m_discountDelegate->Items = read(DiscountChoices);
    m_issueTypeDelegate->Items = read(IssueKindChoices);
    const QSignalBlocker block(cmbRabat);
    const QVariant current = cmbRabat->currentData();
    cmbRabat->clear();
    cmbRabat->addItem(QString(), QVariant());
    for (const auto& r : m_discountDelegate->Items)
        cmbRabat->addItem(r.second, r.first);
    cmbRabat->setCurrentIndex(qMax(0, cmbRabat->findData(current)));
}

void TDokumentWZForm::loadWarehouses()
{
    const int own = QDokument->isOpen() ? QDokument->field(QStringLiteral("X_MAGAZYN")).asInteger() : 0;
    RunStep([&] {
        const auto rows = IssueWarehouses(*Connection(), IsNew, own, ZezPzId);
        Warehouses = QVector<QPair<int, QString>>(rows.cbegin(), rows.cend());
    });
    FillWarehouseCombo(cmbMagazyn, Warehouses, own);
}

void TDokumentWZForm::LoadDocument(int Id)
{
    TWarehouseDocumentForm::LoadDocument(Id);
    actZO->setVisible(false);
    actZO->setEnabled(false);
    actImportXML->setEnabled(Id < 1);
    loadDictionaries();
    ZezPzId = 0;
    kel::db::Connection& c = *Connection();
    if (!IsNew || Id > 0) {
        const int subtype = IssueSubtypeOf(c, Id);
        if (subtype == istZEZ)
            ZezPzId = IssueReturnReceipt(c, Id);
    }
    if (IsNew && Id == 0) {
        const int subtype = Params.value(0).isValid() ? Params.value(0).toInt() : 0;
        QVariantMap values = NewHeaderValues(QStringLiteral("X_MAGAZYN"), 1);
        values.insert(QStringLiteral("b_wze_grupuj_kartony"), 0);
        values.insert(QStringLiteral("TYP_WYDANIA"), subtype);
        if (Params.value(2).toInt() > 0)
            values.insert(QStringLiteral("X_FIRMA"), Params.value(2).toInt());
        ZezPzId = Params.value(3).toInt();
        DocumentId = InsertNewHeader(values);
    }
    OpenHeader();
    TypWydania = QDokument->field(QStringLiteral("TYP_WYDANIA")).asInteger();
    Subtype = TypWydania;
    const int warehouse = QDokument->field(QStringLiteral("X_MAGAZYN")).asInteger();
    ModifyAllowed = ModifyAllowedIn({warehouse});
    loadWarehouses();

    Printed = QDokument->field(QStringLiteral("B_PRINTED")).asBoolean();
    {
        // A new internal issue has no customer, whatever was passed.
        Query::SilentChanges silent(*QDokument);
        if (IsNew && TypWydania == istWW && !QDokument->field(QStringLiteral("X_FIRMA")).isNull()) {
            QDokument->setValue(QStringLiteral("X_FIRMA"), QVariant());
            QDokument->post();
        }
    }
    // The customer's defaults (transport remarks of a new issue) follow it.
    SetCustomer(QDokument->field(QStringLiteral("X_FIRMA")).asInteger());
    QTowary->setParam(QStringLiteral("WZ_ID"), DocumentId);
    QTowary->open();
    if (IsNew && warehouse > 0 && cmbMagazyn->findData(warehouse) < 0) {
        Query::SilentChanges silent(*QDokument);
        QDokument->setValue(QStringLiteral("X_MAGAZYN"), QVariant());
        QDokument->post();
    }
    if (!IsNew && IssueIsLeaseLinked(c, DocumentId)) {
        QDokument->setLive(false);
        QTowary->setLive(false);
    }
    if (!IsNew) {
        NumberText = QDokument->field(QStringLiteral("NR")).asString();
        const QString order = IssueInternalOrderCaption(c, DocumentId);
        actZO->setText(order);
        actZO->setEnabled(!order.isEmpty());
        actZO->setVisible(!order.isEmpty());
    }
    actEksportXML->setVisible(false);
    actEksportXML->setEnabled(false);
    LoadPrintAndScannerOptions(true);
    applyLayout();
    UpdateHeaderView();
    UpdateLinesView();
    UpdateCaption();
    updateInvoiceActions();
}

void TDokumentWZForm::applyLayout()
{
    const int t = TypWydania;
    const bool wze = t == istWZE;
    if (wze && tabUwagi->indexOf(memUwagiTransport) < 0)
        tabUwagi->insertTab(1, memUwagiTransport, QStringLiteral("Uwagi transportowe"));
    actKartony->setVisible(wze && !ViewMode);
    chkGrupujKartony->setVisible(wze);
    auto show = [this](const QString& Caption, bool On) {
        const int col = LinesModel->ColumnOf(Caption);
        if (col >= 0)
            GridPozycje->setColumnHidden(col, !On);
    };
    for (const QString& col : kCartonColumns)
        show(col, wze);
    for (const QString& col : kValueColumns)
        show(col, t == istWZW);
    lblRabat->setVisible(t == istWZW);
    cmbRabat->setVisible(t == istWZW);
    show(QStringLiteral("Rozchód"), t == istWW);
    // Like every plain button of the document, hidden while it is only shown.
    btnKontrahent->setVisible(t == istWW && !ViewMode);
    btnTypRozchodu->setVisible(t == istWW && !ViewMode);
    show(QStringLiteral("PCB"), t == istWZD);
    show(QStringLiteral("Kartonów"), t == istWZD || wze);
    m_deliveryPanel->setVisible(t == istWZD);
    show(QStringLiteral("Ceny zakupu"), HasRight(CurrentUserId, Right::ViewSalesCosts, false));
    if (wze)
        applyCartonMode();
    applyCustomerChoice();
    updateSerialColumn();
}

void TDokumentWZForm::applyCartonMode()
{
    if (TypWydania != istWZE)
        return;
    const bool summed = QDokument->isOpen() && QDokument->field(QStringLiteral("b_wze_grupuj_kartony")).asInteger() == 1;
    auto show = [this](const QString& Caption, bool On) {
        const int col = LinesModel->ColumnOf(Caption);
        if (col >= 0)
            GridPozycje->setColumnHidden(col, !On);
    };
    show(QStringLiteral("Kartonów"), summed);
    show(QStringLiteral("Waga brutto sumaryczna"), summed);
    show(QStringLiteral("Karton nr"), !summed);
}

void TDokumentWZForm::applyCustomerChoice()
{
    if (TypWydania != istWW) {
        lblKontrahent->setVisible(true);
        edtKontrahent->setVisible(true);
        btnWybierzOdbiorce->setVisible(!ViewMode);
        return;
    }
    if (!btnKontrahent->isChecked() && ReadSettingBool(QStringLiteral("FIRMARW"), false)) {
        const QSignalBlocker block(btnKontrahent);
        btnKontrahent->setChecked(true);
    }
    const bool on = btnKontrahent->isChecked();
    lblKontrahent->setVisible(on);
    edtKontrahent->setVisible(on);
    btnWybierzOdbiorce->setVisible(on && !ViewMode);
}

void TDokumentWZForm::UpdateCaption()
{
    m_invoiceText = QDokument->isOpen() ? QDokument->field(QStringLiteral("FAKTURA")).asString() : QString();
    const QString prefix = DocumentPrefix(IssueSubtypeName(TypWydania));
    CaptionText = prefix + NumberText + m_invoiceText;
    setWindowTitle(CaptionText);
    SetCaptionStripText(prefix + NumberText);
    lblDokument->setText(QStringLiteral("WYDANIE TOWARU - ") + prefix.trimmed());
}

void TDokumentWZForm::updateInvoiceActions()
{
    const bool invoiced = QDokument->isOpen() && QDokument->field(QStringLiteral("DOFAKTURY")).asBoolean();
    const bool kindInvoiced = TypWydania == istWZ || TypWydania == istWZW || TypWydania == istWZD || TypWydania == istWZE;
    const bool allowed =
        !IsNew && HasRight(CurrentUserId, Right::CreateSalesDocuments, false) && !invoiced && kindInvoiced;
    for (QAction* a : {actFakturaDoWZ, actFakturaDoWZPoNazwie, actFakturaDoWZPoWartosciCechy})
        a->setEnabled(allowed);
    btnFaktura->setVisible(allowed);
}

void TDokumentWZForm::UpdateHeaderView()
{
    if (!QDokument->isOpen())
        return;
    m_filling = true;
    Query::SilentChanges silent(*QDokument);
    const auto f = [this](const char* Name) { return QDokument->field(QString::fromLatin1(Name)); };
    ShowCommonHeader();
    edtPalet->setValue(f("PALET").asInteger());
    edtNrPojazdu->setText(f("NRPOJAZDU").asString());
    edtZamowienie->setText(f("NRZAMOWIENIA").asString());
    edtDataDostawy->setDate(f("DATADOSTAWY").isNull() ? edtDataDostawy->minimumDate() : f("DATADOSTAWY").asDate());
    if (memUwagiTransport->toPlainText() != f("UWAGI_TRANSPORT").asString())
        memUwagiTransport->setPlainText(f("UWAGI_TRANSPORT").asString());
    {
        const QSignalBlocker b1(cmbMagazyn), b2(cmbRabat), b3(chkGrupujKartony);
        cmbMagazyn->setCurrentIndex(cmbMagazyn->findData(f("X_MAGAZYN").asInteger()));
        cmbRabat->setCurrentIndex(qMax(0, cmbRabat->findData(f("X_RABAT").asInteger())));
        chkGrupujKartony->setChecked(f("b_wze_grupuj_kartony").asInteger() == 1);
    }
    const Decimal value = TypWydania == istWZW ? f("WARTOSCWZ").asDecimal() : f("WARTOSCMAG").asDecimal();
    lblWartosc->setText(QStringLiteral("Wartość: ") + value.toString(2).replace(QLatin1Char('.'), QLatin1Char(',')));
    QString name;
    if (CustomerId > 0)
        RunStep([&] {
            name = CustomerName(*Connection(), CustomerId);
        });
    edtKontrahent->setText(name);
    m_filling = false;
    updateBackground();
}

void TDokumentWZForm::UpdateLinesView()
{
    ReloadLinesModel();
    updateSerialColumn();
    updateWarehouseEditable();
}

void TDokumentWZForm::updateSerialColumn()
{
    bool serial = false;
    for (int r = 0; r < LinesModel->rowCount(); ++r)
        serial = serial || LinesModel->Value(r, QStringLiteral("NUMERY")).toString() == QLatin1String("N");
    const int col = LinesModel->ColumnOf(QStringLiteral("Numery seryjne"));
    GridPozycje->setColumnHidden(col, !serial);
}

void TDokumentWZForm::updateBackground()
{
    const bool invoiced = QDokument->field(QStringLiteral("DOFAKTURY")).asBoolean();
    m_background = (!IsNew && !invoiced && TypWydania != istWW && TypWydania != istZEZ)
                       ? QDokument->field(QStringLiteral("ZWROT")).asInteger()
                       : -1;
    // Returned goods tint the grid: none, part and all of the issue came back.
    static const QColor tints[] = {QColor(Qt::white), QColor(255, 248, 220), QColor(255, 228, 196)};
    QPalette p = GridPozycje->palette();
    p.setColor(QPalette::Base, m_background >= 0 && m_background < 3 ? tints[m_background] : QColor(Qt::white));
    GridPozycje->setPalette(p);
}

void TDokumentWZForm::updateWarehouseEditable()
{
    cmbMagazyn->setEnabled(!ViewMode && LineCount() == 0);
}

int TDokumentWZForm::CurrentWarehouseId() const
{
    return QDokument->isOpen() ? QDokument->field(QStringLiteral("X_MAGAZYN")).asInteger() : 0;
}

// ---------------------------------------------------------------- the base's slots

void TDokumentWZForm::SetModified(bool Value)
{
    TWarehouseDocumentForm::SetModified(Value);
    if (LinesModel)
        updateWarehouseEditable();
}

void TDokumentWZForm::ApplyCustomerDefaults()
{
    TWarehouseDocumentForm::ApplyCustomerDefaults();
    if (!IsNew || CustomerId == 0 || !QDokument->isOpen())
        return;
    QVariant transport;
    if (!RunStep([&] {
            transport = CustomerTransportNotes(*Connection(), CustomerId);
        }))
        return;
    QDokument->setValue(QStringLiteral("UWAGI_TRANSPORT"), transport);
    PostHeader();
}

void TDokumentWZForm::EditModeEntered()
{
    // The base shows every button and action; the subtype's layout decides again.
    applyLayout();
    actKartony->setVisible(TypWydania == istWZE);
    updateWarehouseEditable();
    if (LineCount() > 0) {
        GridPozycje->setFocus();
        GridPozycje->setCurrentIndex(LinesModel->index(0, LinesModel->ColumnOf(QStringLiteral("Ilość"))));
    }
}

void TDokumentWZForm::FormShow()
{
    TWarehouseDocumentForm::FormShow();
    if (QDokument->isOpen())
        edtKontrahent->setToolTip(QDokument->field(QStringLiteral("NABYWCA_OPIS")).asString());
    tabUwagi->setCurrentIndex(0);
    auto* invoiceMenu = new QMenu(btnFaktura);
    invoiceMenu->addAction(actFakturaDoWZPoNazwie);
    invoiceMenu->addAction(actFakturaDoWZPoWartosciCechy);
    btnFaktura->setMenu(invoiceMenu);
    btnFaktura->setPopupMode(QToolButton::MenuButtonPopup);
    applyLayout();
}

void TDokumentWZForm::closeEvent(QCloseEvent* Event)
{
    TWarehouseDocumentForm::closeEvent(Event);
    if (Event->isAccepted())
        WriteSettingBool(QStringLiteral("CZYTKOD"), actCzytnikKodow->isChecked());
}

bool TDokumentWZForm::eventFilter(QObject* Watched, QEvent* Event)
{
    QString typed;
    if (IsCustomerTypeAhead(Watched, Event, typed)) {
        actWybierzOdbiorceExecute(typed);
        return true;
    }
    // Delete alone or with Ctrl never removes a line; the delete action does.
    if (IsSwallowedDeleteKey(Watched, GridPozycje, Event))
        return true;
    return TWarehouseDocumentForm::eventFilter(Watched, Event);
}

// ---------------------------------------------------------------- lines

QString TDokumentWZForm::QuantityRefusal(const Decimal& Value, bool Inserting)
{
    TIssueQuantityInput in;
    in.DeliveryChoice = MirtValues.ZKART;
    in.NegativeStock = MirtValues.B_BRAKIMAGAZYNOWE;
    in.ReturnPzId = ZezPzId;
    in.Inserting = Inserting;
    in.LineId = Inserting ? 0 : QTowary->field(QStringLiteral("ID")).asInteger();
    in.SourceKind = QTowary->field(QStringLiteral("KOSZT_TYPDOKUMENTU")).asInteger();
    in.SourceLineId = QTowary->field(QStringLiteral("KOSZT_IDDOKUMENTU")).asInteger();
    in.WarehouseId = CurrentWarehouseId();
    in.GoodsId = QTowary->field(QStringLiteral("X_TOWAR")).asInteger();
    in.Value = Value;
    if (!Inserting) {
        const QVariant stored = LinesModel->Value(QTowary->recNo(), QStringLiteral("ILOSC"));
        in.Current = DecimalOf(stored);
    }
    QString refusal;
    // A failing lookup refuses the value rather than letting it through.
    DbError error{QString()};
    if (!kel::db::RunUnderSavepoint(*Connection(), [&] { refusal = IssueQuantityRefusal(*Connection(), in); }, &error))
        return error.message();
    return refusal;
}

bool TDokumentWZForm::WriteLineValue(int Row, const QString& Field, const QVariant& Value)
{
    if (ViewMode || !PosLine(Row))
        return false;
    const QString field = Field.toUpper();
    QVariant value = Value;
    const bool numeric = field == QLatin1String("ILOSC") || field == QLatin1String("PCB") ||
                         field == QLatin1String("CENANETTO") || field == QLatin1String("WAGANETTO") ||
                         field == QLatin1String("WZE_WAGA_BRUTTO") || field == QLatin1String("KARTONOW") ||
                         field == QLatin1String("NRKARTONU");
    if (numeric) {
        const auto typed = TypedNumber(Value);
        if (!typed)
            return false;
        value = *typed ? QVariant::fromValue(**typed) : QVariant();
    }
    if (field == QLatin1String("ILOSC") && !LoadingWorkDocument) {
        const QString refusal = QuantityRefusal(DecimalOf(value), false);
        if (!refusal.isEmpty()) {
            ShowError(refusal, this, kKel);
            return false;
        }
    }
    return WriteCurrentLine([&] {
        QTowary->setValue(Field, value.metaType() == QMetaType::fromType<Decimal>() ? QVariant(value.value<Decimal>().toString())
                                                                                       : value);
        if (field == QLatin1String("PCB") && TypWydania != istWZE) {
            const Decimal qty = QTowary->field(QStringLiteral("ILOSC")).asDecimal();
            const Decimal pcb = DecimalOf(value);
            if (!QTowary->field(QStringLiteral("ILOSC")).isNull() && pcb != Decimal())
                QTowary->setValue(QStringLiteral("KARTONOW"), IssueCartonCount(qty, pcb));
        }
    });
}

void TDokumentWZForm::actDodajTowarExecute()
{
    const int warehouse = WarehouseForNewLine(cmbMagazyn);
    if (warehouse <= 0)
        return;
    QVariantMap values;
    values.insert(QStringLiteral("WzId"), DocumentId);
    values.insert(QStringLiteral("WarehouseId"), warehouse);
    values.insert(QStringLiteral("CustomerId"), CustomerId);
    values.insert(QStringLiteral("Date"), QDokument->field(QStringLiteral("DATA")).asDateTime());
    values.insert(QStringLiteral("WithValues"), TypWydania == istWZW);
    values.insert(QStringLiteral("ReturnPzId"), ZezPzId);
    const int row = GridPozycje->currentIndex().row();
    values.insert(QStringLiteral("GoodsId"), row >= 0 ? LinesModel->Value(row, QStringLiteral("X_TOWAR")) : QVariant(0));
    std::unique_ptr<TBaseForm> picker(ShowSelectTowarDoWydaniaForm(this, Connection(), QTowary, values, nullptr, 0));
    const bool added = picker && picker->property("LinesAdded").toBool();
    picker.reset();
    if (added)
        LinesRewritten(RenumberIssueLines);
    else
        UpdateLinesView();
}

void TDokumentWZForm::actEdytujTowarExecute()
{
    if (!PosCurrentLine())
        return;
    PostHeader();
    const int lineId = QTowary->field(QStringLiteral("ID")).asInteger();
    const int goods = QTowary->field(QStringLiteral("X_TOWAR")).asInteger();
    QString lotText;
    Decimal stock;
    if (!RunStep([&] {
            const auto [kind, source] = LineCostSource(*Connection(), 11, lineId);
            DescribeCostLotSource(kind, source, Connection(), lotText);
            stock = DecimalOf(GoodsStockIn(*Connection(), CurrentWarehouseId(), goods));
        }))
        return;
    TEditTowarDoWZPozycjaForm editor(this, Connection());
    editor.setWindowTitle(QStringLiteral("Pozycja wydania towaru"));
    editor.ShowPrices = TypWydania == istWZW;
    editor.LotText = lotText;
    editor.LotQuantity = QTowary->field(QStringLiteral("ILOSC")).asDecimal() + stock;
    if (!RunLineEditor(editor))
        return;
    FinishLineEdit();
}

void TDokumentWZForm::actUsunTowarExecute()
{
    if (!PosCurrentLine())
        return;
    const int lineId = QTowary->field(QStringLiteral("ID")).asInteger();
    if (!CanDeleteWZLine(this, lineId))
        return;
    const TWaitCursor wait;
    RunStep([&] {
        DeleteIssueLine(*Connection(), lineId);
    });
    LinesRewritten(RenumberIssueLines);
}

QList<int> TDokumentWZForm::selectedLineIds() const
{
    QList<int> ids;
    for (const QModelIndex& i : GridPozycje->selectionModel()->selectedRows())
        ids << LinesModel->Value(i.row(), QStringLiteral("ID")).toInt();
    if (ids.isEmpty() && GridPozycje->currentIndex().isValid())
        ids << LinesModel->Value(GridPozycje->currentIndex().row(), QStringLiteral("ID")).toInt();
    return ids;
}

void TDokumentWZForm::actZmienTrescExecute()
{
    const int row = GridPozycje->currentIndex().row();
    if (ViewMode || LineCount() == 0 || row < 0)
        return;
    TEditTrescSymbolForm dialog(this, Connection());
    dialog.SetTexts(LinesModel->Value(row, QStringLiteral("TRESC")).toString(),
                    LinesModel->Value(row, QStringLiteral("TRESCSYMBOL")).toString());
    if (dialog.ShowModal() != mrOk)
        return;
    const QList<int> ids = selectedLineIds();
    RunStep([&] { SetIssuePrintedTexts(*Connection(), ids, dialog.Text(), dialog.Symbol()); });
    ReloadLines(QTowary);
    SetModified(true);
}

void TDokumentWZForm::actKartonyExecute()
{
    bool changed = false;
    if (!ViewMode) {
        PostHeader();
        if (!RunStep([&] { changed = RefreshIssueCartons(*Connection(), DocumentId); }))
            return;
        if (changed)
            SetModified(true);
    }
    ShowListWZ_KartonForm(this, DocumentId, Connection(), ViewMode, QDokument->field(QStringLiteral("NR")).asString());
    ReloadLines(QTowary);
}

void TDokumentWZForm::actKosztExecute()
{
    const int row = GridPozycje->currentIndex().row();
    if (LineCount() == 0 || row < 0)
        return;
    ShowListKosztForm(this, QDokument->field(QStringLiteral("NUMER")).asString(),
                      LinesModel->Value(row, QStringLiteral("ID")).toInt(), 11);
}

void TDokumentWZForm::actPozycjaSprzedazyExecute()
{
    const int row = GridPozycje->currentIndex().row();
    if (ViewMode || LineCount() == 0 || row < 0)
        return;
    const QString symbol = LinesModel->Value(row, QStringLiteral("SYMBOL")).toString();
    const QString text = QStringLiteral("%1. %2%3; %4 %5")
                             .arg(LinesModel->Value(row, QStringLiteral("LP")).toInt())
                             .arg(LinesModel->Value(row, QStringLiteral("TOWAR")).toString(),
                                  symbol.trimmed().isEmpty() ? QString() : QStringLiteral(" [") + symbol + QLatin1Char(']'),
                                  LinesModel->Value(row, QStringLiteral("ZAKUP")).toString(),
                                  LinesModel->Value(row, QStringLiteral("JEDNOSTKAMIARY")).toString());
    if (ShowEditPozycjaSprzedazyForm(this, DocumentId, windowTitle(), Connection(),
                                     LinesModel->Value(row, QStringLiteral("X_TOWAR")).toInt(), text,
                                     LinesModel->Value(row, QStringLiteral("ID")).toInt())) {
        SetModified(true);
        ReloadLines(QTowary);
    }
}

void TDokumentWZForm::actDokumentExecute()
{
    const Decimal value = QDokument->field(QStringLiteral("WARTOSCMAG")).asDecimal();
    if (ShowListWZXDocsForm(DocumentId, value, Connection(), this)) {
        RefreshRelatedDocuments();
        SetModified(true);
    }
}

void TDokumentWZForm::actWybierzOdbiorceExecute(const QString& FilterText)
{
    if (ViewMode)
        return;
    int id = CustomerId;
    if (ShowSelectKontrahentForm(id, this, FilterText, 0) && id != CustomerId)
        SetCustomer(id);
}

void TDokumentWZForm::OpenSerialNumbers(int Row)
{
    if (Row < 0 || LinesModel->Value(Row, QStringLiteral("NUMERY")).toString() == QLatin1String("-"))
        return;
    const int lineId = LinesModel->Value(Row, QStringLiteral("ID")).toInt();
    int sourceKind = 0;
    int sourceLine = 0;
    if (!LineSource(lineId, sourceKind, sourceLine))
        return;
    const int pieces = int(DecimalOf(LinesModel->Value(Row, QStringLiteral("ILOSC"))).toLongLong());
    ShowDocumentSerials(lineId, LinesModel->Value(Row, QStringLiteral("X_TOWAR")).toInt(), pieces, sourceKind, sourceLine,
                        CurrentWarehouseId());
}

void TDokumentWZForm::ShowBuyerText()
{
    EditCounterpartyText(QStringLiteral("Dane kontrahenta"), QStringLiteral("Kontrahent:"), QStringLiteral("NABYWCA_OPIS"));
}

void TDokumentWZForm::ShowSellerText()
{
    // On an issue the seller is this company.
    EditOwnCompanyText(QStringLiteral("Dane sprzedawcy"), QStringLiteral("Sprzedawca:"), QStringLiteral("SPRZEDAWCA_OPIS"));
}

// ---------------------------------------------------------------- save and print

bool TDokumentWZForm::BeforeSave()
{
    PostActiveEditor();
    kel::db::Connection& c = *Connection();
    const int warehouse = CurrentWarehouseId();
    if (!SaveAllowedIn({warehouse}))
        return false;
    const bool wasModified = Modified;
    const bool wasNew = IsNew;
    if (QTowary->state() == Query::State::Edit || QTowary->state() == Query::State::Insert)
        QTowary->post();
    if (IssueLinesWithoutQuantity(c, DocumentId) > 0) {
        ShowInfo(QStringLiteral("Wydawana ilość towaru musi być większa od 0."), this, kKel);
        return false;
    }
    if (TypWydania == istWZE && QDokument->field(QStringLiteral("b_wze_grupuj_kartony")).asInteger() == 0 &&
        IssueLinesWithoutCarton(c, DocumentId) > 0) {
        ShowInfo(QStringLiteral("Muszą być podane numery kartonów (paczek) dla wszystkich pozycji."), this, kKel);
        return false;
    }
    if (!CheckDocumentDates(c, 11, DocumentId, QDokument->field(QStringLiteral("DATA")).asDateTime(), this))
        return false;
    if (TypWydania != istWW && QDokument->field(QStringLiteral("X_FIRMA")).asInteger() <= 0) {
        ShowInfo(QStringLiteral("Nie wybrano kontrahenta"), this, kKel);
        return false;
    }
    if (!ConfirmStockShortageWZ(this, c, DocumentId, warehouse))
        return false;
    if (wasModified) {
        // An issue the user changed no longer counts as made by the program.
        ClearIssueAutoMark(c, DocumentId);
    }
    if (!TWarehouseDocumentForm::BeforeSave())
        return false;
    WriteAuditOnce(wasNew, wasModified);
    if (QDokument->state() == Query::State::Edit || QDokument->state() == Query::State::Insert)
        QDokument->post();
    if (TypWydania == istWZE)
        RefreshIssueCartons(c, DocumentId);
    return true;
}

void TDokumentWZForm::DocumentSaved()
{
    UpdateCaption();
    updateInvoiceActions();
}

void TDokumentWZForm::actDrukujWZExecute()
{
    SaveAndPrint([this] { printIssue(); });
}

void TDokumentWZForm::printIssue()
{
    const int kind = IssuePrintKind(TypWydania);
    const bool grouped = QDokument->field(QStringLiteral("b_wze_grupuj_kartony")).asInteger() == 1;
    m_transport->setEnabled(TypWydania == istWZE);
    if (TypWydania != istWZE)
        m_transport->setChecked(false);
    PrintDocument(kel::reports::GetWZTemplate(kind, grouped), QStringLiteral("WZ"), [&](TMirtReports& Reports) {
        int result = kel::reports::PrintWZ(Reports, DocumentId, *Connection(), ProfileId, m_barcode->isChecked(), -1,
                                           m_logo->isChecked(), kind, m_copies->value());
        if (TypWydania == istWZE && m_transport->isChecked())
            result = kel::reports::PrintWZ(Reports, DocumentId, *Connection(), ProfileId, m_barcode->isChecked(), -1,
                                           m_logo->isChecked(), IssueTransportPrintKind, m_copies->value());
        return result;
    });
}
