// The stock shortage dialog: which lines are short, what the two company
// settings offer and what Enter does, the acceptance by an entitled person
// and its audit entry.
#include "tests/documents/stock/StockFixture.h"

#include "documents/stock/EditBrakTowaru.h"

#include "tests/support/Offscreen.h"
#include "tests/ui/framework/FormsFixture.h"
#include "ui/launchers/WindowRegistry.h"

#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace kel::stocktest;
using kel::Decimal;
using kel::test::exec;
using kel::test::recorder;
using kel::test::value;

namespace {

// Stands in for the acceptance dialog: accepts as Accepting (0: refuses).
class TAcceptanceStub : public TBaseModalForm {
public:
    TAcceptanceStub(QWidget* Owner, int Accepting_)
        : TBaseModalForm(Owner)
        , Accepting(Accepting_)
    {
    }
    int Accepting;

protected:
    void FormShow() override
    {
        TBaseModalForm::FormShow();
        // Ending is put off to the event loop, so the dialog has finished showing first. Passing
        // this as context drops the call if the stub is destroyed earlier.
        QTimer::singleShot(0, this, [this] { done(Accepting ? mrOk : mrCancel); });
    }
};

// Stock is kept tiny, 5 drills and 1 saw, so that shortages can be worked out by hand, and the
// service has none at all. The tests feed issue lines to TStockShortage::CheckLines and then call
// Confirm, which blocks in the shortage dialog while a queued callback operates it. If that dialog
// asks for acceptance, the stub from acceptAs answers and records the question in the three asked
// fields.
class Shortage : public StockFixture {
protected:
    void SetUp() override
    {
        StockFixture::SetUp();
        w = Warehouse();
        drill = Goods(QStringLiteral("Wiertarka"), QStringLiteral("W1"));
        saw = Goods(QStringLiteral("Piła"), QStringLiteral("P1"));
        // The final 1 marks the item as a service; it gets no receipt, so any line with it would
        // be short if services were counted.
        service = Goods(QStringLiteral("Montaż"), QStringLiteral("M1"), QStringLiteral("0"), false, 1);
        Receipt(w, QStringLiteral("2030-09-01 10:00"), drill, QStringLiteral("5"), QStringLiteral("10.00"));
        Receipt(w, QStringLiteral("2030-09-01 10:00"), saw, QStringLiteral("1"), QStringLiteral("10.00"));
    }

    // The acceptance dialog's launcher answered by a stub; what it was asked.
    std::unique_ptr<TScopedWindow> acceptAs(int User)
    {
        // The replacement lasts as long as the returned object, so a test must keep it in a
        // variable until Confirm has returned. User is captured by value because the lambda
        // outlives this call.
        return std::make_unique<TScopedWindow>(QStringLiteral("ShowAkceptacja"), TEditorFactory([this, User](const TEditorInputs& In) {
            ++acceptanceAsked;
            askedRight = In.Values.value(QStringLiteral("Right")).toInt();
            askedMessage = In.Values.value(QStringLiteral("Message")).toString();
            auto* stub = new TAcceptanceStub(In.Owner, User);
            // The second argument supplies the dialog's outcome, and USER_ID in it is how the
            // caller learns who accepted.
            return TWindow(stub, [User] { return QVariantMap{{QStringLiteral("USER_ID"), User}}; });
        }));
    }

    int w = 0, drill = 0, saw = 0, service = 0;
    int acceptanceAsked = 0, askedRight = 0;
    QString askedMessage;
};

// Keeps the order of the pairs and does not merge equal goods, because each line is meant to draw
// on what the earlier ones left.
QList<TIssueQuantity> lines(std::initializer_list<std::pair<int, int>> L)
{
    QList<TIssueQuantity> out;
    for (const auto& [goods, qty] : L)
        out << TIssueQuantity{goods, Decimal(qty)};
    return out;
}

} // namespace

TEST_F(Shortage, EveryLineThatTakesTheStockBelowZeroIsListedServicesNever)
{
    TStockShortage s(*c, true, false);
    // Drills: 5 - 3 leaves 2, so the next line of 4 lacks 2 and the last line of 2 lacks both.
    // Saws: 4 wanted against 1 in stock lacks 3. The ten services are passed over.
    s.CheckLines(w, lines({{drill, 3}, {service, 10}, {saw, 4}, {drill, 4}, {drill, 2}}));
    ASSERT_EQ(s.Rows().size(), 3);
    // The second drill line lacks 2 of its 4; the third lacks all of it.
    EXPECT_EQ(s.Rows()[0].Symbol, QStringLiteral("P1"));
    EXPECT_EQ(s.Rows()[0].Missing, Decimal(3));
    EXPECT_EQ(s.Rows()[1].Symbol, QStringLiteral("W1"));
    EXPECT_EQ(s.Rows()[1].Missing, Decimal(2));
    EXPECT_EQ(s.Rows()[2].Missing, Decimal(2));

    TStockShortage enough(*c, true, false);
    // Taking exactly the 5 in stock leaves zero, which is not a shortage. Confirm then answers
    // true at once, with no callback needed to close a dialog.
    enough.CheckLines(w, lines({{drill, 5}, {service, 3}}));
    EXPECT_FALSE(enough.Short());
    EXPECT_TRUE(enough.Confirm(nullptr, QStringLiteral("WZ")));
}

TEST_F(Shortage, SettingsDecideWhatIsOfferedAndWhatEnterDoes)
{
    struct Case {
        const char* what;
        bool negative;
        bool acceptance;
        bool issueOffered;
        int enterResult;   // what Enter ends the dialog with
        int acceptances;   // how often the acceptance dialog was asked
    };
    // Acceptance matters only where negative stock is allowed at all: in the second case it is
    // set, but issuing is not offered, so nobody is asked and Enter cancels.
    const Case cases[] = {
        {"negative stock not allowed", false, false, false, mrCancel, 0},
        {"not allowed, acceptance set", false, true, false, mrCancel, 0},
        {"allowed, no acceptance", true, false, true, mrOk, 0},
        {"allowed with acceptance", true, true, true, mrOk, 1},
    };
    const int boss = md->user(unique(QStringLiteral("kier")), QStringLiteral("Zofia"), QStringLiteral("Kierownik"));
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        acceptanceAsked = 0;
        // A fresh stub per case, alive until the end of the loop body and therefore throughout
        // Confirm.
        auto stub = acceptAs(boss);
        TStockShortage s(*c, k.negative, k.acceptance);
        // Two saws against one in stock, so each case has a shortage of 1.
        s.CheckLines(w, lines({{saw, 2}}));
        // Guards against a callback that never ran or left early at its ASSERT, in which case the
        // checks inside would have been skipped unnoticed.
        bool checked = false;
        whenModal([&] {
            auto* form = qobject_cast<TEditBrakTowaruForm*>(QApplication::activeModalWidget());
            ASSERT_TRUE(form);
            checked = true;
            EXPECT_EQ(form->windowTitle(), QStringLiteral("Brak towaru"));
            // Reflects the setting as such, so it is true in the second case too, although no
            // acceptance can follow there.
            EXPECT_EQ(form->AcceptanceRequired(), k.acceptance);
            EXPECT_EQ(form->btnOK->isVisible(), k.issueOffered);
            EXPECT_EQ(form->btnOK->text(), QStringLiteral("Zdejmij wszystko"));
            EXPECT_EQ(form->btnCancel->text(), QStringLiteral("Nie twórz dokumentu wydania"));
            EXPECT_EQ(form->lblPytanie->text(), k.negative ? TEditBrakTowaruForm::FooterText()
                                                           : QStringLiteral("Brak towaru na magazynie!"));
            if (k.negative && k.acceptance)
                kel::test::grabToPng(form, QStringLiteral("EditBrakTowaru"));
            EXPECT_TRUE(kel::test::untidyPlaces(form).isEmpty())
                << kel::test::untidyPlaces(form).join(u'\n').toStdString();
            // Sent to the grid, which has to let Enter through to the dialog's default action. It
            // comes last because it ends the dialog, in the fourth case after the nested
            // acceptance.
            QTest::keyClick(form->grdBraki, Qt::Key_Return);
        });
        EXPECT_EQ(s.Confirm(nullptr, QStringLiteral("WZ")), k.enterResult == mrOk);
        EXPECT_TRUE(checked);
        EXPECT_EQ(acceptanceAsked, k.acceptances);
        if (k.acceptances) {
            EXPECT_EQ(askedRight, 406);
            EXPECT_EQ(askedMessage, QStringLiteral("Ilość braku jest większa niż nałożone ograniczenie.\r\n"
                                                   "Proszę zaakceptować wydanie przez uprawnionoą osobę."));
        }
    }
}

TEST_F(Shortage, ARefusedAcceptanceKeepsTheDialogOpenAndAnAcceptedOneIsAudited)
{
    // Marks where the log stood, so later queries see this test's entries alone; COALESCE covers a
    // log that is still empty.
    const int before = value(*c, QStringLiteral("SELECT COALESCE(MAX(ID), 0) FROM KELLOG")).toInt();
    {
        // A wrong password or a user without the right: the acceptance
        // dialog does not accept and the shortage dialog stays open.
        auto stub = acceptAs(0);
        TStockShortage s(*c, true, true);
        s.CheckLines(w, lines({{saw, 2}}));
        bool stillOpen = false;
        whenModal([&] {
            auto* form = qobject_cast<TEditBrakTowaruForm*>(QApplication::activeModalWidget());
            ASSERT_TRUE(form);
            form->btnOK->click();
            // The click returns after the nested acceptance dialog has been refused, so visibility
            // here tells whether the shortage dialog survived it.
            stillOpen = form->isVisible();
            // Without this the dialog would stay open and Confirm would never return.
            form->btnCancel->click();
        });
        EXPECT_FALSE(s.Confirm(nullptr, QStringLiteral("Faktura FS 1/30")));
        EXPECT_TRUE(stillOpen);
        EXPECT_EQ(acceptanceAsked, 1);
    }
    struct Case {
        const char* what;
        int user;
    };
    const int boss = md->user(unique(QStringLiteral("szef")), QStringLiteral("Zofia"), QStringLiteral("Kierownik"));
    // The current user is global state shared with other tests, so it is saved here and put back
    // at the end.
    const int savedUser = CurrentUserId;
    const QString savedName = CurrentUserName;
    CurrentUserId = md->user(unique(QStringLiteral("sprz")), QStringLiteral("Jan"), QStringLiteral("Sprzedawca"));
    CurrentUserName = QStringLiteral("Jan Sprzedawca");
    // Built after CurrentUserId was changed, so the second case holds the new seller and not the
    // user from before.
    const Case cases[] = {{"another user accepts", boss}, {"the current user accepts himself", CurrentUserId}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        auto stub = acceptAs(k.user);
        TStockShortage s(*c, true, true);
        s.CheckLines(w, lines({{saw, 2}}));
        whenModal([] { qobject_cast<TEditBrakTowaruForm*>(QApplication::activeModalWidget())->btnOK->click(); });
        EXPECT_TRUE(s.Confirm(nullptr, QStringLiteral("Faktura FS 1/30")));
        // The highest id above the mark is the entry the Confirm just made, not the one of the
        // previous case.
        kel::db::Query q(*c, QStringLiteral("SELECT X_PRAWA, X_UZYTKOWNIK, OPIS, GRUPA FROM KELLOG WHERE ID > :ID "
                                            "ORDER BY ID DESC LIMIT 1"));
        q.setParam(QStringLiteral("ID"), before);
        q.open();
        ASSERT_FALSE(q.isEmpty());
        EXPECT_EQ(q.field(QStringLiteral("X_PRAWA")).asInteger(), 406);
        // The entry is booked on the person who accepted, while the description also names the
        // current user who was issuing.
        EXPECT_EQ(q.field(QStringLiteral("X_UZYTKOWNIK")).asInteger(), k.user);
        EXPECT_EQ(q.field(QStringLiteral("GRUPA")).asString(), QStringLiteral("Dokumenty magazynowe"));
        const QString opis = q.field(QStringLiteral("OPIS")).asString();
        EXPECT_TRUE(opis.contains(QStringLiteral("(id %1)").arg(k.user))) << opis.toStdString();
        EXPECT_TRUE(opis.contains(QStringLiteral("Jan Sprzedawca (id %1)").arg(CurrentUserId))) << opis.toStdString();
        EXPECT_TRUE(opis.contains(QStringLiteral("Faktura FS 1/30"))) << opis.toStdString();
        // The accepting person's name is checked for the manager; in the other case both roles are
        // the same user, already covered above.
        if (k.user == boss)
            EXPECT_TRUE(opis.contains(QStringLiteral("Zofia Kierownik"))) << opis.toStdString();
    }
    // Two accepted cases give two entries, which also proves that the refused attempt at the start
    // wrote none.
    EXPECT_EQ(value(*c, QStringLiteral("SELECT COUNT(*) FROM KELLOG WHERE ID > :ID AND X_PRAWA = 406"), {before}).toInt(), 2);
    CurrentUserId = savedUser;
    CurrentUserName = savedName;
}
