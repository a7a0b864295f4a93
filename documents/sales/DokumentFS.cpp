#include "documents/sales/DokumentFS.h"
#include "documents/sales/CustomsRates.h"
#include "documents/sales/InvoiceSave.h"
#include "documents/sales/InvoiceGrid.h"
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

const QString AuditGroup = QStringLiteral("Dokumenty sprzedaży");

Decimal decimalOf(const QVariant& V)
{
    if (V.isNull())
        return Decimal();
    return Decimal::parse(V.toString()).value_or(Decimal());
}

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

// ------------------------------------------------------------------ creation

TDokumentFSForm::TDokumentFSForm(const TDocumentWindowInputs& In)
    : TBaseDokumentForm(In.Owner, In.Connection, In.Modal)
{
    setObjectName(QStringLiteral("DokumentFSForm"));
    Params = In.Params;
    Kind = dkFS;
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
    buildHeaderActions();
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

    buildHeaderControls(main);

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

    connect(edtData, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime& Value) {
        if (m_salesDateGuard || Loading || !QDokument->isOpen() || ViewMode)
            return;
        QDokument->setValue(QStringLiteral("DATA"), Value);
        if (PostHeader()) {
            SetModified(true);
            RefreshSaleDateKinds();
        }
    });
    connect(edtDataSprzedazy, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime& Value) {
        if (m_salesDateGuard || Loading || !QDokument->isOpen() || ViewMode)
            return;
        QDokument->setValue(QStringLiteral("DATASPRZEDAZY"), Value);
        if (PostHeader()) {
            SetModified(true);
            RefreshVatList(actPokazWszystkieStawki && actPokazWszystkieStawki->isChecked());
        }
    });
    connect(cmbFakturaData, &QComboBox::activated, this, [this](int Index) {
        if (!QDokument->isOpen() || ViewMode)
            return;
        QDokument->setValue(QStringLiteral("X_FS_DATA"), cmbFakturaData->itemData(Index));
        if (PostHeader())
            SetModified(true);
    });
    connect(memUwagi, &QPlainTextEdit::textChanged, this, [this] {
        if (m_salesDateGuard || Loading || !QDokument->isOpen() || ViewMode)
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
            if (later == actDokumentZakupu && !HasRight(CurrentUserId, Right::ViewWarehouseDocuments, true))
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
    // 1. the variant
    const int variant = Params.value(0).toInt();
    IsReceipt = variant == dwtParagon;
    IsProForma = variant == FSModeProForma;
    IsAdvance = variant == FSModeAdvance;
    Kind = dkFS;
    TBaseDokumentForm::LoadDocument(Id);
    // 2.
    SetProFormaConversionEnabled(IsProForma && !IsNew);
    kel::db::Connection& c = *Connection();
    // 3. an existing document
    if (Id > 0 && !IsNew) {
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
    // 4. numbering, right, titles
    applyVariant();
    ModifyAllowed = HasRight(CurrentUserId, Right::ModifySalesDocuments, false);
    // 5.
    openLists();
    // 6. lines read-only without the right, or with a correction
    if (Id > 0 && !IsNew && !ModifyAllowed)
        lockLines();
    if (Id > 0 || IsNew) {
        bool askCorrection = IsNew || MirtValues.AKCEPTACJAFS;
        if (!askCorrection && Id > 0)
            askCorrection = kel::sales::InvoiceIssueCount(c, Id) > 0;
        if (askCorrection && Id > 0 && kel::sales::InvoiceHasCorrection(c, Id))
            lockLines();
    }
    // 7. a new document: its row, inside this window's transaction
    if (IsNew && Id == 0) {
        const QDateTime now = kel::sales::ServerNow(c);
        QVariantMap v;
        if (IsReceipt || IsProForma) {
            v[QStringLiteral("IDX")] = 0;
            v[QStringLiteral("NR")] = QStringLiteral("0");
            if (IsReceipt && MirtValues.X_FIRMA > 0)
                v[QStringLiteral("X_FIRMA")] = MirtValues.X_FIRMA;
            if (IsProForma) {
                const kel::sales::TProFormaNumber n = kel::sales::NextProFormaNumber(c, now.date());
                v[QStringLiteral("IDXPROFORMA")] = n.Idx;
                v[QStringLiteral("NRPROFORMA")] = n.Number;
                v[QStringLiteral("NR")] = n.Number;
                NumberText = n.Number;
            }
        } else {
            v[QStringLiteral("IDX")] = Idx;
            v[QStringLiteral("NR")] = NumberText;
        }
        v[QStringLiteral("DATA")] = now;
        v[QStringLiteral("DATASPRZEDAZY")] = now;
        v[QStringLiteral("X_UZYTKOWNIK")] = CurrentUserId;
        v[QStringLiteral("IMIENAZWISKO")] = CurrentUserName;
        v[QStringLiteral("X_WALUTA")] = MirtValues.X_WALUTA == 0 ? -1 : MirtValues.X_WALUTA;
        v[QStringLiteral("KURSWALUTY")] = 1;
        v[QStringLiteral("B_BRUTTO")] = IsReceipt || MirtValues.B_VATBRUTTO;
        int form = 0;
        if (MirtValues.X_FORMAPLATNOSCI != 0 && MirtValues.X_FORMAPLATNOSCI != -1000) {
            form = MirtValues.X_FORMAPLATNOSCI;
            v[QStringLiteral("X_FORMAPLATNOSCI")] = form;
        }
        int days = 0;
        if (!IsAdvance) {
            days = kel::sales::DefaultPaymentFormDays(c, form);
        }
        v[QStringLiteral("TERMINPLATNOSCI")] = now.addDays(days);
        int account = MirtValues.KONTOBANKOWE_DEFAULT;
        if (account == 0)
            account = kel::sales::FirstActiveBankAccount(c);
        if (account != 0)
            v[QStringLiteral("X_KONTOBANKOWE")] = account;
        v[QStringLiteral("B_FS")] = !IsReceipt;
        v[QStringLiteral("B_PF")] = IsReceipt;
        v[QStringLiteral("ZAREJ")] = false;
        v[QStringLiteral("B_PROFORMA")] = IsProForma;
        v[QStringLiteral("B_ZALICZKA")] = IsAdvance;
        v[QStringLiteral("SESSION_ID")] = GetSessionId(c);
        const QVariant marking = kel::sales::DefaultInvoiceMarking(c);
        if (!marking.isNull())
            v[QStringLiteral("X_FS_OZNACZENIE")] = marking;
        if (!IsAdvance) {
            const QVariant kind = kel::sales::FirstInvoiceDateKind(c, now);
            if (!kind.isNull())
                v[QStringLiteral("X_FS_DATA")] = kind;
        }
        DocumentId = InsertHeaderRow(QStringLiteral("FS"), v);
    } else if (IsNew && Id > 0 && IsProForma && kel::sales::ProFormaIndex(c, Id) == 0) {
        // A pro forma another document was turned into comes unnumbered:
        // it takes its number now, from the same sequence as a new one.
        NumberText = kel::sales::NumberProForma(c, Id);
    }
    // 8.
    if (!MirtValues.DODATKOWEPOZYCJEFS) {
        pnlPozycjeDodatkowe->setVisible(false);
        GridPozycje->setMinimumHeight(GridPozycje->minimumHeight() + 65);
    }
    OpenHeader();
    rebindHeaderReactions();
    // 9. the exchange rate of a new foreign-currency invoice comes with the
    // header's rate routines.
    // 10.
    Loading = true;
    {
        const int customer = QDokument->field(QStringLiteral("X_FIRMA")).asInteger();
        SetCustomer(customer);
        Printed = IsNew ? false
                        : QDokument->field(IsReceipt ? QStringLiteral("B_PARAGON_PRINTED") : QStringLiteral("B_PRINTED"))
                              .asBoolean();
    }
    Loading = false;
    // 11.
    headerOpened();
    // 9. a new foreign-currency invoice gets the bank's rate of its date
    if (IsNew && QDokument->field(QStringLiteral("X_WALUTA")).asInteger() != -1 &&
        !QDokument->field(QStringLiteral("X_WALUTA")).isNull() && QDokument->field(QStringLiteral("DATAKURSU")).isNull())
        FetchExchangeRate();
    // 12. number text
    if (IsNew) {
        PreviousNumber = previousInvoiceNumber();
        if (!IsReceipt && !IsProForma)
            NumberText += QStringLiteral(" [poprzedni: %1]").arg(PreviousNumber);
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
    // 13.
    updateCaption();
    // 15. the separate receipt print belongs to invoices issued to a receipt.
    keepReceiptPrintAction(QDokument->field(QStringLiteral("B_PF")).asBoolean() &&
                           QDokument->field(QStringLiteral("B_FS")).asBoolean());
    // 16.
    {
        QSignalBlocker block(actSortuj);
        actSortuj->setChecked(ReadSettingBool(QStringLiteral("SORTPOFS"), false));
    }
    // 17./18. advance and final invoice amounts
    applyAdvanceLabels();
    // 19.
    UpdatePriceColumns();
    // 20.
    if (IsReceipt) {
        cmbWaluta->setEnabled(false);
        edtKurs->setEnabled(false);
    }
    // 21.
    if (IsReceipt && !QDokument->field(QStringLiteral("B_PARAGON_PRINTED")).asBoolean())
        lblStatus->setText(QStringLiteral("Nie wydrukowano oryginału paragonu!"));
    else if (!IsReceipt && !QDokument->field(QStringLiteral("B_PRINTED")).asBoolean())
        lblStatus->setText(QStringLiteral("Nie wydrukowano oryginału!"));
    if (const QString pending = pendingReceiptText(); !pending.isEmpty()) {
        lblStatus->setText(pending);
        m_pendingShown = true;
    }
    // 22. made from a warehouse move
    if (DocumentId > 0) {
        const QVariant mm = kel::sales::GeneratedFromMoveNumber(c, DocumentId);
        if (!mm.isNull()) {
            GeneratedFromText = QStringLiteral("Wygenerowano z dokumentu %1").arg(mm.toString());
            lblWygenerowano->setText(GeneratedFromText);
        }
    }
    // 23.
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
    lblTytul->setText(DocumentTitle);
    if (IsAdvance) {
        lblDataSprzedazy->setText(QStringLiteral("Wpłata:"));
        cmbFakturaData->setVisible(false);
        lblTerminPlatnosci->setEnabled(false);
        edtTerminPlatnosci->setEnabled(false);
    }
}

void TDokumentFSForm::openLists()
{
    kel::db::Connection& c = *Connection();
    const kel::sales::TIdNameRows currencies = kel::sales::CurrencyChoices(c);
    cmbWaluta->clear();
    cmbWaluta->addItem(QStringLiteral("PLN"), -1);
    for (const auto& [id, name] : currencies)
        if (id.toInt() != -1)
            cmbWaluta->addItem(name, id.toInt());
    QOpakowanie->open();
    openHeaderLists();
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
    m_salesDateGuard = true;
    edtData->setDateTime(QDokument->field(QStringLiteral("DATA")).asDateTime());
    edtDataSprzedazy->setDateTime(QDokument->field(QStringLiteral("DATASPRZEDAZY")).asDateTime());
    edtTerminPlatnosci->setDateTime(QDokument->field(QStringLiteral("TERMINPLATNOSCI")).asDateTime());
    const int currency = QDokument->field(QStringLiteral("X_WALUTA")).isNull()
                             ? -1
                             : QDokument->field(QStringLiteral("X_WALUTA")).asInteger();
    cmbWaluta->setCurrentIndex(std::max(0, cmbWaluta->findData(currency)));
    edtKurs->setValue(QDokument->field(QStringLiteral("KURSWALUTY")).asDecimal());
    if (memUwagi->toPlainText() != QDokument->field(QStringLiteral("UWAGI")).asString())
        memUwagi->setPlainText(QDokument->field(QStringLiteral("UWAGI")).asString());
    lblRazem->setText(money(QDokument->field(QStringLiteral("WARTOSCBRUTTO")).asDecimal()));
    lblZaliczkaWartosc->setText(money(
        QDokument->field(IsFinal ? QStringLiteral("DOROZLICZENIA") : QStringLiteral("ZALICZKA")).asDecimal()));
    showHeaderFields();
    m_salesDateGuard = false;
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
    PaymentTermsLive = true;
    updateCaption();
    RefreshIssueState();
    if (LinesLocked)
        lockLines();
}

void TDokumentFSForm::FormShow()
{
    TBaseDokumentForm::FormShow();
    pcUwagi->setCurrentIndex(0);
    pcNaglowek->setCurrentIndex(0);
    btnKontrahentNowy->setVisible(IsNew);
    // Without the customs-rate library beside the program there is no
    // customs rate to fetch.
    btnKC->setVisible(kel::sales::CustomsRateLibraryPresent());
    setRateHint();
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
        edtZaliczka->setEnabled(true);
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
    if (actWybierzKontrahenta)
        updateHeaderActions();
}

// ------------------------------------------------------------------ overrides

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
        const bool may = !Modified && HasRight(CurrentUserId, Right::CreateWarehouseDocuments, false);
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
        cmbFakturaData->clear();
        for (bool ok = QFakturaData->first(); ok; ok = QFakturaData->next())
            cmbFakturaData->addItem(QFakturaData->field(QStringLiteral("NAZWA")).asString(),
                                    QFakturaData->field(QStringLiteral("ID")).value());
        if (IsNew && Modified && QDokument->isOpen() && QDokument->isLive() && !QFakturaData->isEmpty()) {
            QFakturaData->first();
            QDokument->setValue(QStringLiteral("X_FS_DATA"), QFakturaData->field(QStringLiteral("ID")).value());
            PostHeader();
        }
        if (QDokument->isOpen())
            cmbFakturaData->setCurrentIndex(cmbFakturaData->findData(QDokument->field(QStringLiteral("X_FS_DATA")).value()));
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

// ------------------------------------------------------------------ lines

bool TDokumentFSForm::fiscalLimitAllows(bool& Consent)
{
    Consent = false;
    bool printer = false;
    try {
        printer = LoadDFConfig(false, this);
    } catch (const DbError& e) {
        ShowError(e.message(), this);
        return false;
    }
    if (!printer)
        return true;
    int count = 0;
    try {
        count = TInvoiceLines(*Connection(), DocumentId).LineCount();
    } catch (const DbError& e) {
        ShowError(e.message(), this);
        return false;
    }
    if (count <= kel::sales::FiscalLineLimit - 1)
        return true;
    if (IsReceipt) {
        ShowError(QStringLiteral("Maksymalna liczba pozycji dla paragonu fiskalnego wynosi %1").arg(kel::sales::FiscalLineLimit),
                  this);
        return false;
    }
    if (!AskQuestion(QStringLiteral("Faktura z liczbą pozycji większą od %1 nie będzie mogła zostać sfiskalizowana."
                                    "Kontynuować operację?")
                         .arg(kel::sales::FiscalLineLimit),
                     this, true, QStringLiteral("Kel")))
        return false;
    Consent = true;
    return true;
}

int TDokumentFSForm::currentWarehouse() const
{
    return GetCurrentWarehouse();
}

void TDokumentFSForm::AddLine()
{
    if (!LinesLive())
        return;
    bool consent = false;
    if (!fiscalLimitAllows(consent))
        return;
    if (!PostHeader())
        return;
    QVariantMap values{
        {QStringLiteral("DocumentKind"), 3},
        {QStringLiteral("DocumentId"), DocumentId},
        {QStringLiteral("WarehouseId"), currentWarehouse()},
        {QStringLiteral("CustomerId"), CustomerId},
        {QStringLiteral("Date"), QDokument->field(QStringLiteral("DATA")).asDateTime()},
        {QStringLiteral("GrossPricing"), GrossMode()},
        {QStringLiteral("ProForma"), IsProForma},
        {QStringLiteral("Advance"), IsAdvance},
        {QStringLiteral("Receipt"), QDokument->field(QStringLiteral("B_PF")).asBoolean()},
        {QStringLiteral("LimitAccepted"), consent},
        {QStringLiteral("SalesOrderId"), QDokument->field(QStringLiteral("X_ZMO")).asInteger()},
    };
    const int before = mdPozycje->rowCount();
    TBaseForm* picker = ShowSelectTowarDoFakturyForm(this, Connection(), QPozycje, values, QVat, 0);
    if (!picker)
        return;
    const bool added = picker->property("LinesAdded").toBool();
    delete picker;
    if (added || QPozycje->recordCount() != before) {
        LinesChanged = true;
        if (!IsNew)
            AmountsChanged = true;
        SetModified(true);
        RunLineOperation([this] { RenumberInvoiceLines(); });
    }
}

void TDokumentFSForm::ChangeLine()
{
    if (!LinesLive() || mdPozycje->rowCount() == 0 || SelectedLineIds().size() != 1)
        return;
    const int row = GridPozycje->currentIndex().row();
    const int id = mdPozycje->RowId(row);
    if (id <= 0 || !QPozycje->locate(QStringLiteral("ID"), id))
        return;
    kel::db::Connection& c = *Connection();
    const int goods = QPozycje->field(QStringLiteral("X_TOWAR")).asInteger();
    TEditTowarDoFakturyPozycjaForm editor(this, &c);
    editor.setWindowTitle(QStringLiteral("Pozycja faktury"));
    editor.GrossPrices = GrossMode();
    editor.HistoryGoodsId = goods;
    try {
        editor.SetGoods(QPozycje->field(QStringLiteral("NAZWATOWARU")).asString(),
                        QPozycje->field(QStringLiteral("SYMBOL")).asString());
        const int costKind = QPozycje->field(QStringLiteral("KOSZT_TYPDOKUMENTU")).asInteger();
        const int costLine = QPozycje->field(QStringLiteral("KOSZT_IDDOKUMENTU")).asInteger();
        if (QPozycje->field(QStringLiteral("B_USLUGA")).asInteger() == 0 && costLine > 0)
            DescribeCostLotSource(costKind, costLine, &c, editor.LotText);
        // Reference prices for the customer.
        if (const QVariantMap r = kel::sales::GoodsReferencePrices(c, CustomerId, goods); !r.isEmpty()) {
            const kel::pickers::TSalesReferenceTexts t = kel::pickers::SalesReferenceTexts(r);
            editor.SuggestedPriceText = t.Suggested;
            editor.MinPriceText = t.Min;
            editor.MaxPriceText = t.Max;
            editor.SpecialPriceText = t.Special;
        }
        if (const auto last = kel::sales::LastSalePrice(c, CustomerId, goods, id))
            editor.LastSalePriceText = money(last->first) + QLatin1Char(' ') + last->second;
        const Decimal stock = decimalOf(
            kel::sales::WarehouseStock(c, QPozycje->field(QStringLiteral("X_MAGAZYN")).asInteger(), goods));
        editor.AvailableQuantity = QPozycje->field(QStringLiteral("ILOSC")).asDecimal() + stock;
        QPozycje->edit();
        editor.Bind(*QPozycje);
    } catch (const DbError& e) {
        if (QPozycje->state() != Query::State::Browse)
            QPozycje->cancel();
        ShowError(e.message(), this);
        return;
    }
    if (editor.ShowModal() != mrOk) {
        QPozycje->cancel();
        RefreshLines(id);
        return;
    }
    LinesChanged = true;
    if (!IsNew)
        AmountsChanged = true;
    SetModified(true);
    RunLineOperation([this] { QPozycje->post(); });
    if (QPozycje->state() != Query::State::Browse)
        QPozycje->cancel();
}

void TDokumentFSForm::DeleteLines()
{
    if (!LinesLive() || mdPozycje->rowCount() == 0)
        return;
    const QVector<int> ids = SelectedLineIds();
    if (ids.isEmpty())
        return;
    TInvoiceLines lines(*Connection(), DocumentId);
    // Every selected line is checked: one with an advance keeps them all.
    int withAdvance = 0;
    try {
        withAdvance = lines.LineWithAdvance(ids);
    } catch (const DbError& e) {
        ShowError(e.message(), this);
        return;
    }
    if (withAdvance > 0) {
        ShowInfo(QStringLiteral("Nie można usunąć pozycji ponieważ pobrano do niej zaliczkę"), this);
        return;
    }
    if (!AskQuestion(QStringLiteral("Czy usunąć wybrane pozycje?"), this, false, QStringLiteral("Usuń pozycje")))
        return;
    LinesChanged = true;
    if (!IsNew)
        AmountsChanged = true;
    RunLineOperation([&] {
        lines.DeleteLines(ids);
        RenumberInvoiceLines();
    });
    SetModified(true);
}

void TDokumentFSForm::AddLinesFromSalesOrder(int OrderId)
{
    if (!LinesLive())
        return;
    if (OrderId == 0)
        OrderId = ShowSelectZMOForm(this, CustomerId);
    if (OrderId <= 0)
        return;
    const bool gross = GrossMode();
    LinesChanged = true;
    if (!IsNew)
        AmountsChanged = true;
    if (RunLineOperation([&] {
            TInvoiceLines(*Connection(), DocumentId).MergeSalesOrder(OrderId, gross);
            RenumberInvoiceLines();
        }))
        SetModified(true);
}

void TDokumentFSForm::AddExtraItem()
{
    if (!LinesLive())
        return;
    ShowSelectPozycjaDodatkowaForm(this, QPozycjeDodatkowe);
    RunLineOperation([this] {
        if (!IsNew)
            AmountsChanged = true;
    });
    RefreshExtraGrids();
}

void TDokumentFSForm::DeleteExtraItem()
{
    if (!LinesLive() || mdPozycjeDodatkowe->rowCount() == 0)
        return;
    const QModelIndex i = GridPozycjeDodatkowe->currentIndex();
    const int id = mdPozycjeDodatkowe->RowId(i.isValid() ? i.row() : 0);
    const bool deleted = RunLineOperation([&] { TInvoiceLines(*Connection(), DocumentId).DeleteExtraItem(id); });
    RefreshExtraGrids();
    if (deleted) {
        if (!IsNew)
            AmountsChanged = true;
        SetModified(true);
    }
}

void TDokumentFSForm::AddPackaging()
{
    if (!LinesLive())
        return;
    TIntegerDynArray chosen;
    if (ShowListOpakowanieFormSelect(chosen, this) != mrOk || chosen.isEmpty())
        return;
    QVector<int> ids(chosen.begin(), chosen.end());
    const bool added = RunLineOperation([&] { TInvoiceLines(*Connection(), DocumentId).AddPackaging(ids); }, false);
    RefreshExtraGrids();
    if (added)
        SetModified(true);
}

void TDokumentFSForm::DeletePackaging()
{
    if (!LinesLive() || mdOpakowania->rowCount() == 0)
        return;
    const QModelIndex i = GridOpakowania->currentIndex();
    const int row = i.isValid() ? i.row() : 0;
    const int id = mdOpakowania->RowId(row);
    if (!AskQuestion(QStringLiteral("Czy chcesz usunąć opakownie „%1”?").arg(mdOpakowania->Value(row, QStringLiteral("NAZWA")).toString()),
                     this, true, QStringLiteral("Kel")))
        return;
    const bool deleted = RunLineOperation([&] { TInvoiceLines(*Connection(), DocumentId).DeletePackaging(id); }, false);
    RefreshExtraGrids();
    if (deleted)
        SetModified(true);
}

void TDokumentFSForm::BulkUpdate(const Decimal& NetPrice, int VatId)
{
    if (!LinesLive())
        return;
    const QVector<int> ids = SelectedLineIds();
    LinesChanged = true;
    RunLineOperation([&] { TInvoiceLines(*Connection(), DocumentId).BulkUpdate(ids, NetPrice, VatId); });
    SetModified(true);
}

void TDokumentFSForm::CompletePrices(bool Ask)
{
    if (!LinesLive())
        return;
    if (Ask && !IsNew &&
        !AskQuestion(QStringLiteral("Czy uzupełnić zerowe ceny netto i domyślne rabaty wg cennika?"), this, true,
                     QStringLiteral("Kel")))
        return;
    TWaitCursor wait;
    RunLineOperation([&] { TInvoiceLines(*Connection(), DocumentId).CompletePrices(CustomerId); });
}

void TDokumentFSForm::NotesFromGoods()
{
    if (!LinesLive())
        return;
    QString notes;
    try {
        notes = TInvoiceLines(*Connection(), DocumentId).NotesFromGoods();
    } catch (const DbError& e) {
        ShowError(e.message(), this);
        return;
    }
    if (notes.isEmpty())
        return;
    QDokument->setValue(QStringLiteral("UWAGI"), QDokument->field(QStringLiteral("UWAGI")).asString() + notes);
    PostHeader();
    showHeader();
    SetModified(true);
}

void TDokumentFSForm::ChangeNumber()
{
    // Changing the number of an issued invoice is a change of the invoice.
    if (!IsNew && !HasRight(CurrentUserId, Right::ModifySalesDocuments, true))
        return;
    const QString before = IsNew ? PreviousNumber : QDokument->field(QStringLiteral("NR")).asString();
    QString number = before;
    int idx = QDokument->field(QStringLiteral("IDX")).asInteger();
    if (!NumberChangeDialog()(this, 3, 0, number, idx))
        return;
    bool ok = true;
    try {
        DbError error{QString()};
        ok = kel::db::RunUnderSavepoint(
            *Connection(),
            [&] {
                {
                    Query::SilentChanges silent(*QDokument);
                    QDokument->setValue(QStringLiteral("IDX"), idx);
                    QDokument->setValue(QStringLiteral("NR"), number);
                    QDokument->post();
                }
                LogUserAction(Right::ModifySalesDocuments, AuditGroup, CurrentUserId,
                              QStringLiteral("Zmiana numeru dokumentu „%1” na „%2”")
                                  .arg(before, number),
                              *Connection());
            },
            &error);
        if (!ok) {
            QDokument->cancel();
            ShowError(error.message(), this);
        }
    } catch (const DbError& e) {
        ShowError(e.message(), this);
        ok = false;
    }
    if (!ok)
        return;
    NumberText = number;
    Idx = idx;
    NumberChangedByUser = true;
    CaptionText = QStringLiteral("%1 %2").arg(DocumentTitle, number);
    setWindowTitle(CaptionText);
    SetCaptionStripText(NumberText);
    SetModified(true);
}

void TDokumentFSForm::ShowLineSerialNumbers(int Row)
{
    const int line = mdPozycje->RowId(Row);
    kel::db::Connection& c = *Connection();
    try {
        const kel::sales::TLineIssue q = kel::sales::FirstLineIssue(c, DocumentId, line);
        const int count = q.Count;
        if (count == 0) {
            ShowInfo(QStringLiteral("Brak pozycji wydania."), this);
            return;
        }
        if (count > 1) {
            ShowInfo(QStringLiteral("Z pozycją faktury powiązana jest większa ilość pozycji wydania."), this);
            return;
        }
        ShowNumerySeryjneDlaDokumentu(11, q.Id, q.IssueId, q.GoodsId, int(q.Quantity.toLongLong()), q.SourceKind,
                                      q.SourceLine, q.WarehouseId, true, false, DM->MirtConnection,
                                      this);
    } catch (const DbError& e) {
        ShowError(e.message(), this);
    }
}

void TDokumentFSForm::LinkIssueLines()
{
    if (ViewMode || mdPozycje->rowCount() == 0)
        return;
    const QModelIndex i = GridPozycje->currentIndex();
    const int row = i.isValid() ? i.row() : 0;
    const QString symbol = mdPozycje->Value(row, QStringLiteral("SYMBOL")).toString();
    const QString text = QStringLiteral("%1. %2%3; %4 %5")
                             .arg(mdPozycje->Value(row, QStringLiteral("LP")).toInt())
                             .arg(mdPozycje->Value(row, QStringLiteral("TOWAR")).toString(),
                                  symbol.trimmed().isEmpty() ? QString() : QStringLiteral(" [%1]").arg(symbol),
                                  FormatGridNumber(mdPozycje->Value(row, QStringLiteral("ILOSC")), 3),
                                  mdPozycje->Value(row, QStringLiteral("JEDNOSTKAMIARY")).toString());
    const bool service = mdPozycje->Value(row, QStringLiteral("B_USLUGA")).toInt() != 0;
    const int goods = service ? 0 : mdPozycje->Value(row, QStringLiteral("X_TOWAR")).toInt();
    if (ShowEditKosztUslugiForm(this, DocumentId, CaptionText, Connection(), goods, text, mdPozycje->RowId(row))) {
        RefreshLines();
        SetModified(true);
    }
}

void TDokumentFSForm::ExportLines()
{
    ExportGridToXls(GridPozycje, this, QStringLiteral("Pozycje ") + CaptionText, QString());
}

void TDokumentFSForm::PrintLines()
{
    PrintGrid(GridPozycje, CaptionText);
}

bool TDokumentFSForm::EditLineCell(int Row, const QString& Field, const QVariant& Value)
{
    if (!LinesLive())
        return false;
    if (m_vatColumnOnly && Field.compare(QLatin1String("X_VAT"), Qt::CaseInsensitive) != 0)
        return false;
    const int id = mdPozycje->RowId(Row);
    const QString field = Field.toUpper();
    QVariant v = Value;
    std::optional<Decimal> shortage;
    if (field == QLatin1String("ILOSC") || field == QLatin1String("CENANETTO") || field == QLatin1String("CENABRUTTO")) {
        const auto d = Decimal::parseUserText(Value.toString());
        if (!d) {
            ShowError(QStringLiteral("Nieprawidłowa wartość."), this);
            return false;
        }
        v = QVariant::fromValue(*d);
        if (field == QLatin1String("ILOSC")) {
            kel::sales::TQuantityContext x;
            x.LineId = id;
            x.GoodsId = mdPozycje->Value(Row, QStringLiteral("X_TOWAR")).toInt();
            x.WarehouseId = mdPozycje->Value(Row, QStringLiteral("X_MAGAZYN")).toInt();
            x.CurrentQuantity = decimalOf(mdPozycje->Value(Row, QStringLiteral("ILOSC")));
            x.CostKind = mdPozycje->Value(Row, QStringLiteral("KOSZT_TYPDOKUMENTU")).toInt();
            x.CostLine = mdPozycje->Value(Row, QStringLiteral("KOSZT_IDDOKUMENTU")).toInt();
            x.ProForma = IsProForma;
            x.Advance = IsAdvance;
            x.Final = IsFinal;
            x.NewDocument = IsNew;
            x.DeliveryChoice = MirtValues.ZKART;
            x.NegativeStock = MirtValues.B_BRAKIMAGAZYNOWE;
            kel::sales::TQuantityCheck check;
            try {
                check = kel::sales::CheckLineQuantity(*Connection(), x, *d);
            } catch (const DbError& e) {
                ShowError(e.message(), this);
                return false;
            }
            if (!check.Error.isEmpty()) {
                ShowError(check.Error, this);
                return false;
            }
            shortage = check.Shortage;
        } else if (*d < Decimal()) {
            ShowError(QStringLiteral("Wprowadzana cena nie może być mniejsza od 0."), this);
            return false;
        }
    }
    if (!PostHeader())
        return false;
    const QDateTime dateBefore = QDokument->field(QStringLiteral("DATA")).asDateTime();
    const bool ok = RunLineOperation([&] {
        if (!QPozycje->locate(QStringLiteral("ID"), id))
            throw DbError(QStringLiteral("Pozycja faktury nie istnieje."), QString(), QString());
        QPozycje->edit();
        QPozycje->setValue(field, v);
        try {
            QPozycje->post();
        } catch (...) {
            QPozycje->cancel();
            throw;
        }
    });
    if (!ok)
        return false;
    SetModified(true);
    if (!IsNew)
        AmountsChanged = true;
    if (field == QLatin1String("ILOSC")) {
        LinesChanged = true;
        StockShortage = shortage;
        if (StockShortage) {
            const Decimal available = *StockShortage;
            StockShortage.reset();
            ShowInfo(kel::sales::StockShortageMessage(available), this, QStringLiteral("Kel"), 430, 180);
        }
    }
    // A line change must not move the invoice's date.
    if (QDokument->field(QStringLiteral("DATA")).asDateTime() != dateBefore) {
        QDokument->setValue(QStringLiteral("DATA"), dateBefore);
        PostHeader();
        showHeader();
    }
    return true;
}

// ------------------------------------------------------------------ barcode

bool TDokumentFSForm::BarcodeMode() const
{
    return actCzytnik->isChecked();
}

void TDokumentFSForm::SetBarcodeMode(bool On)
{
    if (actCzytnik->isChecked() != On) {
        QSignalBlocker block(actCzytnik);
        actCzytnik->setChecked(On);
    }
    pnlCzytnik->setVisible(On);
    GridPozycje->setSelectionBehavior(QAbstractItemView::SelectRows);
    if (On) {
        GridPozycje->setFocus();
        if (CustomerId == 0 && MirtValues.X_FIRMA > 0 && LinesLive() && !Loading) {
            SetCustomer(MirtValues.X_FIRMA);
            showHeader();
        }
    }
}

void TDokumentFSForm::BarcodeKey(int Key)
{
    if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
        BarcodeTimer->start();
        if (AddLineByBarcode(BarcodeBuffer))
            BarcodeBuffer.clear();
        return;
    }
    if (Key > 31 && Key < 0x01000000) {
        BarcodeBuffer.append(QChar(Key));
        BarcodeTimer->start();
    }
}

bool TDokumentFSForm::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == GridPozycje && Event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(Event);
        if (BarcodeMode()) {
            BarcodeKey(key->key());
            return true;
        }
        // Delete alone (or with Ctrl) does nothing in the lines: Shift+Delete deletes.
        if (key->key() == Qt::Key_Delete &&
            (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::ControlModifier))
            return true;
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::ShiftModifier) {
            DeleteLines();
            return true;
        }
        if (key->key() == Qt::Key_Insert && key->modifiers() == Qt::NoModifier) {
            AddLine();
            return true;
        }
        // Backspace in the discount column takes the discount off.
        const QModelIndex current = GridPozycje->currentIndex();
        if (key->key() == Qt::Key_Backspace && current.isValid() &&
            current.column() == mdPozycje->ColumnOf(QStringLiteral("RABATNAZWA")) && LinesLive()) {
            EditLineCell(current.row(), QStringLiteral("X_RABAT"), QVariant());
            return true;
        }
    }
    return TBaseDokumentForm::eventFilter(Watched, Event);
}

bool TDokumentFSForm::AddLineByBarcode(const QString& Code)
{
    if (!LinesLive() || Code.trimmed().isEmpty())
        return false;
    kel::db::Connection& c = *Connection();
    kel::sales::TScannedCode code;
    try {
        code = kel::sales::LookUpCode(c, Code);
    } catch (const DbError& e) {
        ShowError(e.message(), this);
        return false;
    }
    if (code.Matches == 0)
        return false;
    int goods = code.GoodsId;
    if (code.Matches > 1) {
        QString text;
        goods = ShowSelectTowarForm(this, 0, false, text);
    }
    if (goods < 1)
        return false;
    kel::sales::TGoodsForLine g;
    try {
        g = kel::sales::GoodsForLine(c, goods);
    } catch (const DbError& e) {
        ShowError(e.message(), this);
        return false;
    }
    if (g.GoodsId < 1)
        return false;
    const int warehouse = currentWarehouse();
    const QDateTime date = QDokument->field(QStringLiteral("DATA")).asDateTime();
    TCostLot lot;
    if (!IsProForma && !IsAdvance) {
        if (!PickCostLot(this, goods, warehouse, true, DocumentId, &c, date, Decimal(1), lot))
            return false;
    }
    const Decimal typed = edtIloscCzytnik->value().value_or(Decimal(1));
    const Decimal quantity = code.Quantity == Decimal(1) ? typed : code.Quantity;
    bool ok = false;
    const bool gross = GrossMode();
    ok = RunLineOperation([&] {
        TInvoiceLines lines(c, DocumentId);
        const int existing = lines.FirstLineOfGoods(goods);
        if (existing > 0) {
            lines.IncreaseQuantity(existing, quantity);
            return;
        }
        kel::sales::TNewInvoiceLine l;
        l.GoodsId = goods;
        l.UnitId = g.UnitId;
        l.VatId = g.VatId;
        l.WarehouseId = warehouse;
        l.Quantity = quantity;
        l.Lp = mdPozycje->rowCount() + 1;
        l.Gross = gross;
        l.Price = gross ? GetCustomerGrossPrice(goods, CustomerId) : GetCustomerSalePrice(goods, CustomerId, lot.Price);
        l.PurchasePrice = lot.Price;
        l.CostKind = lot.SourceKind;
        l.CostLine = lot.SourceLineId;
        l.Barcode = Code.trimmed().left(30);
        lines.InsertLine(l);
    });
    if (ok) {
        LinesChanged = true;
        if (!IsNew)
            AmountsChanged = true;
        SetModified(true);
    }
    return ok;
}

// ------------------------------------------------------------------ registration

void RegisterSalesDocumentWindows()
{
    for (int type : {int(dwtFS), int(dwtParagon)})
        RegisterDocumentWindow(type, [](const TDocumentWindowInputs& In) { return new TDokumentFSForm(In); });
}
