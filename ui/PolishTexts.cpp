/*
 * Supplies Polish wording for Qt's own dialogs and widgets through two translators that share the
 * running application. A constant list of texts is turned, at first use, into one hash that
 * translate() then reads for each lookup. InstallPolishTexts() is the entry point: it first tries
 * Qt's own catalogue and then puts the built-in list on top. Both install functions keep a static
 * pointer, so repeated calls add nothing, and both do nothing until an application object exists.
 */
#include "ui/PolishTexts.h"

#include <QCoreApplication>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>

namespace {
// One row of the list. The pointers refer to string literals, so rows own nothing and stay valid
// for the whole run.
struct Entry {
    const char* context;
    // Must match the text in Qt's source to the character, including "&", dots and line breaks,
    // because the lookup is an exact hash match; a row that differs is simply not found.
    const char* source;
    // The "&" marks the shortcut letter and may sit on another letter than in the source, as in
    // "Cu&t" and "Wy&tnij". Placeholders such as %1 have to be kept, since Qt fills them in after
    // the translation.
    const char* polish;
};

// Contexts as Qt names them; "*" matches any context.
const Entry kTexts[] = {
    {"QPlatformTheme", "OK", "OK"},
    {"QPlatformTheme", "Save", "Zapisz"},
    {"QPlatformTheme", "Save All", "Zapisz wszystko"},
    {"QPlatformTheme", "Open", "Otwórz"},
    {"QPlatformTheme", "&Yes", "&Tak"},
    {"QPlatformTheme", "Yes to &All", "T&ak na wszystko"},
    {"QPlatformTheme", "&No", "&Nie"},
    {"QPlatformTheme", "N&o to All", "N&ie na wszystko"},
    {"QPlatformTheme", "Abort", "Przerwij"},
    {"QPlatformTheme", "Retry", "Ponów"},
    {"QPlatformTheme", "Ignore", "Ignoruj"},
    {"QPlatformTheme", "Close", "Zamknij"},
    {"QPlatformTheme", "Cancel", "Anuluj"},
    {"QPlatformTheme", "Discard", "Odrzuć"},
    {"QPlatformTheme", "Help", "Pomoc"},
    {"QPlatformTheme", "Apply", "Zastosuj"},
    {"QPlatformTheme", "Reset", "Przywróć"},
    {"QPlatformTheme", "Restore Defaults", "Przywróć domyślne"},
    {"QLineEdit", "&Undo", "&Cofnij"},
    {"QLineEdit", "&Redo", "&Ponów"},
    {"QLineEdit", "Cu&t", "Wy&tnij"},
    {"QLineEdit", "&Copy", "&Kopiuj"},
    {"QLineEdit", "&Paste", "&Wklej"},
    {"QLineEdit", "Delete", "Usuń"},
    {"QLineEdit", "Select All", "Zaznacz wszystko"},
    {"QWidgetTextControl", "&Undo", "&Cofnij"},
    {"QWidgetTextControl", "&Redo", "&Ponów"},
    {"QWidgetTextControl", "Cu&t", "Wy&tnij"},
    {"QWidgetTextControl", "&Copy", "&Kopiuj"},
    {"QWidgetTextControl", "Copy &Link Location", "Kopiuj &adres odnośnika"},
    {"QWidgetTextControl", "&Paste", "&Wklej"},
    {"QWidgetTextControl", "Delete", "Usuń"},
    {"QWidgetTextControl", "Select All", "Zaznacz wszystko"},
    {"QAbstractSpinBox", "&Select All", "&Zaznacz wszystko"},
    {"QAbstractSpinBox", "&Step up", "Zwię&ksz"},
    {"QAbstractSpinBox", "Step &down", "Zm&niejsz"},
    {"QMessageBox", "Show Details...", "Pokaż szczegóły..."},
    {"QMessageBox", "Hide Details...", "Ukryj szczegóły..."},
    {"QMessageBox", "About Qt", "O Qt"},
    {"QFileDialog", "Look in:", "Szukaj w:"},
    {"QFileDialog", "File &name:", "&Nazwa pliku:"},
    {"QFileDialog", "Files of type:", "Pliki typu:"},
    {"QFileDialog", "&Open", "&Otwórz"},
    {"QFileDialog", "&Save", "&Zapisz"},
    {"QFileDialog", "&Choose", "&Wybierz"},
    {"QFileDialog", "Save As", "Zapisz jako"},
    {"QFileDialog", "Back", "Wstecz"},
    {"QFileDialog", "Forward", "Dalej"},
    {"QFileDialog", "Parent Directory", "Folder nadrzędny"},
    {"QFileDialog", "Create New Folder", "Utwórz nowy folder"},
    {"QFileDialog", "New Folder", "Nowy folder"},
    {"QFileDialog", "List View", "Lista"},
    {"QFileDialog", "Detail View", "Szczegóły"},
    {"QFileDialog", "All Files (*)", "Wszystkie pliki (*)"},
    {"QFileDialog", "&Delete", "&Usuń"},
    {"QFileDialog", "&Rename", "&Zmień nazwę"},
    {"QFileDialog", "Show &hidden files", "Pokaż &ukryte pliki"},
    {"QFileDialog", "Are you sure you want to delete '%1'?", "Czy na pewno usunąć „%1”?"},
    {"QFileDialog", "%1 already exists.\nDo you want to replace it?", "%1 już istnieje.\nCzy chcesz go zastąpić?"},
    {"QFileSystemModel", "Name", "Nazwa"},
    {"QFileSystemModel", "Size", "Rozmiar"},
    {"QFileSystemModel", "Type", "Typ"},
    {"QFileSystemModel", "Date Modified", "Data modyfikacji"},
    {"QFileSystemModel", "My Computer", "Mój komputer"},
    {"QFileSystemModel", "Computer", "Komputer"},
    {"QPrintDialog", "Print", "Drukuj"},
    {"QPrintDialog", "&Print", "&Drukuj"},
    {"QPrintDialog", "&Options >>", "&Opcje >>"},
    {"QPrintDialog", "&Options <<", "&Opcje <<"},
    {"QPrintDialog", "Print to File (PDF)", "Drukuj do pliku (PDF)"},
    {"QPrintDialog", "Local file", "Plik lokalny"},
    {"QPrintDialog", "Print all", "Drukuj wszystko"},
    {"QPrintDialog", "Print range", "Drukuj zakres"},
    {"QPrintDialog", "Print selection", "Drukuj zaznaczenie"},
    {"QPrintDialog", "Print current page", "Drukuj bieżącą stronę"},
    {"QPrintPreviewDialog", "Page Setup", "Ustawienia strony"},
    {"QPrintPreviewDialog", "Print Preview", "Podgląd wydruku"},
    {"QPrintPreviewDialog", "Next page", "Następna strona"},
    {"QPrintPreviewDialog", "Previous page", "Poprzednia strona"},
    {"QPrintPreviewDialog", "First page", "Pierwsza strona"},
    {"QPrintPreviewDialog", "Last page", "Ostatnia strona"},
    {"QPrintPreviewDialog", "Fit width", "Dopasuj do szerokości"},
    {"QPrintPreviewDialog", "Fit page", "Dopasuj do strony"},
    {"QPrintPreviewDialog", "Zoom in", "Powiększ"},
    {"QPrintPreviewDialog", "Zoom out", "Pomniejsz"},
    {"QPrintPreviewDialog", "Portrait", "Pionowo"},
    {"QPrintPreviewDialog", "Landscape", "Poziomo"},
    {"QPrintPreviewDialog", "Show single page", "Pokaż jedną stronę"},
    {"QPrintPreviewDialog", "Show facing pages", "Pokaż strony obok siebie"},
    {"QPrintPreviewDialog", "Show overview of all pages", "Pokaż wszystkie strony"},
    {"QPrintPreviewDialog", "Print", "Drukuj"},
    {"QPrintPreviewDialog", "Export to PDF", "Eksportuj do PDF"},
    {"QPrintPreviewDialog", "Close", "Zamknij"},
    {"QPageSetupWidget", "Paper", "Papier"},
    {"QPageSetupWidget", "Page size:", "Rozmiar strony:"},
    {"QPageSetupWidget", "Orientation", "Orientacja"},
    {"QPageSetupWidget", "Portrait", "Pionowo"},
    {"QPageSetupWidget", "Landscape", "Poziomo"},
    {"QPageSetupWidget", "Margins", "Marginesy"},
    {"QPageSetupWidget", "top margin", "górny margines"},
    {"QPageSetupWidget", "bottom margin", "dolny margines"},
    {"QPageSetupWidget", "left margin", "lewy margines"},
    {"QPageSetupWidget", "right margin", "prawy margines"},
    {"QColorDialog", "Select Color", "Wybierz kolor"},
    {"QFontDialog", "Select Font", "Wybierz czcionkę"},
    {"QCalendarWidget", "Today", "Dziś"},
    {"QDialogButtonBox", "OK", "OK"},
    {"QDialogButtonBox", "Cancel", "Anuluj"},
    {"QProgressDialog", "Cancel", "Anuluj"},
    {"QWizard", "< &Back", "< &Wstecz"},
    {"QWizard", "&Next >", "&Dalej >"},
    {"QWizard", "&Finish", "&Zakończ"},
    {"QWizard", "Cancel", "Anuluj"},
};

// Returns the one hash shared by all translator objects. Building it once keeps translate() cheap,
// which matters because Qt asks for texts each time a widget or dialog needs its wording.
QHash<QString, QString>& table()
{
    // The static is filled by the lambda on the first call, and the language guarantees that this
    // happens once even when threads arrive together. Afterwards the code here only reads it.
    static QHash<QString, QString> texts = [] {
        QHash<QString, QString> t;
        // The key is context, a NUL character and source text, for example "QWizard", NUL,
        // "Cancel" giving "Anuluj". A C string cannot contain NUL, so two different pairs never
        // form the same key. Rows with an empty Polish text are left out, so they count as
        // unknown, and if a pair occurs twice the later row replaces the earlier one.
        for (const Entry& e : kTexts)
            if (*e.polish)
                t.insert(QString::fromLatin1(e.context) + QChar(0) + QString::fromUtf8(e.source),
                         QString::fromUtf8(e.polish));
        return t;
    }();
    return texts;
}
} // namespace

// The parent takes ownership in the usual Qt way; there is nothing to load here, because the texts
// live in the shared hash.
TPolishTexts::TPolishTexts(QObject* Parent)
    : QTranslator(Parent)
{
}

// Looks up the pair exactly as Qt passes it. The disambiguation and the plural number are ignored,
// so one source text has one Polish form per context.
QString TPolishTexts::translate(const char* context, const char* sourceText, const char*, int) const
{
    // A null QString means "not translated" to Qt, which then goes on to the next translator and
    // finally to the source text.
    if (!context || !sourceText)
        return {};
    // The key must be put together just as in table(), with the same separator and encodings. For
    // an unknown pair value() gives a null string, so Qt's catalogue gets its turn.
    return table().value(QString::fromLatin1(context) + QChar(0) + QString::fromUtf8(sourceText));
}

bool InstallQtPolishTranslations()
{
    // Set only after a successful load, so a failed attempt may be repeated later while a
    // successful one is not.
    static QTranslator* loaded = nullptr;
    if (loaded)
        return true;
    // The translator needs the application both as its parent and as the place where it is
    // installed.
    if (!QCoreApplication::instance())
        return false;
    // For this locale load() looks for names like qtbase_pl_PL and then shorter ones such as
    // qtbase_pl, in the folder that Qt reports for its translations.
    auto* qt = new QTranslator(QCoreApplication::instance());
    if (!qt->load(QLocale(QLocale::Polish, QLocale::Poland), QStringLiteral("qtbase"), QStringLiteral("_"),
                  QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // Without this the unused object would stay a child of the application until it ends.
        delete qt;
        return false;
    }
    QCoreApplication::installTranslator(qt);
    loaded = qt;
    return true;
}

void InstallPolishTexts()
{
    // A call made before the application exists leaves this null, so a later call can still
    // install the texts.
    static TPolishTexts* installed = nullptr;
    if (installed || !QCoreApplication::instance())
        return;
    // Qt's own catalogue covers every dialog of Qt; the table above is
    // installed after it, so that its wording (the one the program's own
    // windows use) wins where both know a text, and it still speaks Polish
    // where the catalogue is not installed.
    InstallQtPolishTranslations();
    // The result of the call above is not needed: without Qt's catalogue the built-in list still
    // works alone. Qt asks the translator installed last first, so swapping the two installations
    // would let the catalogue's wording win.
    installed = new TPolishTexts(QCoreApplication::instance());
    QCoreApplication::installTranslator(installed);
}
