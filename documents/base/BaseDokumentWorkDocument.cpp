// Work documents of the document window base: "Zapisz jako dokument
// roboczy" and the reading of a file into a new document.
#include "documents/base/BaseDokument.h"

#include "core/MirtDM.h"
#include "core/MirtDMRoutines.h"
#include "core/MirtSettings.h"
#include "documents/base/DocumentKinds.h"
#include "documents/base/WorkDocument.h"
#include "exchange/workdoc/DokumentRoboczyXML.h"
#include "platform/db/Transaction.h"
#include "ui/InputDialogs.h"
#include "ui/MirtDialog.h"

#include <QFileInfo>

#include <memory>

using kel::db::DbError;
using kel::db::Query;

namespace {

const QString Caption = QStringLiteral("Kel");

// The loading flag and the datasets' field reactions for the length of a
// reading, whichever way it ends.
class TLoadingScope {
public:
    // Either query may be null and is then left alone. LoadWorkDocument relies on this, as it
    // builds the scope before it has checked that the window gave it a header.
    TLoadingScope(bool& Flag, Query* Header, Query* Lines)
        : m_flag(Flag)
    {
        m_flag = true;
        if (Header)
            m_header = std::make_unique<Query::SilentChanges>(*Header);
        if (Lines)
            m_lines = std::make_unique<Query::SilentChanges>(*Lines);
    }
    // The flag is set to false, not back to its earlier value, so two scopes must not be nested on
    // one flag. The body runs before the members are destroyed, so the flag drops first and the
    // datasets' reactions come back just after it.
    ~TLoadingScope() { m_flag = false; }

private:
    // Held by reference, so the flag must outlive the scope. In LoadWorkDocument it is a member of
    // the window.
    bool& m_flag;
    std::unique_ptr<Query::SilentChanges> m_header;
    std::unique_ptr<Query::SilentChanges> m_lines;
};

} // namespace

// Gathers the kind, the subtype, the current header record and the line records, then writes them
// as XML. Errors are not caught here: actZapiszXMLExecute shows them.
void TBaseDokumentForm::SaveWorkDocument(Query* Header, Query* Lines, const QString& FileName)
{
    TWorkDocumentContent content;
    content.Name = QFileInfo(FileName).fileName();
    content.Kind = Kind;
    content.Subtype = Subtype;
    // A new header that is not posted yet may have no record number, so the Insert state is
    // accepted too. With neither, content.Header stays empty and the file is still written.
    if (Header && Header->isOpen() && (Header->recNo() >= 0 || Header->state() == Query::State::Insert))
        content.Header = WorkDocumentRecord(*Header);
    if (Lines)
        content.Items = WorkDocumentRecords(*Lines);
    BuildWORK_DOCUMENT(content).Document().Save(FileName);
}

void TBaseDokumentForm::actZapiszXMLExecute()
{
    Query* header = nullptr;
    Query* lines = nullptr;
    // Both pointers start as null and the window fills in what it has. A null header means that
    // this kind of document has no work documents, while null lines only mean a document without
    // lines.
    GetWorkDocumentDataSets(header, lines);
    if (!header) {
        ShowInfo(QStringLiteral("Tego dokumentu nie można zapisać jako dokumentu roboczego."), this, Caption);
        return;
    }
    const QString folder = ReadSettingString(QStringLiteral("DOKUMENT_ROBOCZY_KATALOG"));
    if (folder.trimmed().isEmpty()) {
        ShowError(QStringLiteral("Nie określono katalogu dokumentów roboczych."), this, Caption);
        return;
    }
    const std::optional<QString> name = ShowInputStringEx(this, QStringLiteral("Nazwa dokumentu roboczego"),
                                                          QStringLiteral("Nazwa dokumentu roboczego"), QString());
    // No value means that the question was cancelled, which ends quietly. An empty text is a value
    // and goes on to the name check below.
    if (!name)
        return;
    // The name is checked before it becomes part of a path, so WorkDocumentFilePath gets only
    // accepted names.
    if (!IsValidWorkDocumentName(*name)) {
        ShowError(InvalidWorkDocumentNameMessage(), this, Caption);
        return;
    }
    QString extension;
    // Without DM the extension stays empty and the path is built from the folder and the name
    // alone.
    if (DM)
        GetDocTypeShortName(*DM, Kind, Subtype, extension);
    const QString path = WorkDocumentFilePath(folder, *name, extension);
    if (QFileInfo::exists(path) &&
        !AskQuestion(QStringLiteral("Dokument roboczy „%1” już istnieje. Czy zastąpić?").arg(QFileInfo(path).fileName()),
                     this, false, Caption))
        return;
    // Comes after the last question and before the datasets are read, so that a value still being
    // typed reaches the file.
    PostActiveEditor();
    try {
        SaveWorkDocument(header, lines, path);
    } catch (const kel::KelException& e) {
        ShowError(e.message(), this, Caption);
    }
}

// Reads the file, checks it against the window, plans the changes and only then applies them. The
// returns before ApplyWorkDocument therefore have no rows to take back.
void TBaseDokumentForm::LoadWorkDocument(const QString& FileName)
{
    Query* header = nullptr;
    Query* lines = nullptr;
    GetWorkDocumentDataSets(header, lines);
    // Lives to the end of the method, so the refresh after a refusal and the view updates also run
    // with the flag set and the field reactions silent.
    TLoadingScope loading(LoadingWorkDocument, header, lines);

    TWorkDocumentContent content;
    try {
        content = ReadWORK_DOCUMENT(GetWORK_DOCUMENT(FileName));
    } catch (const kel::KelException& e) {
        ShowError(e.message(), this, Caption);
        return;
    }
    // Kind and subtype must both match: a file of kind 3, subtype 1 is refused in a window of kind
    // 3, subtype 0.
    if (!header || content.Kind != Kind || content.Subtype != Subtype) {
        ShowError(QStringLiteral("Nieprawidłowy rodzaj dokumentu."), this, Caption);
        return;
    }
    // Stricter than saving: a header in the Insert state without a record number can be saved but
    // not loaded into.
    if (!header->isOpen() || header->recNo() < 0) {
        ShowError(QStringLiteral("Dokument nie jest gotowy do wczytania dokumentu roboczego."), this, Caption);
        return;
    }

    TWorkDocumentTarget target;
    target.Header = header;
    target.Lines = lines;
    target.HeaderColumns = WorkDocumentHeaderColumns;
    target.LineColumns = WorkDocumentLineColumns;
    target.LinkColumn = DocumentLinkColumn(Kind);
    DbError error{QString()};
    // In PostgreSQL a failed statement blocks the rest of its transaction. The savepoint confines
    // a failed open to itself, so the window's transaction can go on.
    if (lines && !lines->isOpen() &&
        !kel::db::RunUnderSavepoint(*Connection(), [lines] { lines->open(); }, &error)) {
        ShowError(error.message(), this, Caption);
        return;
    }
    TWorkDocumentPlan plan;
    try {
        plan = PlanWorkDocument(content, target);
    } catch (const kel::KelException& e) {
        ShowError(e.message(), this, Caption);
        return;
    }

    // One savepoint for the whole file: a row the server refuses takes
    // everything of the file back with it.
    const bool applied = kel::db::RunUnderSavepoint(
        *Connection(), [&] { ApplyWorkDocument(plan, *header, lines, target.LinkColumn, DocumentId); }, &error);
    if (!applied) {
        // The savepoint has undone the server's rows, but the datasets may still hold values from
        // the file. The pending edits are dropped first, then the rows are read again.
        header->cancel();
        if (lines)
            lines->cancel();
        // A failed refresh is only logged, so that the user still gets the message about the
        // refusal itself.
        try {
            header->refresh();
            if (lines)
                lines->refresh();
        } catch (const DbError& e) {
            qWarning("Document not reloaded after a refused work document: %s", qPrintable(e.message()));
        }
        UpdateHeaderView();
        UpdateLinesView();
        ShowError(error.message(), this, Caption);
        return;
    }
    UpdateHeaderView();
    UpdateLinesView();
    // Reached only when the whole file went in; a refused file does not mark the document as
    // modified.
    SetModified(true);
}
