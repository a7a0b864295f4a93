/*
 * Runs the program's narrow main window: a column of module labels, a menu bar, a popup of reports
 * and a profile bar. Most entries hold just the name of a launcher, which launch hands to the
 * launcher registry. The constructor builds the menus in full; FormShow then removes or disables
 * what the current user has no right to, loads the fiscal printer settings and starts the alarm
 * timer. Later lookups find entries by caption or tag, so those must agree between the building
 * code and ApplyMenuRights. Closing goes through closeEvent, which asks first and then sets the
 * flags that stop the timer and let reject pass.
 */
#include "ui/MirtMainFloatForm.h"
#include "ui/ScreenPlacement.h"

#include "ui/EditUzytkownikHaslo.h"
#include "core/MirtDM.h"
#include "core/MirtDocumentOpener.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtSettings.h"
#include "core/MirtTransactions.h"
#include "core/MirtUtils.h"
#include "ui/AboutBox.h"
#include "ui/MirtDialog.h"
#include "ui/MirtLaunchers.h"
#include "core/vornNetId.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLibrary>
#include <QLoggingCategory>
#include <QMenu>
#include <QMenuBar>
#include <QMoveEvent>
#include <QPainter>
#include <QProcess>
#include <QScrollArea>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include <exception>
#include <stdexcept>


// Set by the constructor and cleared by the destructor, so it is null while no main window exists.
TMirtMainFloatForm* MirtMainFloatForm = nullptr;

namespace {
Q_LOGGING_CATEGORY(lcMain, "kel.main")

const QString kNoPrinterAnswer = QStringLiteral("Brak komunikacji z drukarką");
} // namespace

TProgramStarter& ProgramStarter()
{
    // Returned by reference, so a caller can assign another function in place of the default. The
    // default starts the program detached, which lets the new process outlive this one; Logout
    // depends on that.
    static TProgramStarter starter = [](const QString& Program, const QStringList& Arguments) {
        return QProcess::startDetached(Program, Arguments);
    };
    return starter;
}

// ---- labels ----

TMenuLabel::TMenuLabel(const QString& Caption, int Tag, bool Header, QWidget* Parent)
    : QLabel(Caption, Parent)
    , m_tag(Tag)
    , m_header(Header)
{
    // Headers get a fixed look and neither hand cursor nor keyboard focus. Other labels get their
    // first style sheet from setHot(false), which is why setHot must not skip a call while the
    // style sheet is still empty.
    if (Header) {
        setAlignment(Qt::AlignCenter);
        QFont f = font();
        f.setBold(true);
        setFont(f);
        setStyleSheet(QStringLiteral("QLabel { background: palette(mid); color: palette(bright-text); padding: 3px; }"));
    } else {
        setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setHot(false);
    }
}

void TMenuLabel::setHot(bool hot)
{
    // A repeated call with the same state is dropped, so moving over a label does not set the same
    // style sheet again. The test for an empty style sheet lets the very first call through,
    // although the state has not changed then.
    if (m_header || (hot == m_hot && !styleSheet().isEmpty()))
        return;
    m_hot = hot;
    // Both styles have a border of one pixel, transparent in the normal state, so the text does
    // not jump when the border appears.
    setStyleSheet(hot ? QStringLiteral("QLabel { border: 1px solid palette(mid); color: palette(shadow); padding: 2px 8px; }")
                      : QStringLiteral("QLabel { border: 1px solid transparent; padding: 2px 8px; }"));
}

void TMenuLabel::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    if (!m_header) {
        // What the click opens may be modal and keep the leave event away.
        setHot(false);
        emit clicked();
    }
}

void TMenuLabel::enterEvent(QEnterEvent* event)
{
    QLabel::enterEvent(event);
    setHot(true);
}

void TMenuLabel::leaveEvent(QEvent* event)
{
    QLabel::leaveEvent(event);
    setHot(false);
}

TVerticalLabel::TVerticalLabel(QWidget* Parent)
    : QWidget(Parent)
{
}

void TVerticalLabel::setText(const QString& Text)
{
    m_text = Text;
    // The size hint depends on the text, so the layout has to ask for it again; update alone would
    // only repaint at the old size.
    updateGeometry();
    update();
}

QSize TVerticalLabel::sizeHint() const
{
    QFontMetrics fm(font());
    // Width and height are swapped because the text stands upright. With a font height of 16 and a
    // text 100 pixels long, the widget asks for 20 by 108.
    return QSize(fm.height() + 4, fm.horizontalAdvance(m_text) + 8);
}

void TVerticalLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Moving the origin to the bottom left corner and turning by -90 degrees makes the text run
    // upwards. In the turned coordinates the x axis follows the widget's height, so the rectangle
    // is height() - 8 long, with 4 pixels free at each end.
    p.translate(0, height());
    p.rotate(-90);
    p.drawText(QRect(4, 0, height() - 8, width()), Qt::AlignLeft | Qt::AlignVCenter, m_text);
}

// ---- the window ----

namespace {
// One line of the module column. Right::None means that ApplyMenuRights leaves the row alone, and
// an empty launcher means that a click starts no window by name.
struct ModuleRow {
    const char* caption;
    int tag;  // 0: header
    Right right;
    const char* launcher;
};

// The order here is the order on screen, and both buildModuleMenu and ApplyMenuRights walk this
// table. Tags other than 0 must be unique, because they are the key of m_launcherOfTag and of
// MenuItem; captions are not enough, as "Faktury" stands under both sales and purchases. Headers
// are found by caption, so those must differ. Tag 19 has no launcher because LabelMenuClick opens
// the reports popup for it.
const ModuleRow kModuleMenu[] = {
    {"SPRZEDAŻ", 0, Right::None, ""},
    {"Faktury", 1, Right::ViewSalesDocuments, "ShowListFakturyFloatForm"},
    {"Paragony", 3, Right::ViewSalesDocuments, "ShowListParagonyFloatForm"},
    {"Faktury korygujące", 2, Right::ViewSalesDocuments, "ShowListKorektyFloatForm"},
    {"Zamówienia sprzedaży", 21, Right::ViewSalesOrders, "ShowListZamowieniaObceFloatForm"},
    {"Oferty sprzedaży", 23, Right::None, "ShowListOSFloatForm"},
    {"ZAKUPY", 0, Right::None, ""},
    {"Faktury", 4, Right::ViewPurchaseDocuments, "ShowListFakturyZakupuFloatForm"},
    {"Faktury korygujące", 5, Right::ViewPurchaseDocuments, "ShowListKFZFloatForm"},
    {"Zamówienia zakupu", 22, Right::ViewPurchaseOrders, "ShowListZamowieniaWlasneFloatForm"},
    {"FINANSE", 0, Right::None, ""},
    {"Kasa", 6, Right::ViewCashSlips, "ShowListKPKWFloatForm"},
    {"Bank", 7, Right::ViewTransfers, "ShowListBPBWFloatForm"},
    {"Należności", 8, Right::ViewReceivables, "ShowListNaleznosciFloatForm"},
    {"Rozliczenia należności", 9, Right::ViewReceivableSettlements, "ShowListRozliczeniaNaleznosciFloatForm"},
    {"Zobowiązania", 10, Right::ViewPayables, "ShowListZobowiazaniaFloatForm"},
    {"Rozliczenia zobowiązań", 11, Right::ViewPayableSettlements, "ShowListRozliczeniaZobowiazaniaFloatForm"},
    {"MAGAZYN", 0, Right::None, ""},
    {"Towary i usługi", 12, Right::ViewGoods, "ShowListTowaryFloatForm"},
    {"Receptury", 24, Right::None, "ShowListRecepturaForm"},
    {"Wydania towaru", 13, Right::ViewWarehouseDocuments, "ShowListWydaniaZewnetrzneFloatForm"},
    {"Przyjęcia towaru", 14, Right::ViewWarehouseDocuments, "ShowListPrzyjeciaZewnetrzneFloatForm"},
    {"Przesunięcia magazynowe", 15, Right::ViewWarehouseDocuments, "ShowListPrzesunieciaFloatForm"},
    {"Inwentaryzacje", 16, Right::ViewWarehouseDocuments, "ShowListInwentaryzacjeFloatForm"},
    {"Zamówienia wewnętrzne", 20, Right::CreateWarehouseOrders, "ShowListZamowieniaFloatForm"},
    {"Zlecenia produkcyjne", 25, Right::None, "ShowListZPForm"},
    {"KONTRAHENCI", 0, Right::ViewCustomers, ""},
    {"Kontrahenci", 18, Right::ViewCustomers, "ShowListKontrahenciFloatForm"},
    {"ZESTAWIENIA", 0, Right::ViewSummaries, ""},
    {"Raporty i analizy", 19, Right::ViewSummaries, ""},
};

QString headerName(const QString& caption)
{
    // Headers share tag 0, so their object names come from the caption. A header caption missing
    // from this map gets an empty object name, but MenuHeader still finds it by its text.
    static const QMap<QString, QString> names = {
        {QStringLiteral("SPRZEDAŻ"), QStringLiteral("lblMenuSprzedaz")},
        {QStringLiteral("ZAKUPY"), QStringLiteral("lblMenuZakupy")},
        {QStringLiteral("FINANSE"), QStringLiteral("lblMenuFinanse")},
        {QStringLiteral("MAGAZYN"), QStringLiteral("lblMenuMagazyn")},
        {QStringLiteral("KONTRAHENCI"), QStringLiteral("lblMenuKontrahenci")},
        {QStringLiteral("ZESTAWIENIA"), QStringLiteral("lblMenuZestawienia")},
    };
    return names.value(caption);
}

// True at the first right the current user holds, false for an empty list. The last argument of
// HasRight keeps the check silent, since a menu being prepared must not raise messages.
bool anyRight(std::initializer_list<Right> rights)
{
    for (Right r : rights)
        if (HasRight(CurrentUserId, r, false))
            return true;
    return false;
}
} // namespace

TMirtMainFloatForm::TMirtMainFloatForm(QWidget* Owner)
    : TBaseForm(Owner)
{
    MirtMainFloatForm = this;
    SetMainForm(this);
    setObjectName(QStringLiteral("MirtMainFloatForm"));
    setWindowTitle(QStringLiteral("Kel"));
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    // Together with the maximum below, this leaves the width a range of only 225 to 233 pixels,
    // while the height is free from 300 up.
    setMinimumSize(225, 300);
    setMaximumWidth(233);

    MainMenu = new QMenuBar(this);
    MainMenu->setObjectName(QStringLiteral("MainMenu"));
    // Keeps the bar inside the window, where its corner also holds the checkbox for moving all
    // windows.
    MainMenu->setNativeMenuBar(false);
    MainLayout()->insertWidget(0, MainMenu);

    auto* client = new QHBoxLayout(ClientArea());
    client->setContentsMargins(0, 0, 0, 0);
    client->setSpacing(0);
    lblInfoDatabase = new TVerticalLabel(ClientArea());
    lblInfoDatabase->setObjectName(QStringLiteral("lblInfoDatabase"));
    lblInfoDatabase->setText(CurrentProfileName);
    client->addWidget(lblInfoDatabase);
    ScrollBox = new QScrollArea(ClientArea());
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    ScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBox->setWidgetResizable(true);
    client->addWidget(ScrollBox, 1);

    buildModuleMenu();
    buildReportsMenu();
    buildMainMenu();
    buildProfileBar();

    // Only created here. FormShow starts it once rights and warehouse are settled, so no alarm
    // question can appear over a half-prepared window.
    tmrZO = new QTimer(this);
    tmrZO->setObjectName(QStringLiteral("tmrZO"));
    tmrZO->setInterval(5000);
    connect(tmrZO, &QTimer::timeout, this, &TMirtMainFloatForm::tmrZOTimer);

    // A stored width above 200 is cut to 200; the size limits then give 225.
    int width = ReadSettingInt(QStringLiteral("SIZ_FMAINW"), 225);
    if (width > 200)
        width = 200;
    int height = ReadSettingInt(QStringLiteral("SIZ_FMAINH"), 560);
    // A stored height of 250 becomes 300, and a missing one gives 560.
    resize(qBound(225, width, 233), qMax(300, height));
    MoveInsideScreen(this, QPoint(ReadSettingInt(QStringLiteral("SIZ_FMAINL"), 0), ReadSettingInt(QStringLiteral("SIZ_FMAINT"), 0)));
}

TMirtMainFloatForm::~TMirtMainFloatForm()
{
    // These are the four values the constructor reads back for the next start.
    WriteSettingInt(QStringLiteral("SIZ_FMAINT"), y());
    WriteSettingInt(QStringLiteral("SIZ_FMAINH"), height());
    WriteSettingInt(QStringLiteral("SIZ_FMAINL"), x());
    WriteSettingInt(QStringLiteral("SIZ_FMAINW"), width());
    // The refresher captures this window, so it has to go before the window does; a later refresh
    // would otherwise use a destroyed combo box.
    SetProfileComboRefresher({});
    // The pointers are cleared only while they still mean this window, so a main window created in
    // the meantime keeps its registration.
    if (MirtMainFloatForm == this)
        MirtMainFloatForm = nullptr;
    if (MainForm() == this)
        SetMainForm(nullptr);
}

void TMirtMainFloatForm::buildModuleMenu()
{
    pnlMenu = new QGroupBox(ScrollBox);
    pnlMenu->setObjectName(QStringLiteral("pnlMenu"));
    auto* layout = new QVBoxLayout(pnlMenu);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(1);
    for (const ModuleRow& row : kModuleMenu) {
        const QString caption = QString::fromUtf8(row.caption);
        auto* label = new TMenuLabel(caption, row.tag, row.tag == 0, pnlMenu);
        if (row.tag == 0) {
            label->setObjectName(headerName(caption));
            // The gap separates a header from the group above it; the first header has nothing
            // above and gets none.
            if (layout->count() > 0)
                layout->addSpacing(6);
        } else {
            // Tag 12 gives "lblItem12"; only tag 25 has a name of its own.
            label->setObjectName(row.tag == 25 ? QStringLiteral("lblZlecenieProdukcyjne")
                                               : QStringLiteral("lblItem%1").arg(row.tag));
            // LabelMenuClick gets the label alone and finds the launcher again through its tag in
            // this map.
            m_launcherOfTag.insert(row.tag, QString::fromLatin1(row.launcher));
            connect(label, &TMenuLabel::clicked, this, [this, label] { LabelMenuClick(label); });
        }
        layout->addWidget(label);
    }
    layout->addStretch();
    ScrollBox->setWidget(pnlMenu);
}

// Adds an entry and records it in MirtMainActions, where Action later finds it by its text. An
// empty Launcher connects nothing, and the caller attaches its own handler to the returned action.
// Renaming a caption here means renaming it in ApplyMenuRights too: an unknown caption is passed
// over there without a message, and the right would no longer affect the entry.
QAction* TMirtMainFloatForm::addItem(QMenu* Menu, const QString& Caption, const QString& Launcher, bool RuleBefore)
{
    if (RuleBefore)
        Menu->addSeparator();
    QAction* action = Menu->addAction(Caption);
    action->setObjectName(Caption);
    if (!Launcher.isEmpty())
        connect(action, &QAction::triggered, this, [this, Launcher] { launch(Launcher); });
    MirtMainActions.append(action);
    return action;
}

QMenu* TMirtMainFloatForm::addSubMenu(QMenu* Menu, const QString& Caption, bool RuleBefore)
{
    if (RuleBefore)
        Menu->addSeparator();
    QMenu* sub = Menu->addMenu(Caption);
    // SubMenu searches by object name, so the caption is stored there as well.
    sub->setObjectName(Caption);
    return sub;
}

void TMirtMainFloatForm::buildMainMenu()
{
    QMenu* system = MainMenu->addMenu(QStringLiteral("System"));
    system->setObjectName(QStringLiteral("System"));
    addItem(system, QStringLiteral("Cennik towarów i usług"), QStringLiteral("ShowEditCenyForm"));
    addItem(system, QStringLiteral("Ustawienia lokalne"), QStringLiteral("ShowEditUstawieniaLokalneForm"), true);
    addItem(system, QStringLiteral("Ustawienia administracyjne"), QStringLiteral("ShowEditUstawieniaForm"));
    QAction* password = addItem(system, QStringLiteral("Zmień hasło"), QString());
    // The user id is read at the click, not when the menu is built.
    connect(password, &QAction::triggered, this, [this] { ShowChangePassword(CurrentUserId, this, false); });
    addItem(system, QStringLiteral("Ustawienia poczty wychodzącej"), QStringLiteral("ShowEditSmtpForm"), true);
    addItem(system, QStringLiteral("Szablon wiadomości pocztowej"), QStringLiteral("ShowListSzablonPocztaForm"));
    addItem(system, QStringLiteral("Profile"), QStringLiteral("ShowListProfilFloatForm"), true);
    addItem(system, QStringLiteral("Kody kreskowe"), QStringLiteral("ShowEditKodKreskowyForm"), true);
    addItem(system, QStringLiteral("Opcje wydruku dokumentów"), QStringLiteral("ShowOpcjeWydrukuDokumentu"), true);
    addItem(system, QStringLiteral("Wersje językowe wydruków"), QStringLiteral("ShowListJezykForm"));

    QMenu* fiscal = addSubMenu(system, QStringLiteral("Drukarki fiskalne"));
    // This action is left out of m_fiscalActions, because the settings must be reachable on a
    // computer that has no fiscal printer yet. The four actions after it are collected there and
    // are enabled only while a configuration is found.
    QAction* a = addItem(fiscal, QStringLiteral("Ustawienia drukarki fiskalnej"), QString());
    connect(a, &QAction::triggered, this, &TMirtMainFloatForm::FiscalPrinterSettings);
    a = addItem(fiscal, QStringLiteral("Usuń ustawienia drukarki fiskalnej"), QString(), true);
    connect(a, &QAction::triggered, this, &TMirtMainFloatForm::DeleteFiscalPrinterSettings);
    m_fiscalActions.append(a);
    a = addItem(fiscal, QStringLiteral("Anuluj transakcję"), QString(), true);
    connect(a, &QAction::triggered, this, &TMirtMainFloatForm::CancelFiscalTransaction);
    m_fiscalActions.append(a);
    a = addItem(fiscal, QStringLiteral("Sprawdź połączenie"), QString());
    connect(a, &QAction::triggered, this, &TMirtMainFloatForm::CheckFiscalConnection);
    m_fiscalActions.append(a);
    a = addItem(fiscal, QStringLiteral("Ostatni numer paragonu"), QString());
    connect(a, &QAction::triggered, this, &TMirtMainFloatForm::LastReceiptNumber);
    m_fiscalActions.append(a);

    QMenu* dict = addSubMenu(system, QStringLiteral("Dane pomocnicze"), true);
    struct Item { const char* caption; const char* launcher; bool rule; };
    // The last value of a row puts a separator before it, which groups the entries. The captions
    // are UTF-8 and serve as lookup keys as well.
    const Item dictItems[] = {
        {"Kartoteka magazynów", "ShowListMagazynForm", false},
        {"Kartoteka kas", "ShowListKasaForm", false},
        {"Kartoteka banków", "ShowListBankForm", false},
        {"Konta bankowe", "ShowListKontoBankoweForm", false},
        {"Stawki VAT", "ShowListVATForm", true},
        {"Formy płatności", "ShowListFormaPlatnosciForm", false},
        {"Jednostki miary", "ShowListJednostkaMiaryForm", false},
        {"Rabaty", "ShowListRabatyForm", false},
        {"Waluty", "ShowListWalutaForm", false},
        {"Dodatkowa data na fakturze", "ShowListFakturaDataForm", false},
        {"Dodatkowe oznaczenie dla faktur", "ShowListFakturaOznaczenieForm", false},
        {"Symbole dokumentów", "ShowListTypDokumentuForm", true},
        {"Typy dokumentów kasowych", "ShowListTypKwituForm", false},
        {"Typy rozchodu dla wydań", "ShowListTypRozchoduForm", false},
        {"Grupy kontrahentów", "ShowListGrupaFirmForm", true},
        {"Grupy towarów", "ShowListGrupaTowarowForm", false},
        {"Rodzaje opakowań ", "ShowListOpakowanieForm", true},
        {"Typy baterii i akumulatorów", "ShowListBateriaForm", false},
        {"Rodzaje baterii i akumulatorów", "ShowListBateriaRodzajForm", false},
    };
    for (const Item& item : dictItems)
        addItem(dict, QString::fromUtf8(item.caption), QString::fromLatin1(item.launcher), item.rule);
    // Action gives null for an unknown caption, so this line relies on the row with the same
    // caption in the table above.
    Action(QStringLiteral("Typy rozchodu dla wydań"))->setToolTip(QStringLiteral("Typy rozhcodu dla dokumentów wydania"));

    QMenu* users = addSubMenu(system, QStringLiteral("Użytkownicy i uprawnienia"));
    addItem(users, QStringLiteral("Zarządzanie użytkownikami"), QStringLiteral("ShowListUzytkownikForm"));
    addItem(users, QStringLiteral("Grupy użytkowników"), QStringLiteral("ShowListGrupaUzytkownikowForm"));
    addItem(users, QStringLiteral("Uprawnienia"), QStringLiteral("ShowListPrawaForm"), true);
    addItem(users, QStringLiteral("Grupy uprawnień"), QStringLiteral("ShowListGrupaPrawForm"));
    addItem(users, QStringLiteral("Auditing"), QStringLiteral("ShowAuditingForm"), true);

    addItem(system, QStringLiteral("Wybierz aktualny magazyn"), QStringLiteral("ShowSelectAktualnyMagazynForm"), true);
    QAction* find = addItem(system, QStringLiteral("Znajdź dokument"), QStringLiteral("ShowListPozycjeFiltrForm"), true);
    find->setShortcut(QKeySequence(QStringLiteral("Ctrl+F")));
    find->setIconText(QStringLiteral("Znajdź pozycje dokumentów"));
    addItem(system, QStringLiteral("Dokumenty robocze"), QStringLiteral("ShowDokumentRoboczyForm"));
    QAction* logout = addItem(system, QStringLiteral("Wyloguj"), QString(), true);
    connect(logout, &QAction::triggered, this, &TMirtMainFloatForm::Logout);
    QAction* close = addItem(system, QStringLiteral("Zamknij"), QString(), true);
    close->setToolTip(QStringLiteral("Zamknij"));
    // Goes through close and therefore closeEvent, so this entry asks the same questions as the
    // window's close button.
    connect(close, &QAction::triggered, this, &QWidget::close);

    QMenu* tools = MainMenu->addMenu(QStringLiteral("Narzędzia"));
    tools->setObjectName(QStringLiteral("Narzędzia"));
    QMenu* archive = addSubMenu(tools, QStringLiteral("Archiwizacja"));
    addItem(archive, QStringLiteral("Archiwizuj bazę danych do pliku"), QStringLiteral("ShowEditBackupParamsForm"));
    QAction* copy = addItem(archive, QStringLiteral("Kopiuj bazę danych na komputer lokalny"), QString());
    // The window for the copy opens only after a yes. With no launcher given to addItem, this
    // handler is the only one on the action.
    connect(copy, &QAction::triggered, this, [this] {
        if (AskQuestion(QStringLiteral("Zostanie wykonana kopia bazy danych na komputer lokalny.\nCzy chcesz kontynuować?"),
                        this, true))
            launch(QStringLiteral("ShowEditCopyDBParamsForm"));
    });
    QMenu* special = addSubMenu(tools, QStringLiteral("Funkcje specjalne"), true);
    a = addItem(special, QStringLiteral("Skrypt SQL"), QString());
    connect(a, &QAction::triggered, this, &TMirtMainFloatForm::RunSqlScript);
    addItem(special, QStringLiteral("Raport SQL"), QStringLiteral("ShowRaportSQLForm"));
    a = addItem(special, QStringLiteral("Porządkowanie bazy danych"), QString(), true);
    connect(a, &QAction::triggered, this, &TMirtMainFloatForm::TidyDatabase);
    addItem(special, QStringLiteral("Dostosuj raport"), QStringLiteral("ShowReportDesigner"), true);
    addItem(special, QStringLiteral("Luki w numeracji dokumentów"), QStringLiteral("ShowDokumentLukiForm"), true);

    QMenu* help = MainMenu->addMenu(QStringLiteral("Pomoc"));
    help->setObjectName(QStringLiteral("Pomoc"));
    addItem(help, QStringLiteral("O programie"), QStringLiteral("ShowMirtAboutForm"));
    QAction* changes = addItem(help, QStringLiteral("Lista zmian"), QString());
    connect(changes, &QAction::triggered, this, [] {
        // The change list is looked for in the current working directory, which need not be the
        // program's own.
        QDesktopServices::openUrl(QUrl::fromLocalFile(QDir::current().absoluteFilePath(QStringLiteral("KelZmiany.txt"))));
    });

    chkMove = new QCheckBox(QStringLiteral("Przesuwaj okna"), MainMenu);
    chkMove->setObjectName(QStringLiteral("chkMove"));
    chkMove->setToolTip(QStringLiteral("Przesuwa jednocześnie wszystkie otwarte okna."));
    MainMenu->setCornerWidget(chkMove, Qt::TopRightCorner);
    // Saved at each change rather than at exit. When FormShow ticks the box from the same setting,
    // this merely writes the value back.
    connect(chkMove, &QCheckBox::toggled, this,
            [](bool on) { WriteSettingBool(QStringLiteral("MOVE_ALL_WINDOW"), on); });
}

void TMirtMainFloatForm::buildReportsMenu()
{
    pmRaporty = new QMenu(this);
    pmRaporty->setObjectName(QStringLiteral("pmRaporty"));
    struct Item { const char* menu; const char* caption; const char* launcher; bool rule; };
    // Rows of one menu are gathered by name, and a menu is created when its name first appears.
    // The order of first appearance is thus the order in the popup, and "Rejestry" has to come
    // before "Raporty JPK", which is placed inside it.
    const Item items[] = {
        {"Rejestry", "Raport kasowy", "OpenRejestrKasowy", false},
        {"Rejestry", "Rejestr VAT", "OpenRejestrVAT2011", false},
        {"Raporty JPK", "JPK VAT", "ShowRaportJPKVat3Form", false},
        {"Raporty JPK", "JPK Faktura", "ShowRaportJPKFaForm", true},
        {"Raporty JPK", "JPK Magazyn", "ShowRaportJPKMagForm", false},
        {"Obrót towarów i usług", "Rentowność sprzedaży", "ShowRaportObrotOkresowoForm", false},
        {"Obrót towarów i usług", "Rentowność wg kontrahentów", "ShowRaportObrotKontrahentForm", false},
        {"Obrót towarów i usług", "Raport obrotów", "ShowRaportObrotTowarForm", false},
        {"Obrót towarów i usług", "Raport zakupionych usług", "ShowRaportUslugiForm", false},
        {"Obrót towarów i usług", "Raport sprzedanych towarów dla wydań z magazynu", "ShowRaportSprzedazTowarowForm", false},
        {"Obrót towarów i usług", "Roczna sprzedaż wg grup towarów", "OpenRaportTowaryRocznie", true},
        {"Obrót towarów i usług", "Roczna sprzedaż dla kontrahentów", "OpenRaportFirmyRocznie", false},
        {"Obrót towarów i usług", "Raport ilości i wagi wydanego towaru", "ShowRaportTowarWydaniaPrzyjeciaForm", true},
        {"Obrót towarów i usług", "Raport ilości i wagi przyjętego towaru", "ShowRaportTowarPrzyjeciaForm", false},
        {"Obrót towarów i usług", "Deklaracja okresowa ilości i wagi przyjętego towaru", "ShowRaportTowarDeklaracjaKwartalnaForm", false},
        {"Obrót towarów i usług", "Deklaracja okresowa wagi i ilości przyjętych opakowań", "ShowRaportOpakowaniaForm", true},
        {"Obrót towarów i usług", "Deklaracja okresowa wagi i ilości przyjętych baterii i akumulatorów", "ShowRaportBaterieForm", false},
        {"Magazyn", "Wartościowy raport okresowy", "ShowRaportBilansMagazynForm", false},
        {"Magazyn", "Stan magazynowy na dzień", "ShowRaportMagazynyForm", false},
        {"Magazyn", "Wartość dokumentów magazynowych wg typów", "ShowRaportDokumentyMagazynoweSumaForm", false},
        {"Magazyn", "Zaleganie towarów", "ShowRaportTowaryZaleganieForm", false},
        {"Magazyn", "Rozchód wewnętrzny towarów", "ShowRaportWTForm", false},
        {"Magazyn", "Termin ważności towarów", "ShowRaportDataWaznosciForm", false},
        {"Magazyn", "Towary/opakowania wydane w dzierżawę", "OpenRaportDzierzawy", false},
        {"Finanse", "Prowizje", "ShowRaportProwizjaForm", false},
        {"Finanse", "Prowizja marża", "ShowRaportProwizjaZyskForm", false},
        {"Finanse", "Prowizje handlowców", "OpenRaportProwizje", false},
        {"Finanse", "Należności kontrahentów na dzień", "ShowRaportNaleznosciForm", true},
        {"Finanse", "Wiekowanie należności kontrahentów na dzień", "ShowRaportNaleznosciWForm", false},
        {"Finanse", "Zobowiązania wobec kontrahentów na dzień", "ShowRaportZobowiazaniaForm", true},
    };
    QMap<QString, QMenu*> menus;
    for (const Item& item : items) {
        const QString name = QString::fromUtf8(item.menu);
        // A reference into the map: for a new name the entry starts as null, and assigning the
        // created menu below stores it for the following rows.
        QMenu*& menu = menus[name];
        if (!menu) {
            // "Raporty JPK" is the one menu nested in another. The others hang on the popup
            // itself, with a separator before each except the first, when the popup is still
            // empty.
            if (name == QLatin1String("Raporty JPK"))
                menu = addSubMenu(menus.value(QStringLiteral("Rejestry")), name, true);
            else
                menu = addSubMenu(pmRaporty, name, !pmRaporty->actions().isEmpty());
        }
        addItem(menu, QString::fromUtf8(item.caption), QString::fromLatin1(item.launcher), item.rule);
    }
}

void TMirtMainFloatForm::buildProfileBar()
{
    barProfil = new QToolBar(QStringLiteral("Obsługa profili"), this);
    barProfil->setObjectName(QStringLiteral("barProfil"));
    cmbProfil = new QComboBox(barProfil);
    cmbProfil->setObjectName(QStringLiteral("cmbProfil"));
    cmbProfil->setFocusPolicy(Qt::StrongFocus);
    // Sends the combo box's events through eventFilter, which swallows the mouse wheel.
    cmbProfil->installEventFilter(this);
    barProfil->addWidget(cmbProfil);
    btnProfilEdit = barProfil->addAction(QStringLiteral("Edytuj profil"));
    btnProfilEdit->setToolTip(QStringLiteral("Edycja profilu"));
    btnProfilClear = barProfil->addAction(QStringLiteral("Wyczyść domyślny profil"));
    btnProfilClear->setToolTip(QStringLiteral("Wyczyć domyślny profil"));
    // Places the bar just before the last item of the main layout instead of at the very end.
    MainLayout()->insertWidget(MainLayout()->count() - 1, barProfil);

    // With nothing selected the data is an invalid value that converts to 0. Id 0 therefore also
    // stands for no profile, and editing and clearing are disabled for it.
    auto currentId = [this] { return cmbProfil->currentData().toInt(); };
    // activated comes only from a choice by the user. Filling the list or setting the index in
    // code does not send it, so a refresh cannot change the default profile.
    connect(cmbProfil, &QComboBox::activated, this, [this, currentId] {
        SetDefaultProfile(currentId());
        btnProfilEdit->setEnabled(currentId() != 0);
        btnProfilClear->setEnabled(currentId() != 0);
    });
    connect(btnProfilEdit, &QAction::triggered, this, [this] {
        // The chosen profile, edited modally; the launcher refreshes the combo.
        RunFormLauncher(QStringLiteral("ShowEditProfilForm"), TLaunchArgs{this, true, 1, 0, cmbProfil->currentData().toInt()});
    });
    connect(btnProfilClear, &QAction::triggered, this, [] { ClearDefaultProfile(); });
    // Registers how the combo box is refilled from the profile query, for use whenever a refresh
    // is asked for. Without the data module or its query it leaves the list as it is.
    SetProfileComboRefresher([this] {
        if (!DM || !DM->QProfil)
            return;
        // Clearing and refilling change the current index several times; listeners should not
        // react to those passing states.
        QSignalBlocker block(cmbProfil);
        cmbProfil->clear();
        try {
            DM->OpenQProfil();
            auto& q = *DM->QProfil;
            for (q.first(); !q.eof(); q.next())
                cmbProfil->addItem(q[QStringLiteral("NAZWA")].asString(), q[QStringLiteral("ID")].asInteger());
        } catch (const std::exception& e) {
            // The box stays empty until the next refresh; why is logged.
            qCWarning(lcMain, "profiles not read: %s", e.what());
            return;
        }
        // If the current profile is not among the rows, the first one is shown. An empty list has
        // no current data, so the id is 0 and both buttons are disabled.
        int index = cmbProfil->findData(CurrentProfileId);
        cmbProfil->setCurrentIndex(index < 0 ? 0 : index);
        btnProfilEdit->setEnabled(cmbProfil->currentData().toInt() != 0);
        btnProfilClear->setEnabled(cmbProfil->currentData().toInt() != 0);
    });
}

// Finds a module label by its tag, or gives null. Headers are passed over, and so are labels
// marked by removeItem, which still exist as children until their deferred deletion runs.
TMenuLabel* TMirtMainFloatForm::MenuItem(int Tag) const
{
    for (auto* label : pnlMenu->findChildren<TMenuLabel*>())
        if (!label->Header() && label->Tag() == Tag && !label->property("kelRemoved").toBool())
            return label;
    return nullptr;
}

// Compares the whole visible text, so the caption must be spelled exactly as in kModuleMenu.
TMenuLabel* TMirtMainFloatForm::MenuHeader(const QString& Caption) const
{
    for (auto* label : pnlMenu->findChildren<TMenuLabel*>())
        if (label->Header() && label->text() == Caption && !label->property("kelRemoved").toBool())
            return label;
    return nullptr;
}

// The first entry with this text wins. Reports are registered before the menu bar's entries,
// because the constructor builds them first, so a caption used in both would find the report.
QAction* TMirtMainFloatForm::Action(const QString& Caption) const
{
    // Removing a submenu takes its actions with it: those entries are null.
    for (const QPointer<QAction>& a : MirtMainActions)
        if (a && a->text() == Caption && !a->property("kelRemoved").toBool())
            return a;
    return nullptr;
}

// Searches menus at any depth, those of the menu bar as well as those of the reports popup, so a
// caption should be used for only one menu.
QMenu* TMirtMainFloatForm::SubMenu(const QString& Caption) const
{
    for (QMenu* m : findChildren<QMenu*>())
        if (m->objectName() == Caption && !m->property("kelRemoved").toBool())
            return m;
    return nullptr;
}

// Target may be null, as the lookups give null for an entry already removed; removeItem ignores
// it. That lets ApplyMenuRights run again on a menu that has been pruned before.
void TMirtMainFloatForm::removeWithoutRight(::Right Right, QObject* Target)
{
    if (!HasRight(CurrentUserId, Right, false))
        removeItem(Target);
}

void TMirtMainFloatForm::removeItem(QObject* Target)
{
    if (!Target)
        return;
    // deleteLater destroys the object only when control is back in the event loop. The mark keeps
    // the lookups from returning it until then, and hiding it takes it off the screen at once.
    Target->setProperty("kelRemoved", true);
    // A QMenu is also a QWidget, so it must be tested first. The widget branch would hide the menu
    // itself but leave its entry in the parent menu.
    if (auto* menu = qobject_cast<QMenu*>(Target)) {
        menu->menuAction()->setVisible(false);
        menu->deleteLater();
    } else if (auto* action = qobject_cast<QAction*>(Target)) {
        action->setVisible(false);
        action->deleteLater();
    } else if (auto* widget = qobject_cast<QWidget*>(Target)) {
        widget->hide();
        widget->deleteLater();
    }
}

// Hides the menu's entry when nothing but separators and invisible actions is left in it. A
// disabled action still counts as content, and a submenu counts through its own entry. The menu is
// only hidden, not marked as removed, so SubMenu still finds it.
void TMirtMainFloatForm::hideIfEmpty(QMenu* Menu)
{
    if (!Menu || Menu->property("kelRemoved").toBool())
        return;
    for (QAction* a : Menu->actions())
        if (!a->isSeparator() && a->isVisible())
            return;
    Menu->menuAction()->setVisible(false);
}

// Fits the built menus to the current user's rights. Entries passed to disable stay in the menu,
// while the others are taken out. Headers come first, then the module labels, the menu bar and the
// reports; the test for empty menus has to follow the removals, since it looks at what they left.
void TMirtMainFloatForm::ApplyMenuRights()
{
    auto setHeader = [this](const QString& caption, bool visible) {
        if (TMenuLabel* h = MenuHeader(caption))
            h->setVisible(visible);
    };
    setHeader(QStringLiteral("SPRZEDAŻ"), anyRight({Right::ViewSalesDocuments, Right::ViewSalesOrders}));
    setHeader(QStringLiteral("ZAKUPY"), anyRight({Right::ViewPurchaseDocuments, Right::ViewPurchaseOrders}));
    setHeader(QStringLiteral("FINANSE"),
              anyRight({Right::ViewCashSlips, Right::ViewTransfers, Right::ViewReceivables, Right::ViewPayables,
                        Right::ViewPayableSettlements, Right::ViewReceivableSettlements}));
    setHeader(QStringLiteral("MAGAZYN"),
              anyRight({Right::ViewGoods, Right::ViewWarehouseDocuments, Right::CreateWarehouseOrders}));

    // Rows without a right are skipped. The headers "KONTRAHENCI" and "ZESTAWIENIA" carry a right
    // themselves and go together with their single item; the other headers were handled above by
    // the rights of their groups.
    for (const ModuleRow& row : kModuleMenu) {
        if (row.right == Right::None)
            continue;
        QObject* target = row.tag == 0 ? static_cast<QObject*>(MenuHeader(QString::fromUtf8(row.caption)))
                                       : static_cast<QObject*>(MenuItem(row.tag));
        removeWithoutRight(row.right, target);
    }
    // The test for null covers entries that an earlier run has already removed.
    auto disable = [this](Right right, const QString& caption) {
        if (QAction* a = Action(caption))
            DisableActionWithoutRight(CurrentUserId, right, a);
    };
    disable(Right::WorkSettings, QStringLiteral("Ustawienia administracyjne"));
    disable(Right::WorkSettings, QStringLiteral("Opcje wydruku dokumentów"));
    disable(Right::ManageUsers, QStringLiteral("Zarządzanie użytkownikami"));
    removeWithoutRight(Right::WorkSettings, SubMenu(QStringLiteral("Funkcje specjalne")));
    removeWithoutRight(Right::ArchiveData, Action(QStringLiteral("Archiwizuj bazę danych do pliku")));
    disable(Right::ViewCustomers, QStringLiteral("Grupy kontrahentów"));
    disable(Right::ViewGoods, QStringLiteral("Grupy towarów"));

    // Tag 20 needs two things: the right in its table row, checked in the loop above, and at least
    // one of these two viewing rights. If the loop has removed it already, the lookup gives null
    // and nothing happens.
    if (!anyRight({Right::ViewSalesDocuments, Right::ViewWarehouseDocuments}))
        removeItem(MenuItem(20));

    struct Rep {
        Right right;
        const char* caption;
    };
    // The captions must match those in buildReportsMenu, and for "Dostosuj raport" the one in
    // buildMainMenu. A report not listed here has no right of its own and depends on the right for
    // tag 19, which opens the popup.
    const Rep reports[] = {
        {Right::AccountingRegisters, "Raport kasowy"},
        {Right::AccountingRegisters, "Rejestr VAT"},
        {Right::TurnoverSummaryReports, "Rentowność sprzedaży"},
        {Right::TurnoverSummaryReports, "Roczna sprzedaż wg grup towarów"},
        {Right::TurnoverSummaryReports, "Roczna sprzedaż dla kontrahentów"},
        {Right::GoodsTurnoverReport, "Raport obrotów"},
        {Right::GoodsTurnoverReport, "Raport zakupionych usług"},
        {Right::GoodsTurnoverReport, "Raport ilości i wagi wydanego towaru"},
        {Right::GoodsTurnoverReport, "Raport ilości i wagi przyjętego towaru"},
        {Right::GoodsTurnoverReport, "Deklaracja okresowa ilości i wagi przyjętego towaru"},
        {Right::CustomerTurnoverReport, "Rentowność wg kontrahentów"},
        {Right::ModifyReports, "Dostosuj raport"},
        {Right::WarehouseReports, "Stan magazynowy na dzień"},
        {Right::WarehouseReports, "Wartościowy raport okresowy"},
        {Right::WarehouseReports, "Zaleganie towarów"},
        {Right::WarehouseReports, "Rozchód wewnętrzny towarów"},
        {Right::WarehouseReports, "Wartość dokumentów magazynowych wg typów"},
        {Right::FinancialReports, "Należności kontrahentów na dzień"},
        {Right::FinancialReports, "Zobowiązania wobec kontrahentów na dzień"},
        {Right::Commissions, "Prowizje"},
        {Right::Commissions, "Prowizja marża"},
        {Right::Commissions, "Prowizje handlowców"},
    };
    // "Dostosuj raport" may sit in a submenu removed a moment ago and still be found, because that
    // deletion is pending. Removing it as well does no harm: an object deleted together with its
    // parent drops its own pending deletion.
    for (const Rep& r : reports)
        removeWithoutRight(r.right, Action(QString::fromUtf8(r.caption)));
    disable(Right::EditPriceLists, QStringLiteral("Cennik towarów i usług"));
    removeWithoutRight(Right::ManageUsers, SubMenu(QStringLiteral("Użytkownicy i uprawnienia")));
    removeWithoutRight(Right::EditAuxiliaryData, SubMenu(QStringLiteral("Dane pomocnicze")));
    removeWithoutRight(Right::ArchiveData, SubMenu(QStringLiteral("Archiwizacja")));
    removeWithoutRight(Right::ConfigureDevices, SubMenu(QStringLiteral("Drukarki fiskalne")));
    disable(Right::ConfigureDevices, QStringLiteral("Ustawienia drukarki fiskalnej"));

    // Runs after the removals above, so a menu that has just lost its last visible entry
    // disappears from its parent.
    for (const char* name : {"Rejestry", "Obrót towarów i usług", "Magazyn", "Finanse", "Narzędzia"})
        hideIfEmpty(SubMenu(QString::fromUtf8(name)));
    hideIfEmpty(SubMenu(QStringLiteral("Archiwizacja")));

    for (const char* name : {"Uprawnienia", "Grupy uprawnień"})
        if (QAction* a = Action(QString::fromUtf8(name)))
            a->setEnabled(true);
}

void TMirtMainFloatForm::UpdateFiscalPrinterActions()
{
    // The pointers turn null when the submenu "Drukarki fiskalne" has been removed for lack of a
    // right, hence the test.
    for (const QPointer<QAction>& a : m_fiscalActions)
        if (a)
            a->setEnabled(m_fiscalPrinterFound);
}

// Gives the lower edge of the lowest shown child. A child at y 2 with height 20 gives 22, and the
// next at y 23 with the same height gives 43. It relies on children stacked without overlap,
// because each top is compared with the lower edge so far. isHidden also works before the panel
// itself is on screen, where isVisible would be false for its children.
int TMirtMainFloatForm::MenuContentHeight(QWidget* Panel) const
{
    int result = 0;
    for (QObject* child : Panel->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (w && !w->isHidden() && w->y() > result)
            result = w->y() + w->height();
    }
    return result;
}

// Brings the window in line with the database and the user each time it is shown. It needs a
// working DM, which it uses without a test. The timer starts near the end, after the menus, the
// warehouse, the profiles and the printer state have been set.
void TMirtMainFloatForm::FormShow()
{
    TBaseForm::FormShow();
    barProfil->setVisible(ReadSettingBool(QStringLiteral("BAR_PROFIL"), false));
    const QString company = DM->QueryValue(QStringLiteral("SELECT NAZWA FROM PODMIOT"), TNullAs::EmptyString).toString();
    if (company.trimmed().isEmpty()) {
        ShowInfo(QStringLiteral("Proszę o uzupełnienie informacji o firmie."), this);
        // The reminder is shown to each user while the company name is blank, but only someone who
        // may change the settings is taken to the window for it.
        if (HasRight(CurrentUserId, Right::WorkSettings, false))
            launch(QStringLiteral("ShowEditUstawieniaForm"));
    }
    ApplyMenuRights();
    // Checks that the remembered warehouse still exists and is active; a missing or inactive one
    // gives 0. The active warehouse with the lowest id then takes its place, together with its
    // name. With no active warehouse at all, AktMag becomes 0 and the name empty.
    int current = DM->QueryValueParams(QStringLiteral("SELECT ID FROM MAGAZYN WHERE ID = :ID AND B_AKTYWNY"), {AktMag},
                                       TNullAs::Zero).toInt();
    if (current == 0) {
        AktMag = DM->QueryValue(QStringLiteral("SELECT ID FROM MAGAZYN WHERE B_AKTYWNY ORDER BY ID LIMIT 1"), TNullAs::Zero)
                     .toInt();
        CurrentWarehouseName = DM->QueryValueParams(QStringLiteral("SELECT NAZWA FROM MAGAZYN WHERE ID = :ID"), {AktMag},
                                                    TNullAs::EmptyString).toString();
    }
    RefreshProfileCombo();
    // Without an active audit log there is nothing to show, whatever the user's rights. The action
    // may be gone already, and removeItem accepts null.
    if (!AuditLogActive)
        removeItem(Action(QStringLiteral("Auditing")));
    if (QLabel* panel = StatusPanel(0))
        panel->setText(QStringLiteral("Użytkownik: ") + CurrentUserName);
    if (QLabel* panel = StatusPanel(1))
        panel->hide();
    // Follows ApplyMenuRights, and passes false so that a computer without a fiscal printer gets
    // no message at each start.
    ReloadFiscalPrinterConfig(false);
    tmrZO->start();
    chkMove->setChecked(ReadSettingBool(QStringLiteral("MOVE_ALL_WINDOW"), false));
}

void TMirtMainFloatForm::FormClose()
{
    TBaseForm::FormClose();
    WriteSettingBool(QStringLiteral("BAR_PROFIL"), barProfil->isVisible());
}

void TMirtMainFloatForm::launch(const QString& Launcher, int Width)
{
    TLaunchArgs args;
    args.Owner = this;
    args.Width = Width;
    // Override cursors are stacked, so each one set needs exactly one restore. That is why the
    // exception path restores too before passing the exception on; otherwise the wait cursor would
    // stay.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        RunFormLauncher(Launcher, args);
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
}

void TMirtMainFloatForm::LabelMenuClick(TMenuLabel* Sender)
{
    if (!Sender)
        return;
    if (Sender->Tag() == 19) {
        // In a window 225 wide the popup opens at x 166, 25 pixels below the top of the label.
        // mapTo takes the scroll position into account, so it follows the label on screen.
        pmRaporty->popup(mapToGlobal(QPoint(width() - 59, Sender->mapTo(this, QPoint(0, 0)).y() + 25)));
        return;
    }
    // A tag missing from the map gives an empty name, and the click does nothing.
    const QString launcher = m_launcherOfTag.value(Sender->Tag());
    if (!launcher.isEmpty())
        launch(launcher, 796);
}

void TMirtMainFloatForm::tmrZOTimer()
{
    // The questions and modal windows below run their own event loops. A running timer would fire
    // inside them and stack a second question on the first, so it rests until the end of this
    // method.
    tmrZO->stop();
    // The alarm is taken as one row and removed by its own id: the rows of
    // other workstations for the same order stay for them.
    int id = 0, order = 0, type = 0, issue = 0;
    QString source;
    {
        auto q = DM->CreateQuery(QStringLiteral("SELECT ID, X_ZO, TYP, X_WZ, HOST_SRC FROM ZO_ALARM "
                                                "WHERE UPPER(HOST) = UPPER(:H) AND X_ZO > 0 ORDER BY ID LIMIT 1"));
        // Only alarms addressed to this computer are taken, compared without regard to case. One
        // tick handles one alarm, the oldest by id; further ones wait for the next ticks, five
        // seconds after this one is finished.
        q->setParam(QStringLiteral("H"), GetLocalComputerName());
        try {
            q->open();
        } catch (const std::exception& e) {
            ShowError(QString::fromUtf8(e.what()), this);
        }
        // After a failed open the query is closed and id stays 0. The alarm part is then skipped,
        // and the timer tries again.
        if (q->isOpen() && !q->isEmpty()) {
            id = q->field(0).asInteger();
            order = q->field(1).asInteger();
            type = q->field(2).asInteger();
            issue = q->field(3).asInteger();
            source = q->field(4).asString();
        }
    }
    if (id > 0) {
        const QString customer =
            DM->QueryValueParams(QStringLiteral("SELECT NAZWAZWYCZAJOWA FROM FIRMA WHERE ID = (SELECT X_FIRMA FROM ZO WHERE ID = :Z)"),
                                 {order}, TNullAs::EmptyString).toString();
        // Deleted before the question is asked, so an answer that takes long, or a document that
        // fails to open, does not bring the same alarm back. A row of a type not handled below is
        // removed here as well.
        DM->ExecSQLParamsOn(QStringLiteral("DELETE FROM ZO_ALARM WHERE ID = :ID"), {id}, *DM->MirtConnection);
        // Opens a document modally on a connection obtained for it. If that connection cannot be
        // made, the error is shown and no window opens, but the alarm is already used up.
        auto openDocument = [this](int windowType, int documentId, const QVariantList& params) {
            TOpenDocumentRequest request;
            request.Owner = this;
            request.WindowType = windowType;
            request.DocumentId = documentId;
            request.Modal = true;
            request.Params = params;
            try {
                request.Connection = OpenTransactionConnection(nullptr, true);
            } catch (const std::exception& e) {
                ShowError(QString::fromUtf8(e.what()), this);
                return;
            }
            OpenDocumentWindow(request);
        };
        // Type 20 opens the order itself and hands over the source computer read from the alarm,
        // while type 11 opens the issue named in X_WZ. A no leads to the matching list window in
        // both cases.
        if (type == 20) {
            if (AskQuestion(QStringLiteral("Nadchodzące zamówienie wewnętrzne dla:\n\n%1\n\nCzy chcesz otworzyć i zrealizować?")
                                .arg(customer),
                            this, true, QStringLiteral("ZAMÓWIENIE WEWNĘTRZNE"), 400, 200, false, false,
                            QStringLiteral("Zapamiętaj odpowiedź"), QString(), false, true, true))
                openDocument(20, order, {source});
            else
                launch(QStringLiteral("ShowListZamowieniaFloatForm"), 750);
        } else if (type == 11) {
            // The question comes before the test of issue, so the user is told about the order
            // even when issue is 0; a yes then ends at the list as well.
            if (AskQuestion(QStringLiteral("Realizacja zamówienia %1 dla:\n\n%2\n\nCzy chcesz otworzyć dokument wydania?")
                                .arg(QStringLiteral("nr %1").arg(order), customer),
                            this, true, QStringLiteral("REALIZACJA ZAMÓWIENIA"), 400, 200, false, false,
                            QStringLiteral("Zapamiętaj odpowiedź"), QString(), false, true, false) &&
                issue > 0)
                openDocument(11, issue, {});
            else
                // Also when the run saved no issue (all had been issued
                // before, or every issue was abandoned): the issues list
                // rather than an empty new issue.
                launch(QStringLiteral("ShowListWydaniaZewnetrzneFloatForm"), 750);
        }
    }
    // If the window was closed while a question was open, restarting would undo the stop made in
    // closeEvent.
    if (!m_closing)
        tmrZO->start();
}

QString BackupOfferAtExitQuestion()
{
    // The menu item sits under "Narzędzia", which a narrow main window
    // folds behind its "››": the question says where to find it later.
    return QStringLiteral("Czy chcesz wykonać archiwizację bazy danych?\r\n\r\n"
                          "Archiwizację można wykonać także w dowolnej chwili: "
                          "Narzędzia → Archiwizacja → Archiwizuj bazę danych do pliku.");
}

bool TMirtMainFloatForm::FormCloseQuery()
{
    // A no here keeps the program open; the answer about the archive below does not influence
    // that.
    if (!AskQuestion(QStringLiteral("Czy na pewno zamknąć program i wszystkie otwarte okna?"), this, true))
        return false;
    // Users without the archive right are not asked at all, because the right is tested first. The
    // archive window is opened from here, while the main window still exists to own it, and only
    // then is the close allowed.
    if (HasRight(CurrentUserId, Right::ArchiveData, false)
        && AskQuestion(BackupOfferAtExitQuestion(), this, true, QStringLiteral("Kel"), 350, 190, false, true,
                       QStringLiteral("Nie proponuj archiwizacji przy wyjściu"), QStringLiteral("WARCH"), false))
        launch(QStringLiteral("ShowEditBackupParamsForm"));
    return true;
}

void TMirtMainFloatForm::closeEvent(QCloseEvent* event)
{
    // Once accepted, a further close event passes without asking the user a second time.
    if (!m_closeAccepted && !FormCloseQuery()) {
        event->ignore();
        return;
    }
    m_closeAccepted = true;
    // Has to be set before the base handler runs, because reject lets a call through only with
    // this flag set.
    m_closing = true;
    tmrZO->stop();
    TBaseForm::closeEvent(event);
}

void TMirtMainFloatForm::reject()
{
    // Esc does not end the program; the window goes only through close().
    if (m_closing)
        TBaseForm::reject();
}

bool TMirtMainFloatForm::event(QEvent* event)
{
    // A modal window over the main window: no label stays hot under it.
    if (event->type() == QEvent::WindowBlocked)
        for (TMenuLabel* l : findChildren<TMenuLabel*>())
            l->setHot(false);
    return TBaseForm::event(event);
}

bool TMirtMainFloatForm::eventFilter(QObject* watched, QEvent* event)
{
    // The wheel never changes the profile.
    if (watched == cmbProfil && event->type() == QEvent::Wheel)
        return true;
    return TBaseForm::eventFilter(watched, event);
}

void TMirtMainFloatForm::Logout()
{
    // close gives false when the user declines, and then no second program is started. After it,
    // this method touches no member of the window any more.
    if (!close())
        return;
    ProgramStarter()(QCoreApplication::applicationFilePath(), {});
}

void TMirtMainFloatForm::moveEvent(QMoveEvent* event)
{
    TBaseForm::moveEvent(event);
    // The checkbox does not exist during the first part of construction, so it is tested for null.
    // A move to exactly (0, 0) is not passed on to the other windows.
    if (!chkMove || !chkMove->isChecked() || event->pos() == QPoint(0, 0))
        return;
    // A move from (100, 50) to (130, 40) gives (30, -10), which is then added to the position of
    // each other window.
    const QPoint delta = event->pos() - event->oldPos();
    if (delta.isNull())
        return;
    // This window is left out because it has already moved, and moving it again would call this
    // handler once more. Menus, popups and tooltips are top-level widgets for Qt too, but they are
    // not windows the user has arranged.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible() && !qobject_cast<QMenu*>(w) && w->isWindow()
            && w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip)
            w->move(w->pos() + delta);
}

QString TMirtMainFloatForm::ExecSqlLibraryPath()
{
    // Built from the directory of the executable, so the result does not change with the current
    // working directory.
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("libKelExecSQL.so"));
}

void TMirtMainFloatForm::RunSqlScript()
{
    const QString path = ExecSqlLibraryPath();
    if (!QFile::exists(path)) {
        ShowInfo(QStringLiteral("Nie można odnaleźć biblioteki libKelExecSQL.so."), this);
        return;
    }
    // Declared outside the try block so that the single delete below serves success and failure
    // alike; deleting null does nothing when opening the connection failed.
    kel::db::Connection* connection = nullptr;
    QLibrary library(path);
    try {
        connection = OpenTransactionConnection(nullptr, false);
        if (!library.load())
            throw std::runtime_error(library.errorString().toStdString());
        using TKelRunSQL = void (*)(kel::db::Connection*);
        // Nothing checks the signature at run time. The library must export KelRunSQL under
        // exactly this name and take a single connection pointer, or the call has undefined
        // behaviour.
        auto run = reinterpret_cast<TKelRunSQL>(library.resolve("KelRunSQL"));
        if (!run)
            throw std::runtime_error("Bład - procedura KelRunSQL nie istnieje w bibliotece libKelExecSQL.so!");
        run(connection);
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()), this);
    }
    // The connection remains owned here and is only lent to the library. It is deleted while the
    // library is still loaded, and the library is unloaded afterwards.
    delete connection;
    if (library.isLoaded())
        library.unload();
}

void TMirtMainFloatForm::TidyDatabase()
{
    if (!AskQuestion(QStringLiteral("Czy rozpocząć porządkowanie bazy danych?\nTa operacja może zająć dłuższy czas."), this,
                     true))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QWidget* progress = ShowProgressMessage(this, QStringLiteral("Kel"));
    SetProgressMessageText(progress, QStringLiteral("Porządkowanie bazy danych.\nProszę czekać..."));
    // The statements below block this thread, so the progress window needs this chance to paint
    // itself first.
    QCoreApplication::processEvents();
    // PostgreSQL reindexes only the database it is connected to, so the name comes from the
    // connection itself. It goes in as an identifier, not as a text value. A failed REINDEX skips
    // the VACUUM, which PostgreSQL refuses inside a transaction block.
    const QString db = DM->MirtConnection->settings().database;
    // Each step shows its own error; only a tidy that ran whole says so.
    const bool done = DM->ExecSQLFmtOn(QStringLiteral("REINDEX DATABASE %s"),
                                       {SqlIdentifier{db}}, *DM->MirtConnection)
        && DM->ExecSQLFmtOn(QStringLiteral("VACUUM ANALYZE"), {}, *DM->MirtConnection);
    // The progress window and the wait cursor go before the result is shown, so the message does
    // not appear beneath them.
    delete progress;
    QApplication::restoreOverrideCursor();
    if (done)
        ShowInfo(QStringLiteral("Porządkowanie bazy danych zakończone."), this);
    else
        ShowError(QStringLiteral("Porządkowanie bazy danych nie zostało zakończone."), this);
}

// Reads the fiscal printer settings anew and enables the dependent actions to match. A database
// error is shown and counts as no printer; other exceptions pass to the caller. Notify is handed
// to LoadDFConfig, and the result tells the printer commands below whether they may go on.
bool TMirtMainFloatForm::ReloadFiscalPrinterConfig(bool Notify)
{
    try {
        m_fiscalPrinterFound = LoadDFConfig(Notify, this);
    } catch (const kel::db::DbError& e) {
        m_fiscalPrinterFound = false;
        ShowError(e.message(), this);
    }
    UpdateFiscalPrinterActions();
    return m_fiscalPrinterFound;
}

void TMirtMainFloatForm::FiscalPrinterSettings()
{
    const int id = DM->QueryValueParams(QStringLiteral("SELECT ID FROM DF WHERE HOST = :H ORDER BY ID LIMIT 1"),
                                        {GetLocalComputerName()}, TNullAs::Zero).toInt();
    // With settings present the window opens directly. The question comes only when this computer
    // has no row in DF, where id is 0.
    if (id == 0
        && !AskQuestion(QStringLiteral("Ten komputer nie ma jeszcze skonfigurowanej drukarki fiskalnej.\nCzy chcesz "
                                       "skonfigurować teraz parametry pracy drukarki fiskalnej?"),
                        this, false))
        return;
    // The launcher does not say whether the window ended with OK; after a
    // Cancel on a computer without settings the missing-printer message
    // would be out of place, and after OK there is always a row to find.
    if (RunFormLauncher(QStringLiteral("ShowEditDrukarkaFiskalnaForm"), TLaunchArgs{this, true, 1, 0}))
        ReloadFiscalPrinterConfig(false);
}

void TMirtMainFloatForm::DeleteFiscalPrinterSettings()
{
    if (DM->ExecSQLParamsOn(QStringLiteral("DELETE FROM DF WHERE HOST = :H"), {GetLocalComputerName()}, *DM->MirtConnection)) {
        ShowInfo(QStringLiteral("Ustawiania drukarki fiskalnej zostały usunięte."), this);
        // Reading the settings again finds the row gone and disables the actions that need a
        // printer. After a failed delete nothing is reloaded.
        ReloadFiscalPrinterConfig(false);
    }
}

void TMirtMainFloatForm::CancelFiscalTransaction()
{
    // Settings are read again before each printer command, so a change made in the meantime
    // counts. True asks for the messages, since the user has just requested something that cannot
    // work without a printer.
    if (!ReloadFiscalPrinterConfig(true))
        return;
    // The connection is tested before the question, so the user is not asked to confirm a
    // cancellation that could not reach the printer.
    if (!FiscalPrinterDriver().CheckConnection(DFConfig, DFTexts)) {
        ShowInfo(kNoPrinterAnswer, this);
        return;
    }
    if (AskQuestion(QStringLiteral("Anulować nieprawidłową transakcję w drukarce fiskalnej?"), this, true))
        FiscalPrinterDriver().CancelPF(DFConfig, DFTexts);
}

void TMirtMainFloatForm::CheckFiscalConnection()
{
    if (!ReloadFiscalPrinterConfig(true))
        return;
    ShowInfo(FiscalPrinterDriver().CheckConnection(DFConfig, DFTexts) ? QStringLiteral("Komunikacja z drukarką OK")
                                                                      : kNoPrinterAnswer,
             this);
}

void TMirtMainFloatForm::LastReceiptNumber()
{
    if (!ReloadFiscalPrinterConfig(true))
        return;
    // The number is requested only after the connection test has passed; otherwise the same box
    // shows the message about the missing connection.
    ShowInfo(FiscalPrinterDriver().CheckConnection(DFConfig, DFTexts) ? FiscalPrinterDriver().NrParagonu(DFConfig, DFTexts)
                                                                      : kNoPrinterAnswer,
             this);
}
