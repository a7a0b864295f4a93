/*
 * Drives the user editor through its window, its launcher and its logic class against a real
 * database, and checks what is refused, what is stored and when others can see it. The editor
 * works on a second connection with an open transaction, which the fixture owns and the form only
 * borrows. Counts taken through that transaction show the editor's own view, while counts on the
 * main connection show what is committed, and many tests rest on the difference. Between two
 * editors in one test the old form is deleted first, then open() brings a new transaction.
 */
#include "masterdata/users/EditUzytkownik.h"
#include "masterdata/users/LinkGrid.h"
#include "masterdata/users/UserWindows.h"

#include "core/VornAdminCode.h"
#include "tests/masterdata/users/UsersFixture.h"
#include "tests/support/Offscreen.h"
#include "ui/launchers/FormLauncher.h"
#include "ui/launchers/LauncherCatalogue.h"
#include "ui/launchers/LauncherStatements.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>

using namespace kel::test;
using kel::db::Connection;

namespace {

// Gives the first row the predicate accepts, or -1 if there is none. The index is a position at
// the time of the call, so look the row up again after anything that may refill or reorder the
// grid.
int rowWhere(const TLinkGrid* Grid, const std::function<bool(const TLinkRow&)>& Match)
{
    const QList<TLinkRow>& rows = Grid->Model()->Rows();
    for (int i = 0; i < rows.size(); ++i)
        if (Match(rows.at(i)))
            return i;
    return -1;
}

// The reference points into the model's own list, so read it at once and do not keep it across a
// toggle. Row must be a valid index: the -1 of rowWhere has to be ruled out before.
const TLinkRow& rowAt(const TLinkGrid* Grid, int Row)
{
    return Grid->Model()->Rows().at(Row);
}

// The statement the launcher makes a new user's row with.
QString placeholderSql()
{
    // Read from the launcher catalogue, so the tests insert the same row as the program does. The
    // entry has to exist, since the result is dereferenced at once.
    return QString::fromUtf8(FindLauncherRow(QStringLiteral("ShowEditUzytkownikForm"))->Placeholder);
}

// Holds one editor and one transaction at a time. A test that opens a second editor deletes the
// first one beforehand, because open() replaces the connection the old form still points to.
class EditUzytkownik : public UsersFixture {
protected:
    void TearDown() override
    {
        // The order matters: the form has a plain pointer to the connection, so it goes first.
        // Dropping the connection then discards whatever was not committed. If the test has
        // already deleted the form, the pointer is null and the delete does nothing.
        delete form.data();
        tx.reset();
        UsersFixture::TearDown();
    }

    // The editor of Id on a transaction like the launcher's, shown.
    TEditUzytkownikForm* open(int Id, bool IsNew = false, std::unique_ptr<Connection> Tx = {})
    {
        // For a new user the caller hands in the transaction that inserted the row, because no
        // other connection can see that row. An existing user gets a fresh transaction.
        tx = Tx ? std::move(Tx) : transaction();
        auto* f = new TEditUzytkownikForm(nullptr, tx.get(), Id, IsNew);
        // A new user's row has to be read on its own transaction; the main connection would find
        // nothing.
        kel::db::Query q(IsNew ? *tx : *db,
                         QStringLiteral("SELECT LOGIN, NAZWISKO, IMIE, UWAGI, B_AKTYWNY FROM UZYTKOWNIK WHERE ID = :ID"));
        q.setParams({Id});
        q.open();
        // The basic fields are given to the form from outside. For a new user the values of the
        // inserted row are ignored: the boxes start empty and the account starts active.
        if (!IsNew)
            f->SetValues(q[QStringLiteral("LOGIN")].asString(), q[QStringLiteral("NAZWISKO")].asString(),
                         q[QStringLiteral("IMIE")].asString(), q[QStringLiteral("UWAGI")].asString(),
                         q[QStringLiteral("B_AKTYWNY")].asBoolean());
        else
            f->SetValues(QString(), QString(), QString(), QString(), true);
        f->show();
        processEvents();
        form = f;
        return f;
    }

    // A new user's row inside a transaction of its own.
    std::pair<std::unique_ptr<Connection>, int> newUserRow()
    {
        // The id is of use only together with this connection: if the connection is destroyed
        // before a commit, the row is gone.
        auto t = transaction();
        const int id = kel::launch::InsertPlaceholder(*t, placeholderSql());
        return {std::move(t), id};
    }

    // A refused OK must leave all three true: the form exists, is on screen and has no modal
    // result yet.
    bool stillOpen() const { return form && form->isVisible() && form->ModalResult() == mrNone; }

    // Becomes null when the editor is deleted, so stillOpen() and TearDown() also work after a
    // test has deleted it.
    QPointer<TEditUzytkownikForm> form;
    // The form writes through this connection but does not own it.
    std::unique_ptr<Connection> tx;
};

} // namespace

// Each case breaks one rule in an account that is otherwise acceptable, then checks the text, the
// page and the focused field of the refusal.
TEST_F(EditUzytkownik, OkRefusesInOrderWithItsTextPageAndField)
{
    // The login begins with a Polish letter, so comparing it with its upper-case form needs more
    // than ASCII case folding.
    const QString other = unique(QStringLiteral("łukasz"));
    user(other, QStringLiteral("Łukasz"), QStringLiteral("Inny"));
    struct Case {
        const char* what;
        bool isNew;
        std::function<void(TEditUzytkownikForm&)> fill;
        QString text;
        // A function and not a pointer, because the table is built before any of the forms exists.
        std::function<QWidget*(TEditUzytkownikForm&)> field;
    };
    // Blanks count as nothing: a login of three spaces, a surname of one and a password of two are
    // refused like empty ones. The login that is already taken is typed in capitals with a
    // trailing blank, so neither letter case nor blanks make it a different one.
    const std::vector<Case> cases = {
        {"a login of blanks", false, [](TEditUzytkownikForm& f) { f.edtLogin->setText(QStringLiteral("   ")); },
         QStringLiteral("Dla konta użytkownika musi zostać zdefiniowany identyfikator"),
         [](TEditUzytkownikForm& f) { return f.edtLogin; }},
        {"no surname", false, [](TEditUzytkownikForm& f) { f.edtNazwisko->setText(QStringLiteral(" ")); },
         QStringLiteral("Dla konta użytkownika musi zostać wprowadzone nazwisko"),
         [](TEditUzytkownikForm& f) { return f.edtNazwisko; }},
        {"another user's login in other letter case", false,
         [&](TEditUzytkownikForm& f) { f.edtLogin->setText(other.toUpper() + QStringLiteral(" ")); },
         QStringLiteral("Identyfikator konta użytkownika musi być unikalny w systemie"),
         [](TEditUzytkownikForm& f) { return f.edtLogin; }},
        {"a new user without a password", true,
         [](TEditUzytkownikForm& f) {
             // Login and surname are valid, so the password is the first thing wrong. Both
             // password boxes hold the same blanks, which keeps the confirmation rule out of this
             // case.
             f.edtLogin->setText(unique(QStringLiteral("nowy")));
             f.edtNazwisko->setText(QStringLiteral("Nowak"));
             f.edtHaslo->setText(QStringLiteral("  "));
             f.edtPotwierdzenie->setText(QStringLiteral("  "));
         },
         QStringLiteral("Dla nowego użytkownika musi zostać podane hasło"),
         [](TEditUzytkownikForm& f) { return f.edtHaslo; }},
        {"a confirmation that differs", false,
         [](TEditUzytkownikForm& f) {
             // The two differ only in the case of the first letter, so the confirmation has to
             // match exactly.
             f.edtHaslo->setText(QStringLiteral("Tajne-1"));
             f.edtPotwierdzenie->setText(QStringLiteral("tajne-1"));
         },
         QStringLiteral("Błędne potwierdzenie hasła"), [](TEditUzytkownikForm& f) { return f.edtPotwierdzenie; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int id = 0;
        if (c.isNew) {
            auto [t, placeholder] = newUserRow();
            // Copied out because the structured binding ends with this block, while its connection
            // moves on into open().
            id = placeholder;
            open(id, true, std::move(t));
        } else {
            id = user(unique(QStringLiteral("konto")), QStringLiteral("Jan"), QStringLiteral("Kowal"));
            open(id);
        }
        // The refusals of the account bring " Dane " forward from any page.
        form->pcStrony->setCurrentIndex(int(TUzytkownikPage::Poczta));
        c.fill(*form);
        recorder().clear();
        form->btnOK->click();
        // One message and no more: the first broken rule ends the check.
        ASSERT_EQ(recorder().count(), 1u);
        EXPECT_EQ(recorder().last().text(), c.text);
        EXPECT_EQ(recorder().last().kind(), kel::ui::DialogKind::Error);
        EXPECT_EQ(recorder().last().caption(), QStringLiteral("Kel"));
        EXPECT_TRUE(stillOpen());
        EXPECT_EQ(form->pcStrony->currentIndex(), int(TUzytkownikPage::Dane));
        // focusWidget() names the child that has the focus or would get it once the window is
        // active, so the test does not depend on the window really being active.
        EXPECT_EQ(form->focusWidget(), c.field(*form));
        form->btnCancel->click();
        delete form.data();
    }
}

// The table calls the check directly, without a window or a database. The second half tests when
// the window runs that check at all.
TEST_F(EditUzytkownik, TheMailAccountIsCheckedOnlyWhenChangedAndAnOutlookAccountNeedsOnlyItsFolders)
{
    // The check looks for the folders on disk, so real ones are needed; they are removed when the
    // test ends.
    QTemporaryDir sent, unsent;
    using F = TUzytkownikField;
    // A complete account from which each case takes or changes only what it is about. Method 0 is
    // SMTP and 1 is Outlook; Authenticate 1 asks for a user and a password, 0 is anonymous.
    auto smtp = [&] {
        TSmtpKonto m;
        m.Method = 0;
        m.Server = QStringLiteral("smtp.firma.pl");
        m.Port = QStringLiteral("587");
        m.Authenticate = 1;
        m.UserName = QStringLiteral("jan");
        m.Password = QStringLiteral("tajne");
        m.Email = QStringLiteral("jan@firma.pl");
        m.SentFolder = sent.path();
        m.UnsentFolder = unsent.path();
        return m;
    };
    struct Case {
        const char* what;
        std::function<void(TSmtpKonto&)> change;
        const char* text;  // null: accepted
        F field;
    };
    // The refused password has 31 characters, one more than the 30 allowed. Each folder has two
    // separate rules: it must be given and it must exist, with a text of its own for each.
    const std::vector<Case> cases = {
        {"a complete SMTP account", [](TSmtpKonto&) {}, nullptr, F::None},
        {"no server", [](TSmtpKonto& m) { m.Server = QStringLiteral(" "); }, "Nazwa serwera SMTP musi być określona.",
         F::Serwer},
        {"no port", [](TSmtpKonto& m) { m.Port.clear(); }, "Numer portu musi być określony.", F::Port},
        {"no user with basic authentication", [](TSmtpKonto& m) { m.UserName.clear(); },
         "Nazwa użytkownika musi być określona.", F::UzytkownikPoczty},
        {"no password typed and none stored", [](TSmtpKonto& m) { m.Password.clear(); },
         "Haslo użytkownika musi być określone.", F::HasloPoczty},
        {"a stored password is enough", [](TSmtpKonto& m) {
             // A stored password does not appear in the box, so an empty box is normal for such an
             // account. The flag tells the check that there is a password to keep.
             m.Password.clear();
             m.HasStoredPassword = true;
         },
         nullptr, F::None},
        {"anonymous needs neither user nor password", [](TSmtpKonto& m) {
             m.Authenticate = 0;
             m.UserName.clear();
             m.Password.clear();
         },
         nullptr, F::None},
        {"a password the reversible form cannot keep", [](TSmtpKonto& m) { m.Password = QString(31, QLatin1Char('x')); },
         "Hasło użytkownika poczty może mieć najwyżej 30 znaków, wyłącznie z polskiego zestawu znaków.", F::HasloPoczty},
        {"no address", [](TSmtpKonto& m) { m.Email.clear(); }, "Adres E-Mail musi być określony.", F::Email},
        {"Outlook without server, port, user or address", [](TSmtpKonto& m) {
             // The two folders are left in place, as they are still required with this method. The
             // next case clears one of them and is refused.
             m.Method = 1;
             m.Server.clear();
             m.Port.clear();
             m.UserName.clear();
             m.Password.clear();
             m.Email.clear();
         },
         nullptr, F::None},
        {"Outlook without the sent folder", [](TSmtpKonto& m) {
             m.Method = 1;
             m.SentFolder.clear();
         },
         "Folder dokumentów wysłanych musi być określony.", F::FolderWyslanych},
        {"a sent folder that does not exist", [&](TSmtpKonto& m) { m.SentFolder = sent.path() + QStringLiteral("/brak"); },
         "Folder dokumentów wysłanych nie istnieje w podanej lokalizacji.", F::FolderWyslanych},
        {"no unsent folder", [](TSmtpKonto& m) { m.UnsentFolder.clear(); },
         "Folder dokumentów niewysłanych musi być określony.", F::FolderNiewyslanych},
        {"an unsent folder that does not exist", [&](TSmtpKonto& m) { m.UnsentFolder = unsent.path() + QStringLiteral("/x"); },
         "Folder dokumentów niewysłanych nie istnieje w podanej lokalizacji.", F::FolderNiewyslanych},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TSmtpKonto m = smtp();
        c.change(m);
        const auto refusal = TEditUzytkownikLogic::CheckSmtp(m);
        // A case without a text expects no refusal, so there is nothing to compare and the
        // dereferences below must be skipped.
        if (!c.text) {
            EXPECT_FALSE(refusal) << refusal->Text.toStdString();
            continue;
        }
        ASSERT_TRUE(refusal);
        EXPECT_EQ(refusal->Text, QString::fromUtf8(c.text));
        EXPECT_EQ(refusal->Page, TUzytkownikPage::Poczta);
        EXPECT_EQ(refusal->Field, c.field);
    }

    // In the window: an untouched account is not checked; a changed one is,
    // with the cursor put into its field while the mail page is shown.
    const int id = user(unique(QStringLiteral("poczta")), QStringLiteral("Jan"), QStringLiteral("Poczta"));
    open(id);
    form->btnOK->click();
    EXPECT_EQ(recorder().count(), 0u);
    EXPECT_EQ(form->result(), int(mrOk));
    delete form.data();

    // OK has ended the work of the first editor, so the same user is opened again on a new
    // transaction.
    open(id);
    form->pcStrony->setCurrentIndex(int(TUzytkownikPage::Poczta));
    // Choosing Outlook is the change that makes OK check the mail account this time.
    form->rbOutlook->click();
    EXPECT_FALSE(form->edtSerwer->isEnabled());
    // With the sent folder filled in, the unsent one is the first fault left to report.
    form->edtFolderWyslanych->setText(sent.path());
    form->btnOK->click();
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Folder dokumentów niewysłanych musi być określony."));
    EXPECT_EQ(form->pcStrony->currentIndex(), int(TUzytkownikPage::Poczta));
    EXPECT_EQ(form->focusWidget(), form->edtFolderNiewyslanych);
    form->edtFolderNiewyslanych->setText(unsent.path());
    recorder().clear();
    form->btnOK->click();
    EXPECT_EQ(recorder().count(), 0u) << recorder().last().text().toStdString();
    // Read on the main connection, so this also proves the commit. The three columns are joined
    // with bars to compare them in one go; the leading 1 stands for Outlook.
    EXPECT_EQ(text(*db, QStringLiteral("SELECT METHOD || '|' || SENTFOLDER || '|' || UNSENTFOLDER FROM SMTP "
                                       "WHERE X_UZYTKOWNIK = :U"),
                   {id}),
              QStringLiteral("1|%1|%2").arg(sent.path(), unsent.path()));
}

// The same user is edited twice: the first pass types a mail password, the second leaves the box
// empty, and after both the stored value must read back the same.
TEST_F(EditUzytkownik, ATypedMailPasswordIsStoredReversiblyAndAnEmptyBoxKeepsIt)
{
    QTemporaryDir folder;
    const int id = user(unique(QStringLiteral("smtp")), QStringLiteral("Jan"), QStringLiteral("Smtp"));
    // The order matters, since the empty pass lives on the password stored by the first one.
    for (const char* typed : {"Pocztowe-1", ""}) {
        SCOPED_TRACE(typed);
        open(id);
        // No window shows a stored password.
        EXPECT_TRUE(form->edtHasloPoczty->text().isEmpty());
        form->rbSmtp->click();
        form->edtSerwer->setText(QStringLiteral("smtp.firma.pl"));
        form->edtPort->setText(QStringLiteral("465"));
        form->edtUzytkownikPoczty->setText(QStringLiteral("jan"));
        form->edtHasloPoczty->setText(QString::fromUtf8(typed));
        form->edtEmail->setText(QStringLiteral("jan@firma.pl"));
        // One folder may serve for both sent and unsent documents.
        form->edtFolderWyslanych->setText(folder.path());
        form->edtFolderNiewyslanych->setText(folder.path());
        form->btnOK->click();
        EXPECT_EQ(recorder().count(), 0u) << recorder().last().text().toStdString();
        const QString stored =
            value(*db, QStringLiteral("SELECT PASSWORD FROM SMTP WHERE X_UZYTKOWNIK = :U"), {id}).toString();
        // The ten typed characters are kept as 128 and can be turned back into the password,
        // unlike a login password, which is stored as a one-way hash.
        EXPECT_EQ(stored.size(), 128);
        EXPECT_EQ(UnscrambleShort(stored), QStringLiteral("Pocztowe-1"));
        EXPECT_EQ(text(*db, QStringLiteral("SELECT PORT FROM SMTP WHERE X_UZYTKOWNIK = :U"), {id}), QStringLiteral("465"));
        delete form.data();
    }
}

TEST_F(EditUzytkownik, TheAdministratorHasNoRightsPagesAndMayKeepAnEmptySurname)
{
    // The administrator has ID -1. The surname rule that stops an ordinary account does not stop
    // him, and his active box is switched off so that he cannot be deactivated here.
    open(-1);
    EXPECT_FALSE(form->PageVisible(TUzytkownikPage::Grupy));
    EXPECT_FALSE(form->PageVisible(TUzytkownikPage::Uprawnienia));
    EXPECT_FALSE(form->PageVisible(TUzytkownikPage::Magazyny));
    EXPECT_TRUE(form->PageVisible(TUzytkownikPage::Kontrahenci));
    EXPECT_TRUE(form->PageVisible(TUzytkownikPage::Poczta));
    EXPECT_FALSE(form->chkAktywny->isEnabled());
    EXPECT_TRUE(form->edtNazwisko->text().isEmpty());
    form->btnOK->click();
    EXPECT_EQ(recorder().count(), 0u) << recorder().last().text().toStdString();
    EXPECT_EQ(form->result(), int(mrOk));
    // The disabled box must not be saved as unchecked: the account is still active after OK.
    EXPECT_TRUE(value(*db, QStringLiteral("SELECT B_AKTYWNY FROM UZYTKOWNIK WHERE ID = -1")).toBool());

    // A system account with id 0 has neither names nor customers.
    exec(*db, QStringLiteral("INSERT INTO UZYTKOWNIK (ID, LOGIN, B_AKTYWNY) VALUES (0, 'System', true) "
                             "ON CONFLICT (ID) DO NOTHING"));
    delete form.data();
    open(0);
    EXPECT_FALSE(form->PageVisible(TUzytkownikPage::Kontrahenci));
    EXPECT_FALSE(form->PageVisible(TUzytkownikPage::Grupy));
    EXPECT_FALSE(form->edtNazwisko->isVisible());
    // Unlike the administrator, this account may be deactivated.
    EXPECT_TRUE(form->chkAktywny->isEnabled());
}

// Takes the same count on both connections: 1 inside and 0 outside while the editor is open, then
// 0 on both after Cancel.
TEST_F(EditUzytkownik, GroupsChangedThenCancelledLeaveNothingAndStayInvisibleMeanwhile)
{
    const int group = userGroup(unique(QStringLiteral("Magazynierzy")));
    const int id = user(unique(QStringLiteral("grupy")), QStringLiteral("Jan"), QStringLiteral("Grupowy"));
    open(id);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Pracownik: Jan Grupowy"));
    const int row = rowWhere(form->gridGrupy, [&](const TLinkRow& r) { return r.UserGroup == group; });
    // A group that is not listed would give -1; stop before that is used as a row.
    ASSERT_GE(row, 0);
    // The toggle writes the link at once, but inside the editor's transaction, so only OK makes it
    // last.
    form->gridGrupy->RequestToggle(row);
    EXPECT_TRUE(rowAt(form->gridGrupy, row).Linked);
    const QString links = QStringLiteral("SELECT COUNT(*) FROM UZYTKOWNIK_X_GRUPAUZYTKOWNIKOW "
                                         "WHERE X_UZYTKOWNIK = :U AND X_GRUPAUZYTKOWNIKOW = :G");
    EXPECT_EQ(count(links, {id, group}, tx.get()), 1);
    // Another workstation sees nothing while the editor is open.
    EXPECT_EQ(count(links, {id, group}), 0);
    form->btnCancel->click();
    EXPECT_EQ(count(links, {id, group}), 0);
    // The editor's connection is still open after Cancel, so a 0 here means the link was rolled
    // back and not merely hidden from others.
    EXPECT_EQ(count(links, {id, group}, tx.get()), 0);
}

// Follows one right for one warehouse. Switching it on writes both the right and its warehouse
// row; switching it off deletes only the warehouse row.
TEST_F(EditUzytkownik, AWarehouseSwitchedOnGrantsItsRightAndSwitchedOffKeepsIt)
{
    const int warehouse = md().warehouse(unique(QStringLiteral("Hala")));
    const int id = user(unique(QStringLiteral("mag")), QStringLiteral("Jan"), QStringLiteral("Magazyn"));
    open(id);
    // Looks the row up anew on each use, as a toggle may refill the grid and move it.
    auto cell = [&] {
        return rowWhere(form->gridMagazyny, [&](const TLinkRow& r) {
            return r.Kind == TLinkKind::UserWarehouse && r.Right == 402 && r.Warehouse == warehouse;
        });
    };
    ASSERT_GE(cell(), 0);
    // Every limitable right heads its warehouses.
    const int heading = rowWhere(form->gridMagazyny, [](const TLinkRow& r) { return r.Heading() && r.Right == 402; });
    ASSERT_GE(heading, 0);
    EXPECT_LT(heading, cell());
    EXPECT_EQ(rowAt(form->gridMagazyny, heading).Name, QStringLiteral("Tworzenie dokumentów magazynowych"));
    // The right itself and its link to a warehouse are kept in two tables, so they are counted
    // apart.
    const QString plain = QStringLiteral("SELECT COUNT(*) FROM UZYTKOWNIK_X_PRAWA WHERE X_UZYTKOWNIK = :U AND X_PRAWA = 402");
    const QString limit = QStringLiteral("SELECT COUNT(*) FROM MAGAZYN_X_PRAWA WHERE X_UZYTKOWNIK = :U AND X_PRAWA = 402 "
                                         "AND X_MAGAZYN = :M");
    form->gridMagazyny->RequestToggle(cell());
    EXPECT_TRUE(rowAt(form->gridMagazyny, cell()).Linked);
    // The cursor has to stay on the toggled row. Keys are compared and not positions, so a
    // refilled grid passes too.
    EXPECT_EQ(form->gridMagazyny->CurrentRow()->Key(), rowAt(form->gridMagazyny, cell()).Key());
    EXPECT_EQ(count(plain, {id}, tx.get()), 1);
    EXPECT_EQ(count(limit, {id, warehouse}, tx.get()), 1);
    // The rights page shows the right the warehouse gave.
    form->pcStrony->setCurrentIndex(int(TUzytkownikPage::Uprawnienia));
    // Searched only after the page is shown, because this grid has to pick up what the warehouse
    // page wrote.
    const int right = rowWhere(form->gridPrawa, [](const TLinkRow& r) { return r.Kind == TLinkKind::UserRight && r.Right == 402; });
    ASSERT_GE(right, 0);
    EXPECT_TRUE(rowAt(form->gridPrawa, right).Linked);
    EXPECT_TRUE(rowAt(form->gridPrawa, right).Limitable);
    EXPECT_TRUE(form->gridPrawa->Model()->HasButton(right));

    form->pcStrony->setCurrentIndex(int(TUzytkownikPage::Magazyny));
    form->gridMagazyny->RequestToggle(cell());
    EXPECT_FALSE(rowAt(form->gridMagazyny, cell()).Linked);
    EXPECT_EQ(count(limit, {id, warehouse}, tx.get()), 0);
    // The granted right is still there without its warehouse row, and OK then commits it in that
    // state.
    EXPECT_EQ(count(plain, {id}, tx.get()), 1);
    form->btnOK->click();
    EXPECT_EQ(count(plain, {id}), 1);
}

// For an existing user, customers do not follow the editor's transaction as groups and rights do:
// the main connection sees the link straight after the toggle, and Cancel does not take it back.
TEST_F(EditUzytkownik, ACustomerAssignmentIsCommittedAtOnceAndSurvivesCancel)
{
    const int customer = md().customer({.name = QStringLiteral("Hurtownia"), .shortName = unique(QStringLiteral("Hurt"))});
    // Goods with a positive ID, counted beforehand because an assignment is expected to list each
    // of them for this user and customer.
    const int goods = count(QStringLiteral("SELECT COUNT(*) FROM TOWAR WHERE ID > 0"));
    const int id = user(unique(QStringLiteral("handl")), QStringLiteral("Jan"), QStringLiteral("Handlowiec"));
    open(id);
    const int row = rowWhere(form->gridKontrahenci, [&](const TLinkRow& r) { return r.Customer == customer; });
    ASSERT_GE(row, 0);
    EXPECT_FALSE(form->gridKontrahenci->Model()->HasButton(row));
    form->gridKontrahenci->RequestToggle(row);
    EXPECT_TRUE(rowAt(form->gridKontrahenci, row).Linked);
    // "Towary" shows on assigned customers only.
    EXPECT_TRUE(form->gridKontrahenci->Model()->HasButton(row));
    EXPECT_EQ(form->gridKontrahenci->Model()->data(form->gridKontrahenci->Model()->index(row, TLinkModel::ColButton)).toString(),
              QStringLiteral("Towary"));
    const QString assigned = QStringLiteral("SELECT COUNT(*) FROM FIRMA_X_UZYTKOWNIK WHERE X_FIRMA = :F AND X_UZYTKOWNIK = :U");
    const QString goodsList = QStringLiteral("SELECT COUNT(*) FROM UZYTKOWNIK_X_FIRMA_X_TOWAR WHERE X_FIRMA = :F "
                                             "AND X_UZYTKOWNIK = :U");
    EXPECT_EQ(count(assigned, {customer, id}), 1);
    // One row for each of the goods: with 3 in the table the toggle writes 3 rows, with none it
    // writes 0.
    EXPECT_EQ(count(goodsList, {customer, id}), goods);
    form->btnCancel->click();
    EXPECT_EQ(count(assigned, {customer, id}), 1);
    EXPECT_EQ(count(goodsList, {customer, id}), goods);
}

// In PostgreSQL a failed statement makes the rest of its transaction unusable until something is
// rolled back. The editor has to undo just the failed toggle, or the link made before it would be
// lost as well.
TEST_F(EditUzytkownik, ARefusedToggleIsUndoneAloneAndOkStoresTheRestNamingIt)
{
    // The names are kept because the closing message is searched for them.
    const QString keptName = unique(QStringLiteral("Zostaje"));
    const QString goneName = unique(QStringLiteral("Usunięta"));
    const int kept = userGroup(keptName);
    const int gone = userGroup(goneName);
    const int id = user(unique(QStringLiteral("błąd")), QStringLiteral("Jan"), QStringLiteral("Błędny"));
    open(id);
    // Both rows are found while both groups still exist; the second index is used after its group
    // has been deleted.
    const int keptRow = rowWhere(form->gridGrupy, [&](const TLinkRow& r) { return r.UserGroup == kept; });
    const int goneRow = rowWhere(form->gridGrupy, [&](const TLinkRow& r) { return r.UserGroup == gone; });
    ASSERT_GE(keptRow, 0);
    ASSERT_GE(goneRow, 0);
    form->gridGrupy->RequestToggle(keptRow);
    // Another workstation deletes the second group while the editor shows it.
    exec(*db, QStringLiteral("DELETE FROM GRUPAUZYTKOWNIKOW WHERE ID = :G"), {gone});
    // The grid still offers the deleted group, so the toggle tries to link a row that no longer
    // exists and the server refuses.
    form->gridGrupy->RequestToggle(goneRow);
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().caption(), QStringLiteral("Wywołanie ExecSQL"));
    EXPECT_FALSE(recorder().last().text().isEmpty());
    // The transaction is still usable: the grid shows the first link.
    EXPECT_EQ(tx->transactionStatus(), Connection::TxStatus::InTransaction);
    EXPECT_TRUE(rowAt(form->gridGrupy, form->gridGrupy->RowOfKey(rowAt(form->gridGrupy, keptRow).Key())).Linked);

    recorder().clear();
    // OK succeeds in spite of the refused toggle. Its message is information, not an error, and
    // names only the group that was not stored.
    form->btnOK->click();
    EXPECT_EQ(form->result(), int(mrOk));
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().kind(), kel::ui::DialogKind::Info);
    EXPECT_TRUE(recorder().last().text().contains(goneName)) << recorder().last().text().toStdString();
    EXPECT_FALSE(recorder().last().text().contains(keptName));
    // One link remains, the one to the group that still exists.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM UZYTKOWNIK_X_GRUPAUZYTKOWNIKOW WHERE X_UZYTKOWNIK = :U"), {id}), 1);
}

TEST_F(EditUzytkownik, AFailedCommitKeepsTheWindowOpenAndStoresNothing)
{
    // The server refuses the account only when the transaction commits.
    exec(*db, QStringLiteral("CREATE OR REPLACE FUNCTION TEST_ODMOWA_KONTA() RETURNS trigger LANGUAGE plpgsql AS "
                             "$$ BEGIN IF NEW.LOGIN = 'odmowa' THEN RAISE EXCEPTION 'Konto odrzucone przy zapisie'; "
                             "END IF; RETURN NULL; END $$"));
    // INITIALLY DEFERRED moves the check from the UPDATE to the COMMIT, so all statements of the
    // save pass first. It fires on UPDATE because saving a new user changes the row inserted
    // beforehand. Only one login is refused, which lets the second try succeed.
    exec(*db, QStringLiteral("CREATE CONSTRAINT TRIGGER TEST_ODMOWA_KONTA AFTER UPDATE ON UZYTKOWNIK "
                             "DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION TEST_ODMOWA_KONTA()"));
    // The destructor also runs when an ASSERT leaves the test early, so the trigger does not stay
    // behind for other tests. The trigger is dropped before the function, which it depends on.
    struct DropTrigger {
        Connection* c;
        ~DropTrigger()
        {
            c->exec(QStringLiteral("DROP TRIGGER IF EXISTS TEST_ODMOWA_KONTA ON UZYTKOWNIK"));
            c->exec(QStringLiteral("DROP FUNCTION IF EXISTS TEST_ODMOWA_KONTA()"));
        }
    } drop{db};

    const int group = userGroup(unique(QStringLiteral("Kasjerzy")));
    auto [t, id] = newUserRow();
    open(id, true, std::move(t));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Nowy pracownik"));
    form->edtLogin->setText(QStringLiteral("odmowa"));
    form->edtNazwisko->setText(QStringLiteral("Odmowny"));
    form->edtHaslo->setText(QStringLiteral("Haslo-1"));
    form->edtPotwierdzenie->setText(QStringLiteral("Haslo-1"));
    const int row = rowWhere(form->gridGrupy, [&](const TLinkRow& r) { return r.UserGroup == group; });
    // A link in the same transaction, to see that the failed commit takes it along.
    form->gridGrupy->RequestToggle(row);
    form->btnOK->click();
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_TRUE(recorder().last().text().startsWith(QStringLiteral("Zmiany nie zostały zapisane")));
    EXPECT_TRUE(recorder().last().text().contains(QStringLiteral("Konto odrzucone przy zapisie")));
    EXPECT_TRUE(stillOpen());
    // The failed commit rolled back everything, including the row inserted before the editor was
    // opened.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM UZYTKOWNIK WHERE ID = :ID"), {id}), 0);
    // The window shows that the link went too, and it can be saved again.
    EXPECT_FALSE(rowAt(form->gridGrupy, row).Linked);
    // Only the login is changed. Surname and passwords are not typed again, so the window must
    // have kept them after the failure.
    form->edtLogin->setText(unique(QStringLiteral("przyjety")));
    recorder().clear();
    form->btnOK->click();
    EXPECT_EQ(recorder().count(), 0u) << recorder().last().text().toStdString();
    EXPECT_EQ(form->result(), int(mrOk));
    // The user is stored under the same id although the rollback had removed its row, so the
    // second save has to bring that row back.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM UZYTKOWNIK WHERE ID = :ID AND B_AKTYWNY"), {id}), 1);
}

TEST_F(EditUzytkownik, APasswordIsReplacedOnlyWhenTypedAndOnlyInItsOneWayForm)
{
    const int id = user(unique(QStringLiteral("haslo")), QStringLiteral("Jan"), QStringLiteral("Hasłowy"),
                        QStringLiteral("Stare-1"));
    // Compared as text later: a new hash of the same password would differ because of its random
    // salt, so an equal string proves the column was left alone.
    const QString before = value(*db, QStringLiteral("SELECT HASLO_128 FROM UZYTKOWNIK WHERE ID = :ID"), {id}).toString();
    open(id);
    EXPECT_TRUE(form->edtHaslo->text().isEmpty());
    // A change elsewhere, so that OK has something to save while the password boxes stay empty.
    form->edtUwagi->setPlainText(QStringLiteral("Zmiana uwag"));
    form->btnOK->click();
    EXPECT_EQ(value(*db, QStringLiteral("SELECT HASLO_128 FROM UZYTKOWNIK WHERE ID = :ID"), {id}).toString(), before);
    EXPECT_EQ(value(*db, QStringLiteral("SELECT UWAGI FROM UZYTKOWNIK WHERE ID = :ID"), {id}).toString(),
              QStringLiteral("Zmiana uwag"));
    delete form.data();

    open(id);
    form->edtHaslo->setText(QStringLiteral("Nowe-2"));
    form->edtPotwierdzenie->setText(QStringLiteral("Nowe-2"));
    form->btnOK->click();
    const QString after = value(*db, QStringLiteral("SELECT HASLO_128 FROM UZYTKOWNIK WHERE ID = :ID"), {id}).toString();
    // The prefix marks an Argon2id hash, which can be verified against a password but not turned
    // back into one.
    EXPECT_TRUE(after.startsWith(QStringLiteral("$argon2id$")));
    EXPECT_TRUE(VerifyUserPassword(after, QStringLiteral("Nowe-2")));
    EXPECT_FALSE(VerifyUserPassword(after, QStringLiteral("Stare-1")));
}

// The flag lives in two places, a column of the user's row and a variable of the running program.
// Cancel must leave both alone and OK must set both.
TEST_F(EditUzytkownik, TheWarehouseLimitFlagIsStoredAndFollowedByTheProgramOnlyAfterOk)
{
    const int id = user(unique(QStringLiteral("limit")), QStringLiteral("Jan"), QStringLiteral("Limitowany"));
    // The edited user is made the logged-in one, so that the saved flag also concerns the running
    // session.
    CurrentUserId = id;
    open(id);
    EXPECT_FALSE(form->chkMagazynPrawa->isChecked());
    form->chkMagazynPrawa->setChecked(true);
    form->btnCancel->click();
    EXPECT_FALSE(WarehouseRightsActive);
    EXPECT_FALSE(value(*db, QStringLiteral("SELECT B_MAGAZYN_PRAWA FROM UZYTKOWNIK WHERE ID = :ID"), {id}).toBool());
    delete form.data();

    open(id);
    form->chkMagazynPrawa->setChecked(true);
    form->btnOK->click();
    EXPECT_TRUE(WarehouseRightsActive);
    EXPECT_TRUE(value(*db, QStringLiteral("SELECT B_MAGAZYN_PRAWA FROM UZYTKOWNIK WHERE ID = :ID"), {id}).toBool());
    delete form.data();
    open(id);
    // open() does not pass this flag in SetValues, so the editor must have loaded it from the
    // database itself.
    EXPECT_TRUE(form->chkMagazynPrawa->isChecked());
}

// Goes through the launcher and so covers the whole path: the inserted row, the editor on it, the
// commit, and the id handed back by reference.
TEST_F(EditUzytkownik, ANewUserExistsOnlyOnceItsEditorCommits)
{
    RegisterUserWindows();
    const int customer = md().customer({.name = QStringLiteral("Sklep"), .shortName = unique(QStringLiteral("Sklep"))});
    const int before = count(QStringLiteral("SELECT COUNT(*) FROM UZYTKOWNIK"));
    // Starts at -1 so that a handler that never ran is not mistaken for a count of 0.
    int seen = 0, seenFromMain = -1;
    whenModal<TEditUzytkownikForm>([&](TEditUzytkownikForm& f) {
        seen = f.UserId();
        // Taken while the editor is open, when its row exists only inside the editor's
        // transaction.
        seenFromMain = count(QStringLiteral("SELECT COUNT(*) FROM UZYTKOWNIK WHERE ID = :ID"), {seen});
        f.btnCancel->click();
    });
    int id = 0;
    EXPECT_FALSE(ShowEditUzytkownikForm(0, id, nullptr, true, QString(), QString(), QString(), QString(), nullptr));
    EXPECT_EQ(id, 0);
    // The row had a real id inside the editor, yet the caller's id stays 0 after Cancel.
    EXPECT_GT(seen, 0);
    EXPECT_EQ(seenFromMain, 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM UZYTKOWNIK")), before);

    const QString login = unique(QStringLiteral("Nowak"));
    whenModal<TEditUzytkownikForm>([&](TEditUzytkownikForm& f) {
        EXPECT_TRUE(f.chkAktywny->isChecked());
        EXPECT_TRUE(f.PageVisible(TUzytkownikPage::Kontrahenci));
        f.edtLogin->setText(login);
        f.edtNazwisko->setText(QStringLiteral("Nowak"));
        f.edtImie->setText(QStringLiteral("Ewa"));
        f.edtHaslo->setText(QStringLiteral("Ewa-2017!"));
        f.edtPotwierdzenie->setText(QStringLiteral("Ewa-2017!"));
        // A customer of the new user waits for the editor's commit too.
        const int row = rowWhere(f.gridKontrahenci, [&](const TLinkRow& r) { return r.Customer == customer; });
        // For an existing user this would be committed at once. Here that would leave a link to a
        // user nobody else can see yet, so it stays in the editor's transaction.
        f.gridKontrahenci->RequestToggle(row);
        // The variable is used again, now for the customer links; it is read before OK, as the
        // commit would make them visible.
        seenFromMain = count(QStringLiteral("SELECT COUNT(*) FROM FIRMA_X_UZYTKOWNIK WHERE X_UZYTKOWNIK = :U"), {f.UserId()});
        f.btnOK->click();
    });
    EXPECT_TRUE(ShowEditUzytkownikForm(0, id, nullptr, true, QString(), QString(), QString(), QString(), nullptr));
    ASSERT_GT(id, 0);
    EXPECT_EQ(seenFromMain, 0);
    kel::db::Query q(*db, QStringLiteral("SELECT LOGIN, IMIE, NAZWISKO, B_AKTYWNY, HASLO_128 FROM UZYTKOWNIK WHERE ID = :ID"));
    q.setParams({id});
    q.open();
    ASSERT_FALSE(q.isEmpty());
    EXPECT_EQ(q[QStringLiteral("LOGIN")].asString(), login);
    EXPECT_EQ(q[QStringLiteral("IMIE")].asString(), QStringLiteral("Ewa"));
    // What the login asks of an account: active, and the typed password.
    EXPECT_TRUE(q[QStringLiteral("B_AKTYWNY")].asBoolean());
    EXPECT_TRUE(VerifyUserPassword(q[QStringLiteral("HASLO_128")].asString(), QStringLiteral("Ewa-2017!")));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FIRMA_X_UZYTKOWNIK WHERE X_UZYTKOWNIK = :U AND X_FIRMA = :F"),
                    {id, customer}),
              1);
    // A new user ends up with one mail row even though the mail page was not touched.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SMTP WHERE X_UZYTKOWNIK = :U"), {id}), 1);
    // Takes the editor out of the registry again, so the registration does not reach into later
    // tests.
    UnregisterWindow(QStringLiteral("ShowEditUzytkownikForm"));
}

TEST_F(EditUzytkownik, ALostConnectionLeavesNoNewAccountBehind)
{
    const int customer = md().customer({.name = QStringLiteral("Kiosk"), .shortName = unique(QStringLiteral("Kiosk"))});
    auto [t, id] = newUserRow();
    // The server process behind the editor's connection, asked for before the connection moves
    // into open(). Ending that process later imitates a workstation that crashes.
    const int pid = t->backendPid();
    open(id, true, std::move(t));
    const int row = rowWhere(form->gridKontrahenci, [&](const TLinkRow& r) { return r.Customer == customer; });
    form->gridKontrahenci->RequestToggle(row);
    ASSERT_TRUE(rowAt(form->gridKontrahenci, row).Linked);
    // The workstation goes away in the middle of the work.
    adminExec(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid), companyDatabase().database);
    // Both are destroyed while their connection is already dead, in the same order as in TearDown:
    // the form, then the connection it points to.
    delete form.data();
    tx.reset();
    // The server rolls back a transaction whose connection ends, so nobody has to clean up the
    // user, customer or mail rows.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM UZYTKOWNIK WHERE ID = :ID"), {id}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FIRMA_X_UZYTKOWNIK WHERE X_UZYTKOWNIK = :U"), {id}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SMTP WHERE X_UZYTKOWNIK = :U"), {id}), 0);
}

// Two administrators add users at the same time, each in the editor's
// transaction:
//   A and B insert their new rows      -> neither waits for the other
//   A and B store different logins     -> both commit
//   C stores a login, D the same one   -> D waits for C's reservation and
//                                         gives up with a message
//   C commits, D tries again           -> D is refused: the login is taken
TEST_F(EditUzytkownik, TwoAdministratorsAddingUsersAtOnceBothSucceed)
{
    // Gives account data that passes the rules on surname, password and confirmation, so the login
    // is all that can be refused.
    auto account = [](const QString& Login) {
        TUzytkownikKonto a;
        a.Login = Login;
        a.Nazwisko = QStringLiteral("Równoległy");
        a.Haslo = a.Potwierdzenie = QStringLiteral("Rownolegle-1");
        return a;
    };
    auto [ta, a] = newUserRow();
    auto [tb, b] = newUserRow();
    // Each logic object gets a transaction of its own, as on two workstations. No window is
    // needed, since only check, save and commit compete here.
    TEditUzytkownikLogic la(*ta, *db, a, true), lb(*tb, *db, b, true);
    const QString loginA = unique(QStringLiteral("pierwszy")), loginB = unique(QStringLiteral("drugi"));
    QString error;
    // An empty result means that nothing is refused; otherwise it carries the text to show.
    ASSERT_FALSE(la.CheckAccount(account(loginA)));
    ASSERT_FALSE(lb.CheckAccount(account(loginB)));
    ASSERT_TRUE(la.Save(account(loginA), false, nullptr, error)) << error.toStdString();
    ASSERT_TRUE(lb.Save(account(loginB), false, nullptr, error)) << error.toStdString();
    // The commits come in the opposite order to the saves, so neither user depends on the other
    // finishing first.
    EXPECT_TRUE(lb.Commit(error)) << error.toStdString();
    EXPECT_TRUE(la.Commit(error)) << error.toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM UZYTKOWNIK WHERE ID IN (:A, :B) AND B_AKTYWNY"), {a, b}), 2);

    auto [tc, c] = newUserRow();
    auto [td, d] = newUserRow();
    TEditUzytkownikLogic lc(*tc, *db, c, true), ld(*td, *db, d, true);
    const QString same = unique(QStringLiteral("wspólny"));
    ASSERT_FALSE(lc.CheckAccount(account(same)));
    ASSERT_TRUE(lc.Save(account(same), false, nullptr, error));
    // Capitals again: the two logins compete although their letter case differs. The first one is
    // not committed yet, so the answer is to try again and not that the login is taken.
    const auto waited = ld.CheckAccount(account(same.toUpper()));
    ASSERT_TRUE(waited);
    EXPECT_EQ(waited->Text, QStringLiteral("Ten identyfikator zapisuje właśnie inne stanowisko. Spróbuj ponownie za chwilę."));
    // Giving up the wait must not break this transaction, because it holds the new user's row and
    // the next check runs on it.
    EXPECT_EQ(td->transactionStatus(), Connection::TxStatus::InTransaction);
    ASSERT_TRUE(lc.Commit(error));
    // Nothing was restarted in between: the same transaction now sees the login committed after it
    // began.
    const auto taken = ld.CheckAccount(account(same.toUpper()));
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->Text, QStringLiteral("Identyfikator konta użytkownika musi być unikalny w systemie"));
}

// Saves one picture of each page to be looked at by eye; the content itself is not compared.
TEST_F(EditUzytkownik, EveryPageOfTheEditorLooksRight)
{
    // A warehouse, a customer and a group are added so that the grids have rows, with Polish
    // letters in some of the names to show that they are drawn.
    md().warehouse(unique(QStringLiteral("Główny")));
    md().customer({.name = QStringLiteral("Żabka"), .shortName = unique(QStringLiteral("Żabka"))});
    userGroup(unique(QStringLiteral("Sprzedawcy")));
    const int id = user(unique(QStringLiteral("wygląd")), QStringLiteral("Łucja"), QStringLiteral("Wąsowska"));
    open(id);
    // The names have to follow the order of the tabs, since one index picks both the page and the
    // name of its picture.
    const char* names[] = {"Dane", "Grupy", "Uprawnienia", "Magazyny", "Kontrahenci", "Poczta"};
    for (int page = 0; page < 6; ++page) {
        form->pcStrony->setCurrentIndex(page);
        // Lets the newly chosen page lay itself out and paint before it is captured.
        processEvents();
        grabToPng(form, QStringLiteral("EditUzytkownik_%1").arg(QString::fromLatin1(names[page])));
    }
    form->btnCancel->click();
}
