#include "documents/warehouse/DokumentPZ.h"

#include "documents/base/DocumentUtils.h"
#include "documents/base/MirtDocuments.h"
#include "documents/lines/ItemEditors.h"
#include "documents/stock/CostLots.h"
#include "documents/stock/DocumentDateChecks.h"
#include "documents/warehouse/IssueLines.h"
#include "documents/warehouse/ReceiptLines.h"
#include "documents/warehouse/WarehouseQueries.h"

#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "ui/MirtGridLayout.h"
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
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

using kel::Decimal;
using kel::db::DbError;
using kel::db::Query;
using namespace kel::warehouse;

TDokumentPZForm::TDokumentPZForm(const TDocumentWindowInputs& In)
    : TWarehouseDocumentForm(In.Owner, In.Connection, In.Modal)
{
    SetUpKind(In, QStringLiteral("TDokumentPZForm"), 10, QStringLiteral("PZ"),
              ReceiptHeaderSql());
    WorkDocumentHeaderColumns = {QStringLiteral("DATA"),     QStringLiteral("X_FIRMA"),   QStringLiteral("X_MAGAZYN"),
                                 QStringLiteral("ODEBRAL"),  QStringLiteral("UWAGI"),     QStringLiteral("X_WALUTA"),
                                 QStringLiteral("KURSWALUTY")};
    WorkDocumentLineColumns = {QStringLiteral("X_TOWAR"),   QStringLiteral("ILOSC"), QStringLiteral("X_JEDNOSTKAMIARY"),
                               QStringLiteral("CENANETTO"), QStringLiteral("CLO"),   QStringLiteral("DATA_WAZNOSCI")};
    CreateLinesQuery(ReceiptLinesSql(), QStringLiteral("PZ_X_TOWAR"));
    // Posted by code (the picker, the editor): the limits of the quantity
    // apply there too, as an error that keeps the row out.
    QTowary->beforePost = [this](Query& Q) {
        if (LoadingWorkDocument || !Q.hasField(QStringLiteral("ILOSC")) || Q.state() == Query::State::Insert)
            return;
        const QString refusal = ValueRefusal(QStringLiteral("ILOSC"), Q.field(QStringLiteral("ILOSC")).asDecimal());
        if (!refusal.isEmpty())
            throw DbError(refusal, QString(), QString());
    };
    buildControls();
    buildActions();
    buildColumns();
}

// ---------------------------------------------------------------- building

void TDokumentPZForm::buildControls()
{
    auto* main = static_cast<QVBoxLayout*>(MainPanel->layout());
    QWidget* top = nullptr;
    auto* grid = AddHeaderPanel(QStringLiteral("PRZYJĘCIE TOWARU"), top);
    lblKontrahent = new QLabel(QStringLiteral("Kontrahent:"), top);
    MakeCustomerField(top);
    btnWybierzDostawce = MakeButton(top, QStringLiteral("btnWybierzDostawce"), QStringLiteral("Kontrahent\n[K]"));
    btnNowyKontrahent = MakeButton(top, QStringLiteral("btnNowyKontrahent"), QStringLiteral("Nowy"));
    btnNowyKontrahent->setToolTip(QStringLiteral("Nowy kontrahent"));
    auto* lblMagazyn = new QLabel(QStringLiteral("Na magazyn:"), top);
    cmbMagazyn = MakeWarehouseCombo(top, QStringLiteral("cmbMagazyn"));
    auto* lblData = new QLabel(QStringLiteral("Data:"), top);
    MakeDateEdit(top);
    auto* lblOdebral = new QLabel(QStringLiteral("Odebrał:"), top);
    MakeReceivedByEdit(top);
    lblWaluta = new QLabel(QStringLiteral("Przyjęto wg waluty:"), top);
    cmbWaluta = new QComboBox(top);
    cmbWaluta->setObjectName(QStringLiteral("cmbWaluta"));
    lblKurs = new QLabel(QStringLiteral("Kurs:"), top);
    edtKurs = new QLineEdit(top);
    edtKurs->setObjectName(QStringLiteral("edtKurs"));
    edtKurs->setMaximumWidth(110);
    MakeIssuedByLabel(top);

    grid->addWidget(lblKontrahent, 0, 0);
    grid->addWidget(edtKontrahent, 0, 1, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnWybierzDostawce);
    buttons->addWidget(btnNowyKontrahent);
    grid->addLayout(buttons, 0, 4, 2, 1);
    grid->addWidget(lblMagazyn, 1, 0);
    grid->addWidget(cmbMagazyn, 1, 1);
    grid->addWidget(lblData, 1, 2);
    grid->addWidget(edtData, 1, 3);
    grid->addWidget(lblOdebral, 2, 0);
    grid->addWidget(edtOdebral, 2, 1);
    grid->addWidget(lblWaluta, 2, 2);
    grid->addWidget(cmbWaluta, 2, 3);
    grid->addWidget(lblWystawil, 3, 0, 1, 2);
    grid->addWidget(lblKurs, 3, 2);
    grid->addWidget(edtKurs, 3, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    main->addWidget(top);

    CreateLinesGrid(QAbstractItemView::ExtendedSelection);
    LinesModel->Writer = [this](int Row, const QString& Field, const QVariant& Value) {
        return WriteLineValue(Row, Field, Value);
    };
    LinesModel->Editing = [this] { return !ViewMode && QTowary->isLive(); };

    lblWartosc = new QLabel(MainPanel);
    lblWartosc->setObjectName(QStringLiteral("lblWartosc"));
    lblWartosc->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    main->addWidget(lblWartosc);

    main->addWidget(new QLabel(QStringLiteral("Uwagi:"), MainPanel));
    memUwagi = new QPlainTextEdit(MainPanel);
    memUwagi->setObjectName(QStringLiteral("memUwagi"));
    memUwagi->setMaximumHeight(80);
    main->addWidget(memUwagi);

    BuildPrintPanel();

    BindCommonHeader();
    connect(cmbMagazyn, &QComboBox::currentIndexChanged, this,
            [this](int) { setHeaderValue(QStringLiteral("X_MAGAZYN"), cmbMagazyn->currentData()); });
    connect(cmbWaluta, &QComboBox::currentIndexChanged, this,
            [this](int) { setHeaderValue(QStringLiteral("X_WALUTA"), cmbWaluta->currentData()); });
    connect(edtKurs, &QLineEdit::editingFinished, this, [this] {
        if (m_filling || ViewMode)
            return;
        const QString text = edtKurs->text().trimmed();
        const auto rate = Decimal::parseUserText(text);
        if (!text.isEmpty() && !rate) {
            ShowError(QStringLiteral("„%1” nie jest poprawną liczbą.").arg(text), this, kKel);
            return;
        }
        const QVariant value = rate ? QVariant(rate->toString()) : QVariant();
        if (DecimalOf(QDokument->field(QStringLiteral("KURSWALUTY")).value()) == DecimalOf(value) &&
            QDokument->field(QStringLiteral("KURSWALUTY")).isNull() == value.isNull())
            return;
        setHeaderValue(QStringLiteral("KURSWALUTY"), value);
        // The lines show their values at the new rate.
        if (!m_headerReading && PostHeader())
            ReloadLines(QTowary);
    });
    OnLineDoubleClick([this] { actRozchodExecute(); });
}

void TDokumentPZForm::buildActions()
{
    auto make = [this](const QString& Name, const QString& Text, int Tag) { return MakeAction(Name, Text, Tag); };
    actWybierzDostawce = make(QStringLiteral("actWybierzDostawce"), QStringLiteral("Kontrahent"), 0);
    actWybierzDostawce->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    actDodajTowar = make(QStringLiteral("actDodajTowar"), QStringLiteral("Dodaj pozycję"), 0);
    actDodajTowar->setShortcut(QKeySequence(Qt::Key_Insert));
    actEdytujTowar = make(QStringLiteral("actEdytujTowar"), QStringLiteral("Zmień pozycję"), 0);
    actUsunTowar = make(QStringLiteral("actUsunTowar"), QStringLiteral("Usuń pozycję"), 0);
    actUsunTowar->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Delete));
    actRozchod = make(QStringLiteral("actRozchod"), QStringLiteral("Rozchód"), 1);
    actDokument = make(QStringLiteral("actDokument"), QStringLiteral("Powiązane dokumenty"), 1);
    actImportXML = make(QStringLiteral("actImportXML"), QStringLiteral("Importuj dokument"), 0);
    actCzytnikKodow = make(QStringLiteral("actCzytnikKodow"), QStringLiteral("Korzystaj z czytnika kodów kreskowych"), 0);
    actCzytnikKodow->setShortcut(QKeySequence(Qt::Key_F2));
    actCzytnikKodow->setCheckable(true);
    actExportGrid = make(QStringLiteral("actExportGrid"), QStringLiteral("Eksport do XLS"), 0);
    actPrintGrid = make(QStringLiteral("actPrintGrid"), QStringLiteral("Drukuj listę"), 0);
    actResetGrid = make(QStringLiteral("actResetGrid"), QStringLiteral("Przywróć domyślny układ"), 0);
    // On a receipt the buyer is this company, the seller the supplier.
    actFirmaWdrazajacaEdit->setText(QStringLiteral("Zmień treść pola 'Nabywca' do wydruku"));
    actKontrahentEdit->setText(QStringLiteral("Zmień treść pola 'Sprzedawca' do wydruku"));

    PasekPZ = AddToolBar(QStringLiteral("Przyjęcie"), QStringLiteral("PasekPZ"),
                         {actDodajTowar, actEdytujTowar, actUsunTowar, actRozchod});
    AddDocumentMenu(PasekPZ, {actImportXML, actFirmaWdrazajacaEdit, actKontrahentEdit, actExportGrid, actPrintGrid, actResetGrid});
    PasekPZ->addAction(actDokument);
    PasekPZ->addAction(actCzytnikKodow);
    AddCollectorButton(PasekPZ);

    AddLineGridMenu(actDodajTowar, actEdytujTowar, actUsunTowar, actRozchod);

    connect(actWybierzDostawce, &QAction::triggered, this, [this] { actWybierzDostawceExecute(); });
    connect(btnWybierzDostawce, &QToolButton::clicked, this, [this] { actWybierzDostawceExecute(); });
    connect(btnNowyKontrahent, &QToolButton::clicked, this, [this] { NewSupplier(); });
    connect(actDodajTowar, &QAction::triggered, this, [this] { actDodajTowarExecute(); });
    connect(actEdytujTowar, &QAction::triggered, this, [this] { actEdytujTowarExecute(); });
    connect(actUsunTowar, &QAction::triggered, this, [this] { actUsunTowarExecute(); });
    connect(actRozchod, &QAction::triggered, this, [this] { actRozchodExecute(); });
    connect(actDokument, &QAction::triggered, this, [this] { actDokumentExecute(); });
    connect(actImportXML, &QAction::triggered, this, [this] {
        if (!PostHeader())
            return;
        if (RunDocumentLauncher(QStringLiteral("ShowImportWZForm")))
            LinesChanged();
    });
    connect(actCzytnikKodow, &QAction::toggled, this,
            [this](bool) { RunDocumentLauncher(QStringLiteral("ShowCzytnikKodowPZ"), false); });
    connect(btnWczytajZKolektora, &QToolButton::clicked, this, [this] {
        if (RunDocumentLauncher(QStringLiteral("ShowKolektorPZForm")))
            LinesChanged();
    });
    ConnectGridActions(actExportGrid, actPrintGrid, actResetGrid);
    disconnect(actKontrahentEdit, nullptr, this, nullptr);
    disconnect(actFirmaWdrazajacaEdit, nullptr, this, nullptr);
    connect(actFirmaWdrazajacaEdit, &QAction::triggered, this, [this] { ShowBuyerText(); });
    connect(actKontrahentEdit, &QAction::triggered, this, [this] { ShowSellerText(); });
    disconnect(actDrukuj, nullptr, this, nullptr);
    connect(actDrukuj, &QAction::triggered, this, [this] { actDrukujPZExecute(); });
}

void TDokumentPZForm::buildColumns()
{
    QVector<TLineColumn> c;
    auto add = [&c](const QString& Field, const QString& Caption, bool Editable, int Width, bool Numeric = false) {
        AddLineColumn(c, Field, Caption, Editable, Width, Numeric);
    };
    add(QStringLiteral("LP"), QStringLiteral("Lp."), false, 36, true);
    add(QStringLiteral("TOWAR"), QStringLiteral("Towar"), false, 230);
    add(QStringLiteral("SYMBOL"), QStringLiteral("Symbol"), false, 90);
    add(QStringLiteral("ILOSC"), QStringLiteral("Ilość"), true, 70, true);
    add(QStringLiteral("JEDNOSTKAMIARY"), QStringLiteral("J.m."), false, 40);
    add(QStringLiteral("CENANETTO"), QStringLiteral("Cena netto"), true, 80, true);
    add(QStringLiteral("WARTOSC"), QStringLiteral("Wartość"), false, 90, true);
    add(QStringLiteral("WALUTA"), QStringLiteral("Waluta"), false, 50);
    add(QStringLiteral("CLO"), QStringLiteral("Wartość cła"), true, 80, true);
    add(QStringLiteral("DATA_WAZNOSCI"), QStringLiteral("Data ważności"), true, 90);
    add(QStringLiteral("NUMERY"), QStringLiteral("Numery seryjne"), false, 60);
    add(QStringLiteral("GRUPA"), QStringLiteral("Grupa"), false, 100);
    ApplyLineColumns(c);
}

// ---------------------------------------------------------------- loading

void TDokumentPZForm::loadCurrencies()
{
    kel::db::IdNameList rows;
    RunStep([&] { rows = CurrencyChoices(*Connection()); });
    const QSignalBlocker block(cmbWaluta);
    cmbWaluta->clear();
    for (const auto& r : rows)
        cmbWaluta->addItem(r.second, r.first);
}

void TDokumentPZForm::loadWarehouses()
{
    const int own = QDokument->isOpen() ? QDokument->field(QStringLiteral("X_MAGAZYN")).asInteger() : 0;
    RunStep([&] {
        const auto rows = IssueWarehouses(*Connection(), IsNew, own, 0);
        Warehouses = QVector<QPair<int, QString>>(rows.cbegin(), rows.cend());
    });
    FillWarehouseCombo(cmbMagazyn, Warehouses, own);
}

void TDokumentPZForm::LoadDocument(int Id)
{
    TWarehouseDocumentForm::LoadDocument(Id);
    actImportXML->setEnabled(Id < 1);
    loadCurrencies();
    if (IsNew && Id == 0) {
        const int subtype = Params.value(0).isValid() ? Params.value(0).toInt() : rstPZ;
        QVariantMap values = NewHeaderValues(QStringLiteral("X_MAGAZYN"), 1);
        values.insert(QStringLiteral("X_WALUTA"), -1);
        values.insert(QStringLiteral("TYP_PRZYJECIA"), subtype);
        if (Params.value(2).toInt() > 0)
            values.insert(QStringLiteral("X_FIRMA"), Params.value(2).toInt());
        if (Params.value(3).toInt() > 0) {
            values.insert(QStringLiteral("X_WZ"), Params.value(3).toInt());
            ReturnedWzId = Params.value(3).toInt();
        }
        DocumentId = InsertNewHeader(values);
    }
    OpenHeader();
    TypPrzyjecia = QDokument->field(QStringLiteral("TYP_PRZYJECIA")).asInteger();
    Subtype = TypPrzyjecia;
    actCzytnikKodow->setEnabled(TypPrzyjecia == rstPZ);
    actCzytnikKodow->setVisible(TypPrzyjecia == rstPZ);
    const int warehouse = QDokument->field(QStringLiteral("X_MAGAZYN")).asInteger();
    ModifyAllowed = ModifyAllowedIn({warehouse});
    Printed = QDokument->field(QStringLiteral("B_PRINTED")).asBoolean();
    if (ReturnedWzId == 0)
        ReturnedWzId = QDokument->field(QStringLiteral("X_WZ")).asInteger();
    {
        // A new internal receipt has no supplier, whatever was passed.
        Query::SilentChanges silent(*QDokument);
        if (IsNew && TypPrzyjecia == rstPW && !QDokument->field(QStringLiteral("X_FIRMA")).isNull()) {
            QDokument->setValue(QStringLiteral("X_FIRMA"), QVariant());
            QDokument->post();
        }
    }
    SetCustomer(QDokument->field(QStringLiteral("X_FIRMA")).asInteger());
    QTowary->setParam(QStringLiteral("PZ_ID"), DocumentId);
    m_filling = true;
    QTowary->open();
    m_filling = false;
    loadWarehouses();
    if (IsNew && warehouse > 0 && cmbMagazyn->findData(warehouse) < 0) {
        Query::SilentChanges silent(*QDokument);
        QDokument->setValue(QStringLiteral("X_MAGAZYN"), QVariant());
        QDokument->post();
    }
    if (!IsNew)
        NumberText = QDokument->field(QStringLiteral("NR")).asString();
    LoadPrintAndScannerOptions(TypPrzyjecia == rstPZ);
    applyLayout();
    UpdateHeaderView();
    UpdateLinesView();
    UpdateCaption();
}

void TDokumentPZForm::applyLayout()
{
    const bool supplier = TypPrzyjecia != rstPW;
    lblKontrahent->setVisible(supplier);
    edtKontrahent->setVisible(supplier);
    btnWybierzDostawce->setVisible(supplier && !ViewMode);
    btnNowyKontrahent->setVisible(supplier && !ViewMode && IsNew);
    updateCurrency();
    updateSerialColumn();
}

void TDokumentPZForm::updateCurrency()
{
    const bool shown = CurrencyShown();
    lblWaluta->setVisible(shown);
    cmbWaluta->setVisible(shown);
    lblKurs->setVisible(shown);
    edtKurs->setVisible(shown);
}

bool TDokumentPZForm::CurrencyShown() const
{
    return QDokument->isOpen() && !QDokument->field(QStringLiteral("X_WALUTA")).isNull() &&
           QDokument->field(QStringLiteral("X_WALUTA")).asInteger() != -1;
}

void TDokumentPZForm::UpdateCaption()
{
    static const char* names[] = {"PZ", "PW", "ZZ"};
    const QString prefix = DocumentPrefix(TypPrzyjecia >= 0 && TypPrzyjecia <= 2 ? QString::fromLatin1(names[TypPrzyjecia])
                                                                                  : QStringLiteral("PZ"));
    CaptionText = prefix + NumberText;
    setWindowTitle(CaptionText);
    SetCaptionStripText(prefix + NumberText);
    lblDokument->setText(QStringLiteral("PRZYJĘCIE TOWARU - ") + prefix.trimmed());
}

void TDokumentPZForm::UpdateHeaderView()
{
    if (!QDokument->isOpen())
        return;
    m_filling = true;
    Query::SilentChanges silent(*QDokument);
    const auto f = [this](const char* Name) { return QDokument->field(QString::fromLatin1(Name)); };
    ShowCommonHeader();
    {
        const QSignalBlocker b1(cmbMagazyn), b2(cmbWaluta);
        cmbMagazyn->setCurrentIndex(cmbMagazyn->findData(f("X_MAGAZYN").asInteger()));
        cmbWaluta->setCurrentIndex(cmbWaluta->findData(f("X_WALUTA").asInteger()));
    }
    edtKurs->setText(f("KURSWALUTY").isNull() ? QString() : CommaText(f("KURSWALUTY").asDecimal(), 4));
    lblWartosc->setText(QStringLiteral("Wartość magazynowa: ") + CommaText(f("WARTOSCPZ").asDecimal(), 2));
    QString name;
    if (CustomerId > 0)
        RunStep([&] { name = CustomerName(*Connection(), CustomerId); });
    edtKontrahent->setText(name);
    updateCurrency();
    m_filling = false;
}

void TDokumentPZForm::UpdateLinesView()
{
    // The grid stays on the line it was on (the query keeps its row by key).
    const QModelIndex current = GridPozycje->currentIndex();
    ReloadLinesModel();
    if (LinesModel->rowCount() > 0) {
        const int row = QTowary->isOpen() && QTowary->recNo() >= 0 ? QTowary->recNo() : qMax(0, current.row());
        GridPozycje->setCurrentIndex(
            LinesModel->index(qMin(row, LinesModel->rowCount() - 1), current.isValid() ? current.column() : 1));
    }
    updateSerialColumn();
}

void TDokumentPZForm::updateSerialColumn()
{
    bool serial = false;
    for (int r = 0; r < LinesModel->rowCount() && !serial; ++r)
        serial = LinesModel->Value(r, QStringLiteral("B_NUMSER")).toBool();
    GridPozycje->setColumnHidden(LinesModel->ColumnOf(QStringLiteral("Numery seryjne")), !serial);
}

int TDokumentPZForm::CurrentWarehouseId() const
{
    return QDokument->isOpen() ? QDokument->field(QStringLiteral("X_MAGAZYN")).asInteger() : 0;
}

void TDokumentPZForm::setHeaderValue(const QString& Field, const QVariant& Value)
{
    if (SetHeaderValue(Field, Value) && Field == QLatin1String("X_WALUTA"))
        updateCurrency();
}

QString TDokumentPZForm::RelatedDocumentsSql() const
{
    return ReceiptRelatedDocumentsSql();
}

// ---------------------------------------------------------------- the base's slots

void TDokumentPZForm::SetModified(bool Value)
{
    TWarehouseDocumentForm::SetModified(Value);
    // A generated receipt that the user changes no longer counts as made by
    // the program; the header's next post writes it.
    if (Value && isVisible() && !IsNew && !ViewMode && QDokument->isOpen() && QDokument->isLive() &&
        QDokument->field(QStringLiteral("B_AUTO")).asBoolean()) {
        Query::SilentChanges silent(*QDokument);
        try {
            QDokument->setValue(QStringLiteral("B_AUTO"), false);
        } catch (const DbError&) {
            // A header that cannot be edited keeps its mark.
        }
    }
    if (LinesModel)
        cmbMagazyn->setEnabled(!ViewMode && LineCount() == 0);
}

void TDokumentPZForm::ApplyCustomerDefaults()
{
    // A supplier brings no defaults into a receipt: its row is only read again.
}

void TDokumentPZForm::EditModeEntered()
{
    applyLayout();
    cmbMagazyn->setEnabled(LineCount() == 0);
    if (LineCount() > 0) {
        GridPozycje->setFocus();
        GridPozycje->setCurrentIndex(LinesModel->index(0, LinesModel->ColumnOf(QStringLiteral("Ilość"))));
    }
}

void TDokumentPZForm::FormShow()
{
    TWarehouseDocumentForm::FormShow();
    btnNowyKontrahent->setVisible(IsNew && TypPrzyjecia != rstPW && !ViewMode);
    if (QDokument->isOpen())
        edtKontrahent->setToolTip(QDokument->field(QStringLiteral("SPRZEDAWCA_OPIS")).asString());
}

bool TDokumentPZForm::eventFilter(QObject* Watched, QEvent* Event)
{
    QString typed;
    if (IsCustomerTypeAhead(Watched, Event, typed)) {
        actWybierzDostawceExecute(typed);
        return true;
    }
    if (IsSwallowedDeleteKey(Watched, GridPozycje, Event))
        return true;
    return TWarehouseDocumentForm::eventFilter(Watched, Event);
}

// ---------------------------------------------------------------- lines

bool TDokumentPZForm::ReloadHeader()
{
    // The rate's own reaction stays off while the header is read again.
    m_headerReading = true;
    const bool ok = TWarehouseDocumentForm::ReloadHeader();
    m_headerReading = false;
    return ok;
}

bool TDokumentPZForm::LinesChanged()
{
    m_headerReading = true;
    const bool ok = LinesRewritten(RenumberReceiptLines);
    m_headerReading = false;
    return ok;
}

QString TDokumentPZForm::ValueRefusal(const QString& Field, const Decimal& Value)
{
    TReceiptValueInput in;
    in.Subtype = TypPrzyjecia;
    in.LineId = QTowary->field(QStringLiteral("ID")).asInteger();
    in.Value = Value;
    in.Quantity = Field.compare(QStringLiteral("ILOSC"), Qt::CaseInsensitive) == 0
                      ? Value
                      : DecimalOf(QTowary->field(QStringLiteral("ILOSC")).value());
    QString refusal;
    // A failing lookup refuses the value rather than letting it through.
    DbError error{QString()};
    if (!kel::db::RunUnderSavepoint(*Connection(), [&] { refusal = ReceiptValueRefusal(*Connection(), in); }, &error))
        return error.message();
    return refusal;
}

bool TDokumentPZForm::WriteLineValue(int Row, const QString& Field, const QVariant& Value)
{
    if (ViewMode || !PosLine(Row))
        return false;
    if (!PostHeader())
        return false;
    const QString field = Field.toUpper();
    QVariant value = Value;
    const bool numeric = field == QLatin1String("ILOSC") || field == QLatin1String("CENANETTO") || field == QLatin1String("CLO");
    if (numeric) {
        const auto typed = TypedNumber(Value);
        if (!typed)
            return false;
        value = *typed ? QVariant((*typed)->toString()) : QVariant();
    } else if (field == QLatin1String("DATA_WAZNOSCI")) {
        const QString text = Value.toString().trimmed();
        const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
        if (!text.isEmpty() && !date.isValid()) {
            ShowError(QStringLiteral("„%1” nie jest poprawną datą.").arg(text), this, kKel);
            return false;
        }
        value = text.isEmpty() ? QVariant() : QVariant(date);
    }
    if (!LoadingWorkDocument && (field == QLatin1String("ILOSC") || field == QLatin1String("CENANETTO"))) {
        const QString refusal = ValueRefusal(field, DecimalOf(value));
        if (!refusal.isEmpty()) {
            ShowError(refusal, this, kKel);
            return false;
        }
    }
    const int lineId = QTowary->field(QStringLiteral("ID")).asInteger();
    m_headerReading = true;
    const bool ok = WriteCurrentLine([&] { QTowary->setValue(Field, value); },
                                     [&] {
                                         if (field == QLatin1String("ILOSC"))
                                             SyncReturnCostRow(*Connection(), lineId);
                                     });
    m_headerReading = false;
    return ok;
}

void TDokumentPZForm::actDodajTowarExecute()
{
    if (ViewMode)
        return;
    const int warehouse = WarehouseForNewLine(cmbMagazyn);
    if (warehouse <= 0)
        return;
    QVariantMap values;
    values.insert(QStringLiteral("DocumentId"), DocumentId);
    values.insert(QStringLiteral("WarehouseId"), warehouse);
    values.insert(QStringLiteral("Date"), QDokument->field(QStringLiteral("DATA")).asDateTime());
    values.insert(QStringLiteral("Subtype"), TypPrzyjecia);
    values.insert(QStringLiteral("ReturnWzId"), TypPrzyjecia == rstZZ ? ReturnedWzId : 0);
    const int row = GridPozycje->currentIndex().row();
    values.insert(QStringLiteral("GoodsId"), row >= 0 ? LinesModel->Value(row, QStringLiteral("X_TOWAR")) : QVariant(0));
    std::unique_ptr<TBaseForm> picker(ShowSelectTowarDoPrzyjeciaForm(this, Connection(), QTowary, values, nullptr, 0));
    const bool added = picker && picker->property("LinesAdded").toBool();
    picker.reset();
    if (added)
        LinesChanged();
    else
        UpdateLinesView();
}

void TDokumentPZForm::actEdytujTowarExecute()
{
    if (!PosCurrentLine())
        return;
    if (!PostHeader())
        return;
    const int lineId = QTowary->field(QStringLiteral("ID")).asInteger();
    const int goods = QTowary->field(QStringLiteral("X_TOWAR")).asInteger();
    Decimal stock;
    std::optional<TReturnableQuantity> returnable;
    if (!RunStep([&] {
            stock = GoodsTotalStock(*DM->MirtConnection, goods);
            if (TypPrzyjecia == rstZZ)
                returnable = ReturnableQuantity(*Connection(), lineId);
        }))
        return;
    TEditTowarDoPZPozycjaForm editor(this, Connection());
    editor.setWindowTitle(QStringLiteral("Pozycja przyjęcia towaru"));
    editor.GoodsId = goods;
    editor.LotText = FormatDecimalGrouped(stock, 3);
    if (returnable)
        editor.AvailableQuantity = returnable->Returnable;
    if (!RunLineEditor(editor))
        return;
    FinishLineEdit([&] { SyncReturnCostRow(*Connection(), lineId); });
}

void TDokumentPZForm::actUsunTowarExecute()
{
    if (!PosCurrentLine())
        return;
    const int lineId = QTowary->field(QStringLiteral("ID")).asInteger();
    bool issued = false;
    if (!RunStep([&] { issued = ReceiptLineSerialsIssued(*Connection(), lineId); }))
        return;
    if (issued) {
        ShowInfo(QStringLiteral("Nie można usunąć wybranej pozycji ponieważ zostały z niej wydane numery seryjne."), this,
                 kKel);
        return;
    }
    if (!CanDeletePZLine(this, lineId))
        return;
    const TWaitCursor wait;
    RunStep([&] {
        DeleteReceiptLine(*Connection(), lineId);
    });
    LinesChanged();
}

void TDokumentPZForm::actRozchodExecute()
{
    const int row = GridPozycje->currentIndex().row();
    if (LineCount() == 0 || row < 0)
        return;
    ShowListKosztForm(this, QDokument->field(QStringLiteral("NUMER")).asString(),
                      LinesModel->Value(row, QStringLiteral("ID")).toInt(), 10);
}

void TDokumentPZForm::actDokumentExecute()
{
    const Decimal value = QDokument->field(QStringLiteral("WARTOSCPZ")).asDecimal();
    if (ShowListPZXDocsForm(DocumentId, value, Connection(), this)) {
        RefreshRelatedDocuments();
        if (!ViewMode)
            SetModified(true);
    }
}

void TDokumentPZForm::actWybierzDostawceExecute(const QString& FilterText)
{
    if (ViewMode)
        return;
    int id = CustomerId;
    if (ShowSelectKontrahentForm(id, this, FilterText, 0) && id != CustomerId)
        SetCustomer(id);
}

void TDokumentPZForm::NewSupplier()
{
    if (ViewMode || !IsNew)
        return;
    int id = 0;
    if (ShowEditKlientForm(id, {.Owner = this}) && id > 0)
        SetCustomer(id);
}

void TDokumentPZForm::OpenSerialNumbers(int Row)
{
    if (Row < 0 || LinesModel->Value(Row, QStringLiteral("NUMERY")).toString() == QLatin1String("-"))
        return;
    const int lineId = LinesModel->Value(Row, QStringLiteral("ID")).toInt();
    const bool readOnly = SerialsReadOnly();
    const int goods = LinesModel->Value(Row, QStringLiteral("X_TOWAR")).toInt();
    const int pieces = int(DecimalOf(LinesModel->Value(Row, QStringLiteral("ILOSC"))).toLongLong());
    int sourceKind = 0;
    int sourceLine = 0;
    if (TypPrzyjecia == rstZZ && !LineSource(lineId, sourceKind, sourceLine))
        return;
    RunSerialNumbers(
        [&](kel::db::Connection* C, bool ReadOnly) {
            if (TypPrzyjecia == rstZZ)
                ShowNumerySeryjneDlaDokumentu(10, lineId, DocumentId, goods, pieces, sourceKind, sourceLine, 0, ReadOnly,
                                              false, C, this);
            else
                ShowEditNumerySeryjneForm(10, lineId, DocumentId, false, CurrentWarehouseId(), false, ReadOnly, C, this);
        },
        readOnly);
}

void TDokumentPZForm::ShowBuyerText()
{
    // On a receipt the buyer is this company.
    EditOwnCompanyText(QStringLiteral("Dane nabywcy"), QStringLiteral("Nabywca:"), QStringLiteral("NABYWCA_OPIS"));
}

void TDokumentPZForm::ShowSellerText()
{
    if (EditCounterpartyText(QStringLiteral("Dane sprzedawcy"), QStringLiteral("Sprzedawca:"),
                             QStringLiteral("SPRZEDAWCA_OPIS")))
        edtKontrahent->setToolTip(QDokument->field(QStringLiteral("SPRZEDAWCA_OPIS")).asString());
}

// ---------------------------------------------------------------- save and print

bool TDokumentPZForm::receiptChecks()
{
    PostActiveEditor();
    kel::db::Connection& c = *Connection();
    if (!SaveAllowedIn({CurrentWarehouseId()}))
        return false;
    if (ReceiptLinesWithoutQuantity(c, DocumentId) > 0) {
        ShowInfo(QStringLiteral("Przyjmowana ilość towaru musi być większa od 0."), this, kKel);
        return false;
    }
    if (TypPrzyjecia != rstPW && QDokument->field(QStringLiteral("X_FIRMA")).asInteger() <= 0) {
        ShowError(QStringLiteral("Nie wybrano kontrahenta"), this, kKel);
        return false;
    }
    return CheckDocumentDates(c, 10, DocumentId, QDokument->field(QStringLiteral("DATA")).asDateTime(), this);
}

bool TDokumentPZForm::BeforeSave()
{
    const bool wasNew = IsNew;
    const bool wasModified = Modified;
    if (QTowary->state() == Query::State::Edit || QTowary->state() == Query::State::Insert)
        QTowary->post();
    if (!receiptChecks())
        return false;
    if (wasNew && ReturnedWzId > 0)
        LinkReturnedIssue(*Connection(), DocumentId, ReturnedWzId, TypPrzyjecia == rstZZ);
    if (!TWarehouseDocumentForm::BeforeSave())
        return false;
    WriteAuditOnce(wasNew, wasModified);
    if (QDokument->state() == Query::State::Edit || QDokument->state() == Query::State::Insert)
        QDokument->post();
    return true;
}

void TDokumentPZForm::DocumentSaved()
{
    NumberText = QDokument->field(QStringLiteral("NR")).asString();
    UpdateCaption();
}

void TDokumentPZForm::actDrukujPZExecute()
{
    SaveAndPrint([this] { printReceipt(); });
}

void TDokumentPZForm::printReceipt()
{
    const int kind = ReceiptPrintKind(TypPrzyjecia);
    PrintDocument(kel::reports::GetPZTemplate(kind), QStringLiteral("PZ"), [&](TMirtReports& Reports) {
        return kel::reports::PrintPZ(Reports, DocumentId, *Connection(), ProfileId, m_logo->isChecked(), kind,
                                     m_copies->value());
    });
}
