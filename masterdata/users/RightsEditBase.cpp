/*
 * Provides the frame of the rights editors: a tab control with an optional name page and pages of
 * link grids, all working on one transaction connection opened in the constructor. Derived windows
 * add their pages first and then call SetEditedId, which stores the id the loaders read and fills
 * the grids. A tick travels from the grid to toggle, through TRightsLinks to the database, and
 * back by reloading the grid. Nothing is final until btnOKClick commits; btnCancelClick rolls the
 * transaction back.
 */
#include "masterdata/users/RightsEditBase.h"

#include "core/MirtTransactions.h"
#include "masterdata/users/LinkGrid.h"
#include "platform/db/DbError.h"
#include "ui/MirtDialog.h"
#include "ui/launchers/FormLauncher.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

// The connection must be opened before m_links is built from it. Members are initialised in the
// order of their declaration in the class, so m_tx has to stay declared ahead of m_links.
TBaseRightsEditForm::TBaseRightsEditForm(QWidget* Owner, const QString& DaneBox)
    : TBaseModalForm(Owner)
    , m_tx(OpenTransactionConnection(this, true))
    , m_links(*m_tx)
    , m_withDane(!DaneBox.isEmpty())
{
    pcStrony = new QTabWidget(ClientArea());
    pcStrony->setObjectName(QStringLiteral("pcStrony"));
    auto* client = new QVBoxLayout(ClientArea());
    client->setContentsMargins(4, 4, 4, 0);
    client->addWidget(pcStrony);
    // An empty box title leaves the page out, and then edtNazwa and edtOpis stay null; methods
    // that use them test for that. When present, this page is tab 0, on which SetEditedId and
    // btnOKClick rely.
    if (m_withDane) {
        auto* page = new QWidget(pcStrony);
        auto* l = new QVBoxLayout(page);
        auto* box = new QGroupBox(DaneBox, page);
        l->addWidget(box);
        l->addStretch(1);
        edtNazwa = new QLineEdit(box);
        edtNazwa->setObjectName(QStringLiteral("edtNazwa"));
        edtNazwa->setMaxLength(50);
        edtOpis = new QLineEdit(box);
        edtOpis->setObjectName(QStringLiteral("edtOpis"));
        edtOpis->setMaxLength(255);
        auto* form = new QFormLayout(box);
        form->addRow(QStringLiteral("Nazwa:"), edtNazwa);
        form->addRow(QStringLiteral("Opis:"), edtOpis);
        pcStrony->addTab(page, QStringLiteral(" Dane "));
    }
    btnOK->setText(QStringLiteral("OK"));
    // A page coming forward shows what the other pages' toggles did.
    connect(pcStrony, &QTabWidget::currentChanged, this, [this](int Index) {
        if (QWidget* page = pcStrony->widget(Index))
            for (TLinkGrid* grid : page->findChildren<TLinkGrid*>())
                grid->Reload();
    });
    resize(600, 480);
}

TBaseRightsEditForm::~TBaseRightsEditForm() = default;

void TBaseRightsEditForm::SetNameAndDescription(const QString& Name, const QString& Description)
{
    if (edtNazwa)
        edtNazwa->setText(Name);
    if (edtOpis)
        edtOpis->setText(Description);
}

// The name is trimmed, matching the check in btnOKClick, while the description is returned as
// typed. An editor without the name page returns an empty map.
QVariantMap TBaseRightsEditForm::Values() const
{
    if (!edtNazwa)
        return {};
    return {{QStringLiteral("NAZWA"), edtNazwa->text().trimmed()}, {QStringLiteral("OPIS"), edtOpis->text()}};
}

TLinkGrid* TBaseRightsEditForm::AddGridPage(const QString& Tab, const QString& Box, const QString& GridName,
                                            const QString& Column, std::function<QList<TLinkRow>()> Loader,
                                            const QString& ExportSuffix, bool WarehouseButtons, bool DescriptionLabel)
{
    auto* page = new QWidget(pcStrony);
    auto* l = new QVBoxLayout(page);
    auto* box = new QGroupBox(Box, page);
    l->addWidget(box);
    auto* grid = new TLinkGrid(GridName, box);
    grid->Model()->SetCaptions(Column, QStringLiteral("Przyznane"));
    if (WarehouseButtons)
        grid->Model()->SetButtons(TLinkModel::TButtons::OnLimitable, QStringLiteral("..."));
    // The loader is kept and run at each reload, so whatever it captures must live as long as the
    // grid.
    grid->SetLoader(std::move(Loader));
    // The title is composed when it is asked for, since the window caption is set later by
    // SetEditedId.
    grid->SetExportTitle([this, ExportSuffix] { return windowTitle() + ExportSuffix; });
    auto* bl = new QVBoxLayout(box);
    bl->addWidget(grid);
    if (DescriptionLabel) {
        auto* description = new QLabel(box);
        description->setObjectName(GridName + QStringLiteral("Opis"));
        description->setWordWrap(true);
        description->setMinimumHeight(34);
        bl->addWidget(description);
        // The label follows the current row and is cleared when there is none, for example after a
        // reload that returned no rows.
        connect(grid, &TLinkGrid::CurrentRowChanged, this, [grid, description] {
            const TLinkRow* r = grid->CurrentRow();
            description->setText(r ? r->Description : QString());
        });
    }
    // The grid is captured too, so that a toggle reloads the grid it came from; the other pages
    // catch up when they come forward.
    connect(grid, &TLinkGrid::ToggleRequested, this, [this, grid](const TLinkRow& r) { toggle(grid, r); });
    connect(grid, &TLinkGrid::ButtonPressed, this, [this](const TLinkRow& r) { openWarehouses(r); });
    pcStrony->addTab(page, Tab);
    m_grids.append(grid);
    return grid;
}

TLinkGrid* TBaseRightsEditForm::AddWarehousePage(THolderKind Holder)
{
    // The loader reads m_id when it runs, not when the page is built, so the page can be added
    // before the edited object is known. Only the holder kind is fixed here.
    TLinkGrid* grid = AddGridPage(QStringLiteral("Uprawnienia do magazynów"),
                                  QStringLiteral(" Zakres uprawnień użytkownika do magazynów"),
                                  QStringLiteral("gridMagazyny"), QStringLiteral("Uprawnienie / Magazyn"),
                                  [this, Holder] { return m_links.WarehouseRightsOf(Holder, m_id); }, QString(),
                                  false, false);
    grid->setContextMenuPolicy(Qt::NoContextMenu);
    return grid;
}

void TBaseRightsEditForm::SetRefreshCaption(const QString& Caption)
{
    for (TLinkGrid* grid : m_grids)
        grid->SetRefreshCaption(Caption);
}

void TBaseRightsEditForm::SetEditedId(int Id)
{
    // Has to come first: the loaders called below read m_id.
    m_id = Id;
    // A new group is saved once before its links can be edited.
    const int first = m_withDane ? 1 : 0;
    // For a new group (id 0) with the name page, tabs from 1 on are hidden and tab 0 stays.
    // Without that page the loop starts at 0 and covers all tabs.
    for (int i = first; i < pcStrony->count(); ++i)
        pcStrony->setTabVisible(i, Id != 0);
    try {
        // Inside the try block because a derived caption may need a query, and its error should
        // end in a message, not leave this method.
        setWindowTitle(CaptionFor(Id));
        if (Id != 0)
            for (TLinkGrid* grid : m_grids)
                grid->Reload();
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this);
    }
}

void TBaseRightsEditForm::toggle(TLinkGrid* Grid, const TLinkRow& Row)
{
    const TToggleResult r = m_links.Toggle(Row);
    if (!r.Ok) {
        ShowError(r.Error, this, QStringLiteral("Wywołanie ExecSQL"));
        // The name is kept so that btnOKClick can list the changes that are not part of what was
        // saved.
        m_failed.append(Row.Name);
    }
    // Reloads after a refusal too, which brings the check box back to the state in the database.
    Grid->Reload();
}

void TBaseRightsEditForm::openWarehouses(const TLinkRow& Row)
{
    // Warehouses limit only a right the group holds.
    if (!Row.Linked)
        return;
    // Both owners start at 0 and the derived editor sets the one that applies.
    int rightsGroup = 0, userGroup = 0;
    WarehouseOwner(rightsGroup, userGroup);
    // The selection window receives this window's connection, so its work belongs to the same
    // transaction and shares the fate of OK or Cancel.
    ShowSelectMagazynPrzypiszForm(this, m_tx, Row.Right, rightsGroup, userGroup, 0);
    for (TLinkGrid* grid : m_grids)
        grid->Reload();
}

void TBaseRightsEditForm::btnOKClick()
{
    TBaseModalForm::btnOKClick();
    // Withdraws any result the base call may have set. The early returns below thus keep the
    // window open, and mrOk is set only after a successful commit.
    SetModalResult(mrNone);
    if (edtNazwa && edtNazwa->text().trimmed().isEmpty()) {
        pcStrony->setCurrentIndex(0);
        ShowError(QStringLiteral("Nazwa grupy musi zostać określona."), this, QStringLiteral("Kel"), 400, 180);
        edtNazwa->setFocus();
        return;
    }
    QString error;
    if (!CommitEditorTransaction(*m_tx, error)) {
        ShowError(QStringLiteral("Zmiany nie zostały zapisane:\r\n%1\r\nŻadna zmiana wprowadzona w tym oknie nie "
                                 "została zachowana.")
                      .arg(error),
                  this);
        // The failed commit has rolled back all toggles, so every grid is loaded again to show the
        // state before them.
        for (TLinkGrid* grid : m_grids)
            grid->Reload();
        return;
    }
    if (!m_failed.isEmpty())
        ShowInfo(QStringLiteral("Zmiany zostały zapisane, z wyjątkiem tych, których baza danych nie przyjęła:\r\n")
                     + m_failed.join(QStringLiteral("\r\n")),
                 this);
    SetModalResult(mrOk);
}

void TBaseRightsEditForm::btnCancelClick()
{
    TBaseModalForm::btnCancelClick();
    // Every toggle of the window goes with its transaction.
    RollbackEditorTransaction(*m_tx);
}
