#include "ui/DataCombos.h"

#include "tests/support/DataModule.h"

#include <QComboBox>

#include <gtest/gtest.h>

// The print panels' mark combo: every mark in the usual order with its id
// as an integer, and the default one chosen; what the combo held before
// goes.
TEST(DataCombos, MarkComboShowsTheMarksInTheUsualOrderWithTheDefaultChosen)
{
    TDM& dm = kel::test::dataModule();
    dm.MirtConnection->exec(QStringLiteral("UPDATE OZNACZENIE_DOKUMENTU SET B_DOMYSLNY = (ID = 4)"));
    QComboBox combo;
    combo.addItem(QStringLiteral("stary wpis"), 99);
    SetupDocumentMarkCombo(dm, &combo);
    QList<int> ids;
    for (int i = 0; i < combo.count(); ++i) {
        EXPECT_EQ(combo.itemData(i).metaType(), QMetaType::fromType<int>());
        ids << combo.itemData(i).toInt();
    }
    EXPECT_EQ(ids, (QList<int>{0, 1, 3, 4, 2}));
    EXPECT_EQ(combo.itemText(2), QStringLiteral("Oryginał"));
    EXPECT_EQ(combo.currentData().toInt(), 4);
    EXPECT_EQ(combo.currentText(), QStringLiteral("Kopia"));
    dm.MirtConnection->exec(QStringLiteral("UPDATE OZNACZENIE_DOKUMENTU SET B_DOMYSLNY = false"));
}
