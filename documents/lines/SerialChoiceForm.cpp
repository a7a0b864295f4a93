/*
 * Runs the two-list dialog in which the pieces of one document line are chosen. The constructor
 * lays out the window, loads the header texts and fills both lists; once the window is painted,
 * the user may let the chooser even out a wrong count. MoveDown and MoveUp pass the selected
 * piece's id to the chooser and then reload, so the lists show what the database holds. Both
 * closing buttons go through closeAllowed, and only OK can commit.
 */
#include "documents/lines/SerialChoiceForm.h"

#include "documents/lines/SerialEntry.h"

#include "core/MirtTransactions.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "ui/MirtDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

using kel::db::DbError;
using kel::db::Query;
using namespace kel::lines;

namespace {

void fill(QListWidget* Grid, const QList<TSerialRow>& Rows)
{
    // The row is read before clear(), which drops the selection. It is restored by position, so
    // repeated clicks walk through the list: when the last of five rows (4) goes, qBound(0, 4, 3)
    // selects row 3; with nothing selected (-1) row 0 is taken.
    const int keep = Grid->currentRow();
    Grid->clear();
    for (const TSerialRow& r : Rows) {
        auto* item = new QListWidgetItem(IsBlankSerialNumber(r.Number) ? BlankSerialNumber : r.Number, Grid);
        item->setData(Qt::UserRole, r.Id);
    }
    if (Grid->count() > 0)
        Grid->setCurrentRow(qBound(0, keep, Grid->count() - 1));
}

int currentId(QListWidget* Grid)
{
    // Zero stands for no selection; MoveDown and MoveUp return on it.
    QListWidgetItem* item = Grid->currentItem();
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

}  // namespace

TSerialChoiceForm::TSerialChoiceForm(QWidget* Owner, kel::db::Connection* Connection, const TSerialLine& Line,
                                     bool ReadOnly, bool CommitOnClose)
    : TBaseModalForm(Owner, Connection), m_chooser(QueryConnection(), Line), m_readOnly(ReadOnly), m_commit(CommitOnClose)
{
    setObjectName(QStringLiteral("SerialChoiceForm"));
    setWindowTitle(SerialTexts(Line.Choice).Caption);
    resize(520, 400);
    auto* layout = new QVBoxLayout(ClientArea());
    lblDokument = new QLabel(ClientArea());
    lblDokument->hide();
    layout->addWidget(lblDokument);
    lblTowar = new QLabel(ClientArea());
    layout->addWidget(lblTowar);

    m_splitter = new QSplitter(Qt::Horizontal, ClientArea());
    auto* left = new QWidget(m_splitter);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(new QLabel(QStringLiteral("Numery seryjne w magazynie"), left));
    GridDostepne = new QListWidget(left);
    GridDostepne->setObjectName(QStringLiteral("GridDostepne"));
    leftLayout->addWidget(GridDostepne);
    auto* middle = new QWidget(m_splitter);
    auto* buttons = new QVBoxLayout(middle);
    buttons->addStretch(1);
    btnDown = new QPushButton(QStringLiteral(">>"), middle);
    btnDown->setToolTip(QStringLiteral("Dodaj numer do pozycji dokumentu"));
    btnUp = new QPushButton(QStringLiteral("<<"), middle);
    btnUp->setToolTip(QStringLiteral("Usuń numer z pozycji dokumentu"));
    buttons->addWidget(btnDown);
    buttons->addWidget(btnUp);
    buttons->addStretch(1);
    auto* right = new QWidget(m_splitter);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(new QLabel(QStringLiteral("Numery seryjne pozycji dokumentu"), right));
    GridPozycja = new QListWidget(right);
    GridPozycja->setObjectName(QStringLiteral("GridPozycja"));
    rightLayout->addWidget(GridPozycja);
    layout->addWidget(m_splitter, 1);
    lblLicznik = new QLabel(ClientArea());
    layout->addWidget(lblLicznik);

    btnOK->setText(QStringLiteral("&Zapisz"));
    btnCancel->setText(QStringLiteral("Zamknij"));
    connect(btnDown, &QPushButton::clicked, this, &TSerialChoiceForm::MoveDown);
    connect(btnUp, &QPushButton::clicked, this, &TSerialChoiceForm::MoveUp);
    connect(GridDostepne, &QListWidget::itemDoubleClicked, this, [this] { MoveDown(); });

    // Hiding the widgets is only half of read-only: the move handlers and AfterFirstPaint test
    // m_readOnly too, and Reload skips the query for available pieces.
    if (m_readOnly) {
        left->hide();
        middle->hide();
        btnOK->hide();
    }

    try {
        // The warehouse is tested in the ON clause of a LEFT JOIN, so the goods still show when no
        // warehouse matches.
        Query q(QueryConnection(), QStringLiteral("SELECT T.NAZWA, T.SYMBOL, M.NAZWA FROM TOWAR T "
                                                  "LEFT JOIN MAGAZYN M ON M.ID = :M WHERE T.ID = :T"));
        q.setParam(QStringLiteral("M"), Line.WarehouseId);
        q.setParam(QStringLiteral("T"), Line.GoodsId);
        q.open();
        if (!q.isEmpty())
            lblTowar->setText(QStringLiteral("Towar: %1 [%2]\r\nMagazyn: %3")
                                  .arg(q.field(0).asString(), q.field(1).asString(), q.field(2).asString()));
        const QString header = SerialDocumentHeader(QueryConnection(), Line.Kind, Line.DocumentId);
        lblDokument->setText(header);
        lblDokument->setVisible(!header.isEmpty());
    } catch (const DbError& e) {
        ShowError(e.message(), this);
    }
    Reload();
}

void TSerialChoiceForm::Reload()
{
    try {
        fill(GridDostepne, m_readOnly ? QList<TSerialRow>() : m_chooser.available());
        fill(GridPozycja, m_chooser.onLine());
        lblLicznik->setText(m_chooser.counterText());
    } catch (const DbError& e) {
        ShowError(e.message(), this);
    }
}

void TSerialChoiceForm::MoveDown()
{
    const int id = currentId(GridDostepne);
    if (m_readOnly || id == 0)
        return;
    try {
        // Full comes back before anything is written, so a notice is enough. Nothing gets no
        // message: the reload below shows that the piece is no longer available.
        if (m_chooser.down(id) == TSerialChooser::TMove::Full)
            ShowInfo(QStringLiteral("Do wydania została już wybrana wymagana ilość towaru"), this);
    } catch (const DbError& e) {
        // The step was undone whole: the grids show what is really stored.
        ShowError(e.message(), this);
    }
    Reload();
}

void TSerialChoiceForm::MoveUp()
{
    const int id = currentId(GridPozycja);
    if (m_readOnly || id == 0)
        return;
    try {
        m_chooser.up(id);
    } catch (const DbError& e) {
        ShowError(e.message(), this);
    }
    Reload();
}

// Offers to even out the count: with 5 declared and 3 on the line it takes up to 2 pieces, with 7
// on the line it gives back up to 2. After a "no" the count stays wrong, and closeAllowed will
// refuse to close.
void TSerialChoiceForm::AfterFirstPaint()
{
    if (m_readOnly)
        return;
    const TSerialTexts& texts = SerialTexts(m_chooser.line().Choice);
    try {
        int have = m_chooser.countOnLine();
        const int declared = m_chooser.line().Declared;
        if (have < declared && AskQuestion(texts.TooFew, this))
            m_chooser.takeMissing(declared - have);
        // Counted again because takeMissing may just have changed the line.
        have = m_chooser.countOnLine();
        if (have > declared && AskQuestion(texts.TooMany, this))
            m_chooser.giveBackSurplus(have - declared);
    } catch (const DbError& e) {
        ShowError(e.message(), this);
    }
    Reload();
}

// The line must hold exactly the declared number; a count that cannot be read refuses the closing
// as well.
bool TSerialChoiceForm::closeAllowed()
{
    if (m_readOnly)
        return true;
    bool right = false;
    try {
        right = m_chooser.countIsRight();
    } catch (const DbError& e) {
        ShowError(e.message(), this);
        return false;
    }
    if (!right)
        ShowError(SerialTexts(m_chooser.line().Choice).WrongCount, this);
    return right;
}

void TSerialChoiceForm::btnOKClick()
{
    TBaseModalForm::btnOKClick();
    if (!closeAllowed()) {
        // Set after the base handler has run, so that mrNone is the last result given and the
        // window stays open.
        SetModalResult(mrNone);
        return;
    }
    // Without m_commit the choices stay in the connection's transaction for the caller to end. A
    // failed commit keeps the window open.
    if (m_commit && !CommitTransaction(QueryConnection()))
        SetModalResult(mrNone);
}

void TSerialChoiceForm::btnCancelClick()
{
    TBaseModalForm::btnCancelClick();
    // The moves are already written on the connection and are not undone here, so the count must
    // be right on this way out too.
    if (!closeAllowed())
        SetModalResult(mrNone);
}
