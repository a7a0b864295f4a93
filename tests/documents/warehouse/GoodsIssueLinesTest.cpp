// The goods issue's line actions through their windows (the issue picker,
// the issue line editor, the printed texts), a lease's issue read-only
// until Modify, and the order checks the window runs before a save and
// before edit mode.
#include "tests/documents/warehouse/IssueFixture.h"

#include "documents/lines/ItemEditors.h"
#include "documents/pickers/IssuePicker.h"
#include "documents/pickers/PickerWindows.h"
#include "documents/warehouse/TrescSymbol.h"
#include "platform/db/QueryModel.h"
#include "ui/DecimalEdit.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace {

using kel::Decimal;
using kel::issuetest::whenShown;
using kel::test::recorder;

// Drives the goods issue window through its line actions and checks the result in the window's
// line model or, while the issue is still unsaved, through the window's own connection. Each test
// starts with one receipt of 5 Kawa, which the lines draw on. Dialogs are answered by handlers
// registered with whenShown before the action that opens them. The tests of leases and moves
// commit an issue first, add the linking row by SQL and then open the window. Messages are read
// from the recorder, which is cleared just before the step under test.
class IssueLines : public kel::issuetest::IssueFixture {
protected:
    void SetUp() override
    {
        // The fixture's own set-up comes first, as the settings, the goods and the receipt below
        // rely on what it prepares.
        IssueFixture::SetUp();
        WriteSettingBool(QStringLiteral("WZ_ZEROWE"), false);
        WriteSettingBool(QStringLiteral("ZEROWE"), false);
        kawa = Goods(QStringLiteral("Kawa"));
        // Its date and hour matter: the test of the source receipt's date puts the issue on the
        // day before and then earlier on this same day.
        lot = Receipt(w, QStringLiteral("2017-05-10 10:00"), kawa, QStringLiteral("5"), QStringLiteral("10.00"));
    }

    int kawa = 0;
    int lot = 0;
};

TEST_F(IssueLines, LinesAddedThroughThePickerAreNumberedAndMarkTheIssue)
{
    RegisterPickerWindows();
    TDokumentWZForm* f = open(0, {0, w, customer});
    ASSERT_TRUE(f);
    addLine(*f, kawa, QStringLiteral("1"));
    // Adding the first line by hand may already have marked the issue, so the mark is cleared
    // here; the check at the end then speaks for the picker alone.
    f->SetModified(false);
    bool accepted = false;
    whenShown<TSelectTowarDoWydaniaForm>([&](TSelectTowarDoWydaniaForm& p) {
        const int row = p.QList->findRow(QStringLiteral("id"), kawa);
        if (row >= 0) {
            p.GridListaViewTable->setCurrentIndex(p.QList->index(row, 0));
            // Registered from inside the picker's handler, before AcceptCurrent, since accepting a
            // row is what opens the line editor.
            whenShown<TEditTowarDoWZPozycjaForm>([](TEditTowarDoWZPozycjaForm& e) {
                e.edtIlosc->setValue(Decimal(2));
                e.btnOK->click();
            });
            accepted = p.AcceptCurrent();
        }
        // Closes the picker even when the goods row was not found; accepted then stays false and
        // the assertion after the action reports it.
        p.reject();
    });
    f->actDodajTowarExecute();
    ASSERT_TRUE(accepted);
    ASSERT_EQ(f->LineCount(), 2);
    EXPECT_EQ(f->LinesModel->Value(0, QStringLiteral("LP")).toInt(), 1);
    EXPECT_EQ(f->LinesModel->Value(1, QStringLiteral("LP")).toInt(), 2);
    EXPECT_EQ(Decimal::parse(f->LinesModel->Value(1, QStringLiteral("ILOSC")).toString()).value(), Decimal(2));
    EXPECT_TRUE(f->Modified);
    EXPECT_FALSE(f->cmbMagazyn->isEnabled());
}

TEST_F(IssueLines, TheLineEditorChangesTheLineOnOkOnly)
{
    TDokumentWZForm* f = open(0, {0, w, customer});
    ASSERT_TRUE(f);
    addLine(*f, kawa, QStringLiteral("1"));
    f->GridPozycje->setCurrentIndex(f->LinesModel->index(0, 1));
    QString caption;
    // The first pass types 4 and cancels, so the line must keep its 1; the second pass types 3 and
    // confirms.
    whenShown<TEditTowarDoWZPozycjaForm>([&](TEditTowarDoWZPozycjaForm& e) {
        caption = e.windowTitle();
        e.edtIlosc->setValue(Decimal(4));
        e.btnCancel->click();
    });
    f->actEdytujTowarExecute();
    EXPECT_EQ(caption, QStringLiteral("Pozycja wydania towaru"));
    EXPECT_EQ(Decimal::parse(f->LinesModel->Value(0, QStringLiteral("ILOSC")).toString()).value(), Decimal(1));
    whenShown<TEditTowarDoWZPozycjaForm>([](TEditTowarDoWZPozycjaForm& e) {
        e.edtIlosc->setValue(Decimal(3));
        e.btnOK->click();
    });
    f->actEdytujTowarExecute();
    // The issue has not been saved, so its line is read through the window's connection.
    EXPECT_EQ(Decimal::parse(kel::test::text(*f->Connection(), QStringLiteral("SELECT ILOSC FROM WZ_X_TOWAR WHERE X_WZ = :W"),
                                             {f->DocumentId}))
                  .value(),
              Decimal(3));
}

TEST_F(IssueLines, PrintedTextsGoToEverySelectedLine)
{
    TDokumentWZForm* f = open(0, {0, w, customer});
    ASSERT_TRUE(f);
    addLine(*f, kawa, QStringLiteral("1"));
    addLine(*f, kawa, QStringLiteral("1"));
    addLine(*f, kawa, QStringLiteral("1"));
    f->GridPozycje->setCurrentIndex(f->LinesModel->index(0, 1));
    // Select without Clear adds to the selection: row 0 is current, row 2 joins it, and row 1 is
    // left out to show that unselected lines keep their texts.
    f->GridPozycje->selectionModel()->select(f->LinesModel->index(0, 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    f->GridPozycje->selectionModel()->select(f->LinesModel->index(2, 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The texts carry Polish letters, typographic quotes and an apostrophe, which must reach the
    // table unchanged.
    whenShown<TEditTrescSymbolForm>([](TEditTrescSymbolForm& d) {
        d.edtTresc->setText(QStringLiteral("Kawa ziarnista „Łódź”"));
        d.edtSymbol->setText(QStringLiteral("KZ'1"));
        d.btnOK->click();
    });
    f->actZmienTrescExecute();
    // Lines are joined in LP order with a dash for NULL, so the untouched middle line reads "-/-".
    EXPECT_EQ(kel::test::text(*f->Connection(),
                              QStringLiteral("SELECT string_agg(COALESCE(TRESC, '-') || '/' || COALESCE(TRESCSYMBOL, '-'), ';' "
                                             "ORDER BY LP) FROM WZ_X_TOWAR WHERE X_WZ = :W"),
                              {f->DocumentId}),
              QStringLiteral("Kawa ziarnista „Łódź”/KZ'1;-/-;Kawa ziarnista „Łódź”/KZ'1"));
    EXPECT_TRUE(f->Modified);
}

TEST_F(IssueLines, TheSerialNumberColumnShowsOnlyWithSerialGoods)
{
    // The last argument makes these goods carry serial numbers, unlike Kawa; adding the first such
    // line brings the column up.
    const int phone = Goods(QStringLiteral("Telefon"), QStringLiteral("TEL"), QStringLiteral("100.00"), true);
    TDokumentWZForm* f = open(0, {0, w, customer});
    ASSERT_TRUE(f);
    addLine(*f, kawa, QStringLiteral("1"));
    EXPECT_FALSE(f->ColumnShown(QStringLiteral("Numery seryjne")));
    addLine(*f, phone, QStringLiteral("1"));
    EXPECT_TRUE(f->ColumnShown(QStringLiteral("Numery seryjne")));
    const int col = f->LinesModel->ColumnOf(QStringLiteral("Numery seryjne"));
    // Once shown, the column stays empty for the Kawa line and offers the bracketed mark just on
    // the phone's line.
    EXPECT_EQ(f->LinesModel->data(f->LinesModel->index(0, col), Qt::DisplayRole).toString(), QString());
    EXPECT_EQ(f->LinesModel->data(f->LinesModel->index(1, col), Qt::DisplayRole).toString(), QStringLiteral("[ … ]"));
}

TEST_F(IssueLines, ALeasesIssueIsReadOnlyUntilModify)
{
    const int wz = committedIssue(kawa, QStringLiteral("1"));
    // This link row is what ties the issue to a lease; it has to exist before the window opens and
    // reads the issue.
    kel::test::exec(*c, QStringLiteral("INSERT INTO WZ_X_DZ (X_WZ, X_DZ) VALUES (:W, 1)"), {wz});
    TDokumentWZForm* f = open(wz);
    ASSERT_TRUE(f);
    // Both the header and the lines open as read-only data sets, and EnterEditMode has to turn
    // both live.
    EXPECT_FALSE(f->QDokument->isLive());
    EXPECT_FALSE(f->QTowary->isLive());
    f->EnterEditMode();
    EXPECT_TRUE(f->QDokument->isLive());
    EXPECT_TRUE(f->QTowary->isLive());
}

TEST_F(IssueLines, ASaveDatedBeforeTheSourceReceiptIsRefusedAndTheSameDayPasses)
{
    SetMethod(true);
    TDokumentWZForm* f = open(0, {0, w, customer});
    ASSERT_TRUE(f);
    const int line = addLine(*f, kawa, QStringLiteral("1"));
    // Ties the line to the receipt of 2017-05-10, which gives the save a source date to compare
    // with.
    WriteChosenCostLot(*f->Connection(), true, 11, line, 10, lot, Decimal(10));
    f->edtData->setDateTime(kel::stocktest::at(QStringLiteral("2017-05-09 18:00")));
    recorder().clear();
    f->SaveDocument();
    EXPECT_FALSE(f->SaveSucceeded);
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().text(),
              QStringLiteral("Dokument wydania nie może być wystawiony z datą wcześniejszą od daty dokumentu źródłowego."));
    // 07:00 is still three hours before the receipt's 10:00, yet the save passes: the check
    // compares days, not hours. The 9th at 18:00 was refused as an earlier day.
    f->edtData->setDateTime(kel::stocktest::at(QStringLiteral("2017-05-10 07:00")));
    f->SaveDocument();
    EXPECT_TRUE(f->SaveSucceeded);
}

TEST_F(IssueLines, AnIssueAMoveGeneratedOpensOnlyForViewing)
{
    const int wz = committedIssue(kawa, QStringLiteral("1"));
    const int mm = kel::test::insertId(*c, QStringLiteral("INSERT INTO MM (DATA, X_MAGAZYN1, X_MAGAZYN2, NR) VALUES "
                                                          "('2017-05-20 10:00', :A, :A, 'M/7')"),
                                       {w});
    // The row in MM_X_WZ marks the issue as generated by the move, and that is what keeps
    // EnterEditMode from leaving view mode.
    kel::test::exec(*c, QStringLiteral("INSERT INTO MM_X_WZ (X_MM, X_WZ) VALUES (:M, :W)"), {mm, wz});
    TDokumentWZForm* f = open(wz);
    ASSERT_TRUE(f);
    recorder().clear();
    f->EnterEditMode();
    EXPECT_TRUE(f->ViewMode);
    ASSERT_EQ(recorder().count(), 1u);
    // Just the opening words are compared; the rest of the message is left open.
    EXPECT_TRUE(recorder().last().text().startsWith(QStringLiteral("Ten dokument nie może być modyfikowany")));
}

}  // namespace
