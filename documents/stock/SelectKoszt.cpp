/*
 * Lists the delivery batches of one run for a goods item and hands the picked one back as a
 * TCostLot. The constructor sets up columns, actions and SQL but reads nothing; Open supplies the
 * run's parameters and loads rows, sums and title, so it has to be called for the window to have
 * data. The actions, the hint and Current() read their cells through currentRow() and value(),
 * which tolerate an empty list. In select mode OK stores Current() for Chosen(); in browse mode OK
 * does nothing and a double-click opens the document.
 */
#include "documents/stock/SelectKoszt.h"

#include "ui/MirtGridLayout.h"
#include "core/MirtUtils.h"
#include "platform/db/DbError.h"
#include "platform/db/QueryModel.h"
#include "ui/MirtDialog.h"
#include "ui/MirtGridExport.h"
#include "ui/launchers/FormLauncher.h"

#include <QAbstractItemView>
#include <QGuiApplication>
#include <QClipboard>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWidgetAction>

using kel::Decimal;

namespace {

// A function-local static is built on first use, so a runner can be set at any time without
// depending on initialization order.
TSelectKosztForm::TModalRunner& modalRunner()
{
    static TSelectKosztForm::TModalRunner runner;
    return runner;
}

QString polish(const Decimal& Value, int Decimals)
{
    return FormatPolishNumber(Value.toString(Decimals), Decimals);
}

} // namespace

// Applies to every later RunModal in the process; an empty runner brings the real ShowModal back.
void TSelectKosztForm::SetModalRunner(TModalRunner Runner)
{
    modalRunner() = std::move(Runner);
}

int TSelectKosztForm::RunModal(TSelectKosztForm& Form)
{
    if (modalRunner())
        return modalRunner()(Form);
    return Form.ShowModal();
}

TSelectKosztForm::TSelectKosztForm(QWidget* Owner, kel::db::Connection* Connection, Mode Mode_)
    // Always a picker underneath, so that Cancel ("Zamknij") stays; browse
    // mode hides "Wybierz" and makes the double-click open the document.
    : TMasterListForm(Owner, lmSelect, 0, Connection)
    , m_mode(Mode_)
{
    setObjectName(QStringLiteral("SelectKosztForm"));
    setWindowTitle(DefaultCaption());
    resize(780, 400);
    // The query needs EXETIME and ONLY_PZ, which are set in Open, so the list must not open by
    // itself when the window is shown.
    SetOpenOnShow(false);
    SetListSql(TCostLotLogic::LotListSql());
    SetParam(QStringLiteral("BRAK"), NoSourceLotText());
    SetColumns({
        {QStringLiteral("DOKUMENT"), QStringLiteral("Dokument")},
        {QStringLiteral("DATA"), QStringLiteral("Data")},
        {QStringLiteral("KONTRAHENT"), QStringLiteral("Kontrahent")},
        {QStringLiteral("KILOSC"), QStringLiteral("Dostępna ilość"), TColumnLook::Decimal3},
        {QStringLiteral("MAGAZYN"), QStringLiteral("Magazyn")},
        {QStringLiteral("CENAZAKUPU"), QStringLiteral("Cena zakupu")},
        {QStringLiteral("NRORG"), QStringLiteral("Nr oryg. zakupu")},
        {QStringLiteral("B_NUMSER"), QStringLiteral("Numery seryjne"), TColumnLook::Check},
        {QStringLiteral("UWAGI"), QStringLiteral("Ostatnie uwagi")},
    });

    // The batches are not filtered: the filter box goes.
    for (QAction* a : BarManager->actions()) {
        if (auto* wa = qobject_cast<QWidgetAction*>(a))
            wa->setVisible(false);
        // A widget in a toolbar has to be hidden through its action; hiding the widget itself does
        // not work there.
        if (QWidget* w = BarManager->widgetForAction(a))
            if (w == edtZnajdz || qobject_cast<QLabel*>(w))
                a->setVisible(false);
    }
    actBackspace->setVisible(false);
    actRefreshList->setVisible(false);

    actOtworzDokument = new QAction(QStringLiteral("Otwórz dokument magazynowy"), this);
    actOtworzFZ = new QAction(QStringLiteral("Otwórz dokument FZ"), this);
    actNumerySeryjne = new QAction(QStringLiteral("Numery seryjne"), this);
    actDrukuj->setText(QStringLiteral("Drukuj spis"));
    actExport->setText(QStringLiteral("Eksport XLS"));
    actResetGrid->setText(QStringLiteral("Resetuj widok listy"));
    actDebugModeIdentyfikator->setText(QStringLiteral("Identyfikator i typ bieżącego dokumentu"));
    // Print, and the identifier, name the batch document, not the record.
    disconnect(actDrukuj, &QAction::triggered, this, nullptr);
    disconnect(actDebugModeIdentyfikator, &QAction::triggered, this, nullptr);
    // Connected only after the disconnects, which drop every connection of these signals to this
    // window. In the other order the new handlers would go too, and without the disconnects one
    // click would also run those connected earlier.
    connect(actDrukuj, &QAction::triggered, this, &TSelectKosztForm::PrintList);
    connect(actDebugModeIdentyfikator, &QAction::triggered, this, &TSelectKosztForm::ShowIdentifier);
    connect(actOtworzDokument, &QAction::triggered, this, &TSelectKosztForm::OpenStockDocument);
    connect(actOtworzFZ, &QAction::triggered, this, &TSelectKosztForm::OpenPurchaseInvoice);
    connect(actNumerySeryjne, &QAction::triggered, this, &TSelectKosztForm::ShowSerialNumbers);

    // Taken once, before anything is inserted. Each action goes right before this same one, so
    // they end up in the order of the calls.
    QAction* first = BarManager->actions().value(0);
    BarManager->insertAction(first, actOtworzDokument);
    BarManager->insertAction(first, actOtworzFZ);
    BarManager->insertAction(first, actNumerySeryjne);
    BarManager->insertAction(first, actDrukuj);
    // The menu is rebuilt from nothing, so an entry that is not added again below is gone from it.
    pmList->clear();
    pmList->addAction(actOtworzDokument);
    pmList->addAction(actOtworzFZ);
    pmList->addAction(actNumerySeryjne);
    pmList->addSeparator();
    pmList->addAction(actDrukuj);
    pmList->addAction(actExport);
    pmList->addAction(actResetGrid);
    pmList->addSeparator();
    pmList->addAction(actDebugModeIdentyfikator);

    lblSumy = new QLabel(PanelDetailBase);
    lblSumy->setObjectName(QStringLiteral("lblSumy"));
    lblSumy->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblSumy->setContentsMargins(4, 2, 8, 2);
    // Relies on the base's detail panel having a QVBoxLayout; with another kind of layout the cast
    // gives null.
    qobject_cast<QVBoxLayout*>(PanelDetailBase->layout())->addWidget(lblSumy);

    if (m_mode == Mode::Browse) {
        btnOK->hide();
        // Disabled as well as hidden, because a hidden button still reacts to click().
        btnOK->setEnabled(false);
    }
    // Tooltip events of an item view arrive at its viewport, not at the view, so the filter for
    // the serial-number hint sits there.
    GridListaViewTable->viewport()->installEventFilter(this);
    UpdateActions();
}

// QList in this class is the list's model, a member of the base, and not Qt's container. The rows
// and the sums are read with the same run and the same OnlyReceipts, so the totals belong to the
// rows shown. When either read fails, the label, the title and the current row are left untouched.
bool TSelectKosztForm::Open(const QDateTime& Run, bool OnlyReceipts)
{
    m_run = Run;
    m_onlyReceipts = OnlyReceipts;
    SetParam(QStringLiteral("EXETIME"), Run);
    SetParam(QStringLiteral("ONLY_PZ"), OnlyReceipts);
    try {
        OpenList();
        FetchAllRows(QList);
        const auto sums = TCostLotLogic(QueryConnection()).Sums(Run, OnlyReceipts);
        m_sumQuantity = sums.first;
        m_sumCost = sums.second;
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), parentWidget(), QStringLiteral("Wywołanie ExecSQL"), 400, 180);
        return false;
    }
    lblSumy->setText(QStringLiteral("Dostępna ilość: %1    Koszt: %2")
                         .arg(polish(m_sumQuantity, 3), polish(m_sumCost, 2)));
    // The title comes from the first row, as the rows of a run concern one goods item. A name
    // "Kabel" with symbol " K2 " gives "Dostawy towaru: Kabel [K2]", and a blank symbol gives no
    // brackets. Both texts go into one arg() call, so a "%2" inside a name is not replaced. An
    // empty list keeps the title it had.
    if (QList->rowCount() > 0) {
        const QString symbol = QList->value(0, QStringLiteral("SYMBOL")).toString().trimmed();
        setWindowTitle(QStringLiteral("Dostawy towaru: %1%2")
                           .arg(QList->value(0, QStringLiteral("TOWAR")).toString(),
                                symbol.isEmpty() ? QString() : QStringLiteral(" [%1]").arg(symbol)));
        GridListaViewTable->setCurrentIndex(QList->index(0, QList->fieldIndex(QStringLiteral("DOKUMENT"))));
    }
    UpdateActions();
    return true;
}

void TSelectKosztForm::FormShow()
{
    TMasterListForm::FormShow();
    // Hidden again after the base has run its own show handling.
    if (m_mode == Mode::Browse)
        btnOK->hide();
    if (m_mode == Mode::Browse && btnCancel->isDefault())
        btnCancel->setFocus();
    UpdateActions();
}

// The price column gets its two decimals here, after the base has applied the columns, since its
// entry in SetColumns names no look. The position is looked up by field name and skipped when the
// field is not in the list.
void TSelectKosztForm::ApplyColumns()
{
    TMasterListForm::ApplyColumns();
    if (TGridDelegate* d = Look()) {
        const int price = QList->fieldIndex(QStringLiteral("CENAZAKUPU"));
        if (price >= 0)
            d->setNumericColumn(price, 2);
    }
}

// A row out of range gives an invalid QVariant, which reads as 0, false or an empty text. Callers
// count on this when currentRow() is -1: on an empty list OpenStockDocument gets document 0 and
// stops.
QVariant TSelectKosztForm::value(int Row, const QString& Field) const
{
    if (Row < 0 || Row >= QList->rowCount())
        return QVariant();
    return QList->value(Row, Field);
}

// Without a current cell the first row counts as current, so -1 means an empty list. With 4 rows
// and nothing marked the result is 0, and OK would take that row.
int TSelectKosztForm::currentRow() const
{
    const QModelIndex i = GridListaViewTable->currentIndex();
    return i.isValid() ? i.row() : (QList->rowCount() > 0 ? 0 : -1);
}

std::optional<TCostLot> TSelectKosztForm::Current() const
{
    const int row = currentRow();
    if (row < 0)
        return std::nullopt;
    TCostLot lot;
    // X_DOKUMENT_X_TOWAR and TYPDOKUMENTU name the batch's line only as a pair. They are not the
    // columns the open actions use, which are DOC_ID and TYPDOKUMENTUZRODLA.
    lot.SourceLineId = value(row, QStringLiteral("X_DOKUMENT_X_TOWAR")).toInt();
    lot.SourceKind = value(row, QStringLiteral("TYPDOKUMENTU")).toInt();
    // A price or quantity that does not parse becomes 0.
    lot.Price = Decimal::parse(value(row, QStringLiteral("CENAZAKUPU")).toString()).value_or(Decimal());
    lot.Available = Decimal::parse(value(row, QStringLiteral("KILOSC")).toString()).value_or(Decimal());
    lot.DocumentText = value(row, QStringLiteral("DOKUMENT")).toString();
    lot.Supplier = value(row, QStringLiteral("KONTRAHENT")).toString();
    return lot;
}

void TSelectKosztForm::UpdateActions()
{
    TMasterListForm::UpdateActions();
    // This is a virtual method that may be reached while the constructor is still setting up the
    // list; until the first action exists there is nothing to enable.
    if (!actOtworzDokument)
        return;
    const int row = currentRow();
    const bool notEmpty = row >= 0;
    // An id of 0, also what a NULL reads as, means there is no document to open.
    actOtworzDokument->setEnabled(notEmpty && value(row, QStringLiteral("DOC_ID")).toInt() != 0);
    actOtworzFZ->setEnabled(notEmpty && value(row, QStringLiteral("FZ_ID")).toInt() != 0);
    actNumerySeryjne->setEnabled(notEmpty && value(row, QStringLiteral("B_NUMSER")).toBool()
                                 && value(row, QStringLiteral("DOC_ID")).toInt() != 0);
    actDrukuj->setEnabled(notEmpty);
    actDebugModeIdentyfikator->setEnabled(actDebugModeIdentyfikator->isVisible() && notEmpty);
}

void TSelectKosztForm::OpenStockDocument()
{
    const int row = currentRow();
    const int doc = value(row, QStringLiteral("DOC_ID")).toInt();
    if (doc == 0)
        return;
    // The document kind must come from the same source columns as DOC_ID; TYPDOKUMENTU belongs to
    // the batch line instead.
    OpenDocumentByType(this, value(row, QStringLiteral("TYPDOKUMENTUZRODLA")).toInt(), doc, {}, true);
}

void TSelectKosztForm::OpenPurchaseInvoice()
{
    const int fz = value(currentRow(), QStringLiteral("FZ_ID")).toInt();
    // The kind is fixed here and not read from the row, because FZ_ID refers to one kind of
    // document only.
    if (fz != 0)
        OpenDocumentByType(this, 4, fz, {}, true);
}

void TSelectKosztForm::ShowSerialNumbers()
{
    const int row = currentRow();
    if (row < 0 || !value(row, QStringLiteral("B_NUMSER")).toBool())
        return;
    // The serial numbers of the first delivery line, only those in the
    // row's warehouse, read-only, and nothing committed.
    ShowEditNumerySeryjneForm(value(row, QStringLiteral("TYPDOKUMENTUZRODLA")).toInt(),
                              value(row, QStringLiteral("X_DOKUMENTZRODLO_X_TOWAR")).toInt(),
                              value(row, QStringLiteral("DOC_ID")).toInt(), false,
                              value(row, QStringLiteral("X_MAGAZYN")).toInt(), true, true, Connection(), this);
}

void TSelectKosztForm::PrintList()
{
    if (QList->rowCount() == 0)
        return;
    QString title = windowTitle();
    // Puts the goods name on a line of its own in the printout. The 16 is the length of the prefix
    // including its trailing space, so the prefix here, the number and the title built in Open
    // have to change together. The default caption is printed as it stands.
    if (title.startsWith(QStringLiteral("Dostawy towaru: ")))
        title = QStringLiteral("Dostawy towaru:\r\n") + title.mid(16);
    PrintGrid(GridListaViewTable, title, 1);
}

void TSelectKosztForm::ShowIdentifier()
{
    const int row = currentRow();
    if (row < 0)
        return;
    const int doc = value(row, QStringLiteral("DOC_ID")).toInt();
    // The clipboard needs a GUI application; under a plain QCoreApplication the cast gives null
    // and only the message is shown.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::clipboard()->setText(QString::number(doc));
    ShowInfo(QStringLiteral("Identyfikator bieżącego dokumentu: %1\r\nTyp bieżącego dokumentu: %2")
                 .arg(doc)
                 .arg(value(row, QStringLiteral("TYPDOKUMENTUZRODLA")).toInt()),
             this);
}

// Queries the database on each call, that is, each time the tooltip is asked for.
QString TSelectKosztForm::SerialHint(int Row)
{
    if (Row < 0 || Row >= QList->rowCount())
        return QString();
    try {
        return TCostLotLogic(QueryConnection())
            .SerialHint(value(Row, QStringLiteral("TYPDOKUMENTU")).toInt(),
                        value(Row, QStringLiteral("X_DOKUMENT_X_TOWAR")).toInt(),
                        value(Row, QStringLiteral("X_MAGAZYN")).toInt());
    } catch (const kel::db::DbError&) {
        // A hint that cannot be read is no hint.
        return QString();
    }
}

bool TSelectKosztForm::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == GridListaViewTable->viewport() && Event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(Event);
        // The event's position is already relative to the viewport, which is what indexAt expects.
        const QModelIndex i = GridListaViewTable->indexAt(help->pos());
        if (i.isValid() && i.column() == QList->fieldIndex(QStringLiteral("B_NUMSER"))) {
            // An empty hint hides any tooltip on display. Returning true stops the event here, so
            // the view does not put its own tooltip in place of this one.
            QToolTip::showText(help->globalPos(), SerialHint(i.row()), GridListaViewTable->viewport());
            return true;
        }
    }
    return TMasterListForm::eventFilter(Watched, Event);
}

void TSelectKosztForm::PickerDblClick()
{
    // A row whose DOC_ID is 0 opens nothing, as OpenStockDocument checks for it.
    if (m_mode == Mode::Browse)
        OpenStockDocument();
}

void TSelectKosztForm::btnOKClick()
{
    if (m_mode == Mode::Browse)
        return;
    // Stored before the base handler accepts the dialog, so Chosen() is filled once the window
    // closes. On an empty list there is no batch to return, and mrNone keeps the window open.
    m_chosen = Current();
    if (!m_chosen) {
        SetModalResult(mrNone);
        return;
    }
    TMasterListForm::btnOKClick();
}
