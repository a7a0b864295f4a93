#pragma once
#include "ui/BaseForm.h"

class QLabel;
class QPushButton;

// "O programie": the program's name and version, the schema version of the
// connected database, the maker with a link to its page and a link to the
// database server's licence.
class TMirtAboutForm : public TBaseForm {
    Q_OBJECT
public:
    explicit TMirtAboutForm(QWidget* Owner = nullptr);
    QLabel* lblSoft = nullptr;
    QLabel* lblMaker = nullptr;
    QPushButton* btnPostgreSQL = nullptr;
    QPushButton* btnClose = nullptr;
    // The text of lblSoft for a version and a schema version.
    static QString SoftText(const QString& Version, int Schema);
};

// The addresses are workstation settings (ABOUT_WWW, ABOUT_PG_LICENCE)
// with these defaults.
QString MakerPageAddress();
QString DatabaseLicenceAddress();

