// The helper that drives modal windows acts on a window only once the
// platform has activated it, so a test sees the focus and default button
// a user would, however slowly the window shows.
#include "tests/ui/framework/FormsFixture.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QThread>

namespace {

// Cancel is the default; "Dalej" is an ordinary button of a dialog, which
// becomes the default while it has focus. Showing takes as long as asked,
// as on a loaded machine.
class SlowDialog : public QDialog {
public:
    explicit SlowDialog(int ShowMs)
        : m_showMs(ShowMs)
    {
        auto* row = new QHBoxLayout(this);
        ok = new QPushButton(QStringLiteral("Zapisz"), this);
        cancel = new QPushButton(QStringLiteral("Anuluj"), this);
        next = new QPushButton(QStringLiteral("Dalej"), this);
        row->addWidget(ok);
        row->addWidget(cancel);
        row->addWidget(next);
        ok->setAutoDefault(false);
        cancel->setAutoDefault(false);
        cancel->setDefault(true);
        connect(next, &QPushButton::clicked, this, [this] { done(2); });
    }
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    QPushButton* next = nullptr;

protected:
    void showEvent(QShowEvent* e) override
    {
        QDialog::showEvent(e);
        QThread::msleep(m_showMs);
    }

private:
    int m_showMs;
};

TEST(ModalHelper, ActsOnceTheWindowIsActiveSoItsDefaultButtonStays)
{
    // Shorter and longer than the helper's poll.
    for (int showMs : {0, 25, 60}) {
        SCOPED_TRACE(showMs);
        SlowDialog d(showMs);
        for (int round = 1; round <= 2; ++round) {
            SCOPED_TRACE(round);
            bool active = false;
            whenModal([&] {
                active = d.isActiveWindow();
                d.next->click();
            });
            EXPECT_EQ(d.exec(), 2);
            kel::test::processEvents(20);
            EXPECT_TRUE(active);
            EXPECT_TRUE(d.cancel->isDefault());
            EXPECT_FALSE(d.next->isDefault());
        }
    }
}

} // namespace
