/*
 * Moves attachments between disk, database and screen: a chosen file is read into a TAttachment,
 * saved to its row, and later written out to a temporary file for viewing. The list form opens the
 * editor through the launcher, and deletes and views rows itself. The editor works on a row that
 * already exists, even for a new attachment, and keeps its changes in m_attachment until OK. Its
 * m_stored flag decides whether closing removes a row inserted for it, so it must be set only once
 * saving has succeeded.
 */
#include "lists/purchases/Zalacznik.h"

#include "lists/purchases/PurchaseListQueries.h"

#include "core/KelException.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtTransactions.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "ui/MirtDialog.h"
#include "ui/launchers/FormLauncher.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include <memory>

using kel::db::Connection;
using kel::db::Query;
namespace pl = kel::purchaselists;

// Out is touched only after the file has opened, and its Description not at all, so a caller can
// pass in an attachment whose description should survive a change of file.
bool ReadAttachmentFile(const QString& Path, TAttachment& Out, QString& Error)
{
    QFile file(Path);
    if (!file.open(QIODevice::ReadOnly)) {
        Error = QStringLiteral("Nie można odczytać pliku „%1”: %2").arg(Path, file.errorString());
        return false;
    }
    Out.Content = file.readAll();
    Out.Name = pl::AttachmentName(Path);
    Out.Type = pl::AttachmentType(Path);
    return true;
}

TAttachment LoadAttachment(Connection& C, int Id)
{
    Query q(C, QStringLiteral("SELECT NAZWA, TYP, OPIS, PLIK FROM ZALACZNIK WHERE ID = :ID"));
    q.setParam(QStringLiteral("ID"), Id);
    q.open();
    TAttachment a;
    // A row that no longer exists gives an empty attachment, not an error. The callers notice it
    // by the empty name: the editor refuses OK and viewing refuses to open it.
    if (q.isEmpty())
        return a;
    a.Name = q.field(0).asString();
    a.Type = q.field(1).asString();
    a.Description = q.field(2).asString();
    a.Content = q.field(3).asBytes();
    return a;
}

// All four columns are written together, so the caller must pass a complete attachment; an empty
// Content would overwrite the stored file.
void SaveAttachment(Connection& C, int Id, const TAttachment& A)
{
    Query q(C, QStringLiteral("UPDATE ZALACZNIK SET NAZWA = :NAZWA, TYP = :TYP, OPIS = :OPIS, PLIK = :PLIK "
                              "WHERE ID = :ID"));
    q.setParam(QStringLiteral("NAZWA"), A.Name);
    q.setParam(QStringLiteral("TYP"), A.Type);
    q.setParam(QStringLiteral("OPIS"), A.Description);
    q.setParam(QStringLiteral("PLIK"), A.Content);
    q.setParam(QStringLiteral("ID"), Id);
    // An update that hits no row means the attachment was deleted after the editor loaded it.
    // Without this check the user's changes would vanish unnoticed.
    if (q.exec() != 1)
        throw kel::KelException(QStringLiteral("Załącznik został usunięty na innym stanowisku."));
}

QString AttachmentTempFolder()
{
    // One folder per run, readable by this user only: another user of the
    // computer cannot plant or read the files opened from here.
    static const QString folder = [] {
        QTemporaryDir dir(QDir::temp().absoluteFilePath(QStringLiteral("kel-zalaczniki-XXXXXX")));
        // The QTemporaryDir is local to this lambda and would delete the folder on return, before
        // the first file is written into it.
        dir.setAutoRemove(false);
        // The empty result is kept in the static too, so after one failure each later opening in
        // this run reports that the folder cannot be made.
        if (!dir.isValid())
            return QString();
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return dir.path();
    }();
    return folder;
}

QString WriteAttachmentForViewing(const QString& StoredName, const QByteArray& Content, QString& Error)
{
    // Only the last part of the stored name: a name with folders in it
    // never leads out of the temporary folder.
    QString name = StoredName;
    // Backslashes become slashes first, so one cut serves both kinds of path: C:\skany\faktura.pdf
    // ends as faktura.pdf. A name that ends in a separator leaves nothing and is refused below.
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = name.section(QLatin1Char('/'), -1);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || !pl::AttachmentOpenable(name)) {
        Error = QStringLiteral("Nie można otworzyć pliku „%1”: otwierane są tylko pliki JPG, BMP i PDF.").arg(StoredName);
        return {};
    }
    const QString root = AttachmentTempFolder();
    if (root.isEmpty()) {
        Error = QStringLiteral("Nie można utworzyć folderu tymczasowego.");
        return {};
    }
    // A folder of its own for each opening: two attachments of one name
    // are two files, and neither overwrites a file a viewer still shows.
    QTemporaryDir dir(root + QStringLiteral("/XXXXXX"));
    // The viewer reads the file after this function has returned, so the folder must outlive this
    // object.
    dir.setAutoRemove(false);
    if (!dir.isValid()) {
        Error = QStringLiteral("Nie można utworzyć folderu tymczasowego.");
        return {};
    }
    const QString path = QDir(dir.path()).absoluteFilePath(name);
    QFile file(path);
    // NewOnly makes the opening fail if the file exists already, and a write shorter than the
    // content counts as a failure too.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(Content) != Content.size()) {
        Error = QStringLiteral("Nie można zapisać pliku „%1”: %2").arg(path, file.errorString());
        return {};
    }
    // The QFile closes as it goes out of scope, so the content is flushed before the caller hands
    // the path to a viewer.
    return path;
}

Right AttachmentOwnerRight(int OwnerKind)
{
    switch (OwnerKind) {
    case 24:
        return Right::ModifyReceivables;
    case 25:
        return Right::ModifyPayables;
    // Kinds 4 and 6 come here, and so does an unknown kind, which therefore still requires a
    // right.
    default:
        return Right::ModifyPurchaseDocuments;
    }
}

// ---------------------------------------------------------------- list

std::function<bool(const QString&)>& TListZalacznikForm::FileViewer()
{
    // The static is returned by reference, so a function assigned through FileViewer() serves each
    // attachment list from then on, not one window.
    static std::function<bool(const QString&)> viewer = [](const QString& Path) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(Path));
    };
    return viewer;
}

TListZalacznikForm::TListZalacznikForm(QWidget* Owner, kel::db::Connection* Connection, int OwnerKind, int OwnerId)
    : TMasterListForm(Owner, lmBrowse, 0, Connection)
    , m_ownerKind(OwnerKind)
    , m_ownerId(OwnerId)
{
    setObjectName(QStringLiteral("ListZalacznikForm"));
    setWindowTitle(QStringLiteral("Załączniki"));
    resize(520, 360);
    SetListSql(pl::AttachmentListSql());
    SetParam(QStringLiteral("TYP"), OwnerKind);
    SetParam(QStringLiteral("X_ID"), OwnerId);
    SetColumns({{QStringLiteral("NAZWA"), QStringLiteral("Nazwa")}, {QStringLiteral("OPIS"), QStringLiteral("Opis")}});

    actDodaj->setText(QStringLiteral("Dodaj"));
    actEdytuj->setText(QStringLiteral("Zmień dane"));
    actUsun->setText(QStringLiteral("Usuń"));
    actOtworzPlik = new TListAction(QStringLiteral("Otworz plik"), this);
    actOtworzPlik->setObjectName(QStringLiteral("actOtworzPlik"));
    BarManager->addAction(actOtworzPlik);
    pmList->addAction(actOtworzPlik);
    connect(actDodaj, &QAction::triggered, this, &TListZalacznikForm::AddAttachment);
    connect(actEdytuj, &QAction::triggered, this, &TListZalacznikForm::EditAttachment);
    connect(actUsun, &QAction::triggered, this, &TListZalacznikForm::DeleteAttachment);
    connect(actOtworzPlik, &QAction::triggered, this, &TListZalacznikForm::OpenFile);
    // A double click opens the file rather than the editor.
    disconnect(GridListaViewTable, &QTableView::doubleClicked, nullptr, nullptr);
    // This has to follow the disconnect, which drops all receivers of the signal and would take
    // this one with them.
    connect(GridListaViewTable, &QTableView::doubleClicked, this, &TListZalacznikForm::OpenFile);
}

void TListZalacznikForm::FormShow()
{
    // The owner is set again before the base class does its own work on showing, so that work
    // finds both parameters in place.
    SetParam(QStringLiteral("TYP"), m_ownerKind);
    SetParam(QStringLiteral("X_ID"), m_ownerId);
    TMasterListForm::FormShow();
}

void TListZalacznikForm::UpdateActions()
{
    TMasterListForm::UpdateActions();
    // The action is created partway through the constructor; a call that arrives earlier stops
    // here instead of using a null pointer.
    if (!actOtworzPlik)
        return;
    // This replaces whatever the base class decided for editing and deleting: all three actions
    // need an open list with at least one row.
    const bool rows = ListOpen() && QList->rowCount() > 0;
    actEdytuj->setEnabled(rows);
    actUsun->setEnabled(rows);
    actOtworzPlik->setEnabled(rows);
}

void TListZalacznikForm::AddAttachment()
{
    // There is no record yet, so the id starts at 0. The list is read again even when the editor
    // was cancelled, unlike in EditAttachment.
    int id = 0;
    if (ShowEditZalacznikForm(id, m_ownerKind, m_ownerId, &QueryConnection(), true, this, GridListaViewTable))
        RefreshList(id);
    else
        RefreshList();
}

void TListZalacznikForm::EditAttachment()
{
    int id = CurrentId();
    // The action's enabled state is not relied on, since a double click or a direct call gets past
    // it; the same test guards deleting and opening.
    if (!ListOpen() || QList->rowCount() == 0 || id == 0)
        return;
    if (ShowEditZalacznikForm(id, m_ownerKind, m_ownerId, &QueryConnection(), true, this, GridListaViewTable))
        RefreshList(id);
}

void TListZalacznikForm::DeleteAttachment()
{
    const int id = CurrentId();
    if (!ListOpen() || QList->rowCount() == 0 || id == 0)
        return;
    // Deleting changes the owner's document: its modify right, asked of
    // the user on the connection the list works on.
    if (!HasRight(CurrentUserId, AttachmentOwnerRight(m_ownerKind), true))
        return;
    if (!AskQuestion(QStringLiteral("Czy chcesz usunąć załącznik „%1”?").arg(CurrentValue(QStringLiteral("nazwa")).toString()),
                     this, false))
        return;
    try {
        pl::DeleteAttachment(QueryConnection(), id);
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this, QStringLiteral("Wywołanie ExecSQL"));
    }
    // The list is read again after a failed delete as well, so it shows what the database really
    // holds.
    CloseList();
    OpenList();
}

void TListZalacznikForm::OpenFile()
{
    const int id = CurrentId();
    if (!ListOpen() || QList->rowCount() == 0 || id == 0)
        return;
    // A database error and a refusal by the writer both end as an empty path with this text set,
    // so one check below reports either.
    QString error;
    QString path;
    try {
        const TAttachment a = LoadAttachment(QueryConnection(), id);
        path = WriteAttachmentForViewing(a.Name, a.Content, error);
    } catch (const kel::db::DbError& e) {
        error = e.message();
    }
    if (path.isEmpty()) {
        ShowError(error, this);
        return;
    }
    if (!FileViewer()(path))
        ShowError(QStringLiteral("Nie można otworzyć pliku „%1”.").arg(path), this);
}

// ---------------------------------------------------------------- editor

TEditZalacznikForm::TEditZalacznikForm(QWidget* Owner, kel::db::Connection* Connection, int Id, bool IsNew, bool CommitOnOk)
    : TBaseModalForm(Owner, Connection)
    , m_id(Id)
    , m_new(IsNew)
    , m_commitOnOk(CommitOnOk)
{
    setObjectName(QStringLiteral("EditZalacznikForm"));
    setWindowTitle(QStringLiteral("Załącznik"));
    auto* grid = new QGridLayout(ClientArea());
    grid->setContentsMargins(8, 8, 8, 8);
    auto* lblPlik = new QLabel(QStringLiteral("Plik:"), ClientArea());
    edtPlik = new QLineEdit(ClientArea());
    edtPlik->setObjectName(QStringLiteral("edtPlik"));
    edtPlik->setReadOnly(true);
    btnPlik = new QToolButton(ClientArea());
    btnPlik->setObjectName(QStringLiteral("btnPlik"));
    btnPlik->setText(QStringLiteral("..."));
    lblPlik->setBuddy(edtPlik);
    auto* lblOpis = new QLabel(QStringLiteral("Opis:"), ClientArea());
    edtOpis = new QPlainTextEdit(ClientArea());
    edtOpis->setObjectName(QStringLiteral("edtOpis"));
    edtOpis->setTabChangesFocus(true);
    lblOpis->setBuddy(edtOpis);
    grid->addWidget(lblPlik, 0, 0);
    grid->addWidget(edtPlik, 0, 1);
    grid->addWidget(btnPlik, 0, 2);
    grid->addWidget(lblOpis, 1, 0, Qt::AlignTop);
    grid->addWidget(edtOpis, 1, 1, 1, 2);
    grid->setRowStretch(1, 1);
    resize(440, 240);

    // The dialog sits behind a replaceable function. Its name filter only helps the choice;
    // ChooseFile itself does not check the type.
    AskFile = [](QWidget* Owner) {
        return QFileDialog::getOpenFileName(Owner, QStringLiteral("Plik"), QString(),
                                            QStringLiteral("Wszystkie (*.jpg *.bmp *.pdf);;JPG (*.jpg);;BMP (*.bmp);;"
                                                           "PDF (*.pdf)"));
    };
    connect(btnPlik, &QToolButton::clicked, this, [this] {
        // A cancelled dialog returns an empty path, as does an unset AskFile, and the attachment
        // held so far stays.
        const QString path = AskFile ? AskFile(this) : QString();
        if (!path.isEmpty())
            ChooseFile(path);
    });
}

void TEditZalacznikForm::FormShow()
{
    TBaseModalForm::FormShow();
    try {
        // If loading fails the attachment stays empty, and OK is then refused until a file has
        // been chosen.
        m_attachment = LoadAttachment(QueryConnection(), m_id);
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this);
    }
    edtPlik->setText(m_attachment.Name);
    edtOpis->setPlainText(m_attachment.Description);
}

bool TEditZalacznikForm::ChooseFile(const QString& Path)
{
    QString error;
    // Reading goes into a copy, so an unreadable file leaves the held name, type and content as
    // they were. The database is not touched before OK.
    TAttachment chosen = m_attachment;
    if (!ReadAttachmentFile(Path, chosen, error)) {
        ShowError(error, this);
        return false;
    }
    m_attachment = chosen;
    edtPlik->setText(m_attachment.Name);
    return true;
}

void TEditZalacznikForm::btnOKClick()
{
    // A freshly inserted row has an empty name, so this is what stops a new attachment from being
    // accepted without a file.
    if (m_attachment.Name.isEmpty()) {
        ShowError(QStringLiteral("Brak pliku załącznika."), this);
        SetModalResult(mrNone);
        return;
    }
    m_attachment.Description = edtOpis->toPlainText();
    try {
        SaveAttachment(QueryConnection(), m_id, m_attachment);
        // With a transaction shared with the caller nothing is committed here and the caller
        // decides. A failed commit leaves m_stored false, so a new row is still dropped if the
        // user then cancels.
        if (m_commitOnOk && !CommitTransaction(QueryConnection())) {
            SetModalResult(mrNone);
            return;
        }
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()), this);
        SetModalResult(mrNone);
        return;
    }
    // Set before the base class closes the editor, and only once the save and any commit have
    // passed.
    m_stored = true;
    TBaseModalForm::btnOKClick();
}

void TEditZalacznikForm::dropNew()
{
    // An existing attachment, one already saved and one without a row are all left alone.
    if (!m_new || m_stored || m_id == 0)
        return;
    // The row inserted for this editor goes again: an attachment left
    // without OK is no attachment.
    try {
        pl::DeleteAttachment(QueryConnection(), m_id);
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this, QStringLiteral("Wywołanie ExecSQL"));
    }
    // Set even if the delete failed, so a second closing call does not try again or repeat the
    // message.
    m_stored = true;
}

void TEditZalacznikForm::done(int r)
{
    // Any result but mrOk counts as leaving the editor. The row is removed before the base class
    // finishes closing, while the form can still be the parent of an error message.
    if (r != mrOk)
        dropNew();
    TBaseModalForm::done(r);
}
