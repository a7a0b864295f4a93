/*
 * Shows the entries of a folder named in the settings and opens the double-clicked one as a new
 * document. Each showing of the window runs ListFolder, which refills the folder path, the entry
 * list and the grid's model together; OpenRow then turns a row number back into a file path
 * through the first two. Grid row i stands for m_entries[i], so anything that sorts or filters the
 * grid would open the wrong file unless the row is mapped back. Failures in listing, reading the
 * file or connecting are shown and end that step.
 */
#include "lists/workdocs/DokumentRoboczy.h"

#include "core/MirtDocumentOpener.h"
#include "core/MirtSettings.h"
#include "core/MirtTransactions.h"
#include "exchange/xml/XmlBinding.h"
#include "ui/MirtDialog.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

TDokumentRoboczyForm::TDokumentRoboczyForm(QWidget* Owner, int AppWindow, QWidget* CallerForm,
                                           kel::db::Connection* Connection)
    : TBaseForm(Owner, AppWindow, CallerForm, Connection)
{
    setObjectName(QStringLiteral("DokumentRoboczyForm"));
    setWindowTitle(QStringLiteral("Dokumenty robocze"));
    build();
}

void TDokumentRoboczyForm::build()
{
    auto* layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(4, 4, 4, 4);
    mdDR = new QStandardItemModel(0, 2, this);
    mdDR->setHorizontalHeaderLabels({QStringLiteral("Nazwa pliku"), QString()});
    GridDR = new QTableView(ClientArea());
    GridDR->setObjectName(QStringLiteral("GridDR"));
    GridDR->setModel(mdDR);
    // With editing off, a double click is left to mean opening the row.
    GridDR->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridDR->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridDR->setSelectionMode(QAbstractItemView::SingleSelection);
    GridDR->verticalHeader()->hide();
    layout->addWidget(GridDR, 1);
    resize(420, 380);
    connect(GridDR, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            OpenRow(index.row());
    });
}

// Column sizes are set after the base class's FormShow, so these widths are the last ones applied.
// The last section's stretching has to go first, or the 60 pixels of column 1 would not hold.
void TDokumentRoboczyForm::FormShow()
{
    TBaseForm::FormShow();
    // The name takes the width the narrow kind column leaves.
    GridDR->horizontalHeader()->setStretchLastSection(false);
    GridDR->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    GridDR->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Fixed);
    GridDR->setColumnWidth(1, 60);
    ListFolder();
}

// Rows and entries are cleared before the folder is read, so a failed listing leaves both empty
// and no row of the former folder can be opened.
void TDokumentRoboczyForm::ListFolder()
{
    mdDR->removeRows(0, mdDR->rowCount());
    m_entries.clear();
    // Kept in a member so that OpenRow builds its path from the folder that was listed, even if
    // the setting changes while the window is open.
    m_folder = ReadSettingString(QStringLiteral("DOKUMENT_ROBOCZY_KATALOG"));
    const TWorkDocumentListing listing = ListWorkDocumentFolder(m_folder);
    if (!listing.Listed) {
        ShowError(listing.Error, this, QStringLiteral("Kel"));
        return;
    }
    m_entries = listing.Entries;
    for (const TWorkDocumentEntry& e : m_entries) {
        auto* name = new QStandardItem(e.Nazwa);
        // The grid shows the name split in two; the tooltip gives it whole.
        name->setToolTip(e.FileName);
        mdDR->appendRow({name, new QStandardItem(e.Dokument)});
    }
    if (!m_entries.isEmpty())
        GridDR->selectRow(0);
}

// The file is read before a connection is opened, so an unreadable file costs no transaction. A
// row outside the list, such as -1, is ignored.
void TDokumentRoboczyForm::OpenRow(int Row)
{
    if (Row < 0 || Row >= m_entries.size())
        return;
    const QString path = WorkDocumentEntryPath(m_folder, m_entries.at(Row));
    TWorkDocumentWindow window;
    try {
        window = WorkDocumentWindowOf(path);
    } catch (const kel::KelException& e) {
        ShowError(e.message(), this, QStringLiteral("Kel"));
        return;
    }
    TOpenDocumentRequest request;
    request.Owner = this;
    request.WindowType = window.WindowType;
    request.Params = window.Params;
    request.NewDocument = true;
    request.Modal = true;
    request.LoadWorkDocument = true;
    request.WorkDocumentFile = path;
    // The document window takes over the transaction connection opened below; this form keeps no
    // pointer to it.
    request.OwnsConnection = true;
    try {
        request.Connection = OpenTransactionConnection(nullptr, true);
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this, QStringLiteral("Kel"));
        return;
    }
    OpenDocumentWindow(request);
}
