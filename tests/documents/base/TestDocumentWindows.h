#pragma once

// Small document windows for the tests of related documents and work
// documents: a sales invoice with lines, a cash receipt without lines and
// a goods issue whose issue type (subtype) comes from the opener's first
// parameter. Each shows only the columns its test needs; a new document's
// header is inserted with the window's defaults when it opens.

#include "documents/base/BaseDokument.h"
#include "documents/base/DocumentKinds.h"
#include "core/MirtTransactions.h"
#include "documents/base/MirtDocuments.h"
#include "tests/support/Offscreen.h"

#include <QApplication>
#include <QDateTime>
#include <QStringList>
#include <QVariantMap>

namespace kel::test {

struct TTestWindowSpec {
    int Kind = 0;
    QString Table;
    QString HeaderSql;
    QString LinesTable;
    QString LinesSql;
    QStringList HeaderColumns;
    QStringList LineColumns;
    QVariantMap Defaults;
    QString RelatedSql;
    // Whether the window stores work documents.
    bool WorkDocuments = true;
};

// What the windows saw, for the tests to check.
struct TTestWindowLog {
    int headerViews = 0;
    int linesViews = 0;
    // Field reactions of the header (changes the window reacts to).
    int reactions = 0;
};
inline TTestWindowLog& windowLog()
{
    static TTestWindowLog log;
    return log;
}

class TTestDocumentForm : public TBaseDokumentForm {
public:
    TTestDocumentForm(const TDocumentWindowInputs& In, const TTestWindowSpec& Spec)
        : TBaseDokumentForm(In.Owner, In.Connection, In.Modal)
        , m_spec(Spec)
    {
        Kind = Spec.Kind;
        NumberingTable = Spec.Table;
        // A goods issue's type is its subtype; the list of work documents
        // hands it over as the first parameter.
        if (Kind == dwtWZ)
            Subtype = In.Params.value(0).toInt();
        CaptionText = QStringLiteral("Dokument próbny %1").arg(Spec.Table);
        ModifyAllowed = true;
        SetHeaderQuery(Spec.HeaderSql, Spec.Table);
        WorkDocumentHeaderColumns = Spec.HeaderColumns;
        WorkDocumentLineColumns = Spec.LineColumns;
        if (!Spec.LinesSql.isEmpty()) {
            QPozycje = CreateQuery(Spec.LinesSql);
            QPozycje->setUpdateTable(Spec.LinesTable);
            AddDocumentQuery(QPozycje);
        }
    }

    void LoadDocument(int Id) override
    {
        TBaseDokumentForm::LoadDocument(Id);
        if (IsNew && Id == 0) {
            QVariantMap values = m_spec.Defaults;
            if (Kind == dwtWZ)
                values.insert(QStringLiteral("TYP_WYDANIA"), Subtype);
            DocumentId = InsertHeaderRow(m_spec.Table, values);
        }
        OpenHeader();
        auto modified = QDokument->fieldChanged;
        QDokument->fieldChanged = [modified](kel::db::Query& q, const QString& f) {
            ++windowLog().reactions;
            if (modified)
                modified(q, f);
        };
        if (QPozycje) {
            QPozycje->setParam(QStringLiteral("ID"), DocumentId);
            QPozycje->open();
        }
    }

    void GetWorkDocumentDataSets(kel::db::Query*& Header, kel::db::Query*& Lines) override
    {
        Header = m_spec.WorkDocuments ? QDokument : nullptr;
        Lines = m_spec.WorkDocuments ? QPozycje : nullptr;
    }
    QString RelatedDocumentsSql() const override { return m_spec.RelatedSql; }
    void UpdateHeaderView() override { ++windowLog().headerViews; }
    void UpdateLinesView() override { ++windowLog().linesViews; }

    kel::db::Query* QPozycje = nullptr;

private:
    TTestWindowSpec m_spec;
};

inline TTestWindowSpec invoiceSpec(int DefaultCustomer)
{
    TTestWindowSpec s;
    s.Kind = dwtFS;
    s.Table = QStringLiteral("FS");
    s.HeaderSql = QStringLiteral("SELECT ID, DATA, TERMINPLATNOSCI, NR, IDX, ZAREJ, B_BRUTTO, X_FIRMA, ODEBRAL, UWAGI, "
                                 "RABAT, WARTOSCBRUTTO, SESSION_ID FROM FS WHERE ID = :ID");
    s.LinesTable = QStringLiteral("FS_X_POZYCJA");
    s.LinesSql = QStringLiteral("SELECT ID, X_FS, LP, X_TOWAR, X_VAT, POZYCJA, ILOSC, CENANETTO, WARTOSCNETTO "
                                "FROM FS_X_POZYCJA WHERE X_FS = :ID ORDER BY LP, ID");
    s.HeaderColumns = {QStringLiteral("DATA"), QStringLiteral("TERMINPLATNOSCI"), QStringLiteral("B_BRUTTO"),
                       QStringLiteral("X_FIRMA"), QStringLiteral("ODEBRAL"), QStringLiteral("UWAGI"),
                       QStringLiteral("RABAT")};
    s.LineColumns = {QStringLiteral("LP"), QStringLiteral("X_TOWAR"), QStringLiteral("X_VAT"),
                     QStringLiteral("POZYCJA"), QStringLiteral("ILOSC"), QStringLiteral("CENANETTO")};
    s.Defaults = {{QStringLiteral("DATA"), QDateTime(QDate(2041, 3, 1), QTime(10, 0))},
                  {QStringLiteral("B_FS"), true},
                  {QStringLiteral("X_FIRMA"), DefaultCustomer},
                  {QStringLiteral("ODEBRAL"), QStringLiteral("Domyślny odbiorca")}};
    s.RelatedSql = QStringLiteral("SELECT w.ID AS x_doc, 11 AS typdokumentu, w.NR AS nr_doc FROM WZ_X_FS x "
                                  "JOIN WZ w ON w.ID = x.X_WZ WHERE x.X_FS = :DOC_ID ORDER BY w.ID");
    return s;
}

inline TTestWindowSpec cashReceiptSpec()
{
    TTestWindowSpec s;
    s.Kind = dwtKP;
    s.Table = QStringLiteral("KP");
    s.HeaderSql = QStringLiteral("SELECT ID, DATA, NR, KWOTA, TYTULEM, X_FIRMA FROM KP WHERE ID = :ID");
    s.HeaderColumns = {QStringLiteral("DATA"), QStringLiteral("KWOTA"), QStringLiteral("TYTULEM"),
                       QStringLiteral("X_FIRMA")};
    s.Defaults = {{QStringLiteral("DATA"), QDateTime(QDate(2041, 3, 1), QTime(10, 0))}};
    return s;
}

inline TTestWindowSpec goodsIssueSpec()
{
    TTestWindowSpec s;
    s.Kind = dwtWZ;
    s.Table = QStringLiteral("WZ");
    s.HeaderSql = QStringLiteral("SELECT ID, DATA, NR, TYP_WYDANIA, X_FIRMA, UWAGI FROM WZ WHERE ID = :ID");
    s.LinesTable = QStringLiteral("WZ_X_TOWAR");
    s.LinesSql = QStringLiteral("SELECT ID, X_WZ, LP, X_TOWAR, ILOSC FROM WZ_X_TOWAR WHERE X_WZ = :ID ORDER BY LP, ID");
    s.HeaderColumns = {QStringLiteral("DATA"), QStringLiteral("X_FIRMA"), QStringLiteral("UWAGI")};
    s.LineColumns = {QStringLiteral("LP"), QStringLiteral("X_TOWAR"), QStringLiteral("ILOSC")};
    s.Defaults = {{QStringLiteral("DATA"), QDateTime(QDate(2041, 3, 1), QTime(10, 0))}};
    s.RelatedSql = QStringLiteral("SELECT f.ID AS x_doc, 3 AS typdokumentu, COALESCE(f.NR, f.NRPROFORMA) AS nr_doc "
                                  "FROM WZ_X_FS x JOIN FS f ON f.ID = x.X_FS WHERE x.X_WZ = :DOC_ID ORDER BY f.ID");
    return s;
}

inline TDocumentWindowFactory testWindow(const TTestWindowSpec& Spec)
{
    return [Spec](const TDocumentWindowInputs& In) { return new TTestDocumentForm(In, Spec); };
}

// A test window of the window type opened through the opener, not
// modally, on a transaction of its own: the document Id, or a new one
// (reading File into it when one is given).
inline TTestDocumentForm* openTestWindow(int WindowType, const TTestWindowSpec& Spec, int Id,
                                         const QVariantList& Params = {}, const QString& File = QString())
{
    TScopedDocumentWindow w(WindowType, testWindow(Spec));
    const int n = OpenDocumentEx({.WindowType = WindowType,
                                  .Connection = OpenTransactionConnection(nullptr, true),
                                  .DocumentId = Id,
                                  .NewDocument = Id == 0,
                                  .Params = Params,
                                  .LoadWorkDocument = !File.isEmpty(),
                                  .WorkDocumentFile = File});
    for (int i = MirtDocumentList().Count() - 1; i >= 0; --i)
        if (MirtDocumentList().Item(i)->Form && MirtDocumentList().Item(i)->Form->WindowNumber == n)
            return static_cast<TTestDocumentForm*>(MirtDocumentList().Item(i)->Form.data());
    return nullptr;
}

// Closes every document window without a question.
inline void closeDocumentWindows()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<TBaseDokumentForm*>(w)) {
            f->CloseMode = 1;
            f->close();
        }
    processEvents(10);
}

} // namespace kel::test
