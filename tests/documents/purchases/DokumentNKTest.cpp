// The correction note window driven offscreen through the opener: a note
// without a payable and one made for a payable, the refused save and the
// print after it, the issuer, the opener's rights, the copies of each
// print mark and the printed mark of a printout that reached the printer,
// a print with no printer on the computer.
#include "tests/documents/purchases/DokumentFZWNKFixture.h"
#include "tests/support/TwoWorkstations.h"

#include "core/MirtSettings.h"
#include "core/MirtUtils.h"
#include "platform/report/ReportRender.h"
#include "ui/DataCombos.h"
#include "ui/print/MirtPrintDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>

using namespace kel;
using kel::test::recorder;
using kel::ui::ModalResult;

namespace {

class NKWindow : public kel::test::FZWNKTest {
protected:
    void SetUp() override
    {
        FZWNKTest::SetUp();
        if (IsSkipped())
            return;
        WriteSettingBool(QStringLiteral("DOCZZ"), false);
    }

    // A new note without a payable, as the note list opens it for a
    // document from outside the system.
    TDokumentNKForm* newNote()
    {
        return open<TDokumentNKForm>(dwtNK, 0, {-1, QString(), 0});
    }
    int payable(const QString& Description)
    {
        return value(QStringLiteral("INSERT INTO ZOBOWIAZANIE (DATA, DOKUMENT, KWOTA, ZOBOWIAZANIE, TYPDOKUMENTU, "
                                    "X_FIRMA, PODMIOT_OPIS) VALUES ('2046-04-01', 'FZ 17/2046', 123, 123, 0, :F, :O) "
                                    "RETURNING ID"),
                     {supplier, Description})
            .toInt();
    }
    int notes(int Id) { return count(QStringLiteral("SELECT COUNT(*) FROM NK WHERE ID = :ID"), {Id}); }
    QString stored(int Id, const QString& Column)
    {
        return text(QStringLiteral("SELECT %1 FROM NK WHERE ID = :ID").arg(Column), {Id});
    }
};

TEST_F(NKWindow, WithoutAPayableTheDocumentIsAFormAndWhatIsTypedIsStored)
{
    TDokumentNKForm* w = newNote();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->edtDokument->toPlainText(), QStringLiteral("Nr:\nData wystawienia:\nData sprzedaży:"));
    EXPECT_EQ(onWindow(w, QStringLiteral("SELECT DOKUMENT FROM NK WHERE ID = :ID"), {w->DocumentId}).toString(),
              TDokumentNKForm::DocumentFormText());
    EXPECT_TRUE(w->btnZapisz->isEnabled());
    w->edtDokument->setPlainText(QStringLiteral("Nr: FV 12/2046\nData wystawienia: 2046-04-02\nData sprzedaży: 2046-04-01"));
    w->edtTrescPo->setPlainText(QStringLiteral("Zakład Ślusarski „Żuraw” Sp. j."));
    w->SetCustomer(supplier);
    recorder().answer(ModalResult::No);  // "Czy chcesz wydrukować dokument?"
    w->btnZapisz->trigger();
    ASSERT_TRUE(w->SaveSucceeded);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Czy chcesz wydrukować dokument?"));
    const int id = w->DocumentId;
    EXPECT_EQ(stored(id, QStringLiteral("DOKUMENT")),
              QStringLiteral("Nr: FV 12/2046\nData wystawienia: 2046-04-02\nData sprzedaży: 2046-04-01"));
    EXPECT_EQ(stored(id, QStringLiteral("TRESCPO")), QStringLiteral("Zakład Ślusarski „Żuraw” Sp. j."));
    EXPECT_EQ(stored(id, QStringLiteral("X_FIRMA")), QString::number(supplier));
    EXPECT_EQ(stored(id, QStringLiteral("B_PRINTED")), QStringLiteral("true"));
    const QString nr = stored(id, QStringLiteral("NR"));
    EXPECT_FALSE(nr.contains(TBaseDokumentForm::NewDocumentText()));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("NK ") + nr);
    // The creation is audited in the purchase group.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KELLOG WHERE X_PRAWA = 202 AND GRUPA = 'Dokumenty zakupu' "
                                   "AND OPIS = :O AND ID > :I"),
                    {QStringLiteral("Utworzenie dokumentu \"NK %1\"").arg(nr), m_lastLog}),
              1);
}

// The counterparty's name and persons read on a failing transaction: the
// failure is shown, the transaction stays usable and the note saves.
TEST_F(NKWindow, AFailedCounterpartyReadLeavesTheNoteSavable)
{
    TDokumentNKForm* w = newNote();
    ASSERT_TRUE(w);
    kel::db::Connection& tx = *w->Connection();
    const QString path = kel::test::value(tx, QStringLiteral("SHOW search_path")).toString();
    kel::test::exec(tx, QStringLiteral("SELECT set_config('search_path', 'pg_catalog', true)"));
    recorder().clear();
    w->SetCustomer(supplier);
    ASSERT_GE(recorder().count(), 1u);
    for (const auto& m : recorder().messages())
        EXPECT_EQ(m.kind(), kel::ui::DialogKind::Error) << m.text().toStdString();
    kel::test::exec(tx, QStringLiteral("SELECT set_config('search_path', :P, true)"), {path});
    ASSERT_TRUE(IsTransactionUsable(tx));
    w->SetCustomer(supplier);
    EXPECT_FALSE(w->edtKontrahent->text().isEmpty());
    recorder().clear();
    recorder().answer(ModalResult::No);  // "Czy chcesz wydrukować dokument?"
    w->btnZapisz->trigger();
    ASSERT_TRUE(w->SaveSucceeded);
    EXPECT_EQ(stored(w->DocumentId, QStringLiteral("X_FIRMA")), QString::number(supplier));
}

TEST_F(NKWindow, ForAPayableBothContentsAreItsDescriptionAndTheCounterpartyItsSupplier)
{
    const QString description = QStringLiteral("Hurtownia Śrub\nul. Łąkowa 5\n90-001 Łódź");
    const int z = payable(description);
    TDokumentNKForm* w = open<TDokumentNKForm>(dwtNK, 0, {z, QStringLiteral("Numer: FZ 17/2046"), supplier});
    ASSERT_TRUE(w);
    EXPECT_EQ(w->edtTrescPrzed->toPlainText(), description);
    EXPECT_EQ(w->edtTrescPo->toPlainText(), description);
    EXPECT_EQ(w->edtDokument->toPlainText(), QStringLiteral("Numer: FZ 17/2046"));
    EXPECT_EQ(w->CustomerId, supplier);
    EXPECT_EQ(w->edtKontrahent->text(), QStringLiteral("Hurtownia Śrub"));
    EXPECT_EQ(onWindow(w, QStringLiteral("SELECT X_ZOBOWIAZANIE FROM NK WHERE ID = :ID"), {w->DocumentId}).toInt(), z);
    EXPECT_EQ(notes(w->DocumentId), 0);
}

// No counterparty: the save says so, commits nothing, the window stays
// open; the print after it neither prints nor commits.
TEST_F(NKWindow, WithoutACounterpartyNeitherTheSaveNorThePrintGoesOn)
{
    TDokumentNKForm* w = newNote();
    ASSERT_TRUE(w);
    const int id = w->DocumentId;
    struct Case {
        const char* name;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"Zapisz", [w] { w->btnZapisz->trigger(); }},
        {"Drukuj", [w] {
             w->actDrukuj->setEnabled(true);
             w->actDrukuj->trigger();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder().clear();
        c.run();
        ASSERT_EQ(recorder().count(), 1u);
        EXPECT_EQ(recorder().last().text(), QStringLiteral("Nie wybrano kontrahenta"));
        EXPECT_EQ(recorder().last().caption(), QStringLiteral("Kel"));
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_FALSE(w->SaveSucceeded);
        EXPECT_TRUE(w->IsNew);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(notes(id), 0);
        EXPECT_TRUE(pdfs().isEmpty());
        // The window's transaction still holds the note.
        EXPECT_EQ(onWindow(w, QStringLiteral("SELECT COUNT(*) FROM NK WHERE ID = :ID"), {id}).toInt(), 1);
    }
}

TEST_F(NKWindow, WystawilShowsTheCreator)
{
    actAsUserWith({201, 202, 203}, QStringLiteral("Łucja"), QStringLiteral("Gęślak"));
    TDokumentNKForm* w = newNote();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->lblWystawil->text(), QStringLiteral("Łucja Gęślak"));
    w->SetCustomer(supplier);
    recorder().answer(ModalResult::No);
    w->btnZapisz->trigger();
    ASSERT_TRUE(w->SaveSucceeded);
    const int id = w->DocumentId;
    closeWindows();
    // Another user opening it later still reads the creator.
    CurrentUserId = -1;
    w = open<TDokumentNKForm>(dwtNK, id);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->lblWystawil->text(), QStringLiteral("Łucja Gęślak"));
}

// The note is a purchase document throughout: opening, creating and
// changing it take the purchase rights, the sales ones do not.
TEST_F(NKWindow, TheOpenerAndModifyTakeThePurchaseRights)
{
    TDokumentNKForm* w = newNote();
    ASSERT_TRUE(w);
    w->SetCustomer(supplier);
    recorder().answer(ModalResult::No);
    w->btnZapisz->trigger();
    ASSERT_TRUE(w->SaveSucceeded);
    const int id = w->DocumentId;
    closeWindows();
    struct Case {
        const char* name;
        QList<int> rights;
        bool existing;
        bool opens;
        bool modify;
    };
    const Case cases[] = {
        {"view: 201", {201}, true, true, false},
        {"view and modify: 201, 203", {201, 203}, true, true, true},
        {"create: 202", {202}, false, true, true},
        {"sales view: 101, 103", {101, 103}, true, false, false},
        {"sales create: 102", {102}, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        actAsUserWith(c.rights);
        recorder().clear();
        w = c.existing ? open<TDokumentNKForm>(dwtNK, id) : newNote();
        EXPECT_EQ(w != nullptr, c.opens);
        if (!c.opens) {
            EXPECT_EQ(recorder().count(), 1u);  // the missing right is named
            continue;
        }
        if (c.existing) {
            EXPECT_EQ(w->ModifyAllowed, c.modify);
        }
        closeWindows();
    }
}

TEST_F(NKWindow, EachMarkGivesTheCopiesRememberedForIt)
{
    TDokumentNKForm* w = newNote();
    ASSERT_TRUE(w);
    SetupDocumentMarkCombo(*DM, w->cmbNapis);
    const int copies[] = {2, 1, 2, 1, 1};
    for (int mark = 0; mark <= 4; ++mark) {
        SCOPED_TRACE(mark);
        const int at = w->cmbNapis->findData(mark);
        ASSERT_GE(at, 0);
        w->edtKopie->setValue(9);
        w->cmbNapis->setCurrentIndex(at);
        emit w->cmbNapis->activated(at);
        EXPECT_EQ(w->edtKopie->value(), copies[mark]);
    }
}

// A printout that reached the printer marks the note printed and commits
// it; one written to a PDF file does not.
TEST_F(NKWindow, APrintoutOnPaperMarksTheNotePrinted)
{
    TDokumentNKForm* w = newNote();
    ASSERT_TRUE(w);
    w->SetCustomer(supplier);
    recorder().answer(ModalResult::No);
    w->btnZapisz->trigger();
    ASSERT_TRUE(w->SaveSucceeded);
    const int id = w->DocumentId;
    struct Case {
        const char* name;
        OutputMode mode;
        const char* printed;
    };
    const Case cases[] = {{"PDF", OutputMode::Pdf, "false"}, {"paper", OutputMode::Print, "true"}};
    QPrinter& printer = kel::report::ReportPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(out.filePath(QStringLiteral("paper.out")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("UPDATE NK SET B_PRINTED = false WHERE ID = %1").arg(id));
        w->Printed = false;
        bool shown = false;
        whenModal([&] {
            auto* d = qobject_cast<TMirtPrintDialogForm*>(QApplication::activeModalWidget());
            ASSERT_TRUE(d);
            shown = true;
            EXPECT_EQ(d->ReportFileName(), QStringLiteral("NK.fr3"));
            EXPECT_TRUE(d->findChild<QSpinBox*>(QStringLiteral("edtKopie")));
            d->SetMode(c.mode);
            d->btnOK->click();
        });
        w->PrintDocument();
        EXPECT_TRUE(shown);
        EXPECT_EQ(stored(id, QStringLiteral("COALESCE(B_PRINTED, false)")), QString::fromLatin1(c.printed));
        EXPECT_EQ(w->Printed, c.mode == OutputMode::Print);
        EXPECT_EQ(w->PrintPanel->parentWidget(), w);
    }
    printer.setOutputFileName(QString());
    printer.setOutputFormat(QPrinter::NativeFormat);
    EXPECT_EQ(pdfs().size(), 1);
}

// With no printer on the computer every "Drukuj" says so and asks where
// the note goes: a PDF file picked for one print is never written over by
// the next one, nor by a print after a dialog that was called off.
TEST_F(NKWindow, WithNoPrinterEachPrintSaysSoAndAsksForItsOwnFile)
{
    TDokumentNKForm* w = newNote();
    ASSERT_TRUE(w);
    w->SetCustomer(supplier);
    recorder().answer(ModalResult::No);
    w->btnZapisz->trigger();
    ASSERT_TRUE(w->SaveSucceeded);
    QPrinter& printer = kel::report::ReportPrinter();
    printer.setOutputFileName(QString());
    SetPrinterProvider([] { return TPrinterChoice{}; });
    int dialogs = 0;
    const auto file = [this](int N) { return out.filePath(QStringLiteral("wydruk-%1.pdf").arg(N)); };
    SetSystemPrintDialog([&](QPrinter& p, QWidget*, QString& chosen) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(file(++dialogs));
        chosen.clear();
        return true;
    });
    const auto print = [&](bool Cancel) {
        whenModal([&] {
            auto* d = qobject_cast<TMirtPrintDialogForm*>(QApplication::activeModalWidget());
            ASSERT_TRUE(d);
            if (Cancel) {
                d->btnUstawienia->click();
                d->btnCancel->click();
            } else {
                d->btnOK->click();
            }
        });
        recorder().clear();
        w->PrintDocument();
    };
    const auto noPrinterMessages = [] {
        int n = 0;
        for (const auto& m : recorder().messages())
            n += m.text() == NoPrinterSetUpMessage();
        return n;
    };
    print(false);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(noPrinterMessages(), 1);
    print(false);
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(noPrinterMessages(), 1);
    // "Ustawienia" picks a file, then the print is called off.
    print(true);
    EXPECT_EQ(dialogs, 3);
    print(false);
    EXPECT_EQ(dialogs, 4);
    EXPECT_EQ(noPrinterMessages(), 1);
    EXPECT_TRUE(QFile::exists(file(1)));
    EXPECT_TRUE(QFile::exists(file(2)));
    EXPECT_FALSE(QFile::exists(file(3)));
    EXPECT_TRUE(QFile::exists(file(4)));
    SetSystemPrintDialog({});
    SetPrinterProvider({});
    printer.setOutputFileName(QString());
    printer.setOutputFormat(QPrinter::NativeFormat);
}

// Two workstations: new notes saved one after the other get their own
// numbers; one note changed in two windows keeps the first save and the
// second window is offered the note as it now stands.
TEST_F(NKWindow, TwoWorkstationsNumberTheirNotesApartAndDoNotOverwriteEachOther)
{
    TDokumentNKForm* a = newNote();
    TDokumentNKForm* b = newNote();
    ASSERT_TRUE(a && b);
    for (TDokumentNKForm* w : {a, b}) {
        w->SetCustomer(supplier);
        recorder().answer(ModalResult::No);  // "Czy chcesz wydrukować dokument?"
        w->btnZapisz->trigger();
        ASSERT_TRUE(w->SaveSucceeded);
    }
    const QString first = stored(a->DocumentId, QStringLiteral("NR"));
    const QString second = stored(b->DocumentId, QStringLiteral("NR"));
    EXPECT_NE(first, second);
    EXPECT_EQ(stored(b->DocumentId, QStringLiteral("IDX")).toInt(), stored(a->DocumentId, QStringLiteral("IDX")).toInt() + 1);
    const int id = a->DocumentId;
    closeWindows();

    a = open<TDokumentNKForm>(dwtNK, id);
    b = open<TDokumentNKForm>(dwtNK, id);
    ASSERT_TRUE(a && b);
    kel::test::EditInBothWindows(a, b);
    if (HasFatalFailure())
        return;
    b->edtTrescPo->setPlainText(QStringLiteral("Treść z drugiego stanowiska"));
    b->btnZapisz->trigger();
    ASSERT_TRUE(b->SaveSucceeded);
    a->edtTrescPo->setPlainText(QStringLiteral("Treść z pierwszego stanowiska"));
    recorder().clear();
    recorder().answer(ModalResult::No);
    a->btnZapisz->trigger();
    EXPECT_FALSE(a->SaveSucceeded);
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().text(), TBaseDokumentForm::SavedElsewhereMessage());
    EXPECT_EQ(stored(id, QStringLiteral("TRESCPO")), QStringLiteral("Treść z drugiego stanowiska"));
}

TEST_F(NKWindow, TheWindowLooksRight)
{
    const int z = payable(QStringLiteral("Łódzka Hurtownia Śrub Sp. z o.o.\nul. Żeromskiego 12\n90-001 Łódź"));
    TDokumentNKForm* w = open<TDokumentNKForm>(dwtNK, 0, {z, QStringLiteral("Numer: FZ 17/2046"), supplier});
    ASSERT_TRUE(w);
    w->edtTrescPo->setPlainText(QStringLiteral("Łódzka Hurtownia Śrub Sp. z o.o.\nul. Żeromskiego 14\n90-001 Łódź"));
    w->cmbOdebral->setEditText(QStringLiteral("Józef Źdźbło"));
    EXPECT_EQ(w->CaptionStrip->Text(), QStringLiteral("NOTA KORYGUJĄCA"));
    grabInto(w, QStringLiteral("nk_window.png"));
}

} // namespace
