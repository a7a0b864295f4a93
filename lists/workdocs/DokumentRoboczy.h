#pragma once

// "Dokumenty robocze": the files of the work-document folder, read each
// time the window is shown; a double click opens the file as a new
// document of its kind, modally, on a transaction of its own.

#include "lists/workdocs/WorkDocumentFolder.h"
#include "ui/BaseForm.h"

class QStandardItemModel;
class QTableView;

class TDokumentRoboczyForm : public TBaseForm {
    Q_OBJECT
public:
    // CreateWithCaller: a null Connection is the main connection.
    TDokumentRoboczyForm(QWidget* Owner, int AppWindow, QWidget* CallerForm, kel::db::Connection* Connection);

    // The rows: "Nazwa pliku" (Nazwa) and the kind's abbreviation (Dokument).
    QStandardItemModel* mdDR = nullptr;
    QTableView* GridDR = nullptr;

    // Reads the folder of the setting DOKUMENT_ROBOCZY_KATALOG again.
    void ListFolder();
    // Opens the file of a row as a new document (the XML layer's error,
    // and no window, for a file that is no work document).
    void OpenRow(int Row);
    const QVector<TWorkDocumentEntry>& Entries() const { return m_entries; }

protected:
    void FormShow() override;

private:
    void build();

    QString m_folder;
    QVector<TWorkDocumentEntry> m_entries;
};
