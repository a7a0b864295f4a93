#include "documents/warehouse/WarehouseDocumentForm.h"

#include "documents/base/DocumentUtils.h"
#include "documents/base/MirtDocuments.h"
#include "documents/stock/DocumentDateChecks.h"
#include "documents/warehouse/DocumentLinesModel.h"
#include "documents/warehouse/WarehouseQueries.h"

#include "core/MirtGlobals.h"
#include "core/MirtGridLayout.h"
#include "core/MirtRights.h"
#include "core/MirtSettings.h"
#include "core/MirtTransactions.h"
#include "core/MirtUtils.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "reports/output/MirtReports.h"
#include "ui/MirtDialog.h"
#include "ui/MirtGridExport.h"
#include "ui/launchers/FormLauncher.h"
#include "ui/launchers/WindowRegistry.h"
#include "ui/print/EditOpisMemo.h"
#include "ui/print/MirtPrintDialog.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QPlainTextEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>
#include <tuple>

using kel::db::DbError;
using kel::db::Query;

TWarehouseDocumentForm::TWarehouseDocumentForm(QWidget* Owner, kel::db::Connection* Connection, bool Modal)
    : TBaseDokumentForm(Owner, Connection, Modal)
{
    disconnect(actZmienNumer, nullptr, this, nullptr);
    connect(actZmienNumer, &QAction::triggered, this, [this] { ChangeNumber(); });
    disconnect(btnZapisz, nullptr, this, nullptr);
    connect(btnZapisz, &QAction::triggered, this, [this] { btnOKClick(); });
}

void TWarehouseDocumentForm::WriteAuditOnce(bool WasNew, bool WasModified)
{
    if (!m_auditPending || (!WasNew && !WasModified))
        return;
    LogUserAction(WasNew ? CreateRight : ModifyRight, AuditGroup, CurrentUserId,
                  (WasNew ? QStringLiteral("Utworzenie dokumentu ") : QStringLiteral("Modyfikacja dokumentu ")) +
                      QLatin1Char('"') + CaptionText + QLatin1Char('"'),
                  *Connection());
    m_auditInSave = true;
}

void TWarehouseDocumentForm::SaveDocument()
{
    m_auditInSave = false;
    TBaseDokumentForm::SaveDocument();
    // An entry written by a save that was undone went with it.
    if (SaveSucceeded && m_auditInSave)
        m_auditPending = false;
    m_auditInSave = false;
    if (!SaveSucceeded)
        return;
    ReloadHeader();
    ReloadLines(QTowary);
    Printed = QDokument->field(QStringLiteral("B_PRINTED")).asBoolean();
    DocumentSaved();
}

void TWarehouseDocumentForm::btnOKClick()
{
    const bool wasNew = IsNew;
    SaveDocument();
    if (!SaveSucceeded)
        return;
    if (wasNew && AskQuestion(PrintQuestion, this, true, QStringLiteral("Kel")))
        PrintSavedDocument();
    if (!isVisible() && !ShownModally())
        return;
    if (ReadSettingBool(QStringLiteral("DOCZZ"), false))
        CloseDocument(0);
    else
        RefreshRelatedDocuments();
}

void TWarehouseDocumentForm::EnterEditMode()
{
    const bool wasView = ViewMode;
    TBaseDokumentForm::EnterEditMode();
    if (!ViewMode && wasView)
        EditModeEntered();
}

void TWarehouseDocumentForm::ApplyLineColumns(const QVector<TLineColumn>& Columns)
{
    LinesModel->SetColumns(Columns);
    for (int i = 0; i < Columns.size(); ++i)
        GridPozycje->setColumnWidth(i, Columns[i].Width);
}

void TWarehouseDocumentForm::ReloadLinesModel()
{
    m_filling = true;
    LinesModel->Reload();
    m_filling = false;
}

void TWarehouseDocumentForm::GetWorkDocumentDataSets(Query*& Header, Query*& Lines)
{
    Header = QDokument;
    Lines = QTowary;
}

void TWarehouseDocumentForm::AssignNumber(bool Force)
{
    TBaseDokumentForm::AssignNumber(Force);
    UpdateCaption();
}

bool TWarehouseDocumentForm::CanModify()
{
    return TBaseDokumentForm::CanModify() && CanModifyWarehouseDocument(*Connection(), Kind, DocumentId, this);
}

void TWarehouseDocumentForm::SetCustomer(int Id)
{
    TBaseDokumentForm::SetCustomer(Id);
    if (!edtKontrahent)
        return;
    if (CustomerChanged && !m_filling)
        SetModified(true);
    if (IsNew && Id > 0) {
        QString address;
        RunStep([&] { GetCustomerAddressText(Id, *Connection(), address); });
        edtKontrahent->setToolTip(address);
    }
    UpdateHeaderView();
}

bool TWarehouseDocumentForm::ModifyAllowedIn(std::initializer_list<int> Warehouses)
{
    bool allowed = HasRight(CurrentUserId, ModifyRight, false);
    for (int w : Warehouses)
        allowed = allowed && HasWarehouseRight(CurrentUserId, ModifyRight, w, false, this);
    return allowed;
}

bool TWarehouseDocumentForm::SaveAllowedIn(std::initializer_list<int> Warehouses)
{
    for (int w : Warehouses)
        if (!HasWarehouseRight(CurrentUserId, IsNew ? CreateRight : ModifyRight, w, true, this))
            return false;
    return true;
}

int TWarehouseDocumentForm::LineCount() const
{
    return LinesModel->rowCount();
}

bool TWarehouseDocumentForm::ColumnShown(const QString& Caption) const
{
    const int col = LinesModel->ColumnOf(Caption);
    return col >= 0 && !GridPozycje->isColumnHidden(col);
}

void TWarehouseDocumentForm::SetUpKind(const TDocumentWindowInputs& In, const QString& Name, int DocumentKind,
                                       const QString& Table, const QString& HeaderSql)
{
    setObjectName(Name);
    Params = In.Params;
    NumberingTable = Table;
    Kind = DocumentKind;
    CaptionText = Table + QLatin1Char(' ');
    SetHeaderQuery(HeaderSql, Table);
}

void TWarehouseDocumentForm::CreateLinesQuery(const QString& Sql, const QString& Table)
{
    QTowary = CreateQuery(Sql);
    QTowary->setUpdateTable(Table);
    AddDocumentQuery(QTowary);
    QTowary->fieldChanged = [this](Query&, const QString&) {
        if (!m_filling && !ViewMode)
            SetModified(true);
    };
}

void TWarehouseDocumentForm::CreateLinesGrid(std::optional<QAbstractItemView::SelectionMode> Mode)
{
    GridPozycje = new QTableView(MainPanel);
    GridPozycje->setObjectName(QStringLiteral("GridPozycje"));
    GridPozycje->setSelectionBehavior(QAbstractItemView::SelectRows);
    if (Mode)
        GridPozycje->setSelectionMode(*Mode);
    GridPozycje->setMinimumHeight(150);
    GridPozycje->installEventFilter(this);
    GridPozycje->setContextMenuPolicy(Qt::CustomContextMenu);
    LinesModel = new TDocumentLinesModel(QTowary, this);
    // Serial-numbered goods get a button-like cell that opens their numbers.
    LinesModel->DisplayText = [](int, const QString& Field, const QVariant& Value) -> std::optional<QString> {
        if (Field != QLatin1String("NUMERY"))
            return std::nullopt;
        return Value.toString() == QLatin1String("-") ? QString() : QStringLiteral("[ … ]");
    };
    connect(GridPozycje, &QTableView::clicked, this, [this](const QModelIndex& I) {
        if (LinesModel->Columns().value(I.column()).Field == QLatin1String("NUMERY"))
            OpenSerialNumbers(I.row());
    });
    GridPozycje->setModel(LinesModel);
    static_cast<QVBoxLayout*>(MainPanel->layout())->addWidget(GridPozycje, 1);
}

QAction* TWarehouseDocumentForm::MakeAction(const QString& Name, const QString& Text, int Tag)
{
    auto* a = new QAction(Text, this);
    a->setObjectName(Name);
    a->setProperty("Tag", Tag);
    addAction(a);
    return a;
}

QToolBar* TWarehouseDocumentForm::AddToolBar(const QString& Title, const QString& Name,
                                             std::initializer_list<QAction*> Actions)
{
    auto* bar = new QToolBar(Title, this);
    bar->setObjectName(Name);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->setMovable(false);
    for (QAction* a : Actions)
        bar->addAction(a);
    MainLayout()->insertWidget(2, bar);
    return bar;
}

void TWarehouseDocumentForm::AddDocumentMenu(QToolBar* Bar, std::initializer_list<QAction*> Actions)
{
    auto* menu = new QMenu(QStringLiteral("Dokument"), this);
    menu->setObjectName(QStringLiteral("mnuDokument"));
    for (QAction* a : Actions)
        menu->addAction(a);
    auto* button = new QToolButton(Bar);
    button->setObjectName(QStringLiteral("btnMenuDokument"));
    button->setText(QStringLiteral("Dokument"));
    button->setMenu(menu);
    button->setPopupMode(QToolButton::InstantPopup);
    Bar->addWidget(button);
}

QToolButton* TWarehouseDocumentForm::AddCollectorButton(QToolBar* Bar)
{
    btnWczytajZKolektora = new QToolButton(Bar);
    btnWczytajZKolektora->setObjectName(QStringLiteral("btnWczytajZKolektora"));
    btnWczytajZKolektora->setText(QStringLiteral("Wczytaj z kolektora"));
    Bar->addWidget(btnWczytajZKolektora);
    return btnWczytajZKolektora;
}

void TWarehouseDocumentForm::AddLineGridMenu(QAction* Add, QAction* Edit, QAction* Delete, QAction* History)
{
    AddGridMenu({Add, Edit, Delete, History}, [this, Edit, Delete, History] {
        const bool lines = LineCount() > 0;
        Delete->setEnabled(lines && !ViewMode);
        Edit->setEnabled(lines && !ViewMode);
        History->setEnabled(lines);
    });
}

void TWarehouseDocumentForm::MakeCustomerField(QWidget* Parent)
{
    edtKontrahent = new QLineEdit(Parent);
    edtKontrahent->setObjectName(QStringLiteral("edtKontrahent"));
    edtKontrahent->setReadOnly(true);
    edtKontrahent->installEventFilter(this);
}

QComboBox* TWarehouseDocumentForm::MakeWarehouseCombo(QWidget* Parent, const QString& Name)
{
    auto* combo = new QComboBox(Parent);
    combo->setObjectName(Name);
    combo->setMinimumWidth(180);
    return combo;
}

void TWarehouseDocumentForm::MakeDateEdit(QWidget* Parent)
{
    edtData = new QDateTimeEdit(Parent);
    edtData->setObjectName(QStringLiteral("edtData"));
    edtData->setCalendarPopup(true);
    edtData->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
}

void TWarehouseDocumentForm::MakeReceivedByEdit(QWidget* Parent)
{
    edtOdebral = new QLineEdit(Parent);
    edtOdebral->setObjectName(QStringLiteral("edtOdebral"));
    edtOdebral->setMaxLength(80);
}

void TWarehouseDocumentForm::MakeIssuedByLabel(QWidget* Parent)
{
    lblWystawil = new QLabel(Parent);
    lblWystawil->setObjectName(QStringLiteral("lblWystawil"));
}

QToolButton* TWarehouseDocumentForm::MakeButton(QWidget* Parent, const QString& Name, const QString& Text)
{
    auto* button = new QToolButton(Parent);
    button->setObjectName(Name);
    button->setText(Text);
    return button;
}

QGridLayout* TWarehouseDocumentForm::AddHeaderPanel(const QString& Title, QWidget*& Panel)
{
    lblDokument = AddTitleLabel(Title);
    Panel = new QWidget(MainPanel);
    Panel->setObjectName(QStringLiteral("pnlTop"));
    auto* grid = new QGridLayout(Panel);
    grid->setContentsMargins(0, 0, 0, 0);
    return grid;
}

void TWarehouseDocumentForm::AddGridMenu(std::initializer_list<QAction*> Actions, const std::function<void()>& BeforeShow)
{
    pmGrid = new QMenu(this);
    for (QAction* a : Actions)
        pmGrid->addAction(a);
    connect(GridPozycje, &QWidget::customContextMenuRequested, this, [this, BeforeShow](const QPoint& P) {
        BeforeShow();
        pmGrid->exec(GridPozycje->viewport()->mapToGlobal(P));
    });
}

void TWarehouseDocumentForm::ConnectGridActions(QAction* Export, QAction* Print, QAction* Reset)
{
    connect(Export, &QAction::triggered, this, [this] {
        ExportGridToXls(GridPozycje, this, QStringLiteral("Pozycje ") + windowTitle(), QStringLiteral("Pozycje ") + windowTitle());
    });
    connect(Print, &QAction::triggered, this, [this] { PrintGrid(GridPozycje, windowTitle()); });
    connect(Reset, &QAction::triggered, this, [this] { ResetGridLayout(this, GridPozycje); });
}

QWidget* TWarehouseDocumentForm::BuildPrintPanel()
{
    m_printPanel = new QWidget(this);
    m_printPanel->setObjectName(QStringLiteral("PrintPanel"));
    auto* pp = new QGridLayout(m_printPanel);
    pp->addWidget(new QLabel(QStringLiteral("Liczba kopii:"), m_printPanel), 0, 0);
    m_copies = new QSpinBox(m_printPanel);
    m_copies->setObjectName(QStringLiteral("edtKopie"));
    m_copies->setRange(1, 99);
    pp->addWidget(m_copies, 0, 1);
    m_logo = new QCheckBox(QStringLiteral("Logo na dokumencie"), m_printPanel);
    m_logo->setObjectName(QStringLiteral("chkLogo"));
    pp->addWidget(m_logo, 1, 0, 1, 2);
    m_printPanel->hide();
    return m_printPanel;
}

void TWarehouseDocumentForm::PrintDocument(const QString& Template, const QString& Table,
                                           const std::function<int(TMirtReports&)>& Print)
{
    const std::optional<OutputMode> mode = RunPrintDialog(Template, m_printPanel);
    if (!mode)
        return;
    TMirtReports* reports = TMirtReports::Of(this);
    reports->SetOutputMode(*mode);
    WriteSettingBool(QStringLiteral("LOGO"), m_logo->isChecked());
    if (Print(*reports) == 0)
        SetDocumentFlag(Table, QStringLiteral("B_PRINTED"), DocumentId);
}

void TWarehouseDocumentForm::LoadPrintAndScannerOptions(bool ScannerAllowed)
{
    m_logo->setChecked(ReadSettingBool(QStringLiteral("LOGO"), false));
    {
        const QSignalBlocker block(actCzytnikKodow);
        actCzytnikKodow->setChecked(ScannerAllowed && ReadSettingBool(QStringLiteral("CZYTKOD"), false));
    }
    btnWczytajZKolektora->setVisible(ReadSettingBool(QStringLiteral("ELZABKOL"), false));
}

void TWarehouseDocumentForm::ShowCommonHeader()
{
    edtData->setDateTime(QDokument->field(QStringLiteral("DATA")).asDateTime());
    edtOdebral->setText(QDokument->field(QStringLiteral("ODEBRAL")).asString());
    const QString remarks = QDokument->field(QStringLiteral("UWAGI")).asString();
    if (memUwagi->toPlainText() != remarks)
        memUwagi->setPlainText(remarks);
    lblWystawil->setText(QStringLiteral("Wystawił: ") + QDokument->field(QStringLiteral("IMIENAZWISKO")).asString());
}

void TWarehouseDocumentForm::BindCommonHeader()
{
    connect(edtOdebral, &QLineEdit::textEdited, this, [this](const QString& T) { SetHeaderValue(QStringLiteral("ODEBRAL"), T); });
    connect(edtData, &QDateTimeEdit::dateTimeChanged, this,
            [this](const QDateTime& V) { SetHeaderValue(QStringLiteral("DATA"), V); });
    connect(memUwagi, &QPlainTextEdit::textChanged, this,
            [this] { SetHeaderValue(QStringLiteral("UWAGI"), memUwagi->toPlainText()); });
}

bool TWarehouseDocumentForm::SetHeaderValue(const QString& Field, const QVariant& Value)
{
    if (m_filling || ViewMode || !QDokument->isOpen() || !QDokument->isLive())
        return false;
    try {
        if (QDokument->field(Field).value() == Value)
            return false;
        QDokument->setValue(Field, Value);
    } catch (const DbError& e) {
        ShowError(e.message(), this, QStringLiteral("Kel"));
    }
    return true;
}

QString TWarehouseDocumentForm::DocumentPrefix(const QString& Fallback) const
{
    QString prefix;
    try {
        prefix = kel::warehouse::DocumentNumberPrefix(*const_cast<TWarehouseDocumentForm*>(this)->Connection(), Kind,
                                                      Subtype);
    } catch (const DbError&) {
        prefix = Fallback;
    }
    if (!prefix.endsWith(QLatin1Char(' ')))
        prefix += QLatin1Char(' ');
    return prefix;
}

bool TWarehouseDocumentForm::LinesRewritten(const std::function<void(kel::db::Connection&, int)>& Renumber)
{
    const bool ok = RunStep([&] {
        Renumber(*Connection(), DocumentId);
        QTowary->refresh();
        QDokument->refresh();
    });
    UpdateLinesView();
    UpdateHeaderView();
    SetModified(true);
    return ok;
}

kel::Decimal TWarehouseDocumentForm::DecimalOf(const QVariant& V)
{
    using kel::Decimal;
    if (V.isNull())
        return Decimal();
    if (V.metaType() == QMetaType::fromType<Decimal>())
        return V.value<Decimal>();
    return Decimal::parseUserText(V.toString().trimmed()).value_or(Decimal::parse(V.toString()).value_or(Decimal()));
}

QString TWarehouseDocumentForm::CommaText(const kel::Decimal& D, int Places)
{
    return D.toString(Places).replace(QLatin1Char('.'), QLatin1Char(','));
}

std::optional<std::optional<kel::Decimal>> TWarehouseDocumentForm::TypedNumber(const QVariant& Value)
{
    const QString text = Value.toString().trimmed();
    if (text.isEmpty())
        return std::optional<kel::Decimal>();
    const auto d = kel::Decimal::parseUserText(text);
    if (!d) {
        ShowError(QStringLiteral("„%1” nie jest poprawną liczbą.").arg(text), this, QStringLiteral("Kel"));
        return std::nullopt;
    }
    return std::optional<kel::Decimal>(*d);
}

int TWarehouseDocumentForm::WarehouseForNewLine(QWidget* Combo)
{
    PostActiveEditor();
    if (!PostHeader())
        return 0;
    const int warehouse = QDokument->isOpen() ? QDokument->field(QStringLiteral("X_MAGAZYN")).asInteger() : 0;
    if (warehouse <= 0) {
        ShowError(QStringLiteral("Nie wybrano magazynu"), this, QStringLiteral("Kel"));
        Combo->setFocus();
        return 0;
    }
    return warehouse;
}

QVariantMap TWarehouseDocumentForm::NewHeaderValues(const QString& WarehouseField, int WarehouseParam)
{
    int warehouse = GetCurrentWarehouse();
    if (Params.value(WarehouseParam).toInt() > 0)
        warehouse = Params.value(WarehouseParam).toInt();
    QVariantMap values;
    values.insert(QStringLiteral("DATA"), kel::warehouse::ServerNow(*Connection()));
    values.insert(WarehouseField, warehouse > 0 ? QVariant(warehouse) : QVariant());
    values.insert(QStringLiteral("X_UZYTKOWNIK"), CurrentUserId);
    values.insert(QStringLiteral("IMIENAZWISKO"), CurrentUserName);
    return values;
}

int TWarehouseDocumentForm::InsertNewHeader(QVariantMap Values)
{
    Values.insert(QStringLiteral("SESSION_ID"), kel::warehouse::SessionId(*Connection()));
    return InsertHeaderRow(NumberingTable, Values);
}

void TWarehouseDocumentForm::FillWarehouseCombo(QComboBox* Combo, const QVector<QPair<int, QString>>& Rows, int Current)
{
    const QSignalBlocker block(Combo);
    Combo->clear();
    for (const auto& w : Rows)
        Combo->addItem(w.second, w.first);
    Combo->setCurrentIndex(Combo->findData(Current));
}

bool TWarehouseDocumentForm::WriteCurrentLine(const std::function<void()>& Set, const std::function<void()>& AfterPost)
{
    const bool ok = RunStep([&] {
        QTowary->edit();
        Set();
        QTowary->post();
        if (AfterPost)
            AfterPost();
        QTowary->refresh();
        QDokument->refresh();
    });
    if (!ok)
        QTowary->cancel();
    UpdateLinesView();
    UpdateHeaderView();
    if (ok)
        SetModified(true);
    return ok;
}

void TWarehouseDocumentForm::AddLineColumn(QVector<TLineColumn>& Columns, const QString& Field, const QString& Caption,
                                           bool Editable, int Width, bool Numeric, const QString& EditField)
{
    TLineColumn col;
    col.Field = Field;
    col.Caption = Caption;
    col.Editable = Editable;
    col.Width = Width;
    col.Numeric = Numeric;
    col.EditField = EditField;
    Columns.append(col);
}

void TWarehouseDocumentForm::FinishLineEdit(const std::function<void()>& AfterPost)
{
    if (!RunStep([&] {
            QTowary->post();
            if (AfterPost)
                AfterPost();
        }))
        QTowary->cancel();
    ReloadLines(QTowary);
    ReloadHeader();
    SetModified(true);
}

bool TWarehouseDocumentForm::PosCurrentLine()
{
    const int row = GridPozycje->currentIndex().row();
    return !ViewMode && LineCount() > 0 && PosLine(row < 0 ? 0 : row);
}

void TWarehouseDocumentForm::SaveAndPrint(const std::function<void()>& Print)
{
    if (!MayPrintAgain())
        return;
    SaveDocument();
    if (!SaveSucceeded)
        return;
    Print();
}

bool TWarehouseDocumentForm::PosLine(int Row)
{
    return Row >= 0 && QTowary->isOpen() && QTowary->seek(Row);
}

bool TWarehouseDocumentForm::LineSource(int Line, int& SourceKind, int& SourceLine)
{
    SourceKind = 0;
    SourceLine = 0;
    return RunStep([&] {
        std::tie(SourceKind, SourceLine) = kel::warehouse::LineCostSource(*Connection(), Kind, Line);
    });
}

void TWarehouseDocumentForm::RunSerialNumbers(const std::function<void(kel::db::Connection*, bool)>& Show, bool ReadOnly)
{
    if (!IsNew && ViewMode) {
        std::unique_ptr<kel::db::Connection> own(OpenTransactionConnection(nullptr, true));
        if (!own)
            return;
        Show(own.get(), true);
        RollbackTransaction(*own);
        return;
    }
    Show(Connection(), ReadOnly);
    SetModified(true);
}

void TWarehouseDocumentForm::ShowDocumentSerials(int LineId, int Goods, int Pieces, int SourceKind, int SourceLine,
                                                int Warehouse)
{
    RunSerialNumbers(
        [&](kel::db::Connection* C, bool ReadOnly) {
            ShowNumerySeryjneDlaDokumentu(Kind, LineId, DocumentId, Goods, Pieces, SourceKind, SourceLine, Warehouse,
                                          ReadOnly, false, C, this);
        },
        SerialsReadOnly());
}

bool TWarehouseDocumentForm::SerialsReadOnly() const
{
    return !HasRight(CurrentUserId, Right::ModifySerialNumbers, false) || ViewMode;
}

void TWarehouseDocumentForm::OnLineDoubleClick(const std::function<void()>& Open)
{
    connect(GridPozycje, &QTableView::doubleClicked, this, [this, Open](const QModelIndex& I) {
        if (LinesModel->Columns().value(I.column()).Field == QLatin1String("NUMERY"))
            return;
        if (ViewMode || !LinesModel->Columns().value(I.column()).Editable)
            Open();
    });
}

bool TWarehouseDocumentForm::EditOwnCompanyText(const QString& Caption, const QString& Label, const QString& Field)
{
    return editPrintedText(Caption, Label, Field, true);
}

bool TWarehouseDocumentForm::EditCounterpartyText(const QString& Caption, const QString& Label, const QString& Field)
{
    return editPrintedText(Caption, Label, Field, false);
}

bool TWarehouseDocumentForm::editPrintedText(const QString& Caption, const QString& Label, const QString& Field,
                                             bool OwnCompany)
{
    if (ViewMode || !PostHeader())
        return false;
    TEditOpisMemoForm dialog(this, Connection());
    dialog.Caption = Caption;
    dialog.LabelCaption = Label;
    if (OwnCompany) {
        dialog.OwnCompany = true;
    } else {
        dialog.CounterpartyId = CustomerId;
        bool domestic = true;
        if (CustomerId > 0)
            RunStep([&] {
                domestic = kel::warehouse::CustomerIsDomestic(*Connection(), CustomerId);
            });
        // A counterparty from abroad is described with its EU block.
        dialog.CounterpartyKind = domestic ? 0 : 1;
    }
    dialog.Text = QDokument->field(Field).asString();
    if (dialog.ShowModal() != mrOk)
        return false;
    QDokument->setValue(Field, dialog.Text);
    PostHeader();
    SetModified(true);
    return true;
}

bool TWarehouseDocumentForm::IsCustomerTypeAhead(const QObject* Watched, const QEvent* Event, QString& Text) const
{
    if (!edtKontrahent || Watched != edtKontrahent || Event->type() != QEvent::KeyPress || ViewMode)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(Event);
    Text = key->text();
    return !Text.isEmpty() && Text.at(0).isPrint() && key->modifiers() == Qt::NoModifier;
}

bool TWarehouseDocumentForm::MayPrintAgain()
{
    if (!Printed)
        return true;
    if (ModifyAllowed)
        return AskQuestion(QStringLiteral("Ten dokument został już wydrukowany.\r\nCzy chcesz wydrukować go ponownie?"),
                           this, true, QStringLiteral("Kel"));
    ShowInfo(QStringLiteral("Ten dokument został już wydrukowany"), this, QStringLiteral("Kel"));
    return false;
}

bool TWarehouseDocumentForm::RunStep(const std::function<void()>& Step)
{
    DbError error{QString()};
    try {
        if (kel::db::RunUnderSavepoint(*Connection(), Step, &error))
            return true;
    } catch (const DbError& e) {
        // The savepoint itself could not be set.
        error = e;
    }
    ShowError(error.message(), this, QStringLiteral("Kel"));
    return false;
}

bool TWarehouseDocumentForm::RunDocumentLauncher(const QString& Name, bool Modal)
{
    TLaunchArgs args;
    args.Owner = this;
    args.Modal = Modal;
    args.Id = DocumentId;
    args.Connection = Connection();
    return RunFormLauncher(Name, args);
}

void TWarehouseDocumentForm::ChangeNumber()
{
    if (ViewMode || !PostHeader())
        return;
    QString number;
    int index = 0;
    if (!ShowEditZmianaNumeruForm(QDokument->field(QStringLiteral("NR")).asString(), Kind, number, Subtype, this,
                                  index))
        return;
    const bool written = RunStep([&] {
        Query::SilentChanges silent(*QDokument);
        QDokument->setValue(QStringLiteral("IDX"), index);
        QDokument->setValue(QStringLiteral("NR"), number);
        QDokument->post();
    });
    if (!written) {
        QDokument->cancel();
        return;
    }
    Idx = index;
    NumberText = number;
    NumberChangedByUser = true;
    NumberChanged();
    SetModified(true);
}

QLabel* TWarehouseDocumentForm::AddTitleLabel(const QString& Text)
{
    auto* label = new QLabel(Text, MainPanel);
    label->setObjectName(QStringLiteral("lblDokument"));
    QFont big = label->font();
    big.setBold(true);
    if (big.pointSize() > 0)
        big.setPointSize(big.pointSize() + 3);
    else
        big.setPixelSize(qMax(big.pixelSize(), 12) + 4);
    label->setFont(big);
    static_cast<QVBoxLayout*>(MainPanel->layout())->addWidget(label);
    return label;
}

bool TWarehouseDocumentForm::IsSwallowedDeleteKey(const QObject* Watched, const QObject* Grid, const QEvent* Event)
{
    if (Watched != Grid || Event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(Event);
    return key->key() == Qt::Key_Delete &&
           (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::ControlModifier);
}

bool TWarehouseDocumentForm::ReloadLines(Query* Lines)
{
    const bool ok = RunStep([Lines] { Lines->refresh(); });
    UpdateLinesView();
    return ok;
}

bool TWarehouseDocumentForm::ReloadHeader()
{
    const bool ok = RunStep([this] { QDokument->refresh(); });
    UpdateHeaderView();
    return ok;
}

std::optional<OutputMode> TWarehouseDocumentForm::RunPrintDialog(const QString& Template, QWidget* Options)
{
    TMirtPrintDialogForm dialog(this);
    dialog.SetExportMenu(true);
    dialog.SetReportFileName(Template);
    auto* layout = dialog.DetailPanel->layout() ? dialog.DetailPanel->layout() : new QVBoxLayout(dialog.DetailPanel);
    layout->addWidget(Options);
    Options->show();
    dialog.DetailPanel->show();
    const bool ok = dialog.ShowModal() == mrOk;
    const OutputMode mode = dialog.Mode();
    // The options go back to the window before the dialog is freed.
    Options->hide();
    Options->setParent(this);
    if (!ok)
        return std::nullopt;
    return mode;
}
