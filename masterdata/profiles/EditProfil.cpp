/*
 * Edits one profile row inside an open transaction. Showing the form sets the lock timeout, fills
 * the warehouses, lets the base class show the row and then adds the logo and the user's default
 * mark. Bound fields wait for OK, but a logo change posts the whole row at once under a savepoint.
 * Cancelling therefore has to roll back even when nothing is pending. The picture is always drawn
 * from the row's IMAGE field, not from the file.
 */
#include "masterdata/profiles/EditProfil.h"

#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "core/MirtTransactions.h"
#include "core/MirtUtils.h"
#include "ui/vornControls.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "ui/MirtDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QToolButton>

using kel::profiles::TLogoPictureType;

namespace {

// One chooser shared by all editors, created on first use. It is returned by reference so that
// SetLogoFileChooser can replace it.
TEditProfilForm::TLogoFileChooser& logoChooser()
{
    static TEditProfilForm::TLogoFileChooser chooser;
    return chooser;
}

QString chooseLogoFile(QWidget* Owner, const QString& Caption, const QString& Folder, const QString& Filter)
{
    // An empty std::function tests false; calling it would throw, so the desktop's dialog takes
    // over.
    if (logoChooser())
        return logoChooser()(Owner, Caption, Folder, Filter);
    return QFileDialog::getOpenFileName(Owner, Caption, Folder, Filter);
}

} // namespace

void TEditProfilForm::SetLogoFileChooser(TLogoFileChooser Chooser)
{
    logoChooser() = std::move(Chooser);
}

TEditProfilForm::TEditProfilForm(QWidget* Owner, kel::db::Connection* Connection)
    : TDictionaryTransactionEditForm(Owner, Connection, QStringLiteral("PROFIL"))
{
    setWindowTitle(QStringLiteral("Profil"));
    auto* form = new QFormLayout(ClientArea());
    form->setContentsMargins(8, 8, 8, 8);
    // Control gets the label's buddy link and Field is what goes into the layout. They differ only
    // for the logo, where the row widget also holds the two buttons.
    auto addRow = [&](const QString& Caption, QWidget* Control, QWidget* Field) {
        auto* label = new QLabel(Caption, ClientArea());
        label->setBuddy(Control);
        form->addRow(label, Field ? Field : Control);
    };

    edtNazwa = new QLineEdit(ClientArea());
    edtNazwa->setObjectName(QStringLiteral("edtNazwa"));
    edtNazwa->setMaxLength(50);
    addRow(QStringLiteral("Nazwa:"), edtNazwa, nullptr);

    edtSymbol = new QLineEdit(ClientArea());
    edtSymbol->setObjectName(QStringLiteral("edtSymbol"));
    edtSymbol->setMaxLength(3);
    edtSymbol->setMaximumWidth(60);
    addRow(QStringLiteral("Symbol:"), edtSymbol, nullptr);

    cbMagazyn = new QComboBox(ClientArea());
    cbMagazyn->setObjectName(QStringLiteral("cbMagazyn"));
    addRow(QStringLiteral("Aktualny magazyn:"), cbMagazyn, nullptr);

    // The path of the logo with its two buttons: clear, and browse.
    auto* logoRow = new QWidget(ClientArea());
    auto* logoLayout = new QHBoxLayout(logoRow);
    logoLayout->setContentsMargins(0, 0, 0, 0);
    logoLayout->setSpacing(2);
    edtLogo = new QLineEdit(logoRow);
    edtLogo->setObjectName(QStringLiteral("edtLogo"));
    // The path changes only together with the picture, through postLogo, so LOGO and IMAGE keep
    // describing the same file.
    edtLogo->setReadOnly(true);
    btnLogoClear = new QToolButton(logoRow);
    btnLogoClear->setObjectName(QStringLiteral("btnLogoClear"));
    btnLogoClear->setText(QStringLiteral("X"));
    btnLogoClear->setToolTip(QStringLiteral("Wyczyść logo"));
    btnLogoBrowse = new QToolButton(logoRow);
    btnLogoBrowse->setObjectName(QStringLiteral("btnLogoBrowse"));
    btnLogoBrowse->setText(QStringLiteral("..."));
    btnLogoBrowse->setToolTip(QStringLiteral("Wczytaj logo z pliku"));
    logoLayout->addWidget(edtLogo, 1);
    logoLayout->addWidget(btnLogoClear);
    logoLayout->addWidget(btnLogoBrowse);
    addRow(QStringLiteral("Logo:"), edtLogo, logoRow);

    imgLogo = new QLabel(ClientArea());
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setFrameShape(QFrame::StyledPanel);
    imgLogo->setAlignment(Qt::AlignCenter);
    // An explicit minimum outranks the label's own hint, which follows its pixmap. Without it a
    // large picture would keep the window from being made smaller again.
    imgLogo->setMinimumSize(320, 140);
    imgLogo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    form->addRow(imgLogo);

    chkDomyslny = new QCheckBox(QStringLiteral("Profil Domyślny"), ClientArea());
    chkDomyslny->setObjectName(QStringLiteral("chkDomyslny"));
    form->addRow(QString(), chkDomyslny);

    // edtLogo is not bound: FormShow and postLogo copy LOGO into it.
    BindField(edtNazwa, QStringLiteral("NAZWA"));
    BindField(edtSymbol, QStringLiteral("SYMBOL"));
    BindField(cbMagazyn, QStringLiteral("X_MAGAZYN"));
    // "Profil Domyślny" is the current user's mark, not a field of the row:
    // OK writes it (SaveBesideRow).
    connect(btnLogoBrowse, &QToolButton::clicked, this, [this] { BrowseLogo(); });
    connect(btnLogoClear, &QToolButton::clicked, this, [this] { ClearLogo(); });
    resize(460, 340);
}

void TEditProfilForm::fillWarehouses()
{
    // The active warehouses, and the profile's own even when it is out of
    // use, so that opening and saving the profile never drops it.
    kel::db::Query q(*Connection(), QStringLiteral("SELECT ID, NAZWA FROM MAGAZYN WHERE B_AKTYWNY "
                                                   "OR ID = (SELECT X_MAGAZYN FROM PROFIL WHERE ID = :P) "
                                                   "ORDER BY NAZWA, ID"));
    // For a profile without a warehouse the subquery gives null, the comparison is not true, and
    // only the active warehouses are listed.
    q.setParams({RecordId()});
    q.open();
    cbMagazyn->clear();
    for (q.first(); !q.eof(); q.next())
        cbMagazyn->addItem(q.field(QStringLiteral("NAZWA")).asString(), q.field(QStringLiteral("ID")).asInteger());
}

void TEditProfilForm::FormShow()
{
    // Another workstation editing the same profile holds its row until it
    // ends: a post here gives up after a few seconds with the lock's
    // message instead of freezing the window.
    Connection()->exec(QStringLiteral("SET lock_timeout = %1").arg(MainLockTimeoutMs));
    // Has to precede the base FormShow, so that the combo already has its items when the bound
    // X_MAGAZYN is shown.
    fillWarehouses();
    TDictionaryTransactionEditForm::FormShow();
    edtLogo->setText(QEdit->field(QStringLiteral("LOGO")).asString());
    showLogo();
    {
        // Ticking the box from stored data is not a user's edit, so its signals are held back
        // meanwhile.
        const QSignalBlocker block(chkDomyslny);
        chkDomyslny->setChecked(kel::profiles::IsDefaultProfile(*Connection(), RecordId(), CurrentUserId));
    }
    // Comes last, so that nothing done while filling the form counts as a change.
    SetModified(false);
}

void TEditProfilForm::AfterFirstPaintEdit()
{
    SetFocusSafe(edtNazwa, true);
}

void TEditProfilForm::showLogo()
{
    const QByteArray bytes = QEdit->field(QStringLiteral("IMAGE")).asBytes();
    // m_type is both an input and the result, so the type settled for one picture is carried into
    // the next call.
    m_type = kel::profiles::LogoPictureType(bytes, m_type);
    const QImage image = kel::profiles::LogoImage(bytes, m_type);
    // No bytes, or bytes that do not decode, leave the frame empty.
    if (image.isNull()) {
        imgLogo->clear();
        return;
    }
    QPixmap picture = QPixmap::fromImage(image);
    const QSize room = imgLogo->contentsRect().size();
    // Only shrinks, keeping the proportions: a picture of 800 x 200 in a room of 320 x 140 is
    // scaled by 0.4 to 320 x 80, while a smaller one keeps its size.
    if (picture.width() > room.width() || picture.height() > room.height())
        picture = picture.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    imgLogo->setPixmap(picture);
}

void TEditProfilForm::resizeEvent(QResizeEvent* Event)
{
    TDictionaryTransactionEditForm::resizeEvent(Event);
    // Resizing can happen before the row is open, when there is no field to read. Drawing again
    // from the stored bytes keeps the picture sharp when the window grows after shrinking.
    if (QEdit && QEdit->isOpen())
        showLogo();
}

bool TEditProfilForm::postLogo(const QVariant& Path, const QVariant& Image)
{
    // Taken before the fields are overwritten, as a refused post puts these values back.
    const QVariant oldPath = QEdit->field(QStringLiteral("LOGO")).value();
    const QVariant oldImage = QEdit->field(QStringLiteral("IMAGE")).value();
    SetFieldValue(QStringLiteral("LOGO"), Path);
    SetFieldValue(QStringLiteral("IMAGE"), Image);
    kel::db::DbError error{QString()};
    // In PostgreSQL a failed statement blocks the rest of its transaction. The savepoint limits
    // the damage to this post, so the editor can go on and an earlier posted logo survives.
    if (!kel::db::RunUnderSavepoint(*Connection(), [this] { QEdit->post(); }, &error)) {
        // The row keeps its logo; what else was typed stays pending.
        QEdit->setValue(QStringLiteral("LOGO"), oldPath);
        QEdit->setValue(QStringLiteral("IMAGE"), oldImage);
        QueryPostError(error.message());
        return false;
    }
    // The post sent the other typed fields along with the logo, so nothing is pending now. The
    // transaction is still open, though, and can be rolled back.
    SetModified(false);
    edtLogo->setText(QEdit->field(QStringLiteral("LOGO")).asString());
    showLogo();
    return true;
}

void TEditProfilForm::BrowseLogo()
{
    const QString chosen = chooseLogoFile(this, QStringLiteral("Logo"),
                                          kel::profiles::LogoStartFolder(edtLogo->text()),
                                          kel::profiles::LogoFileFilter());
    // An empty name means the dialog was cancelled, and the logo stays.
    if (!chosen.isEmpty())
        LoadLogo(chosen);
}

bool TEditProfilForm::LoadLogo(const QString& Path)
{
    QByteArray bytes;
    QString error;
    // The file is read completely before the row is touched, so a failed read has nothing to undo.
    if (!kel::profiles::ReadLogoFile(Path, bytes, error)) {
        ShowError(error, this, QStringLiteral("Kel"));
        return false;
    }
    return postLogo(QDir::toNativeSeparators(QFileInfo(Path).absoluteFilePath()), bytes);
}

void TEditProfilForm::ClearLogo()
{
    if (!AskQuestion(QStringLiteral("Czy wyczyścić informacje o logu?"), this, true, QStringLiteral("Kel")))
        return;
    // Two null values empty both fields; the post and its error handling are the same as for
    // loading.
    postLogo(QVariant(), QVariant());
}

bool TEditProfilForm::SaveBesideRow()
{
    kel::db::DbError error{QString()};
    // The default mark is written on the same connection, so it is committed or rolled back with
    // the row. A failure undoes only this step, shows its message and is returned as false.
    const bool ok = kel::db::RunUnderSavepoint(
        *Connection(),
        [this] { kel::profiles::SetDefaultProfileOn(*Connection(), RecordId(), CurrentUserId, chkDomyslny->isChecked()); },
        &error);
    if (!ok)
        ShowError(error.message(), this, QStringLiteral("Wywołanie ExecSQL"));
    return ok;
}

void TEditProfilForm::btnOKClick()
{
    TDictionaryTransactionEditForm::btnOKClick();
    // The base class may refuse and leave the window open. Only mrOk means there is something new
    // for the combo to show.
    if (ModalResult() == mrOk)
        RefreshProfileCombo();
}

void TEditProfilForm::btnCancelClick()
{
    // The base handler goes first and may already have ended the transaction, hence the check
    // before the rollback.
    TDictionaryTransactionEditForm::btnCancelClick();
    // The logo loaded or cleared meanwhile was posted in this transaction:
    // the rollback brings the previous one back, and a new profile goes.
    if (Connection()->inTransaction())
        RollbackTransaction(*Connection());
}
