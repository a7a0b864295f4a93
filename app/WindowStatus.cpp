// kel_window_status: registers the windows as the program does and prints
// one line per launcher row, per launcher the main window opens by name and
// per window type of the document opener:
//
//     NAME<TAB>WINDOW CLASS<TAB>registered | not available
//
// "not available" is what the user gets from that launcher or window type
// today: "To okno nie jest jeszcze dostępne w tej wersji programu.". The
// window types are named OpenDocument(N). Opens no database and shows no
// window. Exits 1 when a family registers a name the catalogue does not
// know (the program would say nothing but a warning in its log).
#include "app/WindowRegistration.h"
#include "core/MirtDocumentOpener.h"
#include "documents/base/DocumentKinds.h"
#include "ui/launchers/LauncherCatalogue.h"

#include <QApplication>
#include <QTextStream>

#include <cstdio>

namespace {

// The launchers the main window opens by name outside the catalogue
// (RegisterFormLauncher), with the class each opens; their registrations
// carry no class of their own.
struct TNamedLauncher {
    const char* Name;
    const char* WindowClass;
};
const TNamedLauncher kNamedLaunchers[] = {
    {"ShowEditDrukarkaFiskalnaForm", "TEditDrukarkaFiskalnaForm"},
    {"ShowAuditingForm", "TAuditingForm"},
    {"ShowRaportSQLForm", "TRaportSQLForm"},
    {"ShowDokumentRoboczyForm", "TDokumentRoboczyForm"},
    // An issued interest note: the note of one payment or of several.
    {"ShowEditNotaOdsetkowaForm", "TEditNotaGrupowaForm"},
    {"ShowReportDesigner", "-"},  // the desktop's editor opens the template
};

int registrationWarnings = 0;
QtMessageHandler previousHandler = nullptr;

void countLauncherWarnings(QtMsgType Type, const QMessageLogContext& Context, const QString& Message)
{
    if (Type == QtWarningMsg && Context.category && qstrcmp(Context.category, "kel.launchers") == 0)
        ++registrationWarnings;
    if (previousHandler)
        previousHandler(Type, Context, Message);
}

bool documentWindowAvailable(int WindowType)
{
    const TDocumentOpener* opener = DocumentOpener();
    return opener && opener->CanOpen(WindowType);
}

QString state(bool Registered)
{
    return Registered ? QStringLiteral("registered") : QStringLiteral("not available");
}

QString orDash(const QString& Text)
{
    return Text.isEmpty() ? QStringLiteral("-") : Text;
}

} // namespace

int main(int argc, char** argv)
{
    // Registration makes no window, but some families keep QObjects: an
    // application object on the offscreen platform needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    previousHandler = qInstallMessageHandler(countLauncherWarnings);
    RegisterProgramWindows();

    QTextStream out(stdout);
    out.setEncoding(QStringConverter::Utf8);
    const QChar tab = QLatin1Char('\t');
    for (const TLauncherRow* row : LauncherRows()) {
        QString windowClass = QString::fromLatin1(row->WindowClass);
        bool registered = false;
        if (row->Kind == TWindowKind::Document) {
            if (const TDocumentWindowTypeRow* type = FindDocumentWindowType(row->WindowType))
                windowClass = type->WindowClass;
            registered = documentWindowAvailable(row->WindowType);
        } else {
            registered = WindowRegistered(WindowName(*row));
        }
        out << row->Name << tab << orDash(windowClass) << tab << state(registered) << '\n';
    }
    for (const TNamedLauncher& named : kNamedLaunchers) {
        const QString name = QString::fromLatin1(named.Name);
        out << name << tab << named.WindowClass << tab << state(FormLauncherRegistered(name)) << '\n';
    }
    for (const TDocumentWindowTypeRow& type : DocumentWindowTypeRows())
        out << QStringLiteral("OpenDocument(%1)").arg(type.WindowType) << tab << type.WindowClass << tab
            << state(documentWindowAvailable(type.WindowType)) << '\n';
    out.flush();

    if (registrationWarnings > 0) {
        std::fprintf(stderr, "%d window registration(s) named no launcher row of their kind\n", registrationWarnings);
        return 1;
    }
    return 0;
}
