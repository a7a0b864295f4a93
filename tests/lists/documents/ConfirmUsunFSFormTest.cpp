// The question which side of an invoice with a receipt goes: its buttons
// give the deleter's choices, closing the window cancels, and the window
// shows its texts whole.
#include "lists/documents/ConfirmUsunFSForm.h"
#include "lists/documents/DocumentDelete.h"
#include "tests/support/Offscreen.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Presses the named button of the question window once it is on screen;
// an empty name closes the window instead.
void pressWhenShown(const QString& Button)
{
    QTimer::singleShot(0, [Button] {
        auto* form = qobject_cast<TConfirmUsunFSForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        if (Button.isEmpty())
            form->close();
        else
            form->findChild<QPushButton*>(Button)->click();
    });
}

} // namespace

TEST(ConfirmUsunFSForm, EachButtonGivesItsChoiceAndClosingCancels)
{
    const struct {
        const char* button;
        TReceiptSplit choice;
    } cases[] = {
        {"btnOba", TReceiptSplit::Both},
        {"btnParagon", TReceiptSplit::ReceiptOnly},
        {"btnFaktura", TReceiptSplit::InvoiceOnly},
        {"btnAnuluj", TReceiptSplit::Cancel},
        {"", TReceiptSplit::Cancel},
    };
    const TDocumentDeleter deleter(SalesInvoiceDeleteKind());
    for (const auto& k : cases) {
        SCOPED_TRACE(k.button);
        pressWhenShown(QString::fromLatin1(k.button));
        EXPECT_EQ(deleter.AskReceiptSplit(nullptr), k.choice);
    }
}

TEST(ConfirmUsunFSForm, ShowsItsQuestionWhole)
{
    TConfirmUsunFSForm form;
    form.show();
    kel::test::processEvents();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Usuń fakturę/paragon"));
    EXPECT_EQ(form.lblPytanie->text(),
              QStringLiteral("\nDo tej transakcji przypisany jest paragon fiskalny oraz faktura VAT.\n\n"
                             "Usunąć paragon pozostawiająć tylko fakturę czy usunąć oba dokumenty?\n"));
    // Enter alone deletes nothing.
    EXPECT_TRUE(form.btnAnuluj->isDefault());
    EXPECT_EQ(kel::test::untidyPlaces(&form).join(QLatin1Char('\n')).toStdString(), "");
    kel::test::grabToPng(&form, QStringLiteral("ConfirmUsunFSForm"));
    form.close();
}
