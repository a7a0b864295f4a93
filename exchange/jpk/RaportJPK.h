#pragma once

// The common window of the JPK tax-file exports: a report window with
// "Wykonaj raport" (the export's period dialog and queries, shown in the
// window) and "Zapisz XML" (the shown registers written as the file). It
// owns what the exports share: the company row, the period, the proposed
// file name and the save step. The plain period dialog of the exports is
// here too.

#include "exchange/jpk/JpkRows.h"
#include "exchange/xml/XmlBinding.h"
#include "reports/base/BaseRaportForm.h"
#include "reports/base/ReportParamDialog.h"

#include <QDate>

#include <functional>

class QAction;
class QCheckBox;
class QGroupBox;
class QToolButton;

// Asks where to save a tax file: FileName comes in as the proposal (a full
// path) and goes out as the chosen path; Filters in the file dialog's form.
// False when the user cancelled. Tests and batch runs put their own here;
// an empty function restores the real dialog.
using TJpkFileChooser = std::function<bool(QString& FileName, const QString& Filters, QWidget* Parent)>;
void SetJpkFileChooser(TJpkFileChooser Chooser);
// The file types every JPK save dialog lists.
QString JpkSaveFilters();
// The folder the next JPK save dialog starts in: the folder of the last
// file saved by any JPK window of this run (the working folder before the
// first save). The working folder itself is never changed.
QString LastJpkFolder();
void SetLastJpkFolder(const QString& Folder);

class TRaportJPKForm : public TBaseRaportForm {
    Q_OBJECT
public:
    TRaportJPKForm(QWidget* Owner, int AppWindow, kel::db::Connection* Connection = nullptr);

    QToolButton* btnZapiszXML = nullptr;
    QAction* actZapiszXML = nullptr;  // "Zapisz XML"
    kel::db::Query* QPodmiot = nullptr;

    // The name the save dialog proposes; a confirmed save replaces it by
    // the full path chosen.
    QString FileName;
    QDate DataOd;  // null: no period yet
    QDate DataDo;

    // The report step ("Wykonaj raport"). The base asks for the period and
    // proposes "JPK<od> <do>.xml"; each export replaces it.
    virtual void Execute();
    // Asks where to save (proposing FileName in the last JPK folder) and
    // writes the document there, re-indented, in UTF-8. True also when the
    // user cancelled; XmlError when the file cannot be written.
    bool SaveXML(const kel::xml::XmlDocument& Document);

    // The rows of one of the window's grids as a file's writer reads them.
    static TJpkRows GridRows(const TReportGrid* Grid);
    // "Zapisz XML" once the header is complete: when every grid of the
    // window is open, the file Build writes from them is saved; a grid
    // left unread (Unread says what: "rejestr nie został odczytany"), a
    // refused file, a database error or a failed save is shown and nothing
    // is written.
    void BuildAndSaveXML(const QString& Unread, const std::function<kel::xml::XmlDocument()>& Build);

protected:
    // "Zapisz XML": the export checks its header and builds its file.
    virtual void actZapiszXMLExecute() {}
    void FormShow() override;
    bool AsksOnFirstShow() const override { return false; }
    // The base has no register queries.
    void RunQueries() override {}
    // Opens the export's queries (RunQueries) under the busy cursor; a
    // failure is shown and leaves the failed grid closed.
    bool OpenQueries();
};

// The plain period dialog of the JPK exports ("Wykonaj" / "Anuluj"); its
// period is remembered under its own name. Whatever the user chose, the
// launcher hands back the period its panel shows.
class TRaportJPKParamForm : public TReportParamDialog {
    Q_OBJECT
public:
    explicit TRaportJPKParamForm(QWidget* Owner, const QString& Name = QStringLiteral("RaportJPKParamForm"));
    // The period panel shows the year and the range one above the other,
    // one of them chosen.
    void SetValues(const QString& Caption, const QVariantMap& Values) override;
    // The panel's start and end (also after Cancel).
    QVariantMap Results() const override;

protected:
    // A group box of the export's choices below the period, above the
    // buttons; its items go one under the other.
    QGroupBox* AddGroup(const QString& Name, const QString& Caption);
    // A check box at the end of Group.
    static QCheckBox* AddCheck(QGroupBox* Group, const QString& Name, const QString& Caption);
    // Room under the last group; the dialog as high as its groups need.
    void FinishGroups();
};

// Registers the plain period dialog behind its launcher.
void RegisterRaportJPKParamForm();

// The launcher's parameters of a JPK dialog holding the period DataOd ..
// DataDo (null dates: none yet), offered as a year, one of its months or a
// range of days.
TReportParams JpkPeriodParams(const QDate& DataOd, const QDate& DataDo);
// The period the dialog's panel showed, copied back (after Cancel too); a
// date it did not give leaves its value.
void TakeJpkPeriod(const TReportParams& Params, QDate& DataOd, QDate& DataDo);
