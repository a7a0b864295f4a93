#pragma once

// What the internal invoice and correction note window tests share: the
// shipped templates, PDFs written to a folder of the test, the two windows
// registered with the opener, a supplier, and windows opened through the
// opener on a transaction of their own (a second workstation is the main
// connection, which sees only what a window committed).

#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtTransactions.h"
#include "documents/base/DocumentKinds.h"
#include "documents/base/MirtDocuments.h"
#include "documents/purchases/DokumentFZW.h"
#include "documents/purchases/DokumentNK.h"
#include "tests/reports/output/ReportsFixture.h"
#include "tests/support/MessageRecorder.h"
#include "tests/ui/framework/FormsFixture.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <iostream>

namespace kel::test {

class FZWNKTest : public ReportsTest {
protected:
    void SetUp() override
    {
        ReportsTest::SetUp();
        if (IsSkipped())
            return;
        static bool registered = false;
        if (!registered) {
            registered = true;
            InstallDocumentOpener();
            RegisterFZWAndNKWindows();
        }
        kel::report::SetReportTemplatesFolder(QString());
        ASSERT_TRUE(out.isValid());
        kel::reports::SetFolderBrowser([this](QWidget*, const QString&) { return out.path(); });
        FloatingWindows = true;
        supplier = md().customer({.name = QStringLiteral("Łódzka Hurtownia Śrub Sp. z o.o."),
                                  .shortName = QStringLiteral("Hurtownia Śrub"),
                                  .supplier = true});
        savedDialog = FZWParametersDialog();
    }
    void TearDown() override
    {
        if (HasFailure())
            for (const auto& m : recorder().messages())
                std::cerr << "message: " << m.text().toStdString() << "\n";
        closeWindows();
        FZWParametersDialog() = savedDialog;
        CurrentUserId = -1;
        LoadPrawa();
        LoadPrawaUzytkownika();
        ReportsTest::TearDown();
    }

    static void closeWindows()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<TBaseDokumentForm*>(w)) {
                f->CloseMode = 1;
                f->close();
            }
        processEvents(10);
    }

    // The window of the type on a new transaction connection: a new
    // document (Id 0, with the opener's parameters) or an existing one.
    template <class Form>
    Form* open(int WindowType, int Id, const QVariantList& Params = {}, int* Result = nullptr)
    {
        const int n = OpenDocumentEx({.WindowType = WindowType,
                                      .Connection = OpenTransactionConnection(nullptr, true),
                                      .OwnsConnection = true,
                                      .DocumentId = Id,
                                      .NewDocument = Id == 0,
                                      .Params = Params});
        if (Result)
            *Result = n;
        for (int i = MirtDocumentList().Count() - 1; i >= 0; --i)
            if (auto* e = MirtDocumentList().Item(i); n != 0 && e && e->Form && e->Form->WindowNumber == n)
                return qobject_cast<Form*>(e->Form.data());
        return nullptr;
    }

    // The parameters dialog answered with this rate and VAT row.
    void answerParameters(const QString& Rate, int VatId)
    {
        FZWParametersDialog() = [Rate, VatId](QWidget*, Decimal& R, int& V, int&, const QDateTime&) {
            R = *Decimal::parse(Rate);
            V = VatId;
            return true;
        };
    }

    // A user holding only these rights, logged in.
    void actAsUserWith(const QList<int>& Rights, const QString& First = QStringLiteral("Ewa"),
                       const QString& Last = QStringLiteral("Żuk"))
    {
        const int user = md().user(QStringLiteral("u%1").arg(++m_users) + QString::number(QDateTime::currentMSecsSinceEpoch()),
                                   First, Last);
        for (int r : Rights) {
            kel::test::exec(main(), QStringLiteral("INSERT INTO PRAWA (ID, WARTOSC, GRUPA) VALUES (:R, 'Prawo', 'Z') "
                                                   "ON CONFLICT (ID) DO NOTHING"),
                            {r});
            kel::test::exec(main(), QStringLiteral("INSERT INTO UZYTKOWNIK_X_PRAWA (X_UZYTKOWNIK, X_PRAWA) VALUES (:U, :R)"),
                            {user, r});
        }
        LoadPrawa();
        LoadPrawaUzytkownika();
        CurrentUserId = user;
    }

    // A value read on the window's own transaction.
    static QVariant onWindow(TBaseDokumentForm* F, const QString& Sql, const QVariantList& Params = {})
    {
        return kel::test::value(*F->Connection(), Sql, Params);
    }
    QString text(const QString& Sql, const QVariantList& Params = {})
    {
        return kel::test::text(main(), Sql, Params);
    }

    // The PDF files written so far.
    QStringList pdfs() const { return QDir(out.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files); }
    QString pdfText(const QString& File)
    {
        return runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), out.filePath(File), QStringLiteral("-")});
    }

    static void grabInto(QWidget* W, const QString& Name)
    {
        W->show();
        processEvents(20);
        const QString dir = qEnvironmentVariable("KEL_TEST_ARTIFACTS", QDir::currentPath());
        QDir().mkpath(dir);
        EXPECT_TRUE(W->grab().save(dir + QLatin1Char('/') + Name));
    }

    QTemporaryDir out;
    int supplier = 0;
    TFZWParametersDialog savedDialog;
    int m_users = 0;
};

} // namespace kel::test
