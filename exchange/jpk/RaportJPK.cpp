/*
 * Carries the steps the JPK exports share: ask for a period, read the registers into the window's
 * grids, build a document from those grids and save it. An export overrides Execute and
 * RunQueries, calls OpenQueries to fill its grids, and hands BuildAndSaveXML a function that turns
 * the open grids into a document. The file chooser and the last folder are kept per process, so
 * the JPK windows share them. The period dialog and the helpers that carry dates to and from its
 * parameters complete the path.
 */
#include "exchange/jpk/RaportJPK.h"

#include "core/KelException.h"
#include "platform/db/DbError.h"
#include "reports/base/ReportGrid.h"
#include "reports/base/ReportRegistration.h"
#include "ui/MirtDialog.h"
#include "ui/WaitCursor.h"
#include "ui/launchers/FormLauncher.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHash>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {

TJpkFileChooser g_chooser;
QString g_lastFolder;

bool defaultChooser(QString& FileName, const QString& Filters, QWidget* Parent)
{
    // Qt's dialog asks before it overwrites and needs an existing folder.
    const QString chosen = QFileDialog::getSaveFileName(Parent, QString(), FileName, Filters);
    if (chosen.isEmpty())
        return false;
    FileName = chosen;
    return true;
}

} // namespace

void SetJpkFileChooser(TJpkFileChooser Chooser)
{
    g_chooser = std::move(Chooser);
}

QString JpkSaveFilters()
{
    return QStringLiteral("Pliki(*.xml) (*.xml);;Wszystkie pliki (*.*) (*)");
}

QString LastJpkFolder()
{
    return g_lastFolder.isEmpty() ? QDir::currentPath() : g_lastFolder;
}

void SetLastJpkFolder(const QString& Folder)
{
    g_lastFolder = Folder;
}

TRaportJPKForm::TRaportJPKForm(QWidget* Owner, int AppWindow, kel::db::Connection* Connection)
    : TBaseRaportForm(Owner, AppWindow, Connection)
    , FileName(QStringLiteral("RaportJPK.xml"))
{
    setObjectName(QStringLiteral("RaportJPKForm"));
    setWindowTitle(QStringLiteral("Raport JPK"));

    // "Wykonaj raport" runs the export's own step, not the reports' run.
    disconnect(actWykonaj, &QAction::triggered, this, nullptr);
    // Execute is virtual, so this one connection reaches whichever export's step the window has.
    connect(actWykonaj, &QAction::triggered, this, [this] { Execute(); });
    btnWykonaj->setDefaultAction(actWykonaj);
    actWykonajPonownie->setVisible(false);

    actZapiszXML = new QAction(QStringLiteral("Zapisz XML"), this);
    actZapiszXML->setObjectName(QStringLiteral("actZapiszXML"));
    connect(actZapiszXML, &QAction::triggered, this, [this] { actZapiszXMLExecute(); });
    btnZapiszXML = new QToolButton(BarManager);
    btnZapiszXML->setObjectName(QStringLiteral("btnZapiszXML"));
    btnZapiszXML->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btnZapiszXML->setDefaultAction(actZapiszXML);
    BarManager->addWidget(btnZapiszXML);

    // The query is only created here and opened in FormShow, which lets a derived constructor
    // replace its SQL first.
    QPodmiot = CreateQuery(QStringLiteral("select * from podmiot"));
}

void TRaportJPKForm::FormShow()
{
    TBaseRaportForm::FormShow();
    try {
        // Closing first means that a repeated show reads the company row again.
        QPodmiot->close();
        QPodmiot->open();
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this);
    }
}

void TRaportJPKForm::Execute()
{
    TReportParams params = JpkPeriodParams(DataOd, DataDo);
    ShowRaportJPKParamForm(this, windowTitle(), params);
    // The dialog's result is not tested: the period its panel showed is taken after Cancel as
    // well. For January 2024 the proposal becomes "JPK2024-01-01 2024-01-31.xml".
    TakeJpkPeriod(params, DataOd, DataDo);
    FileName = QStringLiteral("JPK%1 %2.xml")
                   .arg(DataOd.toString(QStringLiteral("yyyy-MM-dd")), DataDo.toString(QStringLiteral("yyyy-MM-dd")));
}

bool TRaportJPKForm::OpenQueries()
{
    // The message is kept until the inner block ends, so the error dialog does not open under the
    // busy cursor.
    QString error;
    {
        TWaitCursor wait;
        try {
            RunQueries();
        } catch (const kel::db::DbError& e) {
            error = e.message();
        } catch (const kel::KelException& e) {
            error = e.message();
        }
    }
    // Runs after a failure too, since some grids may be open and others closed by then.
    UpdateActions();
    if (!error.isEmpty()) {
        ShowError(error, this);
        return false;
    }
    return true;
}

bool TRaportJPKForm::SaveXML(const kel::xml::XmlDocument& Document)
{
    // The chooser edits a copy, so a cancelled dialog leaves the proposal as it was.
    QString name = FileName;
    // Only a bare name is placed in the last folder. After a save FileName is a full path and
    // proposes its own folder, until Execute sets a bare name again.
    if (QFileInfo(name).isRelative())
        name = QDir(LastJpkFolder()).filePath(name);
    const bool chosen = g_chooser ? g_chooser(name, JpkSaveFilters(), this) : defaultChooser(name, JpkSaveFilters(), this);
    if (!chosen)
        return true;
    FileName = QFileInfo(name).absoluteFilePath();
    Document.Save(FileName, kel::xml::XmlLayout::Indented);
    // Reached only when Save did not throw, so a failed write does not change the folder offered
    // next.
    SetLastJpkFolder(QFileInfo(FileName).absolutePath());
    return true;
}

TJpkRows TRaportJPKForm::GridRows(const TReportGrid* Grid)
{
    // A file reads every column of every row: each column's place is
    // looked up once, not on each of its values.
    auto columns = std::make_shared<QHash<QString, int>>();
    // The reader outlives this call and std::function copies its target, so the column cache sits
    // behind a shared pointer and the copies fill the same one. Grid is held as a plain pointer
    // and must outlive the returned rows.
    return TJpkRows{Grid->RowCount(), [Grid, columns](int Row, const QString& Field) {
                        auto at = columns->constFind(Field);
                        if (at == columns->constEnd())
                            at = columns->insert(Field, Grid->Model->fieldIndex(Field));
                        return Grid->Model->value(Row, *at);
                    }};
}

void TRaportJPKForm::BuildAndSaveXML(const QString& Unread, const std::function<kel::xml::XmlDocument()>& Build)
{
    try {
        for (const TReportGrid* g : Grids())
            if (!g->IsOpen())
                throw kel::KelException(
                    QStringLiteral("Nie można wykonać tej operacji na zamkniętym zbiorze danych: %1.\nWykonaj raport "
                                   "ponownie.")
                        .arg(Unread));
        // Declared outside the block so that the busy cursor ends before SaveXML opens its dialog.
        kel::xml::XmlDocument document;
        {
            // A file of a long period takes a while to build.
            TWaitCursor wait;
            document = Build();
        }
        SaveXML(document);
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this);
    } catch (const kel::KelException& e) {
        ShowError(e.message(), this);
    }
}

TRaportJPKParamForm::TRaportJPKParamForm(QWidget* Owner, const QString& Name)
    : TReportParamDialog(Owner, Name)
{
}

void TRaportJPKParamForm::SetValues(const QString& Caption, const QVariantMap& Values)
{
    TReportParamDialog::SetValues(Caption, Values);
    OkresPanel->SetControlAlignment(caVer);
    // A tax file covers a month or a range of days, never all time: before
    // anything is remembered the panel offers the range the window had, or
    // the year.
    if (!OkresPanel->CRokChecked() && !OkresPanel->COkresChecked()) {
        if (Values.value(QStringLiteral("DateFrom")).toDateTime().isValid())
            OkresPanel->SetCOkresChecked(true);
        else
            OkresPanel->SetCRokChecked(true);
    }
    // Widens a narrow dialog and keeps a wide one: 280 becomes 320, 500 stays 500.
    resize(std::max(width(), 320), sizeHint().height());
}

QVariantMap TRaportJPKParamForm::Results() const
{
    QVariantMap r = TReportParamDialog::Results();
    r.insert(QStringLiteral("DateFrom"), OkresPanel->PeriodStart());
    r.insert(QStringLiteral("DateTo"), OkresPanel->PeriodEnd());
    return r;
}

QGroupBox* TRaportJPKParamForm::AddGroup(const QString& Name, const QString& Caption)
{
    auto* tlo = qobject_cast<QVBoxLayout*>(pnlTlo->layout());
    auto* box = new QGroupBox(Caption, pnlTlo);
    box->setObjectName(Name);
    // The layout installs itself on the box; AddCheck relies on it being there.
    new QVBoxLayout(box);
    // The index puts the box just before the layout's last item, so groups keep the order of their
    // calls and the buttons stay at the bottom.
    tlo->insertWidget(tlo->count() - 1, box);
    return box;
}

QCheckBox* TRaportJPKParamForm::AddCheck(QGroupBox* Group, const QString& Name, const QString& Caption)
{
    auto* c = new QCheckBox(Caption, Group);
    c->setObjectName(Name);
    Group->layout()->addWidget(c);
    return c;
}

void TRaportJPKParamForm::FinishGroups()
{
    auto* tlo = qobject_cast<QVBoxLayout*>(pnlTlo->layout());
    // Call this after the last AddGroup: a group added later would land below the spacing, next to
    // the buttons.
    tlo->insertSpacing(tlo->count() - 1, 8);
    resize(std::max(width(), 320), sizeHint().height());
}

void RegisterRaportJPKParamForm()
{
    RegisterReportParamDialog<TRaportJPKParamForm>("ShowRaportJPKParamForm");
}

TReportParams JpkPeriodParams(const QDate& DataOd, const QDate& DataDo)
{
    TReportParams params;
    // A missing date must stay an invalid QDateTime, because SetValues tests DateFrom for validity
    // when it picks between range and year.
    params.DateFrom = DataOd.isValid() ? QDateTime(DataOd, QTime(0, 0)) : QDateTime();
    params.DateTo = DataDo.isValid() ? QDateTime(DataDo, QTime(0, 0)) : QDateTime();
    // The panel offers a year (or one of its months) and a range of days.
    params.PeriodKind = int(orAll);
    return params;
}

void TakeJpkPeriod(const TReportParams& Params, QDate& DataOd, QDate& DataDo)
{
    if (Params.DateFrom.isValid())
        DataOd = Params.DateFrom.date();
    if (Params.DateTo.isValid())
        DataDo = Params.DateTo.date();
}
