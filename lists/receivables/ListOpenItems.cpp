/*
 * Runs the lists of open receivables and payables, one class serving both by its side. An opening
 * has two steps: PrepareShow starts the server's totals and puts in a query for the first
 * customers, FormShow shows these rows, and after the grid's first paint a timer has ReadWholeList
 * fetch the rest. The model's reset handler ties this together: it rebuilds the bands, finds out
 * whether the rows are a part, and decides whether the label takes the server's sums or those of
 * the rows. Actions work on the current or chosen rows, and most end in reload, which starts new
 * totals before it opens the list again.
 */
#include "lists/receivables/ListOpenItems.h"

#include "core/KelException.h"
#include "core/MirtDM.h"
#include "core/MirtDMRoutines.h"
#include "core/MirtDocumentOpener.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtSettings.h"
#include "core/MirtTransactions.h"
#include "core/MirtUtils.h"
#include "lists/receivables/AdvanceInvoice.h"
#include "lists/receivables/CustomerBands.h"
#include "lists/receivables/ListOrder.h"
#include "lists/receivables/OpenItemPrints.h"
#include "lists/receivables/OpenTargetWindow.h"
#include "platform/db/BackgroundQuery.h"
#include "platform/db/DbError.h"
#include "platform/db/QueryModel.h"
#include "ui/GridLook.h"
#include "ui/MirtDialog.h"
#include "ui/WaitCursor.h"
#include "ui/launchers/FormLauncher.h"
#include "ui/launchers/WindowRegistry.h"

#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSet>
#include <QTableView>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <limits>

using kel::openitems::TOpenTarget;

namespace {


// Launchers of windows that other parts of the program provide; until one
// is there the launcher says the window is not available.
const QString kPaymentDemand = QStringLiteral("ShowWezwanieDoZaplatyForm");

// The customers of the opening's first screen: each takes at least a row and
// its two bands, so that these fill any grid with room to scroll.
constexpr int kFirstScreenCustomers = 40;
// How long the whole list waits after the first paint for the totals the
// server is computing: read on the window's session, it holds the event
// loop, and the label would wait for it.
constexpr int kTotalsHeadStartMs = 150;
// The whole list follows the first screen even when the window is never
// painted (hidden behind another).
constexpr int kWholeListAtLatestMs = 1000;

bool has(::Right Right) { return HasRight(CurrentUserId, Right, false); }

// The base list works with the rights of one side, so each is picked here by side; the settling
// right is shared by both.
TDocumentListKind listKind(kel::openitems::TSide Side)
{
    const bool r = Side == kel::openitems::TSide::Receivables;
    TDocumentListKind k;
    k.RightNew = r ? Right::CreateReceivables : Right::CreatePayables;
    k.RightDelete = r ? Right::DeleteReceivables : Right::DeletePayables;
    k.RightListPrint = r ? Right::PrintReceivables : Right::PrintPayables;
    k.RightSettle = Right::SettleReceivablesAndPayables;
    k.Payable = !r;
    return k;
}

} // namespace

// The grid, bands and reset handler are set up here, before the list is opened, because the first
// reset already needs them. The actions come after them, which is why UpdateActions has to bear
// being called early.
TOpenItemsListForm::TOpenItemsListForm(QWidget* Owner, TBaseListMode Mode, int AppWindow,
                                       kel::db::Connection* Connection, TSide Side)
    : TDocumentListForm(Owner, Mode, AppWindow, Connection, listKind(Side))
    , m_side(Side)
{
    const bool rec = Side == TSide::Receivables;
    // The values are taken by position. The last is the right to view the other side's list, which
    // PrepareShow asks for before it lets the offsetting switch be used.
    m_rights = rec ? TRights{Right::CreateReceivables, Right::ModifyReceivables, Right::DeleteReceivables,
                             Right::PrintReceivables, Right::SettleReceivablesAndPayables, Right::ViewPayables}
                   : TRights{Right::CreatePayables, Right::ModifyPayables, Right::DeletePayables, Right::PrintPayables,
                             Right::SettleReceivablesAndPayables, Right::ViewReceivables};
    setObjectName(rec ? QStringLiteral("ListNaleznosciFloatForm") : QStringLiteral("ListZobowiazaniaFloatForm"));
    setWindowTitle(rec ? QStringLiteral("Należności - FINANSE") : QStringLiteral("Zobowiązania - FINANSE"));
    resize(980, 600);
    SetListSql(kel::openitems::ListSql(Side));
    // The groups and their sums need every row at hand.
    QList->setBlockSize(std::numeric_limits<int>::max() / 2);
    // The filter boxes do not exist yet, so Filter reads them as off. No totals are started
    // either: that waits until PrepareShow has set m_prepared.
    applyParams();

    // No period: what is open is open whatever its date.
    if (QAction* period = BarFilters->actions().value(0))
        period->setVisible(false);
    if (QAction* separator = BarFilters->actions().value(1))
        separator->setVisible(false);
    cbGrupa->setObjectName(QStringLiteral("cmbGrupa"));

    chkOwnOverdue = new QCheckBox(rec ? QStringLiteral("Tylko spóźnione należności")
                                      : QStringLiteral("Tylko spóźnione zobowiązania"), BarFilters);
    chkOwnOverdue->setObjectName(rec ? QStringLiteral("chkSpoznione") : QStringLiteral("chkSpoznioneZobowiazania"));
    chkKompensaty = new QCheckBox(QStringLiteral("Pokaż dokumenty do kompensaty"), BarFilters);
    chkKompensaty->setObjectName(QStringLiteral("chkKompensaty"));
    chkOtherOverdue = new QCheckBox(QStringLiteral("Tylko spóźnione dokumenty do kompensaty"), BarFilters);
    // The names follow the side the box is about, not its place: chkSpoznioneZobowiazania is the
    // own-side box in the payables list and the other-side box in the receivables list.
    chkOtherOverdue->setObjectName(rec ? QStringLiteral("chkSpoznioneZobowiazania") : QStringLiteral("chkSpoznioneNaleznosci"));
    BarFilters->addSeparator();
    BarFilters->addWidget(chkOwnOverdue);
    BarFilters->addWidget(chkKompensaty);
    BarFilters->addWidget(chkOtherOverdue);
    for (QCheckBox* box : {chkOwnOverdue, chkKompensaty, chkOtherOverdue})
        connect(box, &QCheckBox::toggled, this, &TOpenItemsListForm::filtersChanged);
    // The group combo of the base reopens the list itself; the parameters
    // are taken from the window at every opening.
    disconnect(cbGrupa, &QComboBox::currentIndexChanged, this, nullptr);
    connect(cbGrupa, &QComboBox::currentIndexChanged, this, &TOpenItemsListForm::filtersChanged);

    LabelSuma = new QLabel(QStringLiteral("razem "), PanelDetailBase);
    LabelSuma->setObjectName(QStringLiteral("LabelSuma"));
    LabelSuma->setContentsMargins(6, 2, 6, 2);
    PanelDetailBase->layout()->addWidget(LabelSuma);
    // The balance date is set to the server's day each time it is asked for.
    const TSaldoPanel saldo = CreateSaldoPanel(this, QDate());
    PrintPanel = saldo.Panel;
    edtSaldoData = saldo.Date;

    // The grid.
    const QString full = kel::openitems::FullAmountField(Side);
    struct Col {
        const char* field;
        QString caption;
        bool visible;
    };
    const Col cols[] = {
        {"nazwazwyczajowa", QStringLiteral("Kontrahent"), false},
        {"dokument", QStringLiteral("Tytułem"), true},
        {"kwota", QStringLiteral("Do rozliczenia"), true},
        {"waluta", QStringLiteral("Waluta"), true},
        {"terminplatnosci", QStringLiteral("Termin"), true},
        {"spoznienie", QStringLiteral("Spóźnienie"), true},
        {"firma_adres", QStringLiteral("Adres"), true},
        {"uwagi", QStringLiteral("Uwagi"), true},
        {"formaplatnosci", QStringLiteral("Forma płatności"), true},
        {"kf", QStringLiteral("Do faktury została wystawiona korekta"), true},
        {"zalacznik", QStringLiteral("Załącznik"), true},
        {"b_rozlicz_istniejacym", QStringLiteral("Rozl. istn."), false},
        {"data", QStringLiteral("Data"), false},
        {"symbol", QStringLiteral("Symbol"), false},
        {"telefon", QStringLiteral("Telefon"), false},
        {"fax", QStringLiteral("Fax"), false},
        {"kontakt", QStringLiteral("Kontakt"), false},
        {"nr", rec ? QStringLiteral("Nr należności") : QStringLiteral("Nr zobowiązania"), false},
        {nullptr, rec ? QStringLiteral("Wartość należności") : QStringLiteral("Wartość zobowiązania"), false},
        {"konto", QStringLiteral("Nr konta kontrahenta"), false},
        {"x_firma", QStringLiteral("Kontrahent ID"), false},
    };
    // The entry with a null field stands for the full amount and takes the name found above.
    for (const Col& c : cols)
        Grid->AddColumn(c.field ? QString::fromLatin1(c.field) : full, c.caption, c.visible);
    // The customer is the group's band, never a column of its own.
    Grid->SetColumnChoosable(QStringLiteral("nazwazwyczajowa"), false);
    Grid->SetCheckColumn(QStringLiteral("kf"));
    Grid->SetCheckColumn(QStringLiteral("b_rozlicz_istniejacym"));
    Grid->SetNumericColumn(QStringLiteral("kwota"));
    Grid->SetNumericColumn(full);
    Grid->SetRangeColumn(QStringLiteral("kwota"));
    Grid->SetRangeColumn(full);
    Grid->SetFooter(QStringLiteral("dokument"), TDocumentGrid::FooterCount,
                    rec ? QStringLiteral("razem ,#0 należności") : QStringLiteral("razem ,#0 zobowiązań"));

    // The rows in the list's order, each customer's rows together under its
    // band whatever column the user sorts by.
    Grid->SetBaseOrder(&kel::openitems::ListOrder);
    Grid->SetGroupField(QStringLiteral("x_firma"));
    // The bands must exist before the delegate's functions below and the reset handler, since all
    // of these use m_bands without a check. The group field is the same as the grid's, so rows
    // that are sorted together also fall into one band.
    m_bands = new TCustomerBands(GridListaViewTable, QList, QStringLiteral("x_firma"), QStringLiteral("nazwazwyczajowa"),
                                 QStringLiteral("kwota"), QStringLiteral(",#0.00"), this);
    Grid->Delegate()->CellMargins = [this](const QModelIndex& Index) { return m_bands->Margins(Index); };
    // Changes what a cell shows without touching the model's value. A negative amount turns red
    // except in a selected row, which keeps the colours of the selection.
    Grid->Delegate()->CellLook = [this](QStyleOptionViewItem* Option, const QModelIndex& Index) {
        const QString field = QList->fieldName(Index.column());
        if (field == QLatin1String("dokument")) {
            Option->text = TitleText(Index.row());
        } else if (field == QLatin1String("kwota") && AmountRed(Index.row()) &&
                   !(Option->state & QStyle::State_Selected)) {
            Option->palette.setColor(QPalette::Text, Qt::red);
        } else if (field == QLatin1String("zalacznik")) {
            Option->displayAlignment = Qt::AlignCenter;
            if (Option->text == QLatin1String("Z"))
                Option->font.setBold(true);
        }
    };
    // One timer serves every stage of the opening: FormShow starts it as a last resort, the first
    // paint shortens it, and the arrival of the totals cuts it to zero. Starting a running timer
    // replaces its wait, so the whole list is read once.
    m_wholeListTimer = new QTimer(this);
    m_wholeListTimer->setSingleShot(true);
    connect(m_wholeListTimer, &QTimer::timeout, this, [this] {
        // Not under a dialog the user opened from the first screen: the
        // rows it was opened on stay until it is closed.
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != window()) {
            // The check is repeated at this interval for as long as the dialog stays open.
            m_wholeListTimer->start(kTotalsHeadStartMs);
            return;
        }
        ReadWholeList();
    });
    // The order of the steps matters: the groups are rebuilt first, then the rows are judged to be
    // a part or the whole, and last the source of the totals is chosen from the flags that
    // startTotals and ReadWholeList left.
    connect(QList, &QAbstractItemModel::modelReset, this, [this] {
        m_bands->Rebuild();
        // Whether the rows are the top of a longer list: the first screen
        // with as many customers as it asked for (with fewer it is the
        // whole list).
        bool firstScreen = false;
        if (QList->columnCount() > 0 && !m_firstScreenSql.isEmpty() && QList->sql() == m_firstScreenSql) {
            const int customer = QList->fieldIndex(QStringLiteral("x_firma"));
            QSet<qint64> customers;
            // Counting stops once the asked number of customers is reached, so a long answer is
            // not walked to its end. With 40 different customers the list may go on; with 39 there
            // was nothing more to read.
            for (int r = 0; r < QList->sourceRowCount() && customers.size() < kFirstScreenCustomers; ++r) {
                const QVariant v = QList->sourceValue(r, customer);
                customers.insert(v.isNull() ? std::numeric_limits<qint64>::min() : v.toLongLong());
            }
            firstScreen = customers.size() >= kFirstScreenCustomers;
        }
        // A new first screen has not been painted yet, so the paint mark is cleared for
        // eventFilter to catch its paint.
        m_firstScreenShown = firstScreen;
        m_firstScreenPainted = false;
        Grid->SetFooterWaits(firstScreen);
        // A close leaves before m_totalsStarted is looked at, so the mark set by applyParams lasts
        // until the opening that follows the close.
        if (QList->columnCount() == 0)
            return;  // closed
        // The parameters are those of the first screen, so the totals started for it still hold
        // and are not started again.
        if (m_readingWhole) {
            // The whole list of the first screen's parameters: the server's
            // sums (come or coming) are its sums; else its rows are summed.
            m_totalsStale = !m_totalsFromServer;
            return;
        }
        if (m_totalsStarted) {
            // The opening the server sums for: a session that opened while
            // the rows were read gets the sums now, while they are arranged
            // and painted.
            if (TotalsPending())
                m_totalsQuery->takeArrivedSession();
            // The mark is used up by this opening. A later reset without it is taken for a
            // refresh, whose rows may differ from those the server summed.
            m_totalsStarted = false;
            m_totalsStale = !m_totalsFromServer;
            return;
        }
        // A refresh no parameter change announced, or the rows arranged
        // anew: the whole answer is at hand and is summed here.
        if (TotalsPending())
            m_totalsQuery->cancel();
        // With the query cancelled nobody else fills the label, so the rows are marked to be
        // summed at the next UpdateActions.
        m_totalsFromServer = false;
        m_totalsStale = true;
    });
    // The session that sums the list opens while the window is made.
    if (QList->connection().autoCommit() && !QList->connection().inTransaction()) {
        m_totalsQuery = new kel::db::BackgroundQuery(QList->connection(), this);
        connect(m_totalsQuery, &kel::db::BackgroundQuery::finished, this, &TOpenItemsListForm::totalsRead);
        connect(m_totalsQuery, &kel::db::BackgroundQuery::failed, this, &TOpenItemsListForm::sumTheRowsInstead);
        m_totalsQuery->connectAhead();
    }
    // A click opens the attachments just in a row marked "Z"; elsewhere in the column it does
    // nothing more than choose the row.
    connect(GridListaViewTable, &QTableView::clicked, this, [this](const QModelIndex& Index) {
        if (QList->fieldName(Index.column()) == QLatin1String("zalacznik") &&
            QList->value(Index.row(), QStringLiteral("zalacznik")).toString() == QLatin1String("Z"))
            OpenAttachments(Index.row());
    });

    // The actions.
    actDodaj->setText(rec ? QStringLiteral("&Nowa należność") : QStringLiteral("&Nowe zobowiązanie"));
    actDodaj->setToolTip(actDodaj->text().remove(QLatin1Char('&')));
    // The base's handler is taken off first, or one click would run both it and the handler of
    // this list. The same is done for deleting and opening below.
    disconnect(actDodaj, &QAction::triggered, this, nullptr);
    connect(actDodaj, &QAction::triggered, this, &TOpenItemsListForm::AddItem);
    actUsun->setText(QStringLiteral("Usuń"));
    disconnect(actUsun, &QAction::triggered, this, nullptr);
    connect(actUsun, &QAction::triggered, this, &TOpenItemsListForm::DeleteItem);
    // This is the base's edit action under a second pointer, not a new one, so whatever the base
    // does to actEdytuj shows here as well.
    actOtworzDokument = actEdytuj;
    actOtworzDokument->setObjectName(QStringLiteral("actOtworzDokument"));
    actOtworzDokument->setText(rec ? QStringLiteral("Otworz dokument oryginalny") : QStringLiteral("Otwórz dokument oryginalny"));
    actOtworzDokument->setToolTip(QStringLiteral("Otworzenie dokumentu generującego bieżącą należność"));
    disconnect(actEdytuj, &QAction::triggered, this, nullptr);
    connect(actOtworzDokument, &QAction::triggered, this, &TOpenItemsListForm::OpenOriginal);

    if (rec) {
        actRozlicz = action("actRozliczNaleznoscKP", QStringLiteral("Rozlicz należność"), &TOpenItemsListForm::SettleItem);
        actRozliczGrupowo = action("actRozliczNaleznoscGrupowo", QStringLiteral("Rozlicz grupowo"),
                                   &TOpenItemsListForm::SettleGroup);
        actRozliczGrupowo->setIconText(QStringLiteral("Rozlicz grupowo należności kontrahenta"));
    } else {
        actRozlicz = action("actRozliczZobowiazanie", QStringLiteral("Rozlicz zobowiązanie"), &TOpenItemsListForm::SettleItem);
        actRozliczGrupowo = action("actRozliczZobowiazanieGrupowo",
                                   QStringLiteral("Rozlicz grupowo zobowiązania wobec kontrahenta"),
                                   &TOpenItemsListForm::SettleGroup);
    }
    actHistoriaRozliczen = action("actHistoriaRozliczen",
                                  rec ? QStringLiteral("Historia rozliczeń należności")
                                      : QStringLiteral("Historia rozliczeń zobowiązania"),
                                  &TOpenItemsListForm::ShowHistory);
    actUwagiNaleznosc = new TListAction(QStringLiteral("Uwagi do należności"), this);
    actUwagiNaleznosc->setObjectName(QStringLiteral("actUwagiNaleznosc"));
    connect(actUwagiNaleznosc, &QAction::triggered, this, [this] { EditRemarks(true); });
    actUwagiZobowiazanie = new TListAction(QStringLiteral("Uwagi do zobowiązania"), this);
    actUwagiZobowiazanie->setObjectName(QStringLiteral("actUwagiZobowiazanie"));
    connect(actUwagiZobowiazanie, &QAction::triggered, this, [this] { EditRemarks(false); });
    actOpenKontrahent = new TListAction(QStringLiteral("Edycja kontrahenta"), this);
    actOpenKontrahent->setObjectName(QStringLiteral("actOpenKontrahent"));
    // Leaves without opening anything when the list is closed or empty or the row has no customer,
    // and reads the list again when the window reports true.
    connect(actOpenKontrahent, &QAction::triggered, this, [this] {
        int id = currentCustomer();
        if (!ListOpen() || QList->rowCount() == 0 || id == 0)
            return;
        if (ShowEditKlientForm(id, {.Owner = this}))
            reload();
    });
    actRozliczeniaNaleznosciKontrahenta = new TListAction(QStringLiteral("Rozliczenia należności kontrahenta"), this);
    actRozliczeniaNaleznosciKontrahenta->setObjectName(QStringLiteral("actRozliczeniaNaleznosciKontrahenta"));
    connect(actRozliczeniaNaleznosciKontrahenta, &QAction::triggered, this, [this] {
        if (ListOpen() && QList->rowCount() > 0)
            ShowListRozliczeniaNaleznosciFloatFormFiltered(this, currentCustomer(), true, 796, 0);
    });
    actRozliczeniaZobowiazanKontrahenta = new TListAction(QStringLiteral("Rozliczenia zobowiązań kontrahenta"), this);
    actRozliczeniaZobowiazanKontrahenta->setObjectName(QStringLiteral("actRozliczeniaZobowiazanKontrahenta"));
    connect(actRozliczeniaZobowiazanKontrahenta, &QAction::triggered, this, [this] {
        if (ListOpen() && QList->rowCount() > 0)
            ShowListRozliczeniaZobowiazaniaFloatFormFiltered(this, currentCustomer(), true, 796, 0);
    });
    // The caption set here is a first one; UpdateActions changes it by the sign of the current
    // row's amount.
    actNowaNaPodstawie = action(rec ? "actNZN" : "actZZZ",
                                rec ? QStringLiteral("Nowa należność na podstawie tego dokumentu")
                                    : QStringLiteral("Nowe zobowiązanie na podstawie tego dokumentu"),
                                &TOpenItemsListForm::NewFromItem);

    // The actions made in each branch exist in one of the two lists. Their pointers are null in
    // the other, so shared code has to test the pointer or the side before using them.
    if (rec) {
        actWezwanie = new TListAction(QStringLiteral("Wezwanie do zapłaty"), this);
        actWezwanie->setObjectName(QStringLiteral("actWezwanie"));
        connect(actWezwanie, &QAction::triggered, this, [this] {
            if (!ListOpen() || QList->rowCount() == 0)
                return;
            TLaunchArgs args;
            args.Owner = this;
            args.Modal = true;
            args.Id = currentCustomer();
            if (RunFormLauncher(kPaymentDemand, args))
                actRefreshList->trigger();
        });
        actWezwaniaLista = new TListAction(QStringLiteral("Lista wezwań do zapłaty"), this);
        actWezwaniaLista->setObjectName(QStringLiteral("actWezwaniaLista"));
        connect(actWezwaniaLista, &QAction::triggered, this, [this] {
            if (ListOpen() && QList->rowCount() > 0)
                ShowListWezwanieForm(currentCustomer(), this);
        });
        actPotwierdzenieSald = action("actPotwierdzenieSald", QStringLiteral("Potwierdzenie salda"),
                                      &TOpenItemsListForm::PrintBalance);
        actZalacznik = new TListAction(QStringLiteral("Załącznik"), this);
        actZalacznik->setObjectName(QStringLiteral("actZalacznik"));
        connect(actZalacznik, &QAction::triggered, this, [this] {
            const QModelIndex cur = GridListaViewTable->currentIndex();
            if (ListOpen() && cur.isValid())
                OpenAttachments(cur.row());
        });
        actFakturaZaliczkowa = new TListAction(QStringLiteral("Utwórz fakturę zaliczkową"), this);
        actFakturaZaliczkowa->setObjectName(QStringLiteral("actFakturaZaliczkowa"));
        connect(actFakturaZaliczkowa, &QAction::triggered, this, &TOpenItemsListForm::CreateAdvanceInvoice);
    } else {
        actDrukujZobowiazanie = action("actDrukujZobowiazanie", QStringLiteral("Drukuj zobowiązanie"),
                                       &TOpenItemsListForm::PrintPayableRow);
        actNK = new TListAction(QStringLiteral("Noty korygujące"), this);
        actNK->setObjectName(QStringLiteral("actNK"));
        connect(actNK, &QAction::triggered, this, [this] { ShowListNKFloatForm(this, false, 1, 550); });
    }

    // Bar and menu.
    BarManager->addSeparator();
    BarManager->addAction(actRozlicz);
    BarManager->addAction(actRozliczGrupowo);
    BarManager->addAction(actOtworzDokument);
    if (actWezwanie)
        BarManager->addAction(actWezwanie);
    if (actNK)
        BarManager->addAction(actNK);
    // The menu is filled anew from here, so an action the base had put in stays just if it is
    // added again.
    pmList->clear();
    pmList->addActions({actDodaj, actNowaNaPodstawie, actUsun});
    pmList->addSeparator();
    pmList->addActions({actRozlicz, actRozliczGrupowo, actHistoriaRozliczen});
    pmList->addSeparator();
    pmList->addActions({actOtworzDokument, actUwagiNaleznosc, actUwagiZobowiazanie, actOpenKontrahent});
    if (actZalacznik)
        pmList->addAction(actZalacznik);
    pmList->addSeparator();
    if (rec)
        pmList->addActions({actWezwanie, actWezwaniaLista, actPotwierdzenieSald, actFakturaZaliczkowa});
    else
        pmList->addActions({actDrukujZobowiazanie, actNK});
    pmList->addSeparator();
    pmList->addActions({actRozliczeniaNaleznosciKontrahenta, actRozliczeniaZobowiazanKontrahenta});
    pmList->addSeparator();
    pmList->addActions({actRefreshList, actDrukuj, actExport, actKopiujDoSchowka, actResetGrid, actDebugModeIdentyfikator});
    // Rights, selection and amounts may have changed since the last update, so the states are
    // worked out again as the menu opens.
    connect(pmList, &QMenu::aboutToShow, this, &TOpenItemsListForm::UpdateActions);
    connect(GridListaViewTable->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TOpenItemsListForm::UpdateActions);
    GridListaViewTable->viewport()->installEventFilter(this);
    // "Wybierz wszystkie pozycje" chooses the whole list's rows, never only
    // its first screen's.
    disconnect(MIZaznaczWszystkie, &QAction::triggered, this, nullptr);
    // The rows have to be complete before they are selected: first the whole list replaces the
    // first screen, then the model fetches what it still holds back, and then selectAll covers
    // everything.
    connect(MIZaznaczWszystkie, &QAction::triggered, this, [this] {
        ReadWholeList();
        FetchAllRows(QList);
        GridListaViewTable->selectAll();
    });
}

TOpenItemsListForm::~TOpenItemsListForm() = default;

// Makes an action owned by the window and joined to one of its methods. Handlers that need an
// argument or a check of their own are connected as lambdas in the constructor instead.
QAction* TOpenItemsListForm::action(const char* Name, const QString& Caption, void (TOpenItemsListForm::*Slot)())
{
    auto* a = new TListAction(Caption, this);
    a->setObjectName(QString::fromLatin1(Name));
    connect(a, &QAction::triggered, this, Slot);
    return a;
}

// The pointers are tested because the constructor asks for the filter before it makes the boxes. A
// group without data gives 0, and so does a user who is not held to assigned customers.
kel::openitems::TListFilter TOpenItemsListForm::Filter() const
{
    kel::openitems::TListFilter f;
    f.Text = m_filterText;
    f.OverdueOwn = chkOwnOverdue && chkOwnOverdue->isChecked();
    f.OverdueOther = chkOtherOverdue && chkOtherOverdue->isChecked();
    f.Offset = chkKompensaty && chkKompensaty->isChecked();
    f.GroupId = cbGrupa && cbGrupa->currentData().isValid() ? cbGrupa->currentData().toInt() : 0;
    f.RestrictedUserId = has(Right::OnlyAssignedCustomers) ? CurrentUserId : 0;
    return f;
}

// Sets the parameters on the list and, once the window is prepared, starts the totals with the
// very same values, so that rows and sums answer one question. It is meant to be followed by an
// opening, because the mark it leaves is used up by the next reset with columns.
void TOpenItemsListForm::applyParams()
{
    const QVariantMap p = kel::openitems::ListParams(m_side, Filter());
    for (auto it = p.begin(); it != p.end(); ++it)
        SetParam(it.key(), it.value());
    // The list opens with these next: the server sums its rows meanwhile.
    if (m_prepared)
        startTotals(p);
}

// Decides who sums the coming rows. On the server's way m_totalsFromServer is true and the label
// waits for totalsRead; in every other case m_totalsStale is set and updateTotals sums the rows
// when they are there.
void TOpenItemsListForm::startTotals(const QVariantMap& Params)
{
    // Set on both ways, so that the reset handler knows the next rows belong to this start and not
    // to a plain refresh.
    m_totalsStarted = true;
    const kel::db::Connection& c = QList->connection();
    m_totalsFromServer = m_totalsQuery && c.autoCommit() && !c.inTransaction();
    if (!m_totalsFromServer) {
        // A transaction's own rows are seen by its connection only.
        m_totalsStale = true;
        return;
    }
    QHash<QString, QVariant> values;
    for (auto it = Params.begin(); it != Params.end(); ++it)
        values.insert(it.key(), it.value());
    try {
        // The flags change after the start has succeeded. If it throws, the list still opens, and
        // its totals come from the rows.
        m_totalsQuery->start(kel::openitems::TotalsSql(m_side), values);
        m_totalsStale = false;
        // The old sums belong to the former parameters, so the label is emptied until the new ones
        // arrive.
        LabelSuma->setText(QStringLiteral("razem "));
    } catch (const kel::db::DbError&) {
        m_totalsFromServer = false;
        m_totalsStale = true;
    }
}

// Takes over when the query failed or its answer could not be read. While the first screen is
// shown updateTotals leaves the stale mark standing, so the sums are made after the whole list has
// come.
void TOpenItemsListForm::sumTheRowsInstead()
{
    m_totalsFromServer = false;
    m_totalsStale = true;
    if (ListOpen())
        updateTotals();
    // The timer was waiting for totals that will not come, so the whole list is read at the next
    // turn of the event loop.
    if (m_firstScreenPainted && m_firstScreenShown && m_wholeListTimer->isActive())
        m_wholeListTimer->start(0);
}

bool TOpenItemsListForm::TotalsPending() const
{
    return m_totalsFromServer && m_totalsQuery && m_totalsQuery->running();
}

// The answer is one text in the first column that holds the sums of every currency. A text that
// cannot be parsed is treated like a failed query.
void TOpenItemsListForm::totalsRead(const QStringList& Row)
{
    const std::optional<QVector<kel::openitems::TCurrencyTotal>> totals =
        kel::openitems::ParseTotals(Row.value(0));
    if (!totals) {
        sumTheRowsInstead();
        return;
    }
    LabelSuma->setText(kel::openitems::TotalsText(*totals, QLocale().decimalPoint().at(0)));
    // The whole list waited for these after the first screen's paint: it is
    // read now, once the label shows them (reading it holds the event loop,
    // and the repaint with it). Before that paint the sums wait for it.
    if (m_firstScreenPainted && m_firstScreenShown && m_wholeListTimer->isActive()) {
        LabelSuma->repaint();
        m_wholeListTimer->start(0);
    }
}

// Keeps the text for Filter and sets the parameters; it does not open the list.
void TOpenItemsListForm::SetFilterParams(const QString& Text)
{
    m_filterText = Text;
    applyParams();
}

// Each side remembers its offsetting switch under its own key, so the two lists do not change each
// other's setting.
QString TOpenItemsListForm::SettingName() const
{
    return m_side == TSide::Receivables ? QStringLiteral("NALKO") : QStringLiteral("ZOBKO");
}

// Must run before FormShow: it restores the remembered switch, starts the totals with it and puts
// in the first screen's query, all of which the opening in FormShow then uses.
void TOpenItemsListForm::PrepareShow()
{
    m_prepared = true;
    // The switch needs the other list's right; without it the switch stays
    // off whatever was remembered.
    const bool offsetAllowed = has(m_rights.Offset);
    {
        // With the signals blocked, setting the boxes neither saves the setting nor opens the
        // list, which has not been shown yet.
        QSignalBlocker b1(chkKompensaty), b2(chkOtherOverdue), b3(chkOwnOverdue);
        chkKompensaty->setChecked(offsetAllowed && ReadSettingBool(SettingName(), false));
        chkKompensaty->setEnabled(offsetAllowed);
        // Overdue documents for offsetting can be asked for when such documents are shown at all,
        // so this box follows the switch, as in filtersChanged.
        chkOtherOverdue->setEnabled(chkKompensaty->isChecked());
    }
    applyParams();
    // The opening shows the first customers' rows at once and reads the
    // whole list after the first paint. A transaction's list reads its
    // whole answer at once: its totals are its rows' sums.
    const kel::db::Connection& c = QList->connection();
    if (m_totalsQuery && c.autoCommit() && !c.inTransaction()) {
        m_firstScreenSql = kel::openitems::FirstScreenSql(m_side, kFirstScreenCustomers);
        SetListSql(m_firstScreenSql);
    }
}

// Opens the list through the base with the query PrepareShow put in, then puts the whole list's
// query back on both ways out, so a failed opening does not leave the short query for the next
// one.
void TOpenItemsListForm::FormShow()
{
    // Changes of the filter boxes during the show are not the user's, so filtersChanged does not
    // save them or open the list again.
    m_filtersLive = false;
    try {
        TDocumentListForm::FormShow();
    } catch (...) {
        SetListSql(kel::openitems::ListSql(m_side));
        throw;
    }
    // Every later opening reads the whole list.
    SetListSql(kel::openitems::ListSql(m_side));
    // The reset during the base's show has set the flag by now. When the first screen already held
    // everything no second reading is needed, and the timer is left alone.
    if (m_firstScreenShown)
        m_wholeListTimer->start(kWholeListAtLatestMs);
    // Taken away at the first show without their rights.
    const auto remove = [](::Right Right, QAction* Action) {
        if (Action)
            DisableActionWithoutRight(CurrentUserId, Right, Action);
    };
    remove(m_rights.Settle, actRozlicz);
    remove(m_rights.Settle, actRozliczGrupowo);
    if (m_side == TSide::Receivables) {
        remove(m_rights.Open, actOtworzDokument);
        remove(m_rights.Open, actUwagiNaleznosc);
        remove(m_rights.Open, actUwagiZobowiazanie);
    } else {
        remove(m_rights.Open, actDrukujZobowiazanie);
    }
    m_filtersLive = true;
    UpdateActions();
}

// The enabling of the dependent box is kept up even while the filters are not live; saving and
// reopening wait until FormShow has ended.
void TOpenItemsListForm::filtersChanged()
{
    chkOtherOverdue->setEnabled(chkKompensaty->isChecked());
    if (!m_filtersLive)
        return;
    WriteSettingBool(SettingName(), chkKompensaty->isChecked());
    // Before the reopening, so that the rows are read with the new parameters and the totals are
    // already on their way.
    applyParams();
    ReopenList();
}

// Replaces the first screen by the full answer while the user keeps the place in the list. It does
// nothing when the rows are already complete, so callers that need every row call it without
// asking first.
void TOpenItemsListForm::ReadWholeList()
{
    // A direct call, for example from FindRow, makes the waiting one needless.
    m_wholeListTimer->stop();
    if (!m_firstScreenShown || !ListOpen())
        return;
    // The first screen's rows are the top of the whole list: the current
    // row, the selection and the scroll stay where they are, unless the
    // user sorted or narrowed the rows meanwhile (then the row is found by
    // its key).
    QTableView* view = GridListaViewTable;
    // Everything about the place is taken before OpenList, since the reset throws away the current
    // row, the selection and the scroll position.
    const QModelIndex current = view->currentIndex();
    const int id = CurrentValue(QStringLiteral("id")).toInt();
    const int side = CurrentValue(QStringLiteral("nalzobtyp")).toInt();
    QVector<int> selected;
    if (const QItemSelectionModel* s = view->selectionModel())
        for (const QModelIndex& i : s->selectedRows())
            selected.append(i.row());
    const int top = view->verticalScrollBar()->value();
    const int left = view->horizontalScrollBar()->value();
    // Without sorting or narrowing, row 12 of the first screen is expected to be row 12 of the
    // whole list, so row numbers and scroll values can be used again.
    const bool prefix = Grid->SortField().isEmpty() && !Grid->Filtered();
    // Tells the reset handler that this is the second half of one opening, so it keeps the running
    // totals. It is cleared on the failing way too, or a later refresh would be mistaken for it.
    m_readingWhole = true;
    try {
        OpenList();
    } catch (const kel::db::DbError& e) {
        // The first screen stays, and so do its limits; F5 tries again.
        m_readingWhole = false;
        ShowError(e.message(), this);
        return;
    }
    m_readingWhole = false;
    // The scroll range of the new rows, for the scroll to go back to.
    view->doItemsLayout();
    if (current.isValid()) {
        // The row number is trusted after its id and side have been compared, because the data may
        // have changed between the two readings. If they differ, the row is looked for by its key.
        const bool same = prefix && current.row() < QList->rowCount() &&
                          QList->value(current.row(), QStringLiteral("id")).toInt() == id &&
                          QList->value(current.row(), QStringLiteral("nalzobtyp")).toInt() == side;
        const int row = same ? current.row() : FindRow(id, side);
        if (row >= 0) {
            // Setting the current row comes first because it also changes the selection and may
            // scroll; the saved selection and the scroll values are put back after it.
            view->setCurrentIndex(QList->index(row, current.column()));
            // The saved numbers point at the same rows just when the order held. Otherwise the
            // selection is not restored, since it would fall on other documents.
            if (same && !selected.isEmpty()) {
                QItemSelection selection;
                for (int r : selected)
                    selection.select(QList->index(r, 0), QList->index(r, QList->columnCount() - 1));
                view->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            }
        }
        if (same) {
            view->verticalScrollBar()->setValue(top);
            view->horizontalScrollBar()->setValue(left);
        }
    } else if (prefix) {
        // No row was current, so the scroll position is all there is to restore.
        view->verticalScrollBar()->setValue(top);
        view->horizontalScrollBar()->setValue(left);
    }
    UpdateActions();
}

// Both values are compared, because the list can hold receivables and payables together and the id
// alone does not tell which of them a row is. Gives -1 when the row or one of the two columns is
// missing.
int TOpenItemsListForm::FindRow(int Id, int NalZobTyp)
{
    // The row may lie below the first screen. When ReadWholeList itself calls this method, the
    // rows are complete by then and the call returns at once.
    ReadWholeList();
    const int idColumn = QList->fieldIndex(QStringLiteral("id"));
    const int sideColumn = QList->fieldIndex(QStringLiteral("nalzobtyp"));
    if (idColumn < 0 || sideColumn < 0)
        return -1;
    for (int r = 0; r < QList->rowCount(); ++r)
        if (QList->value(r, idColumn).toInt() == Id && QList->value(r, sideColumn).toInt() == NalZobTyp)
            return r;
    return -1;
}

// Reads the list again after a change and goes back to the row the user was on. With KeepRow
// false, as after a deletion, no row is looked for.
void TOpenItemsListForm::reload(bool KeepRow)
{
    // Read before the close, after which there is no current row to ask.
    const int id = CurrentId();
    const int side = CurrentValue(QStringLiteral("nalzobtyp")).toInt();
    const int top = GridListaViewTable->verticalScrollBar()->value();
    {
        TWaitCursor wait;
        // Comes before the close, so the server can sum while the list is closed and opened.
        applyParams();
        CloseList();
        OpenList();
    }
    if (!KeepRow)
        return;
    // A row that was settled in full or deleted may be gone from the list; then the result is -1
    // and the place is not restored.
    const int row = FindRow(id, side);
    if (row >= 0) {
        // Keeps the column of the current cell if there is one, otherwise takes the title column.
        // The scroll is set last because choosing the row may move it.
        GridListaViewTable->setCurrentIndex(QList->index(row, GridListaViewTable->currentIndex().isValid()
                                                                  ? GridListaViewTable->currentIndex().column()
                                                                  : QList->fieldIndex(QStringLiteral("dokument"))));
        GridListaViewTable->verticalScrollBar()->setValue(top);
    }
    UpdateActions();
}

// Sums the rows in the window, for a list the server does not sum. Amounts are gathered by
// currency symbol, since adding up different currencies would mean nothing.
void TOpenItemsListForm::updateTotals()
{
    // The first screen's rows are a part: their sums wait for the whole list.
    if (m_firstScreenShown)
        return;
    // Cleared after the check for the first screen, so that a call made too early leaves the work
    // marked as still to do.
    m_totalsStale = false;
    if (!ListOpen()) {
        LabelSuma->setText(QStringLiteral("razem "));
        return;
    }
    // The rows are all at hand when the server cannot sum them (the sums
    // are those of TotalsSql). Summed over the whole answer: the grid's
    // range filters narrow the rows shown, not the totals.
    struct TSum {
        int Currency;
        kel::openitems::TCurrencyTotal Total;
    };
    QVector<TSum> sums;
    const int amount = QList->fieldIndex(QStringLiteral("kwota"));
    const int symbol = QList->fieldIndex(QStringLiteral("waluta"));
    const int currency = QList->fieldIndex(QStringLiteral("x_waluta"));
    // The source rows are walked, not the rows the grid shows, so they are counted whatever the
    // user filtered out.
    for (int r = 0; r < QList->sourceRowCount(); ++r) {
        const QString name = QList->sourceValue(r, symbol).toString();
        // A currency of 0 is the home currency and becomes -1, as in the advance invoice, so it
        // sorts before the positive ids.
        const int id = QList->sourceValue(r, currency).toInt() == 0 ? -1 : QList->sourceValue(r, currency).toInt();
        // An amount that is empty or cannot be parsed counts as zero, and its currency still
        // appears in the totals.
        const kel::Decimal value =
            kel::Decimal::parse(QList->sourceValue(r, amount).toString()).value_or(kel::Decimal());
        auto it = std::find_if(sums.begin(), sums.end(), [&](const TSum& s) { return s.Total.Currency == name; });
        if (it == sums.end())
            sums.append({id, {value, name}});
        else {
            it->Total.Sum = it->Total.Sum + value;
            // Rows with one symbol may carry different ids. The lowest is kept, so a symbol with
            // ids 4 and -1 is placed as the home currency.
            it->Currency = std::min(it->Currency, id);
        }
    }
    // Orders by id and then by symbol, so the label does not depend on the order of the rows: -1
    // comes before 2, and 2 before 5.
    std::sort(sums.begin(), sums.end(), [](const TSum& a, const TSum& b) {
        return a.Currency != b.Currency ? a.Currency < b.Currency : a.Total.Currency < b.Total.Currency;
    });
    QVector<kel::openitems::TCurrencyTotal> totals;
    for (const TSum& s : sums)
        totals.append(s.Total);
    LabelSuma->setText(kel::openitems::TotalsText(totals, QLocale().decimalPoint().at(0)));
}

int TOpenItemsListForm::currentCustomer() const { return CurrentValue(QStringLiteral("x_firma")).toInt(); }

// Zero when there is no current row or its amount cannot be read; the callers look at the sign, so
// zero has to be thought of as a case of its own.
kel::Decimal TOpenItemsListForm::currentOpen() const
{
    return kel::Decimal::parse(CurrentValue(QStringLiteral("kwota")).toString()).value_or(kel::Decimal());
}

int TOpenItemsListForm::currentKind() const { return CurrentValue(QStringLiteral("typdokumentu")).toInt(); }

int TOpenItemsListForm::selectedCount() const
{
    const QItemSelectionModel* s = GridListaViewTable->selectionModel();
    if (!s)
        return 0;
    // Rows are counted, not cells, so a row with several selected cells counts once when the grid
    // selects by rows.
    const int n = int(s->selectedRows().size());
    // The current row counts as chosen when nothing is selected.
    return n == 0 && GridListaViewTable->currentIndex().isValid() ? 1 : n;
}

// Works out which actions the current row, the selection and the user's rights allow, and first
// fills the totals if they were left stale. The handlers check their own conditions again.
void TOpenItemsListForm::UpdateActions()
{
    TDocumentListForm::UpdateActions();
    // A call that comes before the constructor has made the actions ends here.
    if (!actRozlicz)
        return;
    if (m_totalsStale && LabelSuma)
        updateTotals();
    const bool rec = m_side == TSide::Receivables;
    const bool rows = ListOpen() && QList->rowCount() > 0;
    const bool one = rows && selectedCount() == 1;
    // Kind 0 marks an item entered by hand, not one that came from another document. Deleting,
    // copying and the attachment action depend on it.
    const bool handEntered = rows && currentKind() == 0;
    const int side = CurrentValue(QStringLiteral("nalzobtyp")).toInt();
    const kel::Decimal open = currentOpen();

    actDodaj->setEnabled(CanAdd() && has(m_rights.New));
    actUsun->setEnabled(CanDelete() && rows && handEntered && has(m_rights.Delete));
    actUsun->setVisible(handEntered);
    // Receivables are settled from exactly one chosen row. In the payables list the action stays
    // enabled with several chosen and works on the current row.
    actRozlicz->setEnabled(rows && has(m_rights.Settle) && (one || !rec));
    actRozliczGrupowo->setEnabled(rows && has(m_rights.Settle));
    actHistoriaRozliczen->setEnabled(rec ? one : rows && has(m_rights.Open));
    actOtworzDokument->setEnabled(CanEdit() && rows && has(m_rights.Open) && (one || !rec));
    // Remarks of the row's own table.
    const bool receivableRow = rec ? side == 0 : side == 1;
    const bool remarks = rec ? one && has(m_rights.Open) : rows;
    actUwagiNaleznosc->setVisible(receivableRow);
    actUwagiNaleznosc->setEnabled(remarks && receivableRow);
    actUwagiZobowiazanie->setVisible(!receivableRow);
    actUwagiZobowiazanie->setEnabled(remarks && !receivableRow);
    actOpenKontrahent->setEnabled(true);
    actRozliczeniaNaleznosciKontrahenta->setEnabled(rows);
    actRozliczeniaZobowiazanKontrahenta->setEnabled(rows);
    actNowaNaPodstawie->setVisible(rows);
    actNowaNaPodstawie->setEnabled(handEntered);
    // In the receivables list 50.00 gives the receivable caption and -50.00 the payable one; in
    // the payables list it is the other way round. Zero keeps the payable caption in both, which
    // agrees with the choice made in NewFromItem.
    const bool otherCaption = rec ? open.sign() <= 0 : open.sign() < 0;
    if (rec == !otherCaption)
        actNowaNaPodstawie->setText(QStringLiteral("Nowa należność na podstawie tego dokumentu"));
    else
        actNowaNaPodstawie->setText(QStringLiteral("Nowe zobowiązanie na podstawie tego dokumentu"));
    if (rec) {
        actWezwanie->setEnabled(rows);
        actWezwaniaLista->setEnabled(one && has(Right::ViewReceivables));
        actZalacznik->setEnabled(handEntered);
        actZalacznik->setVisible(handEntered);
        actFakturaZaliczkowa->setEnabled(rows);
    } else {
        // A receivable offered for offsetting is no payable to print.
        actDrukujZobowiazanie->setEnabled(rows && has(m_rights.Open) && side == 0);
    }
    // The printout and the export are of the whole list: not of its first screen.
    actDrukuj->setEnabled(has(m_rights.ListPrint) && !m_firstScreenShown);
    actExport->setEnabled(has(m_rights.ListPrint) && !m_firstScreenShown);
}

// Indents a row that has the same group value and customer as the row above it. Rows are compared
// as they are shown, so after sorting the indent follows the new neighbours. The first row has
// nothing above it.
QString TOpenItemsListForm::TitleText(int Row) const
{
    const QString text = QList->value(Row, QStringLiteral("dokument")).toString();
    if (Row <= 0)
        return text;
    const QString group = QList->value(Row, QStringLiteral("faktura_grupowanie")).toString();
    const bool under = !group.isEmpty() && group == QList->value(Row - 1, QStringLiteral("faktura_grupowanie")).toString() &&
                       QList->value(Row, QStringLiteral("x_firma")) == QList->value(Row - 1, QStringLiteral("x_firma"));
    return under ? QStringLiteral("    ") + text : text;
}

// Looks at the text for a leading minus, so no number has to be parsed for each painted cell.
bool TOpenItemsListForm::AmountRed(int Row) const
{
    return QList->value(Row, QStringLiteral("kwota")).toString().trimmed().startsWith(QLatin1Char('-'));
}

bool TOpenItemsListForm::GroupCollapsed(int Row) const { return m_bands->Collapsed(Row); }

void TOpenItemsListForm::ToggleGroup(int Row) { m_bands->Toggle(Row); }

// Watches the grid for its first paint, for "select all" and for double clicks on a band. Apart
// from the double click on a band, events go on to the base.
bool TOpenItemsListForm::eventFilter(QObject* Watched, QEvent* Event)
{
    // The grid paints the first screen: the whole list comes next, once the
    // server's totals are in (or after their head start). Not before the
    // grid's paint: the window's own may come a pass earlier.
    if (Watched == GridListaViewTable->viewport() && Event->type() == QEvent::Paint && m_firstScreenShown &&
        !m_firstScreenPainted) {
        // Set before the timer is started, so that later paints of the same first screen do not
        // start it again.
        m_firstScreenPainted = true;
        // If the totals are already in, or come from the rows, there is nothing to wait for and
        // the list is read as soon as the event loop is free.
        m_wholeListTimer->start(TotalsPending() ? kTotalsHeadStartMs : 0);
    }
    // "Select all" on the first screen selects the whole list.
    if (Watched == GridListaViewTable && Event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(Event)->matches(QKeySequence::SelectAll))
        ReadWholeList();
    if (Watched == GridListaViewTable->viewport() && Event->type() == QEvent::MouseButtonDblClick) {
        // A double click on a customer's band opens or closes the group
        // and opens nothing.
        const int row = m_bands->HeaderRowAt(static_cast<QMouseEvent*>(Event)->position().toPoint());
        if (row >= 0) {
            ToggleGroup(row);
            return true;
        }
    }
    return TDocumentListForm::eventFilter(Watched, Event);
}

// A hint is given for a row marked as corrected whose kind is 3 or 4. Each kind has its own table
// and number field, and both queries order the corrections by date.
QString TOpenItemsListForm::GetColumnHint(const QString& Field, int Row)
{
    if (Field != QLatin1String("kf") || !QList->value(Row, QStringLiteral("kf")).toBool())
        return {};
    const int kind = QList->value(Row, QStringLiteral("typdokumentu")).toInt();
    const int document = QList->value(Row, QStringLiteral("x_dokument")).toInt();
    if (kind == 3)
        return CorrectionsHint(QStringLiteral("SELECT NR FROM KFS WHERE X_FS = :DOKUMENTID ORDER BY DATA, NR"), document);
    if (kind == 4)
        return CorrectionsHint(QStringLiteral("SELECT NRORG FROM KFZ WHERE X_FZ = :DOKUMENTID ORDER BY DATA, NRORG"), document);
    return {};
}

// ---- the actions

void TOpenItemsListForm::AddItem()
{
    // The disabled action alone is not relied on; the right is asked for again before the window
    // opens.
    if (!HasRight(CurrentUserId, m_rights.New, true))
        return;
    if (m_side == TSide::Receivables)
        ShowEditNaleznoscForm(this, 0);
    else
        ShowEditZobowiazanieForm(0, this);
    reload();
}

// Just items of kind 0 can be deleted here. The row's side goes along with its id, because the
// list may show an item of the other side.
void TOpenItemsListForm::DeleteItem()
{
    if (!ListOpen() || QList->rowCount() == 0 || CurrentId() == 0 || currentKind() != 0)
        return;
    const QString document = CurrentValue(QStringLiteral("dokument")).toString();
    if (!AskQuestion(QStringLiteral("Czy chcesz usunąć\r\n%1").arg(document), this, true, QStringLiteral("Kel")))
        return;
    try {
        kel::openitems::DeleteHandEnteredItem(m_side, CurrentValue(QStringLiteral("nalzobtyp")).toInt(), CurrentId(),
                                              document);
    } catch (const kel::db::DbError& e) {
        DM->ShowExecError(e);
    }
    // Read again after an error as well, as the item may have been changed or removed elsewhere.
    // The row is not looked for, since it should be gone.
    reload(false);
}

void TOpenItemsListForm::SettleItem()
{
    if (!ListOpen() || QList->rowCount() == 0 || CurrentId() == 0)
        return;
    // What the row is on its own side goes to that side's settling; the
    // other side's rows (negative) to the other.
    const bool ownSide = currentOpen().sign() >= 0;
    // True when list and sign agree: 100.00 in the receivables list is a receivable, and so is
    // -100.00 in the payables list. Zero counts as the list's own side.
    const bool receivable = (m_side == TSide::Receivables) == ownSide;
    const bool listOnly = CurrentValue(QStringLiteral("b_rozlicz_istniejacym")).toBool();
    if (receivable)
        ShowEditRozliczFormNaleznosc(this, CurrentId(), listOnly);
    else
        ShowEditRozliczFormZobowiazanie(this, CurrentId(), listOnly);
    // The window's result is not used, so the list is read again even if nothing was settled.
    reload();
}

void TOpenItemsListForm::SettleGroup()
{
    if (!ListOpen() || QList->rowCount() == 0)
        return;
    TIntegerDynArray ids;
    GetSelectedIds(ids);
    // Without a selection the current row alone is handed over, unless it has no id.
    if (ids.isEmpty() && CurrentId() != 0)
        ids.append(CurrentId());
    const int customer = currentCustomer();
    if (m_side == TSide::Receivables)
        ShowSelectNaleznosciForm(customer, CurrentValue(QStringLiteral("nazwazwyczajowa")).toString(), this, ids);
    else
        ShowSelectZobowiazaniaForm(customer, this, ids);
    reload();
}

void TOpenItemsListForm::ShowHistory()
{
    const int id = CurrentId();
    if (!ListOpen() || QList->rowCount() == 0 || id == 0)
        return;
    const bool positive = currentOpen().sign() > 0;
    // The same comparison as in SettleItem: a positive amount belongs to the list's own side, and
    // a negative one opens the history of the other side.
    const bool receivable = (m_side == TSide::Receivables) == positive;
    if (receivable)
        ShowListRozliczeniaNaleznosciForm(this, id);
    else
        ShowListRozliczeniaZobowiazaniaForm(this, id);
}

void TOpenItemsListForm::OpenOriginal()
{
    if (!ListOpen() || QList->rowCount() == 0 || CurrentId() == 0)
        return;
    if (m_side == TSide::Payables && !HasRight(CurrentUserId, m_rights.Open, true))
        return;
    // The kind, document id and sign together decide which window is opened; that choice is made
    // apart from the window, and OpenTargetWindow carries it out.
    const TOpenTarget t = kel::openitems::OriginalDocumentTarget(
        QueryConnection(), m_side, currentKind(), CurrentValue(QStringLiteral("x_dokument")).toInt(), CurrentId(),
        currentOpen());
    // True means the list may be out of date; otherwise the costly second reading is spared.
    if (OpenTargetWindow(this, t))
        reload();
}

// Receivable names the table of the row, not the list. UpdateActions shows the one of the two
// actions that fits the current row, so the id is looked up in the right table.
void TOpenItemsListForm::EditRemarks(bool Receivable)
{
    const int id = CurrentId();
    if (!ListOpen() || QList->rowCount() == 0 || id == 0)
        return;
    if (Receivable)
        ShowEditUwagiNaleznoscForm(this, id, true);
    else
        ShowEditUwagiZobowiazanieForm(this, id);
    reload();
}

void TOpenItemsListForm::NewFromItem()
{
    const int id = CurrentId();
    if (!ListOpen() || QList->rowCount() == 0 || id == 0 || currentKind() != 0)
        return;
    const QString document = CurrentValue(QStringLiteral("dokument")).toString();
    const kel::Decimal open = currentOpen();
    // The row's own item: a receivable in the receivables list when it is
    // owed to the company, a payable in the payables list when the company owes it.
    const bool receivable = m_side == TSide::Receivables ? open.sign() > 0 : open.sign() < 0;
    // An amount of zero goes the payable way in both lists. The question names the kind of item,
    // so the user sees which one is about to be copied.
    if (receivable) {
        if (!AskQuestion(QStringLiteral("Czy wystawić dokument na podstawie należności %1?").arg(document), this, true))
            return;
        ShowEditNaleznoscFormCopy(this, id);
        reload();
    } else {
        if (!AskQuestion(QStringLiteral("Czy wystawić dokument na podstawie zobowiązania %1?").arg(document), this, true))
            return;
        if (ShowEditZobowiazanieFormCopy(this, id))
            reload();
    }
}

// Takes the row as an argument because a click can come from any cell; a row outside the list is
// ignored.
void TOpenItemsListForm::OpenAttachments(int Row)
{
    if (!ListOpen() || Row < 0 || Row >= QList->rowCount())
        return;
    ShowListZalacznikForm(QList->value(Row, QStringLiteral("typdok")).toInt(), QList->value(Row, QStringLiteral("id")).toInt(),
                          this, nullptr);
}

QVector<int> TOpenItemsListForm::chosenRows() const
{
    QVector<int> rows;
    if (const QItemSelectionModel* s = GridListaViewTable->selectionModel())
        for (const QModelIndex& i : s->selectedRows())
            rows.append(i.row());
    // The selection model gives the rows in no promised order, so they are sorted to follow the
    // list from top to bottom.
    std::sort(rows.begin(), rows.end());
    // The current row stands for the choice when nothing is selected.
    if (rows.isEmpty() && GridListaViewTable->currentIndex().isValid())
        rows.append(GridListaViewTable->currentIndex().row());
    return rows;
}

// Gathers the chosen payments, has them checked, and writes the invoice on a transaction of its
// own, which the invoice window then owns.
void TOpenItemsListForm::CreateAdvanceInvoice()
{
    if (!ListOpen() || QList->rowCount() == 0 || !HasRight(CurrentUserId, Right::CreateSalesDocuments, true))
        return;
    // Kind, customer, amount and currency are copied in the order of the struct's fields. An
    // amount that cannot be read becomes zero and adds nothing to the sum.
    QVector<kel::openitems::TAdvancePayment> rows;
    for (int r : chosenRows())
        rows.append({QList->value(r, QStringLiteral("typdokumentu")).toInt(),
                     QList->value(r, QStringLiteral("x_firma")).toInt(),
                     kel::Decimal::parse(QList->value(r, QStringLiteral("kwota")).toString()).value_or(kel::Decimal()),
                     QList->value(r, QStringLiteral("x_waluta")).toInt()});
    kel::openitems::TAdvanceInvoice invoice;
    // The check comes before the transaction, so a refusal shows its message with nothing to undo.
    try {
        invoice = kel::openitems::CheckAdvancePayments(rows);
    } catch (const kel::KelException& e) {
        ShowError(e.message(), this, QStringLiteral("Kel"), 400, 180);
        return;
    }
    // Filled by the first function below and read by the second, which is why both capture it by
    // reference.
    int id = 0;
    RunOnNewTransaction(
        this,
        [&](kel::db::Connection& Tx) {
            id = kel::openitems::InsertAdvanceInvoice(Tx, invoice);
            return true;
        },
        [&](kel::db::Connection* Tx) {
            // The invoice window takes the transaction over: it numbers the
            // invoice at its first save, and closing it unsaved drops it.
            TOpenDocumentRequest r;
            r.Owner = this;
            r.WindowType = dwtFS;
            r.Connection = Tx;
            r.OwnsConnection = true;
            r.DocumentId = id;
            r.NewDocument = true;
            r.Params = {37};
            r.RefreshQueries = {GridListaViewTable};
            r.Modal = false;
            OpenDocumentWindow(r);
        });
}

// The customer is 0 when there is no row to take it from. The date is the server's, so a wrong
// clock on the workstation does not matter; the local date is used just when there is no data
// module.
void TOpenItemsListForm::PrintBalance()
{
    const QDate today = DM ? ServerDate(*DM) : QDate::currentDate();
    PrintBalanceConfirmation(this, {PrintPanel, edtSaldoData}, today,
                             ListOpen() && QList->rowCount() > 0 ? currentCustomer() : 0);
}

// A row with a nalzobtyp other than 0 belongs to the receivables and is not printed as a payable,
// even if this is called while the action is enabled from an earlier row.
void TOpenItemsListForm::PrintPayableRow()
{
    if (!ListOpen() || QList->rowCount() == 0 || CurrentId() == 0 ||
        CurrentValue(QStringLiteral("nalzobtyp")).toInt() != 0 || !HasRight(CurrentUserId, m_rights.Open, true))
        return;
    PrintPayable(this, CurrentId(), currentKind(), CurrentValue(QStringLiteral("x_dokument")).toInt());
}

// Adds just the side; the captions, rights, queries and actions all follow from it in the shared
// constructor.
TListNaleznosciFloatForm::TListNaleznosciFloatForm(QWidget* Owner, TBaseListMode Mode, int AppWindow,
                                                   kel::db::Connection* Connection)
    : TOpenItemsListForm(Owner, Mode, AppWindow, Connection, TSide::Receivables)
{
}

TListZobowiazaniaFloatForm::TListZobowiazaniaFloatForm(QWidget* Owner, TBaseListMode Mode, int AppWindow,
                                                       kel::db::Connection* Connection)
    : TOpenItemsListForm(Owner, Mode, AppWindow, Connection, TSide::Payables)
{
}
