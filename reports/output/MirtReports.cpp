/*
 * Turns a document template into a printout, a preview, a PDF file or a mail. SetOutputMode comes
 * first, because it fixes the mode and the target folder that RunOutput later relies on. RunOutput
 * loads the template into m_report, lets the request's callback fill it, formats dates, places
 * logos, and hands the result to the routine for the mode, then records what was output. The
 * translation routines rewrite memos or set variables on a loaded report, using texts read from
 * the database. Errors are mostly shown to the user where they occur, and callers see only a
 * result code.
 */
#include "reports/output/MirtReports.h"

#include "core/Login.h"
#include "core/MirtDM.h"
#include "core/MirtDMRoutines.h"
#include "core/MirtGlobals.h"
#include "core/MirtPassword.h"
#include "core/MirtRights.h"
#include "core/MirtSettings.h"
#include "core/MirtUtils.h"
#include "core/vornConversion.h"
#include "platform/db/Query.h"
#include "platform/report/ReportPrepare.h"
#include "ui/print/ReportPreview.h"
#include "platform/report/ReportRender.h"
#include "platform/report/ReportTemplate.h"
#include "ui/BaseForm.h"
#include "ui/MirtDialog.h"
#include "ui/print/MirtPrintDialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>

#include <exception>

using namespace kel::report;

namespace kel::reports {
namespace {
// The static inside the function is created on first use, so a browser can be set even while other
// static objects are still being initialised.
FolderBrowser& folderBrowser()
{
    static FolderBrowser f;
    return f;
}
// Keys are stored in upper case by the functions below, so "fs" and "FS" name the same entry.
QHash<QString, RawPrintout>& rawPrintouts()
{
    static QHash<QString, RawPrintout> h;
    return h;
}
} // namespace

// Setting an empty browser brings back Qt's own folder dialog, since browseFolder tests it before
// calling.
void SetFolderBrowser(FolderBrowser Browser) { folderBrowser() = std::move(Browser); }

// An empty result means that no folder was chosen; SetOutputMode treats it as a cancelled output.
static QString browseFolder(QWidget* Parent, const QString& Caption)
{
    if (folderBrowser())
        return folderBrowser()(Parent, Caption);
    return QFileDialog::getExistingDirectory(Parent, Caption, QString(), QFileDialog::ShowDirsOnly);
}

// Registering a kind again replaces its earlier printout.
void RegisterRawPrintout(const QString& Kind, RawPrintout Printout) { rawPrintouts().insert(Kind.toUpper(), std::move(Printout)); }
void UnregisterRawPrintout(const QString& Kind) { rawPrintouts().remove(Kind.toUpper()); }
bool HasRawPrintout(const QString& Kind) { return rawPrintouts().contains(Kind.toUpper()); }
// An unknown kind yields an empty callable, so the result must be tested before it is called, as
// RunOutput does.
static RawPrintout rawPrintout(const QString& Kind) { return rawPrintouts().value(Kind.toUpper()); }
} // namespace kel::reports

TMirtReports::TMirtReports(QWidget* OwnerForm)
    : QObject(OwnerForm)
    , m_ownerForm(OwnerForm)
{
    setObjectName(QStringLiteral("MirtReports"));
}

TMirtReports::~TMirtReports() = default;

// The guard makes repeated calls harmless: a second factory would give each new form a second
// TMirtReports. The object made by the factory is not kept here, because the form owns it as its
// QObject parent.
void RegisterDocumentOutput()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    AddBaseFormCompanionFactory([](TBaseForm& Form) { new TMirtReports(&Form); });
}

TMirtReports* TMirtReports::Of(QWidget* OwnerForm)
{
    if (!OwnerForm)
        return nullptr;
    // Only direct children are searched, so the object of a form nested inside this one is not
    // taken for its own.
    if (auto* r = OwnerForm->findChild<TMirtReports*>(QString(), Qt::FindDirectChildrenOnly))
        return r;
    return new TMirtReports(OwnerForm);
}

// A hidden form makes a poor parent for dialogs, so its parent is used when that is a window.
// Otherwise the form itself is returned, hidden or not; the result is null only when there is no
// form.
QWidget* TMirtReports::GetDialogOwner() const
{
    QWidget* f = m_ownerForm;
    if (!f || f->isVisible())
        return f;
    if (QWidget* p = f->parentWidget(); p && p->isWindow())
        return p;
    return f;
}

void TMirtReports::SetOutputMode(OutputMode Mode)
{
    // The folder and the file list of an earlier output are dropped first, so a cancelled choice
    // cannot leave the old folder in use.
    m_saveFolder.clear();
    m_savedFiles.clear();
    m_mode = Mode;
    if (Mode == OutputMode::Pdf) {
        const QString folder =
            kel::reports::browseFolder(GetDialogOwner(), QStringLiteral("Folder zapisu dokumentów (*.pdf)"));
        if (folder.isEmpty())
            m_mode = OutputMode::Cancelled;
        else
            m_saveFolder = folder;
    } else if (Mode == OutputMode::Mail) {
        // Mail takes its folder from the SMTP settings instead of asking the user. If their check
        // fails, the mode becomes Cancelled and RunOutput produces nothing.
        TSmtpSettings s;
        if (CheckSmtpSettings(s))
            m_saveFolder = s.UnsentFolder;
        else
            m_mode = OutputMode::Cancelled;
    }
}

// ---- templates and objects

bool TMirtReports::LoadTemplate(const QString& Name)
{
    // The name is reduced to its file name: templates come from the
    // templates folder only, whatever folder a caller names.
    m_templatePath = ReportTemplatePath(QFileInfo(Name).fileName());
    // The old report is released before the file is looked for, so after a failed load m_report is
    // null and does not still hold the previous template.
    m_report.reset();
    if (!QFileInfo::exists(m_templatePath)) {
        QString folder = QDir::toNativeSeparators(ReportTemplatesFolder());
        if (!folder.endsWith(QDir::separator()))
            folder += QDir::separator();
        ShowError(QStringLiteral("Nie można znaleźć pliku %1 w ścieżce projektu %2")
                      .arg(QFileInfo(m_templatePath).fileName(), folder));
        return false;
    }
    ReportError error;
    m_report = Report::load(m_templatePath, &error);
    if (!m_report) {
        ShowError(QStringLiteral("Nie można wczytać szablonu wydruku %1:\n%2")
                      .arg(QFileInfo(m_templatePath).fileName(), error.message));
        return false;
    }
    return true;
}

void TMirtReports::SetReportVariable(Report& Report, const QString& Name, const QString& Text)
{
    Report.setVariable(Name, Text);
}

// These lookups accept null and return null, so they can be nested: FindMemo(R, FindPage(R, A), B)
// gives null when the page is missing. Callers must test only the final result.
Page* TMirtReports::FindPage(const Report* R, const QString& Name) { return R ? R->findPage(Name) : nullptr; }
Memo* TMirtReports::FindMemo(const Report* R, const Page* Parent, const QString& Name)
{
    return R && Parent ? R->findMemo(Parent, Name) : nullptr;
}
Memo* TMirtReports::FindMemo(const Report* R, const Band* Parent, const QString& Name)
{
    return R && Parent ? R->findMemo(Parent, Name) : nullptr;
}
Picture* TMirtReports::FindPicture(const Report* R, const Page* P, const QString& Name)
{
    return R && P ? R->findPicture(P, Name) : nullptr;
}
Band* TMirtReports::FindMasterData(const Report* R, const QString& Name) { return R ? R->findMasterData(Name) : nullptr; }
Band* TMirtReports::FindHeader(const Report* R, const QString& Name) { return R ? R->findHeader(Name) : nullptr; }
Band* TMirtReports::FindColumnHeader(const Report* R, const QString& Name)
{
    return R ? R->findColumnHeader(Name) : nullptr;
}
Band* TMirtReports::FindFooter(const Report* R, const QString& Name) { return R ? R->findFooter(Name) : nullptr; }
Band* TMirtReports::FindPageFooter(const Report* R, const QString& Name) { return R ? R->findPageFooter(Name) : nullptr; }

// Takes the logo either from the profile's IMAGE column or from the file named in PrintText07.
// LogoFlag matters only for the file; a profile's image is loaded regardless of it. A missing
// picture object is tolerated in both cases.
void TMirtReports::LoadLogo(Page* P, bool LogoFlag, int ProfileId, const QString& PictureName)
{
    Picture* picture = P && P->report() ? P->report()->findPicture(P, PictureName) : nullptr;
    // Ids of 0 and below name no profile (printouts without a document
    // profile pass -1): the logo file stands in for them.
    if (ProfileId > 0) {
        kel::db::Query q(*DM->MirtConnection, QStringLiteral("SELECT IMAGE FROM PROFIL WHERE ID = :ID"));
        q.setParams({ProfileId});
        q.open();
        const QByteArray bytes = q.isEmpty() ? QByteArray() : q.field(0).asBytes();
        if (picture && !bytes.isEmpty() && picture->loadFromBytes(bytes))
            AlignLogo(picture);
        // Returns even when the profile has no usable image, so the general logo file never
        // appears on a document of a specific profile.
        return;
    }
    const QString logoFile = MirtValues.PrintText07;
    if (LogoFlag && picture && !logoFile.isEmpty() && QFileInfo::exists(logoFile) && picture->loadFromFile(logoFile))
        AlignLogo(picture);
}

void TMirtReports::AlignLogo(Picture* P)
{
    if (!P)
        return;
    // The size must be set first because the position depends on it. With a parent width of 700
    // and an image width of 180, the left edge becomes 520 and the logo touches the right side.
    P->sizeToImage();
    P->setLeft(P->parentWidth() - P->width());
}

// The leading space lets the mark be appended straight to a document title. Passes after the
// second get no mark.
QString TMirtReports::GetCopyMark(int Pass)
{
    switch (Pass) {
    case 0: return QStringLiteral(" ORYGINAŁ");
    case 1: return QStringLiteral(" KOPIA");
    default: return {};
    }
}

// The %s is not filled in here; RunOutput replaces it with the document number when it writes the
// audit entry. A failure has no title.
QString TMirtReports::GetOutputTitle(int Result)
{
    switch (Result) {
    case orPrinted: return QStringLiteral("Wydruk dokumentu \"%s\"");
    case orMailed: return QStringLiteral("Wysłanie dokumentu \"%s\" pocztą");
    case orSaved: return QStringLiteral("Eksport dokumentu \"%s\" do pliku pdf");
    default: return {};
    }
}

// Adds the extension only when it is absent, in any letter case: "FS 1.05" becomes "FS 1.05.pdf",
// while "A.PDF" is returned unchanged.
QString TMirtReports::PdfFileName(const QString& Name)
{
    // A number such as "FS 1.05" has a dot of its own: only ".pdf" counts
    // as the file's extension.
    if (Name.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        return Name;
    return Name + QStringLiteral(".pdf");
}

// ---- output primitives

static bool prepare(Report& R, PreparedReport& Out)
{
    // The error is reported here, so callers just return orFailed and must not show a second
    // message.
    ReportError error;
    if (PrepareReport(R, Out, &error))
        return true;
    ShowError(QStringLiteral("Nie można przygotować wydruku:\n%1").arg(error.message));
    return false;
}

int TMirtReports::PrintReport(Report& R, int Copies, const QString& Title)
{
    try {
        R.setTitle(Title);
        PreparedReport pages;
        if (!prepare(R, pages))
            return orFailed;
        // Nothing chosen and no default printer: the user picks one (or a
        // PDF file) instead of reading that printer "" cannot start.
        if (!EnsurePrinterChosen(ReportPrinter(), GetDialogOwner()))
            return orFailed;
        QString error;
        // The outcome is held in a variable so that the dialog's file choice is forgotten after
        // success and failure alike, before either return. Copy counts below 1 are raised to 1.
        const bool printed = kel::report::PrintReport(pages, ReportPrinter(), qMax(1, Copies), Title, &error);
        // A PDF file picked in the print dialog was for this document only.
        kel::report::ForgetDialogPrintFile(ReportPrinter());
        if (printed)
            return orPrinted;
        ShowError(QStringLiteral("Nie udało się wydrukować dokumentu:\n%1").arg(error), GetDialogOwner());
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()), GetDialogOwner());
    }
    return orFailed;
}

// Gives the author written into PDF files. It falls back to CurrentUserName when there is no
// connection, no logged-in user id or no matching row. The display name is an SQL expression
// pasted into the statement, whereas the id is bound as a parameter.
static QString currentUserFullName()
{
    if (!DM || !DM->MirtConnection || CurrentUserId <= 0)
        return CurrentUserName;
    kel::db::Query q(*DM->MirtConnection,
                     QStringLiteral("SELECT %1 FROM UZYTKOWNIK WHERE ID = :ID").arg(UserDisplayNameSql));
    q.setParams({CurrentUserId});
    q.open();
    return q.isEmpty() ? CurrentUserName : q.field(0).asString();
}

static PdfInfo pdfInfo(const QString& Title)
{
    PdfInfo info;
    info.title = Title;
    info.author = currentUserFullName();
    info.creator = QCoreApplication::applicationName().isEmpty() ? QStringLiteral("Kel")
                                                                 : QCoreApplication::applicationName();
    return info;
}

int TMirtReports::PreviewReport(Report& R, int Copies, const QString& Title)
{
    R.setTitle(Title);
    PreparedReport pages;
    if (!prepare(R, pages))
        return orFailed;
    PreviewRequest request;
    // The request only borrows the pages, which live on this method's stack, so the pointer must
    // not be used after the method returns.
    request.report = &pages;
    request.title = Title;
    request.templatePath = m_templatePath;
    request.copies = qMax(1, Copies);
    request.pdfInfo = pdfInfo(Title);
    request.parent = GetDialogOwner();
    ShowReportPreview(request);
    // The result is orFailed even after the preview was shown, because RunOutput records any other
    // result in the audit as output that left the program.
    return orFailed;
}

// Written receives the final file name before anything can fail, so the caller has it whatever the
// result. The PDF title keeps FileName as given, without the changes made for the file system.
int TMirtReports::writePdf(Report& R, const QString& Folder, const QString& FileName, QString& Written)
{
    // Qt's PDF writer always embeds the fonts it uses (as subsets), so
    // PDF_OSADZ_CZCIONKI has nothing left to switch off.
    Written = PdfFileName(MakeFileName(FileName));
    // An empty folder fails silently: no folder has been chosen, so there is no path to report.
    if (Folder.isEmpty())
        return orFailed;
    try {
        R.setTitle(FileName);
        PreparedReport pages;
        if (!prepare(R, pages))
            return orFailed;
        QString error;
        const QString path = QDir(Folder).filePath(Written);
        if (ExportPdf(pages, path, pdfInfo(FileName), &error))
            return orSaved;
        ShowError(QStringLiteral("Nie udało się zapisać pliku %1:\n%2").arg(QDir::toNativeSeparators(path), error),
                  GetDialogOwner());
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()), GetDialogOwner());
    }
    return orFailed;
}

int TMirtReports::ExportPDF(Report& R, const QString& FileName)
{
    QString written;
    // Writes into the folder chosen by SetOutputMode. The final file name is not needed here and
    // is dropped.
    return writePdf(R, m_saveFolder, FileName, written);
}

// ---- printout languages

namespace {
struct FieldText {
    QString name;  // upper case
    QString text;
};

// Reads the field texts for one language and document type. A null or empty translation falls back
// to the Polish text, but a field with no POLE_JEZYK row for the language is left out by the inner
// join. Names are turned to upper case because callers compare them with upper-case literals. No
// rows gives an empty list.
std::vector<FieldText> translatedFields(int Language, int DocumentType, kel::db::Connection& Connection)
{
    kel::db::Query q(Connection, QStringLiteral(
        "SELECT P.NAZWA_POLA, COALESCE(NULLIF(J.TLUMACZENIE, ''), P.POLSKA) AS TEKST "
        "FROM POLE P JOIN POLE_JEZYK J ON J.X_POLE = P.ID AND J.X_JEZYK = :L "
        "WHERE P.TYPDOKUMENTU = :T AND P.NAZWA_POLA IS NOT NULL ORDER BY P.ID"));
    q.setParams({Language, DocumentType});
    q.open();
    std::vector<FieldText> out;
    for (bool ok = q.first(); ok; ok = q.next())
        out.push_back({q.field(0).asString().toUpper(), q.field(1).asString()});
    return out;
}
} // namespace

// Language -1 leaves the template's own texts as they are. Fields without a memo of that name on
// the page are skipped, so one list can serve templates with different sets of memos.
void TMirtReports::ApplyFSTranslations(int Language, int DocumentType, Page* P, kel::db::Connection& Connection)
{
    if (Language == -1 || !P || !P->report())
        return;
    Report& R = *P->report();
    // Signature fields start with a line of 83 dots, and the line break puts the caption below it.
    const QString dots = QString(83, QLatin1Char('.')) + QLatin1Char('\n');
    // The translation is a literal segment (it may hold brackets of its
    // own); only the field references after it are template text.
    for (const FieldText& f : translatedFields(Language, DocumentType, Connection)) {
        Memo* m = R.findMemo(P, f.name);
        if (!m)
            continue;
        const QString& n = f.name;
        // Replaces the memo's whole text, so an expression that the template had there must be
        // given again. For KWOTA and the text "Razem", the memo becomes the literal "Razem"
        // followed by the live reference " [KWOTA]".
        auto literalThen = [&](const QString& prefix, const QString& expression) {
            m->setLiteral(prefix + f.text);
            if (!expression.isEmpty())
                m->appendText(expression);
        };
        // The order of the tests matters: the general "FS" prefix comes last, as it would
        // otherwise catch FS_3057 and the like and drop their expressions. FS_3037 ignores its
        // translation and shows only [UWAGI]. A name that matches no test leaves its memo
        // unchanged.
        if (n == u"KWOTA")
            literalThen({}, QStringLiteral(" [KWOTA]"));
        else if (n == u"DATA_3")
            literalThen({}, QStringLiteral(" [frDokumentFS.\"terminplatnosci\"]"));
        else if (n == u"LBLODBIORCA" || n == u"LBLPLATNIK")
            literalThen({}, {});
        else if (n == u"FS_3030" || n == u"FS_3061")
            literalThen({}, QStringLiteral(" [KWOTA_SLOWNIE]"));
        else if (n == u"FS_3064")
            literalThen({}, QStringLiteral(" [frDokumentFS.\"forma_dni\"]"));
        else if (n == u"FS_3055")
            literalThen(dots, QStringLiteral(" [frDokumentFS.\"odebral\"]"));
        else if (n == u"FS_3056")
            literalThen(dots, QStringLiteral(" [frDokumentFS.\"imienazwisko\"]"));
        else if (n == u"FS_3176")
            literalThen(dots, QStringLiteral(" [frDokumentFS.\"imienazwisko_duplikat\"]"));
        else if (n == u"FS_3057")
            literalThen({}, QStringLiteral(" [Page#]/[TotalPages#]"));
        else if (n == u"FS_3060")
            literalThen({}, QStringLiteral(" [<frDokumentFS.\"wartoscnetto\">] [frDokumentFS.\"waluta\"]"));
        else if (n == u"FS_3037")
            m->setText(QStringLiteral("[UWAGI]"));
        else if (n.startsWith(u"FS"))
            literalThen({}, {});
    }
}

void TMirtReports::ApplyWZTranslations(int Language, int DocumentType, Page* P, Report& R,
                                       kel::db::Connection& Connection)
{
    if (!P)
        return;
    for (const FieldText& f : translatedFields(Language, DocumentType, Connection)) {
        Memo* m = R.findMemo(P, f.name);
        if (!m)
            continue;
        if (f.name == u"WZ_MIEJSCEDATA")
            m->setFormat(DisplayFormat::shortDate());
        // A memo that refers to its own name in brackets keeps its text and gets the translation
        // through a variable, so anything around the reference survives. Other memos are replaced
        // completely by the literal text. The comparison ignores case because f.name is in upper
        // case while the template may not be.
        if (m->text().contains(QLatin1Char('[') + f.name + QLatin1Char(']'), Qt::CaseInsensitive))
            SetReportVariable(R, f.name, f.text);
        else
            m->setLiteral(f.text);
    }
}

// Touches no memo; the template must refer to the variables itself. Names may be stored with
// brackets, so "[OPIS]" sets the variable OPIS.
void TMirtReports::SetTranslationVariables(int Language, int DocumentType, Report& R, kel::db::Connection& Connection)
{
    for (const FieldText& f : translatedFields(Language, DocumentType, Connection)) {
        QString name = f.name;
        name.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
        SetReportVariable(R, name, f.text);
    }
}

void TMirtReports::AmountInWordsInLanguage(const QString& Currency, int Language, QString& Text,
                                           const kel::Decimal& Amount)
{
    // Language -1 uses the ordinary wording and needs no translations. The other path reads them
    // through DM, which must exist by then.
    if (Language == -1) {
        Text = AmountInWords(Currency, Amount);
        return;
    }
    QString words[10];
    // The words for 1 to 9 are stored under -1 to -9. Zero uses -10, because negating 0 would not
    // give a key of its own.
    for (int d = 0; d < 10; ++d)
        GetTranslation(*DM, Language, d == 0 ? -10 : -d, words[d]);
    // The amount is spelled digit by digit, not as a number. For 120.50 the digits are "120.50",
    // and the text is the words for 1, 2 and 0 joined by dots, then " 50/100". The absolute value
    // is used, so no sign appears.
    const QString digits = Amount.abs().toString(2);
    const int dot = digits.indexOf(QLatin1Char('.'));
    QStringList whole;
    // Only digits may reach the lookup, since digitValue gives -1 for other characters and would
    // index outside the array.
    for (QChar c : digits.left(dot))
        if (c.isDigit())
            whole << words[c.digitValue()];
    Text = whole.join(QLatin1Char('.')) + QLatin1Char(' ') + digits.mid(dot + 1, 2) + QStringLiteral("/100");
}

// ---- the output sequence

int TMirtReports::RunOutput(const TOutputRequest& Rq)
{
    // LoadTemplate has already told the user what went wrong, so this only passes the failure on.
    if (!LoadTemplate(Rq.TemplateName))
        return orFailed;
    Report& R = *m_report;
    // Every document template carries its printout on the page the
    // routines fill; a template without it would print nothing and say
    // nothing, so the user is told which file is at fault.
    if (!Rq.DatePage.isEmpty() && !R.findPage(Rq.DatePage)) {
        ShowError(QStringLiteral("Szablon wydruku %1 nie zawiera strony \"%2\": dokument nie został wydrukowany.")
                      .arg(QFileInfo(m_templatePath).fileName(), Rq.DatePage));
        return orFailed;
    }
    // These variables are set before the Fill callback runs, so the callback can use or override
    // them.
    SetReportVariable(R, QStringLiteral("MIASTO_DOK"), MirtValues.MIASTO_DOK);
    if (Rq.PrintsWorkstation)
        SetReportVariable(R, QStringLiteral("STANOWISKO"), ReadSettingString(QStringLiteral("PRNN1"), QString()));
    if (Rq.Fill)
        Rq.Fill(R);
    if (Page* datePage = R.findPage(Rq.DatePage)) {
        // The memos are numbered from 1 and the search ends at the first gap: with DATA_1, DATA_2
        // and DATA_4 present, only the first two get the short date format.
        for (int n = 1;; ++n) {
            Memo* m = R.findMemo(datePage, QStringLiteral("DATA_%1").arg(n));
            if (!m)
                break;
            m->setFormat(DisplayFormat::shortDate());
        }
        for (const QString& picture : Rq.LogoPictures)
            LoadLogo(datePage, Rq.LogoFlag, Rq.ProfileId, picture);
    } else {
        // A missing named page has already ended the run, so this branch serves requests that name
        // none. The picture is looked up first because LoadLogo would otherwise query the
        // profile's image for pages that have no place for it.
        for (const auto& page : R.pages())
            for (const QString& picture : Rq.LogoPictures)
                if (R.findPicture(page.get(), picture))
                    LoadLogo(page.get(), Rq.LogoFlag, Rq.ProfileId, picture);
    }

    // Read after Fill because the callback receives the report and may take the number from what
    // was filled in.
    const QString number = Rq.Number ? Rq.Number(R) : QString();
    auto audit = [&](int result) {
        // Only what left the program is recorded: a preview or a failure
        // leaves no entry.
        if (!Rq.Audit || result == orFailed || !DM || !DM->MirtConnection)
            return;
        // The number goes into the title's placeholder, so printing number 12 is recorded as:
        // Wydruk dokumentu "12".
        LogUserActionOrShowError(Rq.Right, Rq.Group, CurrentUserId,
                                 GetOutputTitle(result).replace(QStringLiteral("%s"), number), *DM->MirtConnection);
    };

    if (m_mode == OutputMode::Print && MirtValues.DIGLA) {
        // The request's own raw printout takes precedence over the one registered for its kind. If
        // there is neither, control falls through to the normal printout. A raw printout receives
        // only the dialog owner, so the filled report and the copy count do not reach it.
        if (auto raw = Rq.RawText ? Rq.RawText : kel::reports::rawPrintout(Rq.Kind)) {
            const int result = raw(GetDialogOwner()) ? orPrinted : orFailed;
            audit(result);
            return result;
        }
    }

    // This name serves as the print and preview title and as the PDF file name, so the number is
    // first made fit for a file name.
    const QString name = MakeFileName(number) + Rq.NameSuffix;
    int result = orFailed;
    // A cancelled mode ends in the default branch and returns without an audit entry. Mail fails
    // at once for requests that do not support it.
    switch (m_mode) {
    case OutputMode::Print: result = PrintReport(R, Rq.Copies, name); break;
    case OutputMode::Preview: result = PreviewReport(R, Rq.Copies, name); break;
    case OutputMode::Pdf: result = ExportPDF(R, name); break;
    case OutputMode::Mail: result = Rq.HasMail ? MailPDF(R, name, Rq.CustomerId) : orFailed; break;
    default: return orFailed;
    }
    audit(result);
    return result;
}
