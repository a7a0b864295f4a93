/*
 * Builds the tabbed options window and moves values between its controls and the local settings.
 * The constructor registers check boxes in Flags and edits in Texts under their setting names, and
 * those names are the whole link to storage: FormShow fills both maps from LoadLocalSettings, and
 * btnOKClick gathers them again for SaveLocalSettings. The proxy password stays outside the maps
 * and travels only from the window to the store. Resetting the list layouts acts at once and does
 * not wait for OK.
 */
#include "masterdata/settings/EditUstawieniaLokalne.h"

#include "core/Login.h"
#include "core/VornAdminCode.h"
#include "masterdata/settings/LocalSettings.h"
#include "ui/MirtDialog.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

// Creates the pages in a fixed order, which btnOKClick relies on when it jumps to a tab by index.
// No stored value is read here; the controls stay blank until FormShow.
TEditUstawieniaLokalneForm::TEditUstawieniaLokalneForm(QWidget* Owner)
    : TBaseModalForm(Owner)
{
    setObjectName(QStringLiteral("TEditUstawieniaLokalneForm"));
    setWindowTitle(QStringLiteral("Opcje"));
    auto* outer = new QVBoxLayout(ClientArea());
    outer->setContentsMargins(6, 6, 6, 6);
    pcMain = new QTabWidget(ClientArea());
    pcMain->setObjectName(QStringLiteral("pcMain"));
    outer->addWidget(pcMain);
    // Wide enough for every tab caption without scroll arrows.
    pcMain->setMinimumWidth(600);

    // Page "Ustawienia lokalne".
    auto* local = new QWidget(pcMain);
    auto* lv = new QVBoxLayout(local);
    auto* top = new QHBoxLayout;
    auto* view = new QGroupBox(QStringLiteral(" Opcje widoku "), local);
    auto* vv = new QVBoxLayout(view);
    vv->addWidget(flag(view, "DOCZZ", QStringLiteral("Przycisk \"Zapisz i zamknij\" na dokumencie")));
    vv->addWidget(flag(view, "OFFICE11", QStringLiteral("Wygląd pasków: Office 11")));
    vv->addWidget(flag(view, "FVIEW", QStringLiteral("Interfejs niezależnych okien")));
    top->addWidget(view);
    auto* print = new QGroupBox(QStringLiteral(" Opcje wydruku "), local);
    auto* pv = new QVBoxLayout(print);
    pv->addWidget(flag(print, "DIGLA", QStringLiteral("Druk tekstowy na drukarce igłowej")));
    pv->addStretch();
    top->addWidget(print);
    lv->addLayout(top);
    auto* goods = new QGroupBox(QStringLiteral(" Opcje wyboru towarów"), local);
    auto* gv = new QVBoxLayout(goods);
    gv->addWidget(new QLabel(QStringLiteral("Pokaż towary, których nie ma na magazynie dla:"), goods));
    auto* gg = new QGridLayout;
    // Names are plain ASCII setting keys and are read as Latin-1, while the captions hold Polish
    // letters and must go through fromUtf8. A new entry also needs a row in the LocalSettings
    // table, otherwise its box loads unchecked and its state is not saved.
    const struct {
        const char* name;
        const char* caption;
    } zero[] = {{"FS_ZEROWE", "Faktury sprzedaży"},       {"FS_PROFORMA_ZEROWE", "Faktury proforma"},
                {"FS_ZALICZKOWA_ZEROWE", "Faktury zaliczkowe"}, {"ZMO_ZEROWE", "Zamówienia sprzedaży"},
                {"OS_ZEROWE", "Oferty sprzedaży"},        {"FZ_ZEROWE", "Faktury zakupu"},
                {"ZMW_ZEROWE", "Zamówienia zakupu"},      {"PZ_ZEROWE", "Przyjecia towaru"},
                {"MM_ZEROWE", "Przesunięcia towaru"},     {"WZ_ZEROWE", "Wydania towaru"},
                {"TOWARY_ZEROWE", "Kartoteki towaru"}};
    // The grid fills downwards, six boxes to a column: n = 5 lands in row 5 of column 0, n = 6 in
    // row 0 of column 1. The eleven entries therefore make one column of six and one of five.
    int n = 0;
    for (const auto& z : zero) {
        gg->addWidget(flag(goods, z.name, QString::fromUtf8(z.caption)), n % 6, n / 6);
        ++n;
    }
    gv->addLayout(gg);
    gv->addWidget(flag(goods, "ZEROWE", QStringLiteral("Zapisuj aktualne ustawienie.")));
    lv->addWidget(goods);
    auto* search = new QGroupBox(QStringLiteral("Opcje wyszukiwania towarów"), local);
    auto* sv = new QVBoxLayout(search);
    sv->addWidget(flag(search, "FILTER_WORDS", QStringLiteral("Znajdź towary, które zawierają wszystkie wpisane frazy.")));
    lv->addWidget(search);
    auto* pdf = new QGroupBox(QStringLiteral("Opcje PDF"), local);
    auto* dv = new QVBoxLayout(pdf);
    dv->addWidget(flag(pdf, "PDF_OSADZ_CZCIONKI", QStringLiteral("Osadź czcionki w pliku PDF")));
    lv->addWidget(pdf);
    btnResetujUklady = new QPushButton(QStringLiteral("Resetuj zapamiętane układy list"), local);
    btnResetujUklady->setObjectName(QStringLiteral("btnResetujUklady"));
    // The width follows the caption in the current font, plus 24 pixels for the button's margins,
    // so a larger font does not cut the text.
    btnResetujUklady->setMinimumWidth(btnResetujUklady->fontMetrics().horizontalAdvance(btnResetujUklady->text()) + 24);
    connect(btnResetujUklady, &QPushButton::clicked, this, &TEditUstawieniaLokalneForm::ResetLayouts);
    auto* rl = new QHBoxLayout;
    rl->addWidget(btnResetujUklady);
    rl->addStretch();
    lv->addLayout(rl);
    lv->addStretch();
    pcMain->addTab(local, QStringLiteral("Ustawienia lokalne"));

    // Page "Potwierdzenia operacji".
    auto* answers = new QWidget(pcMain);
    auto* av = new QVBoxLayout(answers);
    auto* ag = new QGroupBox(QStringLiteral(" Zapamiętaj następujące odpowiedzi na żądanie potwierdzenia "), answers);
    auto* agv = new QVBoxLayout(ag);
    agv->addWidget(flag(ag, "ROKPG", QStringLiteral("Zawsze rozliczaj płatność gotówką dokumentem KP bez pytania")));
    agv->addWidget(flag(ag, "WYPZA", QStringLiteral("Zawsze wystawiaj bez pytania mimo spóźnionych należności")));
    agv->addWidget(
        flag(ag, "WZDFS", QStringLiteral("Zawsze wystawiaj WZ do faktury bez pytania gdy towar jest na magazynie")));
    agv->addWidget(flag(ag, "NEWND", QStringLiteral("Nigdy nie otwieraj nowego okna jeśli jest już otwarte")));
    agv->addWidget(
        flag(ag, "FSRGENERUJWZ", QStringLiteral("Zawsze zatwierdzaj zamiany magazynowe przy zmianie pozycji faktury")));
    agv->addWidget(flag(ag, "WARCH",
                        QStringLiteral("Nie proponuj wykonania archiwizacji bazy danych  przy zakończniu pracy z programem")));
    av->addWidget(ag);
    av->addStretch();
    pcMain->addTab(answers, QStringLiteral("Potwierdzenia operacji"));

    // Page "Dokumenty robocze".
    auto* work = new QWidget(pcMain);
    auto* wv = new QVBoxLayout(work);
    auto* wg = new QGroupBox(QStringLiteral(" Lokalizacja dokumentów roboczych"), work);
    auto* wgv = new QVBoxLayout(wg);
    // folderBox returns the edit, but the layout needs the row that holds both the edit and its
    // button, hence parentWidget.
    wgv->addWidget(folderBox(wg, "DOKUMENT_ROBOCZY_KATALOG")->parentWidget());
    wv->addWidget(wg);
    wv->addStretch();
    pcMain->addTab(work, QStringLiteral("Dokumenty robocze"));

    // Page "Połączenie".
    auto* net = new QWidget(pcMain);
    auto* nv = new QVBoxLayout(net);
    auto* proxy = new QGroupBox(QStringLiteral("Serwer proxy"), net);
    auto* pf = new QFormLayout(proxy);
    // The box is an ordinary entry in Flags; the local pointer is kept for the tooltip and for the
    // toggled connection below.
    QCheckBox* useProxy = flag(proxy, "SERWER_PROXY", QStringLiteral("Użyj serwera proxy dla sieci LAN"));
    useProxy->setToolTip(QStringLiteral("Przy pobieraniu kursów walut z internetu korzystaj z serwera proxy"));
    pf->addRow(useProxy);
    const struct {
        const char* name;
        const char* caption;
    } proxyFields[] = {{"SERWER_PROXY_ADRES", "Adres:"}, {"SERWER_PROXY_PORT", "Port:"}, {"SERWER_PROXY_LOGIN", "Login:"}};
    for (const auto& p : proxyFields) {
        auto* e = new QLineEdit(proxy);
        e->setObjectName(QStringLiteral("edt") + QString::fromLatin1(p.name));
        Texts[QString::fromLatin1(p.name)] = e;
        pf->addRow(QString::fromUtf8(p.caption), e);
    }
    // Deliberately not added to Texts: the loops in FormShow and btnOKClick would otherwise load
    // and save the password like plain text.
    edtProxyHaslo = new QLineEdit(proxy);
    edtProxyHaslo->setObjectName(QStringLiteral("edtSERWER_PROXY_HASLO"));
    edtProxyHaslo->setEchoMode(QLineEdit::Password);
    // The same limit of 30 characters is named in the error message of btnOKClick; change both
    // together.
    edtProxyHaslo->setMaxLength(30);
    pf->addRow(QStringLiteral("Hasło:"), edtProxyHaslo);
    // Connected after the three edits are registered in Texts, because proxyChanged looks them up
    // by name as soon as the box changes.
    connect(useProxy, &QCheckBox::toggled, this, &TEditUstawieniaLokalneForm::proxyChanged);
    nv->addWidget(proxy);
    nv->addStretch();
    pcMain->addTab(net, QStringLiteral("Połączenie"));

    // Page "Kolektor danych".
    auto* collector = new QWidget(pcMain);
    auto* cv = new QVBoxLayout(collector);
    cv->addWidget(flag(collector, "ELZABKOL", QStringLiteral("Obsługa terminala z zainstalowanym proramem Elzab Kolektor CE")));
    cv->addWidget(new QLabel(QStringLiteral("Katalog wymiany plików dla programu Elzab Kolektor CE:"), collector));
    cv->addWidget(folderBox(collector, "ELZABKAT")->parentWidget());
    cv->addStretch();
    pcMain->addTab(collector, QStringLiteral("Kolektor danych"));
}

// Makes a check box and registers it under Name, which from then on is loaded and saved with the
// others. The caller still has to put it into a layout. Name must be unique, since a second box
// with the same name would replace the first in the map and the first would no longer be loaded or
// saved.
QCheckBox* TEditUstawieniaLokalneForm::flag(QWidget* Parent, const char* Name, const QString& Caption)
{
    auto* c = new QCheckBox(Caption, Parent);
    c->setObjectName(QStringLiteral("chk") + QString::fromLatin1(Name));
    Flags[QString::fromLatin1(Name)] = c;
    return c;
}

// Makes an edit with a browse button in a row widget of its own and registers the edit in Texts.
// The path can also be typed by hand, and btnOKClick passes it on without checking that the folder
// exists.
QLineEdit* TEditUstawieniaLokalneForm::folderBox(QWidget* Parent, const char* Name)
{
    auto* row = new QWidget(Parent);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    auto* e = new QLineEdit(row);
    e->setObjectName(QStringLiteral("edt") + QString::fromLatin1(Name));
    auto* b = new QToolButton(row);
    b->setText(QStringLiteral("..."));
    h->addWidget(e, 1);
    h->addWidget(b);
    connect(b, &QToolButton::clicked, this, [this, e] {
        // Browsing starts in the folder already entered if it exists, otherwise in the home
        // folder.
        const QString start = QDir(e->text()).exists() ? e->text() : QDir::homePath();
        // Cancelling the dialog gives an empty string, and the old path then stays. A chosen path
        // is shown with the platform's separators: on Windows D:/Robocze becomes D:\Robocze.
        const QString chosen = QFileDialog::getExistingDirectory(this, QString(), start);
        if (!chosen.isEmpty())
            e->setText(QDir::toNativeSeparators(chosen));
    });
    Texts[QString::fromLatin1(Name)] = e;
    return e;
}

// Enables the proxy edits and the password box only while the proxy is switched on. Disabled edits
// keep their text, so address, port and login are still saved and come back when the proxy is
// turned on again.
void TEditUstawieniaLokalneForm::proxyChanged()
{
    // The [] operator of the map would insert a null pointer for an unknown name and the call
    // would crash, so the names here must match those registered in the constructor.
    const bool on = Flags[QStringLiteral("SERWER_PROXY")]->isChecked();
    for (const char* name : {"SERWER_PROXY_ADRES", "SERWER_PROXY_PORT", "SERWER_PROXY_LOGIN"})
        Texts[QString::fromLatin1(name)]->setEnabled(on);
    edtProxyHaslo->setEnabled(on);
}

void TEditUstawieniaLokalneForm::FormShow()
{
    TBaseModalForm::FormShow();
    // The map holds a value for each name in the settings table, with defaults already filled in,
    // so no default has to be known here.
    const QVariantMap values = kel::settings::LoadLocalSettings();
    for (auto& [name, box] : Flags)
        box->setChecked(values.value(name).toBool());
    for (auto& [name, edit] : Texts)
        edit->setText(values.value(name).toString());
    // The stored password never reaches the window.
    edtProxyHaslo->clear();
    // Needed although the box is connected to this method: toggled is emitted only on a change, so
    // a stored "off" loaded into an unchecked box would leave the edits enabled.
    proxyChanged();
    pcMain->setCurrentIndex(0);
}

// Collects all flags and texts and saves them in one call. An empty password box means that the
// stored password is kept, so the window offers no way to erase it.
void TEditUstawieniaLokalneForm::btnOKClick()
{
    QVariantMap values;
    for (auto& [name, box] : Flags)
        values[name] = box->isChecked();
    for (auto& [name, edit] : Texts)
        values[name] = edit->text();
    // A false result comes from the check of the typed password, before the first write, so the
    // settings are still as they were and the user can correct the password and press OK again.
    if (!kel::settings::SaveLocalSettings(values, edtProxyHaslo->text())) {
        ShowError(QStringLiteral("Hasło może mieć najwyżej 30 znaków z polskiego zestawu znaków."), this,
                  QStringLiteral("Kel"), 400, 180);
        // Index 3 is the page "Połączenie", counted from 0 in the order of the addTab calls.
        // Adding or moving a page before it means changing this number.
        pcMain->setCurrentIndex(3);
        edtProxyHaslo->setFocus();
        // Without mrNone the window would close and the corrected password could not be entered.
        SetModalResult(mrNone);
        return;
    }
    // Readers of the work-document folder read its setting at each use; the
    // dot-matrix flag is a copy and is read again now.
    MirtValues.DIGLA = values.value(QStringLiteral("DIGLA")).toBool();
}

// Asks first, then deletes the stored layouts immediately; leaving the window with Cancel
// afterwards does not bring them back. The confirmation appears only when ResetStoredLayouts
// reports that none of the keys is left.
void TEditUstawieniaLokalneForm::ResetLayouts()
{
    if (!AskQuestion(QStringLiteral("Czy na pewno powrócić do oryginalnego układu list?\r\nZostaną zresetowane "
                                    "ustawienia takie jak szerokości kolumn,\r\nsortowanie, grupowanie kolumn itp."),
                     this, true, QStringLiteral("Kel"), 400, 180))
        return;
    if (kel::settings::ResetStoredLayouts())
        ShowInfo(QStringLiteral("Widok list został zresetowany"), this, QStringLiteral("Kel"), 400, 180);
}
