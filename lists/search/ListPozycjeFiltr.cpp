/*
 * Finds document lines by a typed text and opens the document of the current row. The kind and the
 * all-kinds flag are turned by rebuild into a statement, a caption and an enabled or disabled
 * filter box; the typed text then goes through SetFilterParams into the statement's parameters.
 * Each row carries its own document type and id, and OpenCurrentDocument goes by these, so one
 * list can mix kinds.
 */
#include "lists/search/ListPozycjeFiltr.h"

#include "lists/search/ItemSearchQueries.h"

#include "core/MirtDocumentOpener.h"
#include "core/MirtTransactions.h"
#include "core/MirtUtils.h"
#include "documents/base/DocumentKinds.h"
#include "platform/db/DbError.h"
#include "platform/db/QueryModel.h"
#include "ui/DocumentGrid.h"
#include "ui/MirtDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>

TListPozycjeFiltrForm::TListPozycjeFiltrForm(QWidget* Owner, int AppWindow, kel::db::Connection* Connection)
    : TBaseListForm(Owner, lmBrowse, AppWindow, Connection)
{
    setObjectName(QStringLiteral("ListPozycjeFiltrForm"));
    setWindowTitle(QStringLiteral("Wyszukaj pozycję dokumentów"));
    resize(980, 520);
    // Nothing is listed before something is typed.
    SetOpenOnShow(false);
    SetFocusFirstRowAtFirstPaint(false);
    // An answer over every kind may be long: the first rows show at once.
    QList->setReadInBlocks(true);
    GridListaViewTable->setProperty("KeyFieldName", QStringLiteral("dokid"));

    Grid = new TDocumentGrid(GridListaViewTable, QList, this);
    // No column is summed.
    Grid->Footer()->hide();
    Grid->AddColumns({
        {"numer", "Dokument", true},
        {"lp", "Lp", true},
        {"data", "Data", true},
        {"firma", "Kontrahent", true},
        {"usluga", "Usługa", true},
        {"nazwa", "Towar", true},
        {"symbol", "Symbol", true},
        {"ilosc", "Ilość", true},
        {"cenanetto", "Cena netto", true},
        {"numerseryjny", "Numer seryjny", true},
    });
    Grid->SetCheckColumn(QStringLiteral("usluga"));
    Grid->SetDocNumberColumn(QStringLiteral("numer"));
    Grid->SetNumericColumn(QStringLiteral("ilosc"), 3);
    Grid->SetNumericColumn(QStringLiteral("cenanetto"));

    // The filter box and its clear button alone on the bar.
    for (QAction* a : BarManager->actions()) {
        // The label is recognised as the buddy of the filter box. If the bar has none, lblFiltr
        // stays null, which FormShow allows for.
        QWidget* w = BarManager->widgetForAction(a);
        auto* label = qobject_cast<QLabel*>(w);
        if (label && label->buddy() == edtZnajdz)
            lblFiltr = label;
        else if (w != edtZnajdz && a != actBackspace)
            a->setVisible(false);
    }
    edtZnajdz->setFixedWidth(320);

    // The inherited edit action is reused, not copied: both names point to one object, so the new
    // text and handler apply wherever that action is shown.
    actOtworzDokument = actEdytuj;
    actOtworzDokument->setText(QStringLiteral("Otwórz dokument"));
    connect(actOtworzDokument, &QAction::triggered, this, &TListPozycjeFiltrForm::OpenCurrentDocument);
    pmList->clear();
    pmList->addAction(actOtworzDokument);
    pmList->addSeparator();
    pmList->addActions({actDrukuj, actExport, actKopiujDoSchowka, actResetGrid});

    // "Zamknij" at the bottom closes the window.
    PanelBottom->show();
    btnOK->hide();
    btnCancel->setText(QStringLiteral("Zamknij"));
    btnCancel->setEnabled(true);
    connect(btnCancel, &QPushButton::clicked, this, &QWidget::close);

    // At this point the kind is 0 and the flag is off, which gives an empty statement; the box
    // stays disabled until a setter chooses something that has a query.
    rebuild();
}

void TListPozycjeFiltrForm::SetDocumentType(int Kind)
{
    m_kind = Kind;
    rebuild();
}

// The flag overrides the kind without erasing it. With kind 4, switching it on searches the ten
// united kinds, and switching it off returns to purchase invoices alone.
void TListPozycjeFiltrForm::SetAllDocumentTypes(bool All)
{
    m_all = All;
    rebuild();
}

void TListPozycjeFiltrForm::rebuild()
{
    CloseList();
    SetListSql(kel::itemsearch::ItemSearchSql(m_kind, m_all));
    // The filter starts at the pattern for an empty box, so opening the new statement before
    // anything is typed finds nothing.
    SetParam(QStringLiteral("FILTER"), kel::itemsearch::EmptyFilterPattern());
    // Kind 0 has no caption of its own and so selects the general one.
    setWindowTitle(kel::itemsearch::ItemSearchCaption(m_all ? 0 : m_kind));
    // A kind without lines to search offers nothing to type.
    edtZnajdz->setEnabled(!ListSql().isEmpty());
}

void TListPozycjeFiltrForm::FormShow()
{
    TBaseListForm::FormShow();
    // The label is chosen on showing because the kind is set only after construction; the
    // constructor would still see 0.
    if (lblFiltr)
        lblFiltr->setText(kel::itemsearch::ItemSearchFilterLabel(m_all ? 0 : m_kind));
    edtZnajdz->setFocus();
}

void TListPozycjeFiltrForm::SetFilterParams(const QString& Text)
{
    // The base has to run first: for an empty text its FILTER value is then replaced, and in the
    // other order the base could overwrite the replacement.
    TBaseListForm::SetFilterParams(Text);
    if (Text.isEmpty())
        SetParam(QStringLiteral("FILTER"), kel::itemsearch::EmptyFilterPattern());
}

void TListPozycjeFiltrForm::UpdateActions()
{
    TBaseListForm::UpdateActions();
    // The pointer is null until the constructor assigns it, so an earlier call must pass it by.
    if (actOtworzDokument)
        actOtworzDokument->setEnabled(ListOpen() && QList->rowCount() > 0);
}

void TListPozycjeFiltrForm::OpenCurrentDocument()
{
    const QModelIndex current = GridListaViewTable->currentIndex();
    // The action is enabled by the presence of rows alone, so a missing current row has to be
    // caught here.
    if (!ListOpen() || QList->rowCount() == 0 || !current.isValid())
        return;
    const int type = QList->value(current.row(), QStringLiteral("doktyp")).toInt();
    const int id = QList->value(current.row(), QStringLiteral("dokid")).toInt();
    if (type != dwtOS) {
        OpenDocumentByType(MainForm(), type, id, {}, false);
        return;
    }
    // The offers are no kind the shared opening knows: their window type
    // is asked of the opener directly, as the opening asks it for the others.
    TOpenDocumentRequest r;
    r.Owner = MainForm();
    r.WindowType = dwtOS;
    r.DocumentId = id;
    try {
        // The connection is opened before the window is requested, so a failure ends with a
        // message and no document window.
        r.Connection = OpenTransactionConnection(nullptr, true);
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this, QStringLiteral("Kel"));
        return;
    }
    OpenDocumentWindow(r);
}
