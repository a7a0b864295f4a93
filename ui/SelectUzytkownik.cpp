/*
 * A dialog that turns a preset list of users into ticks and the ticks back into that list. The
 * first show runs LoadUsers(), which compares Chosen with the rows read, so Chosen must be filled
 * before then. Closing rebuilds Chosen from the list, whichever button was used.
 */
#include "ui/SelectUzytkownik.h"

#include "core/MirtPassword.h"

#include "platform/db/Query.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QVBoxLayout>

TSelectUzytkownikForm::TSelectUzytkownikForm(kel::db::Connection& connection, QWidget* owner)
    : QDialog(owner)
    , m_connection(connection)
{
    setWindowTitle(QStringLiteral("Użytkownicy"));
    lstUzytkownicy = new QListWidget(this);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Anuluj"), QDialogButtonBox::RejectRole);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lstUzytkownicy);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    resize(320, 400);
}

void TSelectUzytkownikForm::LoadUsers()
{
    lstUzytkownicy->clear();
    // Sorted by display name, then by id, so namesakes keep a fixed order. A preset user who is
    // not active gets no row here and therefore drops out of Chosen on closing.
    kel::db::Query q(m_connection,
                     QStringLiteral("SELECT ID, %1 AS IMIENAZWISKO FROM UZYTKOWNIK WHERE B_AKTYWNY ORDER BY 2, 1")
                         .arg(UserDisplayNameSql));
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        auto* item = new QListWidgetItem(q[QStringLiteral("IMIENAZWISKO")].asString(), lstUzytkownicy);
        item->setData(Qt::UserRole, q[QStringLiteral("ID")].asInteger());
        // Preset entries are matched by id, so namesakes stay apart.
        bool chosen = false;
        for (const Entry& e : Chosen)
            chosen = chosen || e.second == q[QStringLiteral("ID")].asInteger();
        item->setCheckState(chosen ? Qt::Checked : Qt::Unchecked);
    }
    // Set last, so a load cut short by an exception is tried again at the next show; after
    // success, later shows keep the ticks.
    m_loaded = true;
}

void TSelectUzytkownikForm::showEvent(QShowEvent* event)
{
    if (!m_loaded)
        LoadUsers();
    QDialog::showEvent(event);
}

void TSelectUzytkownikForm::done(int result)
{
    // Whatever closed the window, the chosen list follows the ticks.
    Chosen.clear();
    for (int i = 0; i < lstUzytkownicy->count(); ++i) {
        QListWidgetItem* item = lstUzytkownicy->item(i);
        if (item->checkState() == Qt::Checked)
            Chosen.append({item->text(), item->data(Qt::UserRole).toInt()});
    }
    // Comes after the rebuild because QDialog::done() emits finished(), whose slots may read
    // Chosen.
    QDialog::done(result);
}
