#include "documents/sales/DokumentFS.h"
#include "documents/sales/CustomsRates.h"
#include "documents/sales/InvoiceSave.h"
#include "documents/sales/InvoiceGrid.h"
#include "documents/sales/InvoiceHeaderPanel.h"
#include "documents/sales/ReceiptPrint.h"
#include "documents/sales/SalesDocumentWindows.h"
#include "documents/sales/SalesQueries.h"

#include "core/DrukarkiGlobals.h"
#include "core/Login.h"
#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "core/MirtGridLayout.h"
#include "core/MirtRights.h"
#include "core/MirtSettings.h"
#include "core/MirtUtils.h"
#include "documents/base/DocumentKinds.h"
#include "documents/base/DocumentUtils.h"
#include "documents/lines/ItemEditors.h"
#include "documents/pickers/SalesPicker.h"
#include "documents/stock/CostLots.h"
#include "platform/base/NumberFormat.h"
#include "platform/db/Transaction.h"
#include "ui/DecimalEdit.h"
#include "ui/InputDialogs.h"
#include "ui/MirtDialog.h"
#include "ui/MirtGridExport.h"
#include "ui/MirtLaunchers.h"
#include "ui/WaitCursor.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFontInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using kel::Decimal;
using kel::db::Connection;
using kel::db::DbError;
using kel::db::Query;
using kel::sales::TInvoiceLines;

namespace {

constexpr int RightModifySales = 103;
constexpr int RightIssueGoods = 402;
constexpr int RightPurchaseHistory = 401;

void setTagOf(QAction* A, int Tag)
{
    A->setProperty("Tag", Tag);
}

QString money(const Decimal& D)
{
    return kel::FormatAmount(D, 2);
}

}  // namespace

TNumberChangeDialog& NumberChangeDialog()
{
    static TNumberChangeDialog dialog = [](QWidget* Owner, int Kind, int Subtype, QString& Number, int& Idx) {
        QString typed;
        int index = 0;
        if (!ShowEditZmianaNumeruForm(Number, Kind, typed, Subtype, Owner, index))
            return false;
        Number = typed;
        Idx = index;
        return true;
    };
    return dialog;
}

// What the header panel asks of this window.
class TDokumentFSForm::THeaderHost : public TInvoiceHeaderHost {
public:
    explicit THeaderHost(TDokumentFSForm& Window)
        : w(Window)
    {
    }
    TBaseDokumentForm& HeaderWindow() override { return w; }
    bool HeaderLoading() const override { return w.Loading; }
    bool HeaderReady() const override { return w.WindowReady; }
    bool LinesOpen() const override { return w.QPozycje->isOpen(); }
    bool LinesEditable() const override { return w.LinesLive(); }
    bool GrossPrices() const override { return w.GrossMode(); }
    void RefreshLines() override { w.RefreshLines(); }
    void RefreshHeader() override { w.RefreshHeader(); }
    bool RunLinesChange(const std::function<void()>& Change) override { return w.RunLineOperation(Change); }
    void LinesChangedByHeader() override { w.LinesChanged = true; }
    void AmountsChangedByHeader() override { w.AmountsChanged = true; }
    void IssuerChangedByHeader() override { w.IssuerChanged = true; }
    void IssueDateChanged() override { w.RefreshSaleDateKinds(); }
    void SaleDateChanged() override
    {
        w.RefreshVatList(w.actPokazWszystkieStawki && w.actPokazWszystkieStawki->isChecked());
    }

private:
    TDokumentFSForm& w;
};

// ------------------------------------------------------------------ creation

TDokumentFSForm::TDokumentFSForm(const TDocumentWindowInputs& In)
    : TBaseDokumentForm(In.Owner, In.Connection, In.Modal)
    , m_headerHost(std::make_unique<THeaderHost>(*this))
{
    setObjectName(QStringLiteral("DokumentFSForm"));
    Params = In.Params;
    Kind = 3;
    SessionTable = QStringLiteral("FS");
    CustomerField = QStringLiteral("X_FIRMA");
    SetHeaderQuery(kel::sales::InvoiceHeaderSql(), QStringLiteral("FS"));

    QPozycje = CreateQuery(kel::sales::InvoiceLinesSql());
    QPozycje->setUpdateTable(QStringLiteral("FS_X_POZYCJA"));
    AddDocumentQuery(QPozycje);
    QPozycjeDodatkowe = CreateQuery(kel::sales::InvoiceExtraLinesSql());
    QPozycjeDodatkowe->setUpdateTable(QStringLiteral("FS_X_POZYCJADODATKOWA"));
    QPozycjeDodatkowe->beforePost = [this](Query& Q) {
        if (Q.state() == Query::State::Insert && (!Q.hasField(QStringLiteral("X_FS")) || Q.field(QStringLiteral("X_FS")).isNull()))
            Q.setValue(QStringLiteral("X_FS"), DocumentId);
    };
    AddDocumentQuery(QPozycjeDodatkowe);
    QDokumentXOpakowanie = CreateQuery(kel::sales::InvoicePackagingSql());
    QDokumentXOpakowanie->setUpdateTable(QStringLiteral("DOKUMENT_X_OPAKOWANIE"));
    AddDocumentQuery(QDokumentXOpakowanie);
    QOpakowanie = CreateQuery(kel::sales::PackagingKindsSql());
    // The rates valid on the sale date, and always those the lines use.
    QVat = CreateQuery(kel::sales::InvoiceVatRatesSql());
    QFakturaData = CreateQuery(kel::sales::InvoiceDateKindsSql());

    // What a user types, the only columns a work-document file may set.
    WorkDocumentHeaderColumns = {
        QStringLiteral("X_FIRMA"),         QStringLiteral("DATASPRZEDAZY"),   QStringLiteral("X_FORMAPLATNOSCI"),
        QStringLiteral("TERMINPLATNOSCI"), QStringLiteral("B_BRUTTO"),        QStringLiteral("X_WALUTA"),
        QStringLiteral("KURSWALUTY"),      QStringLiteral("DATAKURSU"),       QStringLiteral("X_RABAT"),
        QStringLiteral("X_KONTOBANKOWE"),  QStringLiteral("ODEBRAL"),         QStringLiteral("NRZAMOWIENIA"),
        QStringLiteral("X_ODBIORCA"),      QStringLiteral("X_PLATNIK"),       QStringLiteral("UWAGI"),
        QStringLiteral("UWAGIWYSTAWCY"),   QStringLiteral("UWAGI_EKSPORT"),   QStringLiteral("X_FS_OZNACZENIE"),
        QStringLiteral("X_FS_DATA")};
    WorkDocumentLineColumns = {QStringLiteral("LP"),        QStringLiteral("X_TOWAR"),    QStringLiteral("X_JEDNOSTKAMIARY"),
                               QStringLiteral("X_VAT"),     QStringLiteral("ILOSC"),      QStringLiteral("CENANETTO"),
                               QStringLiteral("CENABRUTTO"), QStringLiteral("X_RABAT"),   QStringLiteral("TRESC"),
                               QStringLiteral("X_MAGAZYN"), QStringLiteral("KODKRESKOWY")};

    BarcodeTimer = new QTimer(this);
    BarcodeTimer->setSingleShot(true);
    BarcodeTimer->setInterval(300);
    connect(BarcodeTimer, &QTimer::timeout, this, [this] { BarcodeBuffer.clear(); });

    buildControls();
    buildActions();
    buildPrintActions();
    m_header->AttachFoot(pcUwagi, lblWygenerowano->parentWidget());
    // The header's pages take the height the lines grid could spare.
    GridPozycje->setMinimumHeight(120);
    GridPozycje->addAction(m_header->actKalkulatorWalut);
    // The price information replaces the placeholder the lines' menu had.
    disconnect(actCenySprzedazy, nullptr, this, nullptr);
    connect(actCenySprzedazy, &QAction::triggered, this, [this] { ShowLinePrices(); });
    resize(780, 556);
}

TDokumentFSForm::~TDokumentFSForm()
{
    WriteSettingBool(QStringLiteral("SORTPOFS"), actSortuj->isChecked());
    WriteSettingBool(QStringLiteral("CZYTKOD"), actCzytnik->isChecked());
}

void TDokumentFSForm::buildControls()
{
    auto* main = static_cast<QVBoxLayout*>(MainPanel->layout());

    m_header = new TInvoiceHeaderPanel(*m_headerHost, MainPanel);
    main->addWidget(m_header);

    auto* linesPanel = new QWidget(MainPanel);
    auto* linesLayout = new QVBoxLayout(linesPanel);
    linesLayout->setContentsMargins(0, 0, 0, 0);
    pnlCzytnik = new QWidget(linesPanel);
    pnlCzytnik->setObjectName(QStringLiteral("pnlCzytnik"));
    auto* scanRow = new QHBoxLayout(pnlCzytnik);
    scanRow->setContentsMargins(4, 2, 4, 2);
    scanRow->addWidget(new QLabel(QStringLiteral("Ilość wprowadzana czytnikiem"), pnlCzytnik));
    edtIloscCzytnik = new TDecimalEdit(3, 9, pnlCzytnik);
    edtIloscCzytnik->setObjectName(QStringLiteral("edtIloscCzytnik"));
    edtIloscCzytnik->setValue(Decimal(1));
    scanRow->addWidget(edtIloscCzytnik);
    btnWprowadzIlosc = new QPushButton(QStringLiteral("Wyprowadź ilość"), pnlCzytnik);
    btnWprowadzIlosc->setObjectName(QStringLiteral("btnWprowadzIlosc"));
    btnWprowadzIlosc->setMinimumWidth(btnWprowadzIlosc->sizeHint().width() + 12);
    scanRow->addWidget(btnWprowadzIlosc);
    scanRow->addStretch(1);
    pnlCzytnik->setVisible(false);
    linesLayout->addWidget(pnlCzytnik);

    GridPozycje = new QTableView(linesPanel);
    GridPozycje->setObjectName(QStringLiteral("GridPozycje"));
    GridPozycje->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridPozycje->setSelectionMode(QAbstractItemView::ExtendedSelection);
    GridPozycje->verticalHeader()->setVisible(false);
    GridPozycje->verticalHeader()->setDefaultSectionSize(22);
    GridPozycje->setMinimumHeight(150);
    mdPozycje = new TInvoiceGridModel(this);
    using K = TInvoiceGridColumn::TKind;
    mdPozycje->SetColumns({
        {QStringLiteral("LP"), QStringLiteral("Lp."), K::Number, 0, -1, {}, false, false, 36},
        {QStringLiteral("TOWAR"), QStringLiteral("Towar"), K::Text, 0, -1, {}, false, false, 260},
        {QStringLiteral("SYMBOL"), QStringLiteral("Symbol"), K::Text, 0, -1, {}, false, false, 80},
        {QStringLiteral("ILOSC"), QStringLiteral("Ilość"), K::Number, 3, 5, {}, true, false, 80},
        {QStringLiteral("JEDNOSTKAMIARY"), QStringLiteral("j.m."), K::Lookup, 0, -1, {}, true, false, 50,
         QStringLiteral("X_JEDNOSTKAMIARY")},
        {QStringLiteral("CENANETTO"), QStringLiteral("Cena netto"), K::Number, 2, -1, {}, true, false, 80},
        {QStringLiteral("CENABRUTTO"), QStringLiteral("Cena brutto"), K::Number, 2, -1, {}, true, false, 80},
        {QStringLiteral("RABATNAZWA"), QStringLiteral("Rabat"), K::Lookup, 0, -1, {}, true, false, 80,
         QStringLiteral("X_RABAT")},
        {QStringLiteral("WARTOSCNETTO"), QStringLiteral("Wartość netto"), K::Number, 2, -1, {}, false, true, 80},
        {QStringLiteral("VATNAZWA"), QStringLiteral("VAT"), K::Lookup, 0, -1, {}, true, false, 60, QStringLiteral("X_VAT")},
        {QStringLiteral("WARTOSCBRUTTO"), QStringLiteral("Wartość brutto"), K::Number, 2, -1, {}, false, false, 90},
        {QStringLiteral("GRUPA"), QStringLiteral("Grupa"), K::Text, 0, -1, {}, false, true, 80},
        {QStringLiteral("WYDANIE"), QStringLiteral("Wydanie"), K::Check, 0, -1, {}, false, true, 50},
        {QStringLiteral("NUMERY"), QStringLiteral("Numery seryjne"), K::Text, 0, -1, {}, false, false, 50},
        {QStringLiteral("KODKRESKOWY"), QStringLiteral("Kod kreskowy"), K::Text, 0, -1, {}, false, true, 90},
        {QStringLiteral("B_USLUGA"), QStringLiteral("Usługa"), K::Check, 0, -1, {}, false, false, 50, {}, 2},
        {QStringLiteral("POZYCJA_WZ"), QStringLiteral("Pozycja wydania"), K::Text, 0, -1, {}, false, false, 120},
    });
    mdPozycje->Writer = [this](int Row, const QString& Field, const QVariant& Value) {
        return EditLineCell(Row, Field, Value);
    };
    mdPozycje->CanEdit = [this](int, const QString& Field) {
        if (!LinesLive())
            return false;
        if (m_vatColumnOnly)
            return Field.compare(QLatin1String("X_VAT"), Qt::CaseInsensitive) == 0;
        if (Field.compare(QLatin1String("CENANETTO"), Qt::CaseInsensitive) == 0)
            return !GrossMode();
        if (Field.compare(QLatin1String("CENABRUTTO"), Qt::CaseInsensitive) == 0)
            return GrossMode();
        return true;
    };
    mdPozycje->RowTextColour = [this](int Row) {
        if (IsNew || mdPozycje->Value(Row, QStringLiteral("WYDANIE")).toBool())
            return QColor();
        return QColor(Qt::red);
    };
    GridPozycje->setModel(mdPozycje);
    const auto lookup = [this](std::function<TLookupDelegate::TChoices()> Choices) {
        return new TLookupDelegate(std::move(Choices), GridPozycje);
    };
    auto choicesOf = [this](kel::sales::TIdNameRows (*Rows)(kel::db::Connection&)) {
        return [this, Rows] {
            TLookupDelegate::TChoices out;
            try {
                for (const auto& [id, name] : Rows(*Connection()))
                    out.append({id, name});
            } catch (const DbError& e) {
                ShowError(e.message(), this);
            }
            return out;
        };
    };
    GridPozycje->setItemDelegateForColumn(
        mdPozycje->ColumnOf(QStringLiteral("JEDNOSTKAMIARY")),
        lookup(choicesOf(&kel::sales::UnitChoices)));
    GridPozycje->setItemDelegateForColumn(
        mdPozycje->ColumnOf(QStringLiteral("RABATNAZWA")),
        lookup(choicesOf(&kel::sales::DiscountChoices)));
    GridPozycje->setItemDelegateForColumn(mdPozycje->ColumnOf(QStringLiteral("VATNAZWA")), lookup([this] {
                                              TLookupDelegate::TChoices out;
                                              if (QVat->isOpen())
                                                  for (bool ok = QVat->first(); ok; ok = QVat->next())
                                                      out.append({QVat->field(QStringLiteral("ID")).value(),
                                                                  QVat->field(QStringLiteral("NAZWA")).asString()});
                                              return out;
                                          }));
    for (int c = 0; c < mdPozycje->Columns().size(); ++c) {
        GridPozycje->setColumnHidden(c, mdPozycje->Columns()[c].Hidden);
        if (mdPozycje->Columns()[c].Width > 0)
            GridPozycje->setColumnWidth(c, mdPozycje->Columns()[c].Width);
    }
    GridPozycje->installEventFilter(this);
    connect(GridPozycje->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { updateActions(); });
    GridPozycje->setContextMenuPolicy(Qt::ActionsContextMenu);
    linesLayout->addWidget(GridPozycje, 1);

    auto* bottom = new QWidget(linesPanel);
    auto* bottomRow = new QHBoxLayout(bottom);
    bottomRow->setContentsMargins(0, 0, 0, 0);
    pnlPozycjeDodatkowe = new QWidget(bottom);
    pnlPozycjeDodatkowe->setObjectName(QStringLiteral("pnlPozycjeDodatkowe"));
    auto* extraLayout = new QVBoxLayout(pnlPozycjeDodatkowe);
    extraLayout->setContentsMargins(0, 0, 0, 0);
    GridPozycjeDodatkowe = new QTableView(pnlPozycjeDodatkowe);
    GridPozycjeDodatkowe->setObjectName(QStringLiteral("GridPozycjeDodatkowe"));
    GridPozycjeDodatkowe->verticalHeader()->setVisible(false);
    GridPozycjeDodatkowe->setFixedHeight(65);
    mdPozycjeDodatkowe = new TInvoiceGridModel(this);
    mdPozycjeDodatkowe->SetColumns({{QStringLiteral("OPIS"), QStringLiteral("Dodatkowa pozycja"), K::Text, 0, -1, {}, true,
                                     false, 260},
                                    {QStringLiteral("WARTOSC"), QStringLiteral("Wartość"), K::Number, 2, -1, {}, true, false,
                                     90}});
    mdPozycjeDodatkowe->CanEdit = [this](int, const QString&) { return LinesLive(); };
    mdPozycjeDodatkowe->Writer = [this](int Row, const QString& Field, const QVariant& Value) {
        const int id = mdPozycjeDodatkowe->RowId(Row);
        QVariant v = Value;
        if (Field.compare(QLatin1String("WARTOSC"), Qt::CaseInsensitive) == 0) {
            const auto d = Decimal::parseUserText(Value.toString());
            if (!d) {
                ShowError(QStringLiteral("Nieprawidłowa wartość."), this);
                return false;
            }
            v = QVariant::fromValue(*d);
        }
        const bool stored = RunLineOperation([&] {
            kel::sales::SetExtraLineField(*Connection(), id, Field, v);
            if (!IsNew)
                AmountsChanged = true;
            SetModified(true);
        });
        RefreshExtraGrids();
        return stored;
    };
    GridPozycjeDodatkowe->setModel(mdPozycjeDodatkowe);
    GridPozycjeDodatkowe->setColumnWidth(0, 260);
    GridPozycjeDodatkowe->setContextMenuPolicy(Qt::ActionsContextMenu);
    extraLayout->addWidget(GridPozycjeDodatkowe);
    bottomRow->addWidget(pnlPozycjeDodatkowe, 2);

    GridOpakowania = new QTableView(bottom);
    GridOpakowania->setObjectName(QStringLiteral("GridOpakowania"));
    GridOpakowania->verticalHeader()->setVisible(false);
    GridOpakowania->setFixedHeight(65);
    mdOpakowania = new TInvoiceGridModel(this);
    mdOpakowania->SetColumns({{QStringLiteral("NAZWA"), QStringLiteral("Opakowanie"), K::Text, 0, -1, {}, false, false, 160},
                              {QStringLiteral("ILOSC"), QStringLiteral("Ilość [szt.]"), K::Number, 0, -1,
                               QStringLiteral(" szt."), true, false, 80},
                              {QStringLiteral("WAGA"), QStringLiteral("Waga [kg]"), K::Number, 3, -1, QStringLiteral(" kg"),
                               true, false, 80}});
    mdOpakowania->CanEdit = [this](int, const QString&) { return LinesLive(); };
    mdOpakowania->Writer = [this](int Row, const QString& Field, const QVariant& Value) {
        const int id = mdOpakowania->RowId(Row);
        const auto d = Decimal::parseUserText(Value.toString().remove(QStringLiteral("szt.")).remove(QStringLiteral("kg")));
        if (!d || *d < Decimal()) {
            ShowError(QStringLiteral("Nieprawidłowa wartość."), this);
            return false;
        }
        const QString column = Field.compare(QLatin1String("WAGA"), Qt::CaseInsensitive) == 0 ? QStringLiteral("waga")
                                                                                              : QStringLiteral("ilosc");
        const bool stored = RunLineOperation(
            [&] {
                kel::sales::SetPackagingAmount(*Connection(), id, column == QLatin1String("waga"),
                                               QVariant::fromValue(column == QLatin1String("ilosc") ? d->round(0) : *d));
                SetModified(true);
            },
            false);
        RefreshExtraGrids();
        return stored;
    };
    GridOpakowania->setModel(mdOpakowania);
    GridOpakowania->setColumnWidth(0, 160);
    GridOpakowania->setContextMenuPolicy(Qt::ActionsContextMenu);
    bottomRow->addWidget(GridOpakowania, 1);
    linesLayout->addWidget(bottom);
    main->addWidget(linesPanel, 1);

    auto* foot = new QWidget(MainPanel);
    auto* footRow = new QHBoxLayout(foot);
    footRow->setContentsMargins(4, 0, 4, 0);
    pcUwagi = new QTabWidget(foot);
    pcUwagi->setObjectName(QStringLiteral("pcUwagi"));
    memUwagi = new QPlainTextEdit(pcUwagi);
    memUwagi->setObjectName(QStringLiteral("memUwagi"));
    pcUwagi->addTab(memUwagi, QStringLiteral("Uwagi"));
    auto* other = new QWidget(pcUwagi);
    auto* otherLayout = new QVBoxLayout(other);
    lblWygenerowano = new QLabel(other);
    lblWygenerowano->setObjectName(QStringLiteral("lblWygenerowano"));
    otherLayout->addWidget(lblWygenerowano);
    otherLayout->addStretch(1);
    pcUwagi->addTab(other, QStringLiteral("Inne"));
    pcUwagi->setMaximumHeight(90);
    footRow->addWidget(pcUwagi, 2);
    auto* sums = new QWidget(foot);
    auto* sumsLayout = new QGridLayout(sums);
    lblZaliczka = new QLabel(QStringLiteral("Zaliczka:"), sums);
    lblZaliczka->setObjectName(QStringLiteral("lblZaliczka"));
    lblZaliczkaWartosc = new QLabel(sums);
    lblZaliczkaWartosc->setObjectName(QStringLiteral("lblZaliczkaWartosc"));
    sumsLayout->addWidget(lblZaliczka, 0, 0);
    sumsLayout->addWidget(lblZaliczkaWartosc, 0, 1);
    sumsLayout->addWidget(new QLabel(QStringLiteral("Razem brutto:"), sums), 1, 0);
    lblRazem = new QLabel(sums);
    lblRazem->setObjectName(QStringLiteral("lblRazem"));
    QFont bold = lblRazem->font();
    bold.setBold(true);
    lblRazem->setFont(bold);
    sumsLayout->addWidget(lblRazem, 1, 1);
    lblOpisZaliczek = new QLabel(sums);
    lblOpisZaliczek->setObjectName(QStringLiteral("lblOpisZaliczek"));
    lblOpisZaliczek->setWordWrap(true);
    lblOpisZaliczek->setVisible(false);
    sumsLayout->addWidget(lblOpisZaliczek, 2, 0, 1, 2);
    footRow->addWidget(sums, 1);
    main->addWidget(foot);
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    if (barStatus())
        barStatus()->addWidget(lblStatus, 1);

    connect(memUwagi, &QPlainTextEdit::textChanged, this, [this] {
        if (m_showingFoot || Loading || !QDokument->isOpen() || ViewMode)
            return;
        QDokument->setValue(QStringLiteral("UWAGI"), memUwagi->toPlainText());
        SetModified(true);
    });
    connect(GridPozycje, &QTableView::clicked, this, [this](const QModelIndex& Index) {
        if (Index.column() == mdPozycje->ColumnOf(QStringLiteral("NUMERY")) &&
            mdPozycje->Value(Index.row(), QStringLiteral("NUMERY")).toString() == QLatin1String("N"))
            ShowLineSerialNumbers(Index.row());
    });
    connect(GridPozycje, &QTableView::doubleClicked, this, [this](const QModelIndex& Index) {
        if (Index.column() == mdPozycje->ColumnOf(QStringLiteral("NUMERY")))
            return;
        if (!(mdPozycje->flags(Index) & Qt::ItemIsEditable))
            ChangeLine();
    });
    connect(btnWprowadzIlosc, &QPushButton::clicked, this, [this] { actWprowadzIlosc->trigger(); });
}

void TDokumentFSForm::buildActions()
{
    auto make = [this](QAction*& A, const QString& Name, const QString& Text, int Tag = 0) {
        A = new QAction(Text, this);
        A->setObjectName(Name);
        setTagOf(A, Tag);
        return A;
    };
    make(actDodajPozycje, QStringLiteral("actDodajPozycje"), QStringLiteral("Dodaj pozycję"));
    actDodajPozycje->setShortcut(QKeySequence(Qt::Key_Insert));
    actDodajPozycje->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    make(actZmienPozycje, QStringLiteral("actZmienPozycje"), QStringLiteral("Zmień pozycję"));
    make(actUsunPozycje, QStringLiteral("actUsunPozycje"), QStringLiteral("Usuń wybrane pozycje"));
    actUsunPozycje->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Delete));
    actUsunPozycje->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    make(actDodajZZamowienia, QStringLiteral("actDodajZZamowienia"), QStringLiteral("Dodaj pozycję z zamówienia sprzedaży"));
    make(actDodajPozycjeDodatkowa, QStringLiteral("actDodajPozycjeDodatkowa"), QStringLiteral("Dodaj pozycję dodatkową"));
    make(actUsunPozycjeDodatkowa, QStringLiteral("actUsunPozycjeDodatkowa"), QStringLiteral("Usuń pozycję dodatkową"));
    make(actDodajOpakowanie, QStringLiteral("actDodajOpakowanie"), QStringLiteral("Dodaj opakowanie"));
    make(actUsunOpakowanie, QStringLiteral("actUsunOpakowanie"), QStringLiteral("Usuń opakowanie"));
    make(actCzytnik, QStringLiteral("actCzytnik"), QStringLiteral("Korzystaj z czytnika kodów kreskowych"), 1);
    actCzytnik->setCheckable(true);
    actCzytnik->setShortcut(QKeySequence(Qt::Key_F2 | Qt::ShiftModifier));
    make(actWprowadzIlosc, QStringLiteral("actWprowadzIlosc"), QStringLiteral("Wyprowadź ilość"));
    make(actGrupowaZmiana, QStringLiteral("actGrupowaZmiana"), QStringLiteral("Grupowe uaktualnianie cen i VAT"));
    make(actUzupelnijCeny, QStringLiteral("actUzupelnijCeny"), QStringLiteral("Uzupełnij ceny sprzedaży wg cennika"));
    make(actUwagiZTowarow, QStringLiteral("actUwagiZTowarow"), QStringLiteral("Uwagi dokumentu z uwag dla towarów"));
    make(actCenySprzedazy, QStringLiteral("actCenySprzedazy"), QStringLiteral("Ceny sprzedaży dla towaru/usługi"), 1);
    make(actNumerySeryjne, QStringLiteral("actNumerySeryjne"), QStringLiteral("Dostępne numery seryjne"), 1);
    make(actDokumentZakupu, QStringLiteral("actDokumentZakupu"), QStringLiteral("Dokument zakupu dla wydanego towaru"), 1);
    make(actPodepnijWydanie, QStringLiteral("actPodepnijWydanie"),
         QStringLiteral("Podepnij pozycje wydania do pozycji faktury"));
    make(actDokumentyMagazynowe, QStringLiteral("actDokumentyMagazynowe"), QStringLiteral("Dokumenty magazynowe"), 1);
    make(actSortuj, QStringLiteral("actSortuj"), QStringLiteral("Sotuj pozycje wg symbolu"), 1);
    actSortuj->setCheckable(true);
    make(actEksport, QStringLiteral("actEksport"), QStringLiteral("Eksport do XLS"), 1);
    make(actDrukujListe, QStringLiteral("actDrukujListe"), QStringLiteral("Drukuj listę"), 1);
    make(actPrzywrocUklad, QStringLiteral("actPrzywrocUklad"), QStringLiteral("Przywróć domyślny układ"), 1);
    make(actPokazWszystkieStawki, QStringLiteral("actPokazWszystkieStawki"), QStringLiteral("Pokaż wszystkie stawki vat"));
    actPokazWszystkieStawki->setCheckable(true);
    make(actWydajTowar, QStringLiteral("actWydajTowar"), QStringLiteral("Wydaj towar"), 1);
    make(actPrzeksztalc, QStringLiteral("actPrzeksztalc"), QStringLiteral("Przekształć na fakturę VAT"), 1);
    actPrzeksztalc->setToolTip(QStringLiteral("Przekształcenie faktury pro forma na fakturę sprzedązy"));
    make(actOdloz, QStringLiteral("actOdloz"), QStringLiteral("Odłóż dokument"));

    GridPozycje->addActions({actDodajPozycje, actZmienPozycje, actUsunPozycje, actDodajZZamowienia, actGrupowaZmiana,
                             actUzupelnijCeny, actUwagiZTowarow, actCenySprzedazy, actNumerySeryjne, actDokumentZakupu,
                             actPodepnijWydanie, actEksport, actDrukujListe, actPrzywrocUklad});
    GridPozycjeDodatkowe->addActions({actDodajPozycjeDodatkowa, actUsunPozycjeDodatkowa});
    GridOpakowania->addActions({actDodajOpakowanie, actUsunOpakowanie});

    PasekDokumentu->addAction(actWydajTowar);
    PasekDokumentu->addAction(actPrzeksztalc);
    PasekDokumentu->addAction(actCzytnik);
    PasekDokumentu->addAction(actOdloz);
    auto* menuButton = new QToolButton(PasekDokumentu);
    menuButton->setObjectName(QStringLiteral("btnDokument"));
    menuButton->setText(QStringLiteral("Dokumen&t"));
    menuButton->setPopupMode(QToolButton::InstantPopup);
    mnuDokument = new QMenu(menuButton);
    mnuDokument->addAction(actDokumentyMagazynowe);
    mnuDokument->addAction(actCzytnik);
    mnuDokument->addAction(actPokazWszystkieStawki);
    mnuDokument->addAction(actZmienNumer);
    mnuDokument->addAction(actSortuj);
    mnuDokument->addAction(actUzupelnijCeny);
    menuButton->setMenu(mnuDokument);
    PasekDokumentu->addWidget(menuButton);

    connect(actDodajPozycje, &QAction::triggered, this, [this] { AddLine(); });
    connect(actZmienPozycje, &QAction::triggered, this, [this] { ChangeLine(); });
    connect(actUsunPozycje, &QAction::triggered, this, [this] { DeleteLines(); });
    connect(actDodajZZamowienia, &QAction::triggered, this, [this] { AddLinesFromSalesOrder(0); });
    connect(actDodajPozycjeDodatkowa, &QAction::triggered, this, [this] { AddExtraItem(); });
    connect(actUsunPozycjeDodatkowa, &QAction::triggered, this, [this] { DeleteExtraItem(); });
    connect(actDodajOpakowanie, &QAction::triggered, this, [this] { AddPackaging(); });
    connect(actUsunOpakowanie, &QAction::triggered, this, [this] { DeletePackaging(); });
    connect(actCzytnik, &QAction::toggled, this, [this](bool On) { SetBarcodeMode(On); });
    connect(actWprowadzIlosc, &QAction::triggered, this, [this] {
        const int current = int(edtIloscCzytnik->value().value_or(Decimal(1)).toLongLong());
        const auto v = ShowInputStringEx(this, QStringLiteral("Ilość wprowadzana czytnikiem"), QStringLiteral("Ilość"),
                                         QString::number(current));
        if (!v)
            return;
        bool ok = false;
        const int n = v->trimmed().toInt(&ok);
        if (!ok) {
            ShowError(QStringLiteral("Nieprawidłowa ilość."), this);
            return;
        }
        edtIloscCzytnik->setValue(Decimal(n));
        GridPozycje->setFocus();
    });
    connect(actGrupowaZmiana, &QAction::triggered, this, [this] {
        Decimal netPrice;
        int vatId = 0;
        if (ShowEditCenaNettoForm(this, netPrice, vatId))
            BulkUpdate(netPrice, vatId);
    });
    connect(actUzupelnijCeny, &QAction::triggered, this, [this] { CompletePrices(true); });
    connect(actUwagiZTowarow, &QAction::triggered, this, [this] { NotesFromGoods(); });
    connect(actPodepnijWydanie, &QAction::triggered, this, [this] { LinkIssueLines(); });
    connect(actPrzeksztalc, &QAction::triggered, this, [this] { ConvertProForma(); });
    for (QAction* later : {actCenySprzedazy, actDokumentZakupu, actDokumentyMagazynowe, actWydajTowar, actOdloz})
        connect(later, &QAction::triggered, this, [this, later] {
            if (later == actDokumentZakupu && !HasRight(CurrentUserId, RightPurchaseHistory, true))
                return;
            ShowInfo(WindowNotAvailableMessage(), this);
        });
    connect(actNumerySeryjne, &QAction::triggered, this, [this] {
        const int row = GridPozycje->currentIndex().row();
        const int goods = mdPozycje->Value(row, QStringLiteral("X_TOWAR")).toInt();
        if (goods > 0)
            ShowTowarNumerySeryjneForm(goods, mdPozycje->Value(row, QStringLiteral("NAZWATOWARU")).toString(), 0, this,
                                       QStringLiteral("<Wszystkie>"));
    });
    connect(actSortuj, &QAction::toggled, this, [this](bool) {
        if (!WindowReady || !LinesLive())
            return;
        RunLineOperation([this] { RenumberInvoiceLines(); }, false);
    });
    connect(actEksport, &QAction::triggered, this, [this] { ExportLines(); });
    connect(actDrukujListe, &QAction::triggered, this, [this] { PrintLines(); });
    connect(actPrzywrocUklad, &QAction::triggered, this, [this] { ResetGridLayout(this, GridPozycje); });
    connect(actPokazWszystkieStawki, &QAction::toggled, this, [this](bool On) { RefreshVatList(On); });
    disconnect(actZmienNumer, nullptr, this, nullptr);
    connect(actZmienNumer, &QAction::triggered, this, [this] { ChangeNumber(); });
    connectSaveActions();
    connect(edtIloscCzytnik, &TDecimalEdit::returnPressed, this, [this] { GridPozycje->setFocus(); });
}

// ------------------------------------------------------------------ loading

void TDokumentFSForm::LoadDocument(int Id)
{
    const int variant = Params.value(0).toInt();
    IsReceipt = variant == dwtParagon;
    IsProForma = variant == 36;
    IsAdvance = variant == 37;
    Kind = 3;
    TBaseDokumentForm::LoadDocument(Id);
    SetProFormaConversionEnabled(IsProForma && !IsNew);
    // An existing document is what its row says, whatever it was opened as.
    if (Id > 0 && !IsNew)
        readVariantOfRow(Id);
    applyVariant();
    ModifyAllowed = HasRight(CurrentUserId, RightModifySales, false);
    openLists();
    lockLinesIfRefused(Id);
    if (IsNew && Id == 0) {
        insertNewRow();
    } else if (IsNew && Id > 0 && IsProForma && kel::sales::ProFormaIndex(*Connection(), Id) == 0) {
        // A pro forma another document was turned into comes unnumbered:
        // it takes its number now, from the same sequence as a new one.
        NumberText = kel::sales::NumberProForma(*Connection(), Id);
    }
    openDocument();
    // A new foreign-currency invoice gets the bank's rate of its date.
    if (IsNew && QDokument->field(QStringLiteral("X_WALUTA")).asInteger() != -1 &&
        !QDokument->field(QStringLiteral("X_WALUTA")).isNull() && QDokument->field(QStringLiteral("DATAKURSU")).isNull())
        m_header->FetchExchangeRate();
    showNumber();
    showState();
}

void TDokumentFSForm::readVariantOfRow(int Id)
{
    QDokument->setParam(QStringLiteral("ID"), Id);
    QDokument->open();
    if (QDokument->isEmpty())
        throw kel::KelException(QStringLiteral("Nie znaleziono dokumentu sprzedaży (%1).").arg(Id));
    IsAdvance = QDokument->field(QStringLiteral("B_ZALICZKA")).asBoolean();
    IsFinal = QDokument->field(QStringLiteral("X_FS_ZALICZKA")).asInteger() > 0;
    if (QDokument->field(QStringLiteral("B_PF")).asBoolean() && !QDokument->field(QStringLiteral("B_FS")).asBoolean())
        IsReceipt = true;
    if (QDokument->field(QStringLiteral("B_PROFORMA")).asBoolean())
        IsProForma = true;
    QDokument->close();
}

// The lines stay read-only without the right to modify, and once a
// correction was made of the invoice.
void TDokumentFSForm::lockLinesIfRefused(int Id)
{
    kel::db::Connection& c = *Connection();
    if (Id > 0 && !IsNew && !ModifyAllowed)
        lockLines();
    if (Id > 0 || IsNew) {
        bool askCorrection = IsNew || MirtValues.AKCEPTACJAFS;
        if (!askCorrection && Id > 0)
            askCorrection = kel::sales::InvoiceIssueCount(c, Id) > 0;
        if (askCorrection && Id > 0 && kel::sales::InvoiceHasCorrection(c, Id))
            lockLines();
    }
}

// A new document's row is inserted inside this window's transaction, so
// that closing the window unsaved leaves nothing behind.
void TDokumentFSForm::insertNewRow()
{
    kel::sales::TNewInvoiceSettings settings;
    settings.Idx = Idx;
    settings.Number = NumberText;
    settings.UserId = CurrentUserId;
    settings.UserName = CurrentUserName;
    settings.ReceiptCustomer = MirtValues.X_FIRMA;
    settings.Currency = MirtValues.X_WALUTA;
    settings.GrossPrices = MirtValues.B_VATBRUTTO;
    settings.PaymentForm = MirtValues.X_FORMAPLATNOSCI;
    settings.Account = MirtValues.KONTOBANKOWE_DEFAULT;
    using V = kel::sales::TInvoiceVariant;
    const V variant = IsReceipt ? V::Receipt : IsProForma ? V::ProForma : IsAdvance ? V::Advance : V::Invoice;
    const kel::sales::TNewInvoiceRow row = kel::sales::NewInvoiceRow(*Connection(), variant, settings);
    NumberText = row.Number;
    DocumentId = InsertHeaderRow(QStringLiteral("FS"), row.Values);
}

// The header and the lines opened, the customer applied as the document
// has it (not as a change).
void TDokumentFSForm::openDocument()
{
    if (!MirtValues.DODATKOWEPOZYCJEFS) {
        pnlPozycjeDodatkowe->setVisible(false);
        GridPozycje->setMinimumHeight(GridPozycje->minimumHeight() + 65);
    }
    OpenHeader();
    rebindHeaderReactions();
    Loading = true;
    SetCustomer(QDokument->field(QStringLiteral("X_FIRMA")).asInteger());
    Printed = IsNew ? false
                    : QDokument->field(IsReceipt ? QStringLiteral("B_PARAGON_PRINTED") : QStringLiteral("B_PRINTED"))
                          .asBoolean();
    Loading = false;
    headerOpened();
}

// The number in the caption: a new invoice's with the one before it.
void TDokumentFSForm::showNumber()
{
    if (IsNew) {
        PreviousNumber = previousInvoiceNumber();
        if (!IsReceipt && !IsProForma)
            NumberText += QStringLiteral(" [poprzedni: %1]").arg(PreviousNumber);
        // The first advance invoice of a chain heads it itself.
        if (IsAdvance && QDokument->field(QStringLiteral("X_FS_ZALICZKA_DODATKOWA")).asInteger() == 0) {
            Query::SilentChanges silent(*QDokument);
            QDokument->setValue(QStringLiteral("X_FS_ZALICZKA_DODATKOWA"), DocumentId);
            PostHeader();
        }
    } else {
        NumberText = QDokument->field(IsProForma ? QStringLiteral("NRPROFORMA")
                                                 : (IsReceipt ? QStringLiteral("NRPAR") : QStringLiteral("NR")))
                         .asString();
        IsAdvance = QDokument->field(QStringLiteral("B_ZALICZKA")).asBoolean();
    }
    updateCaption();
}

// What the window shows besides the rows: the print actions, the user's
// choices of sorting and barcode reader, the advance amounts, the status
// line and the move the invoice was made from.
void TDokumentFSForm::showState()
{
    // The separate receipt print belongs to invoices issued to a receipt.
    keepReceiptPrintAction(QDokument->field(QStringLiteral("B_PF")).asBoolean() &&
                           QDokument->field(QStringLiteral("B_FS")).asBoolean());
    {
        QSignalBlocker block(actSortuj);
        actSortuj->setChecked(ReadSettingBool(QStringLiteral("SORTPOFS"), false));
    }
    applyAdvanceLabels();
    UpdatePriceColumns();
    // A receipt is in the home currency.
    if (IsReceipt) {
        m_header->cmbWaluta->setEnabled(false);
        m_header->edtKurs->setEnabled(false);
    }
    if (IsReceipt && !QDokument->field(QStringLiteral("B_PARAGON_PRINTED")).asBoolean())
        lblStatus->setText(QStringLiteral("Nie wydrukowano oryginału paragonu!"));
    else if (!IsReceipt && !QDokument->field(QStringLiteral("B_PRINTED")).asBoolean())
        lblStatus->setText(QStringLiteral("Nie wydrukowano oryginału!"));
    if (const QString pending = pendingReceiptText(); !pending.isEmpty()) {
        lblStatus->setText(pending);
        m_pendingShown = true;
    }
    if (DocumentId > 0) {
        const QVariant mm = kel::sales::GeneratedFromMoveNumber(*Connection(), DocumentId);
        if (!mm.isNull()) {
            GeneratedFromText = QStringLiteral("Wygenerowano z dokumentu %1").arg(mm.toString());
            lblWygenerowano->setText(GeneratedFromText);
        }
    }
    {
        QSignalBlocker block(actCzytnik);
        actCzytnik->setChecked(ReadSettingBool(QStringLiteral("CZYTKOD"), false));
    }
    SetBarcodeMode(actCzytnik->isChecked());
}

void TDokumentFSForm::applyVariant()
{
    if (IsReceipt) {
        NumberingTable = QStringLiteral("PF");
        DocumentTitle = QStringLiteral("PARAGON");
    } else if (IsProForma) {
        NumberingTable = QStringLiteral("PRO FORMA");
        DocumentTitle = QStringLiteral("FAKTURA PRO FORMA");
    } else {
        NumberingTable = QStringLiteral("FS");
        DocumentTitle = IsAdvance ? QStringLiteral("FAKTURA VAT ZALICZKOWA") : QStringLiteral("FAKTURA VAT");
    }
    m_header->SetVariant(DocumentTitle, IsReceipt, IsAdvance, IsFinal);
}

void TDokumentFSForm::openLists()
{
    QOpakowanie->open();
    m_header->OpenLists();
}

void TDokumentFSForm::lockLines()
{
    LinesLocked = true;
    QPozycje->setLive(false);
    QDokument->setLive(false);
    for (QAction* a : {actDodajPozycje, actZmienPozycje, actUsunPozycje, actOdloz})
        a->setEnabled(false);
    GridPozycje->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

QString TDokumentFSForm::previousInvoiceNumber()
{
    return kel::sales::PreviousInvoiceNumber(*Connection(), DocumentId);
}

void TDokumentFSForm::rebindHeaderReactions()
{
    auto modified = QDokument->fieldChanged;
    QDokument->fieldChanged = [this, modified](Query& Q, const QString& Field) {
        if (Field.compare(QLatin1String("X_UZYTKOWNIK"), Qt::CaseInsensitive) == 0 && !IsNew)
            IssuerChanged = true;
        // The database gives every line its other price in the new mode:
        // post the header, then show what it computed.
        if (Field.compare(QLatin1String("B_BRUTTO"), Qt::CaseInsensitive) == 0 && !Loading)
            QTimer::singleShot(0, this, [this] {
                if (!PostHeader())
                    return;
                RefreshLines();
                RefreshHeader();
                UpdatePriceColumns();
            });
        if (modified)
            modified(Q, Field);
    };
}

void TDokumentFSForm::headerOpened()
{
    RefreshIssueState();
    RefreshVatList(actPokazWszystkieStawki->isChecked());
    RefreshSaleDateKinds();
    for (Query* q : {QPozycjeDodatkowe, QDokumentXOpakowanie}) {
        q->setParam(QStringLiteral("FS_ID"), DocumentId);
        q->open();
    }
    mdPozycjeDodatkowe->Load(*QPozycjeDodatkowe);
    mdOpakowania->Load(*QDokumentXOpakowanie);
    QPozycje->setParam(QStringLiteral("FS_ID"), DocumentId);
    QPozycje->setParam(QStringLiteral("FIRMA_ID"), CustomerId);
    QPozycje->open();
    mdPozycje->Load(*QPozycje);
    showHeader();
}

void TDokumentFSForm::showHeader()
{
    m_showingFoot = true;
    m_header->ShowRow();
    if (memUwagi->toPlainText() != QDokument->field(QStringLiteral("UWAGI")).asString())
        memUwagi->setPlainText(QDokument->field(QStringLiteral("UWAGI")).asString());
    lblRazem->setText(money(QDokument->field(QStringLiteral("WARTOSCBRUTTO")).asDecimal()));
    lblZaliczkaWartosc->setText(money(
        QDokument->field(IsFinal ? QStringLiteral("DOROZLICZENIA") : QStringLiteral("ZALICZKA")).asDecimal()));
    m_showingFoot = false;
}

void TDokumentFSForm::updateCaption()
{
    CaptionText = DocumentTitle + QLatin1Char(' ') + NumberText + m_chainCaption;
    if (!IsReceipt && QDokument->isOpen() && QDokument->field(QStringLiteral("B_PF")).asBoolean())
        CaptionText += QStringLiteral(" (+PARAGON %1)").arg(QDokument->field(QStringLiteral("NRPAR")).asString());
    if (IsReceipt && QDokument->isOpen() && !QDokument->field(QStringLiteral("ZAREJ")).asBoolean())
        CaptionText += QStringLiteral(" - NIEZAREJESTROWANY FISKALNIE");
    setWindowTitle(CaptionText);
    SetCaptionStripText(NumberText);
}

void TDokumentFSForm::PrepareShow(bool& CanShow)
{
    TBaseDokumentForm::PrepareShow(CanShow);
    m_header->StartPaymentTerms();
    updateCaption();
    RefreshIssueState();
    if (LinesLocked)
        lockLines();
}

void TDokumentFSForm::FormShow()
{
    TBaseDokumentForm::FormShow();
    pcUwagi->setCurrentIndex(0);
    m_header->WindowShown(IsNew);
    WindowReady = true;
    actPokazWszystkieStawki->setEnabled(true);
    // A new document a generator filled gets the price-list prices.
    if (IsNew && LoadedId > 0 && mdPozycje->rowCount() > 0)
        CompletePrices(false);
    updateActions();
}

void TDokumentFSForm::EnterViewMode()
{
    TBaseDokumentForm::EnterViewMode();
    if (IsFinal)
        m_header->edtZaliczka->setEnabled(true);
    updateActions();
}

void TDokumentFSForm::EnterEditMode()
{
    TBaseDokumentForm::EnterEditMode();
    SetProFormaConversionEnabled(false);
    if (LinesLocked)
        lockLines();
    applyAdvanceLabels();
    RefreshIssueState();
    updateActions();
}

void TDokumentFSForm::updateActions()
{
    const bool live = LinesLive();
    const bool any = mdPozycje->rowCount() > 0;
    const bool one = SelectedLineIds().size() == 1;
    // A later advance invoice of a chain changes only its lines' VAT.
    const bool lines = live && !m_vatColumnOnly;
    actDodajPozycje->setEnabled(lines);
    actUsunPozycje->setEnabled(lines && any);
    actZmienPozycje->setEnabled(lines && one);
    actDodajZZamowienia->setEnabled(live);
    actPodepnijWydanie->setEnabled(!ViewMode && any);
    actPodepnijWydanie->setVisible(!ViewMode && any);
    for (QAction* a : {actUwagiZTowarow, actUzupelnijCeny, actGrupowaZmiana})
        a->setEnabled(live && any);
    actCenySprzedazy->setEnabled(any);
    actUsunPozycjeDodatkowa->setEnabled(live && mdPozycjeDodatkowe->rowCount() > 0);
    actUsunOpakowanie->setEnabled(live && mdOpakowania->rowCount() > 0);
    actDodajPozycjeDodatkowa->setEnabled(live);
    actDodajOpakowanie->setEnabled(live);
    if (m_header)
        m_header->UpdateActions();
}

// ------------------------------------------------------------------ overrides

void TDokumentFSForm::ApplyCustomerDefaults()
{
    TBaseDokumentForm::ApplyCustomerDefaults();
    m_header->CustomerApplied();
    OfferLeaseBilling();
}

void TDokumentFSForm::SetModified(bool Value)
{
    TBaseDokumentForm::SetModified(Value);
    if (WindowReady && Printed && !IsReceipt && Value) {
        ClearDocumentFlag(QStringLiteral("FS"), QStringLiteral("B_PRINTED"), DocumentId);
        Printed = false;
        if (!m_printedNoticeShown) {
            lblStatus->setText(QStringLiteral("Nie wydrukowano oryginału!"));
            m_printedNoticeShown = true;
        }
    }
    if (LinesLive() && !IsNew) {
        actDrukuj->setEnabled(!Value);
        actZapiszPDF->setEnabled(!Value);
        actSendEMail->setEnabled(!Value);
    }
}

void TDokumentFSForm::AssignNumber(bool Force)
{
    TBaseDokumentForm::AssignNumber(Force);
    // A pro forma has its number from the opening: once saved it prints.
    if (IsProForma)
        for (QAction* a : {actDrukuj, actZapiszPDF, actSendEMail})
            a->setEnabled(true);
    updateCaption();
}

QString TDokumentFSForm::pendingReceiptText()
{
    if (DocumentId <= 0 || !Connection())
        return QString();
    kel::sales::TPendingReceipt p;
    // Under a savepoint: a failed read must not take the window's work.
    if (!kel::db::RunUnderSavepoint(*Connection(),
                                    [&] { p = kel::sales::ReadPendingReceipt(*Connection(), DocumentId); }))
        return QString();
    return p.Pending ? kel::sales::PendingReceiptText(p.Printer) : QString();
}

bool TDokumentFSForm::CanModify()
{
    if (!TBaseDokumentForm::CanModify())
        return false;
    // What the printer got is what it registers: a receipt waiting for its
    // print to be confirmed keeps its contents until then.
    if (const QString pending = pendingReceiptText(); !pending.isEmpty()) {
        ShowInfo(pending + QStringLiteral("\r\nDo czasu potwierdzenia lub anulowania wydruku („Drukuj”) nie można go "
                                          "modyfikować."),
                 this, QStringLiteral("Kel"), 400, 180);
        return false;
    }
    kel::db::Connection& c = *Connection();
    if (DocumentId > 0 && kel::sales::InvoiceHasCorrection(c, DocumentId)) {
        ShowInfo(QStringLiteral("Nie można modyfikować faktury sprzedaży. Dla faktury sprzedaży został wystawiony "
                                "dokument korekty."),
                 this, QStringLiteral("Kel"), 400, 180);
        return false;
    }
    if (IsAdvance && DocumentId > 0 && QDokument->isOpen()) {
        const int chain = QDokument->field(QStringLiteral("X_FS_ZALICZKA_DODATKOWA")).asInteger();
        if (chain > 0 && kel::sales::LaterAdvanceInChain(c, chain, DocumentId)) {
            ShowInfo(QStringLiteral("Nie można modyfikować faktury zaliczkowej. Zaliczka została uwzględniona w innym "
                                    "dokumencie zaliczkowym."),
                     this, QStringLiteral("Kel"), 400, 180);
            return false;
        }
    }
    return true;
}

void TDokumentFSForm::GetWorkDocumentDataSets(Query*& Header, Query*& Lines)
{
    Header = QDokument;
    Lines = QPozycje;
}

void TDokumentFSForm::UpdateHeaderView()
{
    CustomerId = QDokument->field(QStringLiteral("X_FIRMA")).asInteger();
    showHeader();
}

void TDokumentFSForm::UpdateLinesView()
{
    LinesChanged = true;
    try {
        TInvoiceLines(*Connection(), DocumentId).Renumber(actSortuj->isChecked());
    } catch (const DbError& e) {
        ShowError(e.message(), this);
    }
    RefreshLines();
    RefreshHeader();
}

void TDokumentFSForm::BeginOperation()
{
    TBaseDokumentForm::BeginOperation();
    btnZapisz->setEnabled(false);
    btnAnuluj->setEnabled(false);
    btnModyfikuj->setEnabled(false);
}

void TDokumentFSForm::EndOperation()
{
    TBaseDokumentForm::EndOperation();
    btnZapisz->setEnabled(Modified && !ViewMode);
    btnAnuluj->setEnabled(true);
    btnModyfikuj->setEnabled(true);
}

QString TDokumentFSForm::RelatedDocumentsSql() const
{
    return kel::sales::InvoiceRelatedDocumentsSql();
}

// ------------------------------------------------------------------ refreshes

void TDokumentFSForm::RefreshIssueState()
{
    GridPozycje->setProperty("IssuePicture", QString());
    actWydajTowar->setVisible(false);
    actWydajTowar->setEnabled(false);
    if (IsNew || !QDokument->isOpen())
        return;
    QString picture;
    if (QDokument->field(QStringLiteral("WYDANIE")).asBoolean()) {
        if (QDokument->field(QStringLiteral("X_WZ")).asInteger() > 0)
            picture = QStringLiteral("issued");
    } else {
        picture = QStringLiteral("not-issued");
        const bool may = !Modified && HasRight(CurrentUserId, RightIssueGoods, false);
        actWydajTowar->setEnabled(may);
        actWydajTowar->setVisible(may);
    }
    GridPozycje->setProperty("IssuePicture", picture);
    GridPozycje->setStyleSheet(picture == QLatin1String("issued")       ? QStringLiteral("QTableView { background: #eef7ee; }")
                               : picture == QLatin1String("not-issued") ? QStringLiteral("QTableView { background: #fbeeee; }")
                                                                         : QString());
    GridPozycje->viewport()->update();
}

void TDokumentFSForm::SetProFormaConversionEnabled(bool Enabled)
{
    actPrzeksztalc->setEnabled(Enabled);
    actPrzeksztalc->setVisible(Enabled);
}

void TDokumentFSForm::RefreshVatList(bool All)
{
    try {
        QDateTime date = QDokument->isOpen() ? QDokument->field(QStringLiteral("DATASPRZEDAZY")).asDateTime() : QDateTime();
        if (!date.isValid())
            date = QDateTime::currentDateTime();
        QVat->setParam(QStringLiteral("DATA"), date);
        QVat->setParam(QStringLiteral("ALL"), All);
        QVat->setParam(QStringLiteral("RECORDID"), DocumentId);
        QVat->open();
    } catch (const DbError& e) {
        ShowError(e.message(), this);
    }
}

void TDokumentFSForm::RefreshSaleDateKinds()
{
    try {
        QDateTime date = QDokument->isOpen() ? QDokument->field(QStringLiteral("DATA")).asDateTime() : QDateTime();
        if (!date.isValid())
            date = QDateTime::currentDateTime();
        QFakturaData->setParam(QStringLiteral("DATA"), date);
        QFakturaData->setParam(QStringLiteral("RECORDID"), DocumentId);
        QFakturaData->open();
        m_header->cmbFakturaData->clear();
        for (bool ok = QFakturaData->first(); ok; ok = QFakturaData->next())
            m_header->cmbFakturaData->addItem(QFakturaData->field(QStringLiteral("NAZWA")).asString(),
                                    QFakturaData->field(QStringLiteral("ID")).value());
        if (IsNew && Modified && QDokument->isOpen() && QDokument->isLive() && !QFakturaData->isEmpty()) {
            QFakturaData->first();
            QDokument->setValue(QStringLiteral("X_FS_DATA"), QFakturaData->field(QStringLiteral("ID")).value());
            PostHeader();
        }
        if (QDokument->isOpen())
            m_header->cmbFakturaData->setCurrentIndex(m_header->cmbFakturaData->findData(QDokument->field(QStringLiteral("X_FS_DATA")).value()));
    } catch (const DbError& e) {
        ShowError(e.message(), this);
    }
}

void TDokumentFSForm::UpdatePriceColumns()
{
    // The model asks CanEdit per cell; the header shows which one applies.
    GridPozycje->viewport()->update();
}

bool TDokumentFSForm::GrossMode() const
{
    return QDokument->isOpen() && QDokument->field(QStringLiteral("B_BRUTTO")).asBoolean();
}

bool TDokumentFSForm::LinesLive() const
{
    return !ViewMode && !LinesLocked && QPozycje->isOpen() && QPozycje->isLive();
}

void TDokumentFSForm::RenumberInvoiceLines()
{
    TInvoiceLines(*Connection(), DocumentId).Renumber(actSortuj->isChecked());
}

void TDokumentFSForm::RefreshLines(int KeepId)
{
    const int keep = KeepId > 0 ? KeepId : CurrentLineId();
    try {
        QPozycje->setParam(QStringLiteral("FIRMA_ID"), CustomerId);
        QPozycje->open();
        mdPozycje->Load(*QPozycje);
    } catch (const DbError& e) {
        ShowError(e.message(), this);
    }
    const int row = mdPozycje->RowOfId(keep);
    if (row >= 0)
        GridPozycje->setCurrentIndex(mdPozycje->index(row, std::max(0, GridPozycje->currentIndex().column())));
    updateActions();
}

void TDokumentFSForm::RefreshExtraGrids()
{
    try {
        QPozycjeDodatkowe->open();
        mdPozycjeDodatkowe->Load(*QPozycjeDodatkowe);
        QDokumentXOpakowanie->open();
        mdOpakowania->Load(*QDokumentXOpakowanie);
    } catch (const DbError& e) {
        ShowError(e.message(), this);
    }
    updateActions();
}

void TDokumentFSForm::RefreshHeader()
{
    try {
        if (QDokument->state() != Query::State::Browse)
            PostHeader();
        QDokument->refresh();
    } catch (const DbError& e) {
        ShowError(e.message(), this);
    }
    showHeader();
    RefreshIssueState();
}

QVector<int> TDokumentFSForm::SelectedLineIds() const
{
    QVector<int> ids;
    if (!GridPozycje->selectionModel())
        return ids;
    QList<QModelIndex> rows = GridPozycje->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() > b.row(); });
    for (const QModelIndex& r : rows)
        ids.append(mdPozycje->RowId(r.row()));
    if (ids.isEmpty() && GridPozycje->currentIndex().isValid())
        ids.append(mdPozycje->RowId(GridPozycje->currentIndex().row()));
    return ids;
}

int TDokumentFSForm::CurrentLineId() const
{
    const QModelIndex i = GridPozycje->currentIndex();
    return i.isValid() ? mdPozycje->RowId(i.row()) : 0;
}

bool TDokumentFSForm::RunLineOperation(const std::function<void()>& Operation, bool RefreshHeaderToo)
{
    bool ok = true;
    const int keep = CurrentLineId();
    try {
        DbError error{QString()};
        ok = kel::db::RunUnderSavepoint(*Connection(), Operation, &error);
        if (!ok)
            ShowError(error.message(), this);
    } catch (const DbError& e) {
        // The savepoint itself could not be set: the transaction is gone.
        ShowError(e.message(), this);
        ok = false;
    } catch (const kel::KelException& e) {
        ShowError(e.message(), this);
        ok = false;
    }
    RefreshLines(keep);
    if (RefreshHeaderToo)
        RefreshHeader();
    return ok;
}

// ------------------------------------------------------------------ registration

void RegisterSalesDocumentWindows()
{
    for (int type : {int(dwtFS), int(dwtParagon)})
        RegisterDocumentWindow(type, [](const TDocumentWindowInputs& In) { return new TDokumentFSForm(In); });
}
