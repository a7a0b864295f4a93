/*
 * Builds the dialog that shows the program and schema versions, the maker and the licence button.
 * The constructor lays out all the controls at once and connects their clicks. The two address
 * functions are called again at each click, so no address is kept from construction for opening a
 * page.
 */
#include "ui/AboutBox.h"

#include "core/MirtGlobals.h"
#include "core/MirtSettings.h"
#include "core/vornUtils.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QUrl>
#include <QVBoxLayout>

QString MakerPageAddress()
{
    return ReadSettingString(QStringLiteral("ABOUT_WWW"), QStringLiteral("https://www.vorn.pl"));
}

QString DatabaseLicenceAddress()
{
    return ReadSettingString(QStringLiteral("ABOUT_PG_LICENCE"), QStringLiteral("https://www.postgresql.org/about/licence/"));
}

QString TMirtAboutForm::SoftText(const QString& Version, int Schema)
{
    return QStringLiteral("\nKel Kelmarket\n\nwersja: %1\nbaza danych: %2").arg(Version).arg(Schema);
}

TMirtAboutForm::TMirtAboutForm(QWidget* Owner)
    : TBaseForm(Owner)
{
    setWindowTitle(QStringLiteral("O programie"));
    auto* layout = new QVBoxLayout(ClientArea());
    lblSoft = new QLabel(SoftText(GetProgramVersion(), SchemaVersion), this);
    lblSoft->setObjectName(QStringLiteral("lblSoft"));
    lblSoft->setAlignment(Qt::AlignCenter);
    QFont f = lblSoft->font();
    f.setBold(true);
    lblSoft->setFont(f);
    layout->addWidget(lblSoft);
    lblMaker = new QLabel(this);
    lblMaker->setObjectName(QStringLiteral("lblMaker"));
    lblMaker->setAlignment(Qt::AlignCenter);
    lblMaker->setTextFormat(Qt::RichText);
    // One arg() call fills both %1 markers, so the link target and the visible text are the same
    // address. Escaping keeps a quote or an ampersand in the setting from breaking the markup.
    lblMaker->setText(QStringLiteral("VORN Sp. z o.o.<br>ul. Kwiatowa 1, 00-001 Warszawa<br><a href=\"%1\">%1</a>")
                          .arg(MakerPageAddress().toHtmlEscaped()));
    // QLabel emits linkActivated only while it does not open links itself; with true here the
    // handler below would no longer run.
    lblMaker->setOpenExternalLinks(false);
    connect(lblMaker, &QLabel::linkActivated, this, [] { QDesktopServices::openUrl(QUrl(MakerPageAddress())); });
    layout->addWidget(lblMaker);
    auto* buttons = new QHBoxLayout;
    btnPostgreSQL = new QPushButton(QStringLiteral("PostgreSQL"), this);
    btnPostgreSQL->setObjectName(QStringLiteral("btnPostgreSQL"));
    connect(btnPostgreSQL, &QPushButton::clicked, this,
            [] { QDesktopServices::openUrl(QUrl(DatabaseLicenceAddress())); });
    btnClose = new QPushButton(QStringLiteral("&Zamknij"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
    buttons->addWidget(btnPostgreSQL);
    buttons->addStretch();
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);
    // The status bar may be null, so it is tested before it is hidden.
    if (barStatus())
        barStatus()->hide();
    resize(360, 260);
}
