/*
 * Turns a folder into a list of entries with split names, and a work-document file into the window
 * type and parameters that open it. The caller lists the folder, joins a chosen entry to its path
 * and asks for that path's window. Nothing is kept between the calls. Listing reports failure in
 * its result, while reading a file throws.
 */
#include "lists/workdocs/WorkDocumentFolder.h"

#include "documents/base/DocumentKinds.h"
#include "exchange/workdoc/DokumentRoboczyXML.h"

#include <QDir>
#include <QFileInfo>

TWorkDocumentListing ListWorkDocumentFolder(const QString& Folder)
{
    TWorkDocumentListing listing;
    const QFileInfo info(Folder);
    // Listing a directory's names takes the read right, and reaching the entries in it takes the
    // execute right, so both are checked. A folder that passes but is empty counts as listed, with
    // no entries.
    if (Folder.trimmed().isEmpty() || !info.isDir() || !info.isReadable() || !info.isExecutable()) {
        listing.Error = QStringLiteral("Nie można ustawić bieżącego katalogu jako %1").arg(Folder);
        return listing;
    }
    const QFileInfoList entries =
        QDir(Folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                   QDir::Name | QDir::IgnoreCase);
    listing.Entries.reserve(entries.size());
    for (const QFileInfo& e : entries) {
        const QString name = e.fileName();
        // The last dot splits the name: "Oferta.FS.FS" gives Nazwa "Oferta.FS" and Dokument "FS".
        // A name starting with its only dot, ".abc", gives an empty Nazwa and "abc"; a name
        // without a dot leaves Dokument empty.
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        TWorkDocumentEntry entry;
        entry.FileName = name;
        if (dot < 0) {
            entry.Nazwa = name;
        } else {
            entry.Nazwa = name.left(dot);
            entry.Dokument = name.mid(dot + 1);
        }
        listing.Entries.append(entry);
    }
    listing.Listed = true;
    return listing;
}

QString WorkDocumentEntryPath(const QString& Folder, const TWorkDocumentEntry& Entry)
{
    return QDir(Folder).filePath(Entry.FileName);
}

// The document kind inside the file decides, not the extension the list shows. A kind without a
// window comes back as WindowType 0 without an exception, and Params stay empty for kinds other
// than receipts and issues.
TWorkDocumentWindow WorkDocumentWindowOf(const QString& Path)
{
    const TXMLWORK_DOCUMENT root = GetWORK_DOCUMENT(Path);
    const int kind = root.DOCUMENT_TYPE();
    TWorkDocumentWindow window;
    window.WindowType = DocumentKindToWindowType(kind, 0);
    // Corrective notes have a window of their own number.
    if (window.WindowType == 0 && kind == dwtNK)
        window.WindowType = dwtNK;
    if (kind == dwtPZ || kind == dwtWZ)
        window.Params = {QVariant(int(root.DOCUMENT_SUBTYPE()))};
    return window;
}
