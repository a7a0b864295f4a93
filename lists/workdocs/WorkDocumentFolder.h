#pragma once

// The work-document folder as the list of work documents shows it, and
// what opening one of its files asks of the document opener. No widgets:
// the list window (DokumentRoboczy.h) shows and opens what these give.

#include <QString>
#include <QVariantList>
#include <QVector>

// One entry of the folder: files, hidden ones and sub-folders alike.
struct TWorkDocumentEntry {
    // The extension without its dot: the abbreviation of the document kind.
    QString Dokument;
    // The name without that extension.
    QString Nazwa;
    // The entry's own name, which opening uses (a name typed with the
    // extension in it, "Oferta.FS.FS", still opens its own file).
    QString FileName;
};

struct TWorkDocumentListing {
    bool Listed = false;
    // The Polish message when the folder cannot be listed.
    QString Error;
    QVector<TWorkDocumentEntry> Entries;
};

// Reads the folder without changing the process's current directory.
// Entries are in name order.
TWorkDocumentListing ListWorkDocumentFolder(const QString& Folder);

// The full path of an entry of the folder.
QString WorkDocumentEntryPath(const QString& Folder, const TWorkDocumentEntry& Entry);

// The window a work-document file opens: the window type of the file's
// document kind, and for receipts and issues their type (the file's
// subtype) as the window's first parameter, so that a PW, ZZ, WW or ZEZ
// opens as itself.
struct TWorkDocumentWindow {
    int WindowType = 0;
    QVariantList Params;
};
// Throws kel::xml::XmlError (with the XML layer's Polish message) when the
// file cannot be read as a work document.
TWorkDocumentWindow WorkDocumentWindowOf(const QString& Path);
