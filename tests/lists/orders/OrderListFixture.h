#pragma once

// What the tests of the offer and order lists share: a user with the
// rights a case names, documents of one year of their own (cleared before
// and after each test), customers, and the lists shown offscreen on that
// year with their rows read to the end.

#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtSettings.h"
#include "documents/base/BaseDokument.h"
#include "documents/base/MirtDocuments.h"
#include "lists/documents/DocumentListForm.h"
#include "platform/db/QueryModel.h"
#include "tests/support/DataModule.h"
#include "tests/support/MasterData.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/Offscreen.h"
#include "tests/support/SqlHelpers.h"
#include "ui/OkresPanel.h"

#include <QApplication>
#include <QTableView>

#include <gtest/gtest.h>

#include <iostream>
#include <optional>

namespace kel::ordertest {

class OrderListFixture : public ::testing::Test {
protected:
    static constexpr int kUser = 961;
    static constexpr int kYear = 2041;

    static void SetUpTestSuite()
    {
        kel::test::dataModule();
        kel::test::exec(*DM->MirtConnection,
                        QStringLiteral("INSERT INTO UZYTKOWNIK (ID, LOGIN, B_AKTYWNY, IMIE, NAZWISKO) "
                                       "VALUES (:U, 'test_oferty', true, 'Ewa', 'Zając') ON CONFLICT (ID) DO NOTHING"),
                        {kUser});
    }

    void SetUp() override
    {
        kel::test::recorder().clear();
        c = DM->MirtConnection;
        md.emplace(*c);
        CurrentUserId = kUser;
        FloatingWindows = true;
        // Documents made by conversions open through the document opener.
        InstallDocumentOpener();
        setRights(AllRights());
        clearYear();
        DeleteRegKey(TBaseListForm::ListsKey());
        DeleteRegKey(QStringLiteral("\\Software\\VORN\\KEL\\OkresPanel"));
    }

    void TearDown() override
    {
        if (HasFailure())
            for (const auto& m : kel::test::recorder().messages())
                std::cerr << "message: " << m.text().toStdString() << "\n";
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<TBaseDokumentForm*>(w)) {
                f->CloseMode = 1;
                f->close();
            }
        kel::test::processEvents(10);
        clearYear();
        kel::test::exec(*c, QStringLiteral("DELETE FROM FIRMA_X_UZYTKOWNIK WHERE X_UZYTKOWNIK = :U"), {kUser});
        kel::test::exec(*c, QStringLiteral("DELETE FROM UZYTKOWNIK_X_PRAWA WHERE X_UZYTKOWNIK = :U"), {kUser});
        LoadPrawaUzytkownika();
        CurrentUserId = -1;
        md.reset();
    }

    // The rights a test starts with: every right the lists' actions ask for.
    virtual QList<int> AllRights() const = 0;

    // Every document of the test year, the documents made from them first.
    void clearYear()
    {
        const QVariantList span{QDate(kYear, 1, 1), QDate(kYear + 1, 1, 1)};
        for (const char* table : {"ZMO", "ZMW"})
            kel::test::exec(*c,
                            QStringLiteral("DELETE FROM %1 WHERE X_OS IN (SELECT ID FROM OS WHERE DATA >= :A AND DATA < :B)")
                                .arg(QLatin1String(table)),
                            span);
        for (const char* table : {"FS", "FZ", "ZO", "ZMW", "ZMO", "OS"})
            kel::test::exec(*c, QStringLiteral("DELETE FROM %1 WHERE DATA >= :A AND DATA < :B").arg(QLatin1String(table)),
                            span);
    }

    void setRights(const QList<int>& Rights)
    {
        kel::test::exec(*c, QStringLiteral("DELETE FROM UZYTKOWNIK_X_PRAWA WHERE X_UZYTKOWNIK = :U"), {kUser});
        for (int r : Rights) {
            kel::test::exec(*c,
                            QStringLiteral("INSERT INTO PRAWA (ID, WARTOSC, GRUPA) VALUES (:R, 'Prawo', 'Z') "
                                           "ON CONFLICT (ID) DO NOTHING"),
                            {r});
            kel::test::exec(*c, QStringLiteral("INSERT INTO UZYTKOWNIK_X_PRAWA (X_UZYTKOWNIK, X_PRAWA) VALUES (:U, :R)"),
                            {kUser, r});
        }
        LoadPrawa();
        LoadPrawaUzytkownika();
    }

    int customer(const QString& Name, const QString& Nip = {}, const QString& Street = {})
    {
        kel::test::MasterData::Customer cu;
        cu.name = Name + QStringLiteral(" sp. z o.o.");
        cu.shortName = Name;
        cu.nip = Nip;
        cu.street = Street;
        return md->customer(cu);
    }

    // A document list shown offscreen on the test year (the period panel
    // takes its remembered values at the first show, so the year is chosen
    // after it, as the user would).
    static void showOnTestYear(TDocumentListForm& List)
    {
        List.show();
        kel::test::processEvents();
        List.OkresPanel->SetCOkresChecked(true);
        List.OkresPanel->SetCDataOdValue(QDate(kYear, 1, 1));
        List.OkresPanel->SetCDataDoValue(QDate(kYear, 12, 31));
        List.OkresPanel->Apply();
        emit List.OkresPanel->OnChange();
    }
    static void waitComplete(TBaseListForm& L)
    {
        for (int i = 0; i < 2000 && !L.QList->complete(); ++i)
            kel::test::processEvents(5);
        while (L.QList->canFetchMore(QModelIndex()))
            L.QList->fetchMore(QModelIndex());
    }
    static bool select(TBaseListForm& L, int Id)
    {
        const int row = L.QList->findRow(QStringLiteral("id"), Id);
        if (row < 0)
            return false;
        L.GridListaViewTable->setCurrentIndex(L.QList->index(row, L.QList->fieldIndex(QStringLiteral("numer"))));
        L.UpdateActions();
        return true;
    }
    static QStringList numbers(TBaseListForm& L)
    {
        QStringList out;
        for (int r = 0; r < L.QList->rowCount(); ++r)
            out << L.QList->value(r, QStringLiteral("numer")).toString();
        return out;
    }
    static QStringList recordedTexts()
    {
        QStringList out;
        for (const auto& m : kel::test::recorder().messages())
            out << m.text();
        return out;
    }

    kel::db::Connection* c = nullptr;
    std::optional<kel::test::MasterData> md;
    int serial = 0;
    int goods = 0;
};

} // namespace kel::ordertest
