// Goods groups: the list through its launcher row, its record editor, and
// the name-and-remarks dialog without its description.
#include "masterdata/common/CommonMasterWindows.h"
#include "masterdata/common/EditGrupaTowarow.h"
#include "masterdata/goodslist/GoodsListWindows.h"
#include "masterdata/goodslist/ListGrupaTowarow.h"
#include "tests/masterdata/MasterWindowTest.h"
#include "ui/launchers/WindowRegistry.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using kel::test::recorder;
using kel::test::selectRow;
using kel::ui::DialogKind;
using kel::ui::ModalResult;

namespace {

// Fixture for the groups list and its two dialogs. The list is opened by its launcher name, so the
// registration done in the constructor is tested along with the window.
class GoodsGroups : public kel::test::MasterWindowTest {
protected:
    GoodsGroups()
        : MasterWindowTest([] {
            RegisterCommonMasterWindows();
            RegisterGoodsListWindows();
        })
    {
    }

    // Asks the registry for the factory of the launcher and runs it as a menu entry would. The
    // result is null when the form is of another class, which is why tests check it; otherwise the
    // caller owns the window.
    static std::unique_ptr<TListGrupaTowarowForm> openList()
    {
        TListWindowInputs in;
        in.Launcher = QStringLiteral("ShowListGrupaTowarowForm");
        in.Mode = lmBrowse;
        TWindow w = ListWindowFactory(in.Launcher)(in);
        std::unique_ptr<TListGrupaTowarowForm> list(qobject_cast<TListGrupaTowarowForm*>(w.Form));
        showActive(list.get());
        return list;
    }

    // Without Remarks the string is null and the column is stored as Null. An empty string that is
    // not null would be stored as empty text instead.
    int group(const QString& Name, const QString& Remarks = QString())
    {
        return kel::test::insertId(main(), QStringLiteral("INSERT INTO GRUPATOWAROW (NAZWA, UWAGI) VALUES (:N, :U)"),
                                   {Name, Remarks.isNull() ? QVariant() : QVariant(Remarks)});
    }
    // Gives name and remarks as one text, such as "Śruby/stal". The COALESCE is needed because ||
    // with a Null on either side gives Null, which would lose the name too.
    QString stored(int Id)
    {
        return kel::test::text(main(), QStringLiteral("SELECT NAZWA || '/' || COALESCE(UWAGI, 'NULL') FROM GRUPATOWAROW WHERE ID = :ID"),
                               {Id});
    }
};

// Types three filter texts in turn and looks for two groups: one text matches the first group, one
// the second and the last neither. Each positive check is paired with a negative one, so a filter
// that did nothing would fail.
TEST_F(GoodsGroups, TheListFiltersInAnyLetterCaseAndOffersItsActions)
{
    const int paints = group(QStringLiteral("Farby Olejne"));
    const int glues = group(QStringLiteral("Kleje żywiczne"));
    auto list = openList();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->windowTitle(), QStringLiteral("Grupy towarów"));
    EXPECT_EQ(list->actDodaj->text(), QStringLiteral("Nowa grupa towarów"));
    EXPECT_EQ(list->actEdytuj->text(), QStringLiteral("Zmień dane"));
    EXPECT_EQ(list->actUsun->text(), QStringLiteral("Usuń grupę"));
    // The column is looked up by its field name, so the check does not depend on the column order.
    const int name = list->QList->fieldIndex(QStringLiteral("NAZWA"));
    EXPECT_EQ(list->QList->headerData(name, Qt::Horizontal).toString(), QStringLiteral("Nazwa grupy"));
    kel::test::grabToPng(list.get(), QStringLiteral("ListGrupaTowarow"));

    // The list does not take up a typed text at once. Events are processed for a while after each
    // change, so that the new rows are there before they are looked at.
    list->edtZnajdz->setText(QStringLiteral("fARBY o"));
    kel::test::processEvents(650);
    EXPECT_TRUE(selectRow(*list, paints));
    EXPECT_FALSE(selectRow(*list, glues));
    // Capitals with a Polish letter, found in the second word of the name: the comparison must
    // fold "Ż" as well and must not be tied to the start of the text.
    list->edtZnajdz->setText(QStringLiteral("ŻYWICZ"));
    kel::test::processEvents(650);
    EXPECT_TRUE(selectRow(*list, glues));
    EXPECT_FALSE(selectRow(*list, paints));

    list->edtZnajdz->setText(QStringLiteral("nie ma takiej grupy"));
    kel::test::processEvents(650);
    EXPECT_EQ(list->QList->rowCount(), 0);
    // With no row there is nothing to edit or delete. The update is called directly, so the state
    // of the actions is current when it is read.
    list->UpdateActions();
    EXPECT_FALSE(list->actEdytuj->isEnabled());
    EXPECT_FALSE(list->actUsun->isEnabled());
}

// Follows one group through the editor: added, changed, then changed and cancelled. After each
// step the stored row is read back, since the database and not the dialog decides whether the step
// worked.
TEST_F(GoodsGroups, TheEditorStoresANewGroupAndTheListStandsOnIt)
{
    auto list = openList();
    // The steps are handed over before AddRecord is called, because AddRecord does not return
    // until the modal dialog is closed. They run while the dialog is open and have to close it
    // themselves.
    whenModal([&] {
        auto* d = qobject_cast<TEditGrupaTowarowFloatForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Grupa towarów"));
        kel::test::grabToPng(d, QStringLiteral("EditGrupaTowarowFloat"));
        // The first OK comes with an empty name, so it must be refused with a message and leave
        // the dialog open. The same dialog is then filled in and accepted by the second click.
        d->btnOK->click();
        EXPECT_EQ(recorder().last().text(), QStringLiteral("Pole „Nazwa” musi być wypełnione"));
        d->edtNazwa->setText(QStringLiteral("Śruby"));
        d->edtOpis->setPlainText(QStringLiteral("ocynkowane"));
        d->btnOK->click();
    });
    list->AddRecord();
    // A query without a row gives zero here, so a nonzero id proves that the group was stored.
    const int id = value(QStringLiteral("SELECT ID FROM GRUPATOWAROW WHERE NAZWA = 'Śruby'")).toInt();
    ASSERT_NE(id, 0);
    EXPECT_EQ(stored(id), QStringLiteral("Śruby/ocynkowane"));
    kel::test::processEvents(30);
    // The list must have moved to the new row by itself. The edit below depends on it, as
    // EditRecord works on the current row.
    EXPECT_EQ(list->CurrentId(), id);

    // Edited by id; a description too long for the column is refused and
    // the editor stays open.
    whenModal([&] {
        auto* d = qobject_cast<TEditGrupaTowarowFloatForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        EXPECT_EQ(d->edtNazwa->text(), QStringLiteral("Śruby"));
        d->edtOpis->setPlainText(QString(1001, QLatin1Char('x')));
        d->btnOK->click();
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(recorder().count(DialogKind::Error), 1u);
        // The refused dialog is still usable: a shorter text is typed into the same window and the
        // next OK stores both fields.
        d->edtNazwa->setText(QStringLiteral("Śruby i wkręty"));
        d->edtOpis->setPlainText(QStringLiteral("stal"));
        d->btnOK->click();
    });
    list->EditRecord();
    EXPECT_EQ(stored(id), QStringLiteral("Śruby i wkręty/stal"));

    // Cancel stores nothing.
    whenModal([&] {
        auto* d = qobject_cast<TEditGrupaTowarowFloatForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        d->edtNazwa->setText(QStringLiteral("Porzucona"));
        d->btnCancel->click();
    });
    list->EditRecord();
    EXPECT_EQ(stored(id), QStringLiteral("Śruby i wkręty/stal"));
}

// The group goes with its goods links: a link left behind would name a
// group that no longer exists as an item's group.
TEST_F(GoodsGroups, DeleteAsksWithTheNameAndTakesTheGoodsLinksAlong)
{
    const int id = group(QStringLiteral("Do usunięcia"));
    const int item = md().goods({.name = QStringLiteral("Wkręt"), .symbol = QStringLiteral("WK1")});
    // The link is what the test is about: it must disappear with the group, while the item it
    // belongs to stays.
    exec(QStringLiteral("INSERT INTO TOWAR_X_GRUPATOWAROW (X_TOWAR, X_GRUPATOWAROW, B_GLOWNA) VALUES (%1, %2, true)")
             .arg(item)
             .arg(id));
    auto list = openList();
    ASSERT_TRUE(selectRow(*list, id));
    list->UpdateActions();
    ASSERT_TRUE(list->actUsun->isEnabled());

    // No comes first and must leave the group in place. The same row is still selected afterwards,
    // so the action can be triggered again for the Yes.
    recorder().answer(ModalResult::No);
    list->actUsun->trigger();
    ASSERT_EQ(recorder().count(DialogKind::Question), 1u);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Czy chcesz usunąć pozycję „Do usunięcia”?"));
    EXPECT_TRUE(recorder().last().request.focusYes);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM GRUPATOWAROW WHERE ID = :ID"), {id}), 1);

    recorder().answer(ModalResult::Yes);
    list->actUsun->trigger();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM GRUPATOWAROW WHERE ID = :ID"), {id}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TOWAR_X_GRUPATOWAROW WHERE X_GRUPATOWAROW = :ID"), {id}), 0);
    // Only the link is removed with the group; the goods item itself must survive.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TOWAR WHERE ID = :ID"), {item}), 1);
    EXPECT_FALSE(selectRow(*list, id));
}

// With WithDescription false the dialog asks for a name alone. The old remarks are handed in all
// the same, to show that they neither appear nor come back out.
TEST_F(GoodsGroups, TheDialogWithoutItsDescriptionShrinksAndHandsNoRemarks)
{
    TEditGrupaTowarowForm d;
    d.SetValues({{QStringLiteral("Caption"), QStringLiteral("Język")}, {QStringLiteral("WithDescription"), false},
                 {QStringLiteral("NAZWA"), QStringLiteral("polski")}, {QStringLiteral("UWAGI"), QStringLiteral("stare")}});
    // The window has to be shown first: children of a hidden window report isVisible() as false in
    // any case, and the two checks below would then prove nothing.
    showActive(&d);
    EXPECT_EQ(d.height(), TEditGrupaTowarowForm::HeightWithoutOpis);
    EXPECT_FALSE(d.edtOpis->isVisible());
    EXPECT_FALSE(d.lblOpis->isVisible());
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Język"));
    kel::test::grabToPng(&d, QStringLiteral("EditGrupaTowarowBezOpisu"));
    // The key UWAGI must be missing, not empty. A caller that stores what it gets would otherwise
    // overwrite the existing remarks with an empty text.
    const QVariantMap out = d.Values();
    EXPECT_EQ(out.value(QStringLiteral("NAZWA")).toString(), QStringLiteral("polski"));
    EXPECT_FALSE(out.contains(QStringLiteral("UWAGI"))) << "the remarks stay as they were";
    d.close();
}

} // namespace
