/*
 * Edits the serial numbers of one document line: typing them in a grid, clearing them or
 * generating a run of them. Each change is written through m_entry at once, not on OK, and the
 * grid is then usually rebuilt from the database by Reload. Grid row i shows m_rows[i], so the two
 * must change together. OK and Cancel settle the transaction only when the caller asked for it
 * with CommitOnClose. The end of the code registers the line windows under the names the launchers
 * use.
 */
#include "documents/lines/EditNumerySeryjne.h"

#include "documents/lines/SerialChoiceForm.h"
#include "documents/lines/SerialViews.h"
#include "documents/lines/InvoiceLineDialogs.h"

#include "core/MirtTransactions.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "ui/MirtDialog.h"
#include "ui/launchers/WindowRegistry.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

using kel::db::DbError;
using kel::db::Query;
using namespace kel::lines;

// Proposes the current row's number and the largest allowed count. The caller reads the two fields
// after the dialog was accepted.
TSerialParametersDialog::TSerialParametersDialog(QWidget* Owner, const QString& Number, int Limit) : QDialog(Owner)
{
    setWindowTitle(QStringLiteral("Parametry"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // The mark that stands for a missing number is shown as an empty field, so the user does not
    // have to delete it first.
    edtNumer = new QLineEdit(IsBlankSerialNumber(Number) ? QString() : Number, this);
    edtLiczba = new QSpinBox(this);
    // A limit of 0 or less still gives the valid range 1 to 1.
    edtLiczba->setRange(1, qMax(1, Limit));
    edtLiczba->setValue(qMax(1, Limit));
    form->addRow(QStringLiteral("Numer:"), edtNumer);
    form->addRow(QStringLiteral("Liczba generowanych numerów:"), edtLiczba);
    layout->addLayout(form);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    btnOK = box->button(QDialogButtonBox::Ok);
    box->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Anuluj"));
    layout->addWidget(box);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(edtNumer, &QLineEdit::textChanged, this, &TSerialParametersDialog::updateOk);
    // The number was set before textChanged was connected, so the first state of OK has to be
    // worked out by hand.
    updateOk();
}

// Uses the same split as a test that the number has a part to count on from; without one OK stays
// disabled.
void TSerialParametersDialog::updateOk() { btnOK->setEnabled(SplitSerialNumber(edtNumer->text()).has_value()); }

// The base class comes first because m_entry needs its QueryConnection. m_entry is declared before
// m_in and so is initialised from In, not from m_in, which is not filled yet at that point.
TEditNumerySeryjneForm::TEditNumerySeryjneForm(QWidget* Owner, kel::db::Connection* Connection, const TInputs& In)
    : TBaseModalForm(Owner, Connection),
      m_entry(QueryConnection(), In.Kind, In.LineId, In.WarehouseId, In.OneWarehouseOnly),
      m_in(In)
{
    setObjectName(QStringLiteral("EditNumerySeryjneForm"));
    setWindowTitle(QStringLiteral("Edycja numerów seryjnych"));
    resize(420, 420);
    auto* layout = new QVBoxLayout(ClientArea());
    lblDokument = new QLabel(ClientArea());
    // Stays hidden until a document header that is not empty has been read below.
    lblDokument->hide();
    layout->addWidget(lblDokument);
    lblTowar = new QLabel(ClientArea());
    layout->addWidget(lblTowar);
    Grid = new QTableWidget(0, 1, ClientArea());
    Grid->setObjectName(QStringLiteral("GridNumery"));
    Grid->setHorizontalHeaderLabels({QStringLiteral("Numer seryjny")});
    Grid->horizontalHeader()->setStretchLastSection(true);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addWidget(Grid, 1);

    actWyczysc = new QAction(QStringLiteral("Wyczyść numery seryjne"), this);
    actWyczysc->setShortcut(QKeySequence(QStringLiteral("Ctrl+D")));
    actGeneruj = new QAction(QStringLiteral("Generuj numery seryjne"), this);
    actGeneruj->setShortcut(QKeySequence(QStringLiteral("Ctrl+G")));
    // Adding the actions to the form keeps Ctrl+D and Ctrl+G working although no menu holds them.
    addAction(actWyczysc);
    addAction(actGeneruj);
    connect(actWyczysc, &QAction::triggered, this, &TEditNumerySeryjneForm::ClearSelected);
    connect(actGeneruj, &QAction::triggered, this, &TEditNumerySeryjneForm::Generate);
    auto* buttons = new QHBoxLayout;
    auto* clear = new QPushButton(actWyczysc->text(), ClientArea());
    auto* generate = new QPushButton(actGeneruj->text(), ClientArea());
    // The buttons only trigger the actions, so button and shortcut run the same code.
    connect(clear, &QPushButton::clicked, actWyczysc, &QAction::trigger);
    connect(generate, &QPushButton::clicked, actGeneruj, &QAction::trigger);
    buttons->addWidget(generate);
    buttons->addWidget(clear);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    if (m_in.ReadOnly) {
        clear->hide();
        generate->hide();
        // Hiding the buttons is not enough in read-only mode: the shortcuts would still fire, so
        // the actions are disabled too.
        actWyczysc->setEnabled(false);
        actGeneruj->setEnabled(false);
        Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        btnOK->hide();
        btnCancel->setText(QStringLiteral("Zamknij"));
    } else {
        btnOK->setText(QStringLiteral("&Zapisz"));
        btnCancel->setText(QStringLiteral("&Anuluj"));
    }
    // This signal also fires when Reload fills the cells; m_loading keeps those changes from being
    // written back as edits.
    connect(Grid, &QTableWidget::cellChanged, this, [this](int Row, int) { numberEdited(Row); });

    // A caller may replace this to answer without a dialog. It must stay callable, since Generate
    // calls it without a test; nullopt means cancelled.
    AskParameters = [this](const QString& Number, int Limit) -> std::optional<std::pair<QString, int>> {
        TSerialParametersDialog d(this, Number, Limit);
        if (d.exec() != QDialog::Accepted)
            return std::nullopt;
        return std::make_pair(d.edtNumer->text(), d.edtLiczba->value());
    };

    try {
        // The goods are reached through the serial number history of the line, and one row is
        // enough for that. A line with no history leaves the goods label empty.
        Query q(QueryConnection(), QStringLiteral("SELECT T.NAZWA, T.SYMBOL FROM NUMERSERYJNYHIST H "
                                                  "JOIN NUMERSERYJNY N ON N.ID = H.X_NUMERSERYJNY "
                                                  "JOIN TOWAR T ON T.ID = N.X_TOWAR "
                                                  "WHERE H.TYPDOKUMENTU = :K AND H.X_POZYCJA = :L LIMIT 1"));
        q.setParam(QStringLiteral("K"), m_in.Kind);
        q.setParam(QStringLiteral("L"), m_in.LineId);
        q.open();
        if (!q.isEmpty())
            lblTowar->setText(QStringLiteral("Towar: %1 [%2]").arg(q.field(0).asString(), q.field(1).asString()));
        // Shares the try with the goods query, so an error there skips the header as well; the
        // form still opens and loads its rows.
        const QString header = SerialDocumentHeader(QueryConnection(), m_in.Kind, m_in.DocumentId);
        lblDokument->setText(header);
        lblDokument->setVisible(!header.isEmpty());
    } catch (const DbError& e) {
        ShowError(e.message(), this);
    }
    Reload();
}

// Keeps the row position, not the record: Generate looks up its own row by id afterwards. When
// reading fails, m_rows keeps its old content and the grid is rebuilt from that.
void TEditNumerySeryjneForm::Reload()
{
    const int keep = Grid->currentRow();
    m_loading = true;
    try {
        m_rows = m_entry.rows();
    } catch (const DbError& e) {
        ShowError(e.message(), this);
    }
    Grid->setRowCount(int(m_rows.size()));
    for (int i = 0; i < m_rows.size(); ++i) {
        const QString n = m_rows[i].Number;
        Grid->setItem(i, 0, new QTableWidgetItem(IsBlankSerialNumber(n) ? BlankSerialNumber : n));
    }
    // With no current row, -1 becomes 0; with row 7 kept and only 5 rows left, the last one, 4, is
    // taken.
    if (!m_rows.isEmpty())
        Grid->setCurrentCell(qBound(0, keep, int(m_rows.size()) - 1), 0);
    m_loading = false;
}

// Saves one typed number right away. The guard drops the changes made by Reload and rows that
// m_rows does not hold.
void TEditNumerySeryjneForm::numberEdited(int Row)
{
    if (m_loading || m_in.ReadOnly || Row < 0 || Row >= m_rows.size())
        return;
    const QString typed = Grid->item(Row, 0)->text().trimmed();
    try {
        m_entry.setNumbers({{m_rows[Row].Id, typed}});
        // Runs only after the write succeeded, so m_rows never holds a refused number. An emptied
        // cell is remembered as the blank mark, the form in which Reload shows missing numbers.
        m_rows[Row].Number = typed.isEmpty() ? BlankSerialNumber : typed;
    } catch (const DbError& e) {
        ShowError(e.message(), this);
        // Replaces the refused text with the number last loaded or stored.
        Reload();
    }
}

void TEditNumerySeryjneForm::ClearSelected()
{
    if (m_in.ReadOnly)
        return;
    QList<int> ids;
    for (const QModelIndex& i : Grid->selectionModel()->selectedRows())
        ids << m_rows.value(i.row()).Id;
    // A cell can be current without its row being selected; then that one row is cleared.
    if (ids.isEmpty() && Grid->currentRow() >= 0)
        ids << m_rows.value(Grid->currentRow()).Id;
    try {
        m_entry.clear(ids);
    } catch (const DbError& e) {
        ShowError(e.message(), this);
    }
    // Runs after a failure too, so the grid shows what the database really holds.
    Reload();
}

void TEditNumerySeryjneForm::Generate()
{
    const int current = Grid->currentRow();
    if (m_in.ReadOnly || current < 0 || current >= m_rows.size())
        return;
    // Taken before the reload, because new numbers may change the order and the old index would
    // then point at another record.
    const int id = m_rows[current].Id;
    // The limit depends on the row the generation starts from, so it is worked out for the current
    // row each time.
    const auto answer = AskParameters(m_rows[current].Number, GenerationLimit(m_rows, current));
    if (!answer)
        return;
    try {
        m_entry.generate(m_rows, current, answer->first, answer->second);
    } catch (const DbError& e) {
        ShowError(e.message(), this);
    }
    Reload();
    // Back on the row the generation started from, wherever the order put it.
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].Id == id)
            Grid->setCurrentCell(i, 0);
}

// A failed commit sets the result back to mrNone after the base handler has run, so the dialog
// does not report success. Without CommitOnClose the transaction is left to the caller.
void TEditNumerySeryjneForm::btnOKClick()
{
    TBaseModalForm::btnOKClick();
    if (!m_in.ReadOnly && m_in.CommitOnClose && !CommitTransaction(QueryConnection()))
        SetModalResult(mrNone);
}

// Numbers are written while the user types, so giving them up takes a rollback. Without
// CommitOnClose nothing is undone here and the caller has to decide.
void TEditNumerySeryjneForm::btnCancelClick()
{
    TBaseModalForm::btnCancelClick();
    if (!m_in.ReadOnly && m_in.CommitOnClose)
        RollbackTransaction(QueryConnection());
}

void RegisterLineWindows()
{
    RegisterSerialViewWindows();
    RegisterInvoiceLineDialogs();
    RegisterEditorWindow(QStringLiteral("ShowEditNumerySeryjneForm"), [](const TEditorInputs& In) {
        TEditNumerySeryjneForm::TInputs i;
        i.Kind = In.Values.value(QStringLiteral("Kind")).toInt();
        // The editor's own id serves as the line id when the caller passes no LineId.
        i.LineId = In.Values.value(QStringLiteral("LineId"), In.Id).toInt();
        i.DocumentId = In.Values.value(QStringLiteral("DocumentId")).toInt();
        i.WarehouseId = In.Values.value(QStringLiteral("WarehouseId")).toInt();
        i.OneWarehouseOnly = In.Values.value(QStringLiteral("OneWarehouseOnly")).toBool();
        // A caller has to ask for editing explicitly: a missing ReadOnly means true, while a
        // missing CommitOnClose means false.
        i.ReadOnly = In.Values.value(QStringLiteral("ReadOnly"), true).toBool();
        i.CommitOnClose = In.Values.value(QStringLiteral("CommitOnClose")).toBool();
        return TWindow(new TEditNumerySeryjneForm(In.Owner, In.Connection, i));
    });
    RegisterEditorWindow(QStringLiteral("ShowNumerySeryjneDlaDokumentu"), [](const TEditorInputs& In) {
        // A missing value reads as 0 or false below, ReadOnly included, unlike in the window
        // above.
        const auto value = [&In](const char* Name) { return In.Values.value(QLatin1String(Name)); };
        const auto choice = SerialChoiceForKind(value("Kind").toInt());
        // A kind without a serial choice yields an empty TWindow instead of a form.
        if (!choice)
            return TWindow();
        TSerialLine l;
        l.Choice = *choice;
        // A move writes its own kind whatever the caller calls it.
        l.Kind = *choice == TSerialChoice::Move ? 9 : value("Kind").toInt();
        l.LineId = value("LineId").toInt();
        l.DocumentId = value("DocumentId").toInt();
        l.GoodsId = value("GoodsId").toInt();
        l.Declared = value("Declared").toInt();
        l.SourceKind = value("SourceKind").toInt();
        l.SourceLine = value("SourceLine").toInt();
        l.WarehouseId = value("WarehouseId").toInt();
        return TWindow(new TSerialChoiceForm(In.Owner, In.Connection, l, value("ReadOnly").toBool(),
                                             value("CommitOnClose").toBool()));
    });
}
