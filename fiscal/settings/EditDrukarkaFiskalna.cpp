/*
 * Builds and runs the window that edits this computer's row of the DF table. Plain fields are
 * bound to columns through the base form, while the radio groups, the COM list and the drawer box
 * write their values from signal handlers and are read back by loadOwnControls. The flag
 * m_loadingOwn keeps those handlers from storing anything while the code itself sets the controls.
 * FormShow picks the record, fills the lists and then loads the values, in that order. On OK the
 * link is checked first, and the change is logged only after the base form has finished with mrOk.
 */
#include "fiscal/settings/EditDrukarkaFiskalna.h"

#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/vornNetId.h"
#include "fiscal/settings/DrukarkaFiskalnaSettings.h"
#include "ui/MirtDialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The label is made without a parent; the layout it is added to hands it to the group box, which
// then owns it.
QLabel* hint(const QString& Text)
{
    auto* l = new QLabel(Text);
    l->setWordWrap(true);
    QFont f = l->font();
    f.setItalic(true);
    l->setFont(f);
    return l;
}

QLineEdit* lineEdit(const QString& Name, int MaxLength)
{
    auto* e = new QLineEdit;
    e->setObjectName(Name);
    e->setMaxLength(MaxLength);
    return e;
}

} // namespace

// Only the query is set here; the id for :RECORD_ID is chosen in FormShow, when the computer's row
// is looked up.
TEditDrukarkaFiskalnaForm::TEditDrukarkaFiskalnaForm(QWidget* Owner)
    : TBaseEditForm(Owner)
{
    setObjectName(QStringLiteral("EditDrukarkaFiskalnaForm"));
    setWindowTitle(BaseCaption());
    SetEditTable(QStringLiteral("DF"), QStringLiteral("SELECT * FROM DF WHERE ID = :RECORD_ID"));
    buildControls();
    resize(560, 640);
}

// Creates the controls, binds them and connects the handlers. It runs once, from the constructor,
// before any record is loaded, so nothing here may depend on field values.
void TEditDrukarkaFiskalnaForm::buildControls()
{
    auto* main = new QVBoxLayout(ClientArea());
    main->setContentsMargins(8, 8, 8, 8);

    auto* top = new QFormLayout;
    cbTyp = new QComboBox;
    cbTyp->setObjectName(QStringLiteral("cbTyp"));
    // The visible name and the stored id are kept apart: the id travels as item data.
    for (const auto& t : TDrukarkaFiskalnaSettings::PrinterTypes())
        cbTyp->addItem(t.Name, t.Id);
    // A combo box selects its first item by itself when it is filled, so the selection is cleared;
    // otherwise the first printer would look chosen.
    cbTyp->setCurrentIndex(-1);
    top->addRow(QStringLiteral("Drukarka:"), cbTyp);
    main->addLayout(top);

    auto* gbLink = new QGroupBox(QStringLiteral("Podłączenie drukarki"));
    auto* linkLayout = new QGridLayout(gbLink);
    rgPodlaczenie = new QButtonGroup(this);
    rbRS232 = new QRadioButton(QStringLiteral("RS232"));
    rbUSB = new QRadioButton(QStringLiteral("USB"));
    rbEthernet = new QRadioButton(QStringLiteral("Ethernet"));
    // The button ids are the values of TYP_PODLACZENIA, so the signal handler can store the id it
    // receives and loadOwnControls can find the button from the stored number.
    rgPodlaczenie->addButton(rbRS232, pdRS232);
    rgPodlaczenie->addButton(rbUSB, pdUSB);
    rgPodlaczenie->addButton(rbEthernet, pdEthernet);
    auto* radios = new QHBoxLayout;
    radios->addWidget(rbRS232);
    radios->addWidget(rbUSB);
    radios->addWidget(rbEthernet);
    radios->addStretch();
    linkLayout->addLayout(radios, 0, 0, 1, 4);
    cbCOM = new QComboBox;
    cbCOM->setObjectName(QStringLiteral("cbCOM"));
    linkLayout->addWidget(new QLabel(QStringLiteral("Nr portu COM:")), 1, 0);
    linkLayout->addWidget(cbCOM, 1, 1);
    linkLayout->addWidget(hint(QStringLiteral("Wybierz port COM, do którego podłączona jest drukarka (RS232 lub USB).")),
                          1, 2, 1, 2);
    // Fifteen characters hold the longest address, 255.255.255.255.
    edtIP = lineEdit(QStringLiteral("edtIP"), 15);
    // Four characters match the upper limit of 9999 that IsTcpPort accepts.
    edtPort = lineEdit(QStringLiteral("edtPort"), 4);
    linkLayout->addWidget(new QLabel(QStringLiteral("IP:")), 2, 0);
    linkLayout->addWidget(edtIP, 2, 1);
    linkLayout->addWidget(new QLabel(QStringLiteral("Port:")), 2, 2);
    linkLayout->addWidget(edtPort, 2, 3);
    linkLayout->addWidget(hint(QStringLiteral("Dla połączenia Ethernet podaj adres IP i port drukarki.")), 3, 0, 1, 4);
    linkLayout->setColumnStretch(1, 1);
    main->addWidget(gbLink);

    auto* gbProtocol = new QGroupBox(QStringLiteral("Protokół dla drukarek Posnet"));
    auto* protocolLayout = new QHBoxLayout(gbProtocol);
    rgProtokol = new QButtonGroup(this);
    rbThermal = new QRadioButton(QStringLiteral("Thermal"));
    rbPosnet = new QRadioButton(QStringLiteral("Posnet"));
    // As with the link, the button ids are the stored values of PROTOKOL.
    rgProtokol->addButton(rbThermal, ppThermal);
    rgProtokol->addButton(rbPosnet, ppPosnet);
    protocolLayout->addWidget(rbThermal);
    protocolLayout->addWidget(rbPosnet);
    protocolLayout->addStretch();
    main->addWidget(gbProtocol);

    auto* gbVat = new QGroupBox(QStringLiteral("Stawki VAT drukarki"));
    auto* vatLayout = new QGridLayout(gbVat);
    // Each letter serves as the end of the object name, as the label and as the name of the bound
    // column, so a letter added here needs a column of that name in DF.
    const QString letters = QStringLiteral("ABCDEFG");
    for (int i = 0; i < letters.size(); ++i) {
        auto* c = new QComboBox;
        c->setObjectName(QStringLiteral("cbVat") + letters[i]);
        cbVat.append(c);
        // Four rows, then the next pair of columns: D (i = 3) lands in row 3, column 0, and F (i =
        // 5) in row 1, column 2, with its combo box one column to the right. Seven letters leave
        // row 3, columns 2 and 3 free for the hint below.
        const int row = i % 4, col = (i / 4) * 2;
        vatLayout->addWidget(new QLabel(QStringLiteral("Stawka VAT %1:").arg(letters[i])), row, col);
        vatLayout->addWidget(c, row, col + 1);
        BindField(c, QString(letters[i]));
    }
    vatLayout->addWidget(hint(QStringLiteral("Stawki, których drukarka nie obsługuje, oznacz jako „<nieużywana>”.")), 3, 2,
                         1, 2);
    vatLayout->setColumnStretch(1, 1);
    vatLayout->setColumnStretch(3, 1);
    main->addWidget(gbVat);

    auto* gbReceipt = new QGroupBox(QStringLiteral("Paragon"));
    auto* receipt = new QFormLayout(gbReceipt);
    edtL1 = lineEdit(QStringLiteral("edtL1"), 80);
    edtL2 = lineEdit(QStringLiteral("edtL2"), 80);
    edtL3 = lineEdit(QStringLiteral("edtL3"), 80);
    edtTerminal = lineEdit(QStringLiteral("edtTerminal"), 40);
    edtNrDrukarki = lineEdit(QStringLiteral("edtNrDrukarki"), 25);
    receipt->addRow(QStringLiteral("Linia opisowa:"), edtL1);
    receipt->addRow(QStringLiteral("Linia opisowa:"), edtL2);
    receipt->addRow(QStringLiteral("Linia opisowa:"), edtL3);
    receipt->addRow(QStringLiteral("Terminal:"), edtTerminal);
    receipt->addRow(QStringLiteral("Nr drukarki:"), edtNrDrukarki);
    chkSzuflada = new QCheckBox(QStringLiteral("Wysuń szufladę po wystawieniu paragonu"));
    chkSzuflada->setObjectName(QStringLiteral("chkSzuflada"));
    receipt->addRow(chkSzuflada);
    main->addWidget(gbReceipt);
    main->addStretch();

    BindField(cbTyp, QStringLiteral("TYP"));
    BindField(edtIP, QStringLiteral("IP4"));
    BindField(edtPort, QStringLiteral("PORT"));
    BindField(edtL1, QStringLiteral("L1"));
    BindField(edtL2, QStringLiteral("L2"));
    BindField(edtL3, QStringLiteral("L3"));
    BindField(edtTerminal, QStringLiteral("TERMINAL"));
    BindField(edtNrDrukarki, QStringLiteral("NRDF"));

    // The radio groups, the port and the drawer box store values of their
    // own rather than what the control shows.
    connect(rgPodlaczenie, &QButtonGroup::idToggled, this, [this](int Id, bool On) {
        // A change of choice toggles two buttons, the old one off and the new one on; only the
        // second carries the new value.
        if (!On)
            return;
        // Done even while loading, because the enabled fields must follow the shown choice; only
        // the write to the record is held back.
        updateLinkControls();
        if (!m_loadingOwn)
            SetFieldValue(QStringLiteral("TYP_PODLACZENIA"), Id);
    });
    connect(rgProtokol, &QButtonGroup::idToggled, this, [this](int Id, bool On) {
        if (On && !m_loadingOwn)
            SetFieldValue(QStringLiteral("PROTOKOL"), Id);
    });
    // Index is -1 when the list is cleared or nothing is selected, and there is no port to store
    // then.
    connect(cbCOM, &QComboBox::currentIndexChanged, this, [this](int Index) {
        if (!m_loadingOwn && Index >= 0)
            SetFieldValue(QStringLiteral("COM"), cbCOM->itemData(Index));
    });
    connect(chkSzuflada, &QCheckBox::toggled, this, [this](bool On) {
        // An unticked box is stored as 3, not 0; loadOwnControls ticks the box only for 1.
        if (!m_loadingOwn)
            SetFieldValue(QStringLiteral("SZUFLADA"), On ? 1 : 3);
    });
}

// The order matters: the record id and the VAT lists are set before the base FormShow, the
// defaults of a new record after it, and the radio groups, port and drawer box are loaded last so
// that they show those defaults too.
void TEditDrukarkaFiskalnaForm::FormShow()
{
    const QString host = GetLocalComputerName();
    SetRecordId(TDrukarkaFiskalnaSettings::FindRecordId(QueryConnection(), host));
    const auto rates = TDrukarkaFiskalnaSettings::VatChoices(QueryConnection());
    for (QComboBox* c : cbVat) {
        // Cleared first, so that showing the form again does not list the rates twice.
        c->clear();
        for (const auto& r : rates)
            c->addItem(r.Name, r.Id);
        // No rate stays selected just because it was added first.
        c->setCurrentIndex(-1);
    }
    TBaseEditForm::FormShow();
    // No row exists for this computer yet: the record gets its host name and starting values, USB
    // with the Thermal protocol and the drawer box unticked.
    if (RecordId() == 0) {
        SetFieldValue(QStringLiteral("HOST"), host);
        SetFieldValue(QStringLiteral("SZUFLADA"), 3);
        SetFieldValue(QStringLiteral("TYP_PODLACZENIA"), int(pdUSB));
        SetFieldValue(QStringLiteral("PROTOKOL"), int(ppThermal));
    }
    // Read from the record, so it has to follow the block above, which sets HOST for a new one.
    setWindowTitle(BaseCaption() + QStringLiteral(" (") + QEdit->field(QStringLiteral("HOST")).asString()
                   + QStringLiteral(")"));
    // The ports must be listed before loadOwnControls looks for the stored one among them.
    fillPorts();
    loadOwnControls();
}

void TEditDrukarkaFiskalnaForm::fillPorts()
{
    QWidget* progress = ShowProgressMessage(MainForm(), QStringLiteral("Kel"));
    SetProgressMessageText(progress, QStringLiteral("Skanowanie portów. Proszę czekać..."));
    // Lets the message be painted before the scan holds up the event loop. User input is left out,
    // so no click can act on a form that is only half loaded.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const QList<int> ports = TDrukarkaFiskalnaSettings::AvailablePorts();
    delete progress;
    // The first item added becomes the current one and emits currentIndexChanged; without the flag
    // that would overwrite the stored COM with the first port found.
    m_loadingOwn = true;
    cbCOM->clear();
    for (int n : ports)
        cbCOM->addItem(QString::number(n), n);
    cbCOM->setCurrentIndex(-1);
    m_loadingOwn = false;
}

// Shows the record in the controls that are not bound to a field. The flag is raised throughout,
// so that setting a control does not write its value back to the record.
void TEditDrukarkaFiskalnaForm::loadOwnControls()
{
    m_loadingOwn = true;
    // Selects the button with the stored id, or none: a stored 2 ticks USB in the link group,
    // while a 7 has no button and clears the group.
    auto check = [](QButtonGroup* Group, int Id) {
        if (QAbstractButton* b = Group->button(Id)) {
            b->setChecked(true);
        } else {
            // A value the group has no button for: none is chosen.
            Group->setExclusive(false);
            // An exclusive group does not let its checked button be unchecked, so exclusivity is
            // off while this loop runs and is restored after it.
            for (QAbstractButton* other : Group->buttons())
                other->setChecked(false);
            Group->setExclusive(true);
        }
    };
    check(rgPodlaczenie, QEdit->field(QStringLiteral("TYP_PODLACZENIA")).asInteger());
    check(rgProtokol, QEdit->field(QStringLiteral("PROTOKOL")).asInteger());
    // A stored port that cannot be opened now is not offered: the user picks
    // one that can.
    cbCOM->setCurrentIndex(cbCOM->findData(QEdit->field(QStringLiteral("COM")).asInteger()));
    chkSzuflada->setChecked(QEdit->field(QStringLiteral("SZUFLADA")).asInteger() == 1);
    m_loadingOwn = false;
    // Called directly because idToggled is not emitted when the button was already checked, and
    // the fields must match the link in that case too.
    updateLinkControls();
}

int TEditDrukarkaFiskalnaForm::link() const
{
    // Gives -1 when no button is checked, which updateLinkControls treats as not Ethernet.
    return rgPodlaczenie->checkedId();
}

void TEditDrukarkaFiskalnaForm::updateLinkControls()
{
    // The COM list and the address fields exclude each other: Ethernet enables IP and port,
    // anything else the COM list.
    const bool network = link() == pdEthernet;
    cbCOM->setEnabled(!network);
    edtIP->setEnabled(network);
    edtPort->setEnabled(network);
}

// Checks the link, tidies the address, saves through the base form and logs the change. A refusal
// stops before the base method, so nothing is saved or logged.
void TEditDrukarkaFiskalnaForm::btnOKClick()
{
    PostActiveEditor();
    const QString refusal =
        TDrukarkaFiskalnaSettings::CheckLink(link(), cbCOM->currentIndex() >= 0, edtIP->text(), edtPort->text());
    if (!refusal.isEmpty()) {
        ShowInfo(refusal, this, QStringLiteral("Kel"), 400, 180);
        // Clears the result of the OK click, so that the refused dialog does not count as
        // accepted.
        SetModalResult(mrNone);
        return;
    }
    // Only for Ethernet, since CheckLink does not look at the address fields for the other links.
    if (link() == pdEthernet) {
        // What is stored is what was checked.
        if (edtIP->text() != edtIP->text().trimmed())
            edtIP->setText(edtIP->text().trimmed());
        if (edtPort->text() != edtPort->text().trimmed())
            edtPort->setText(edtPort->text().trimmed());
    }
    TBaseEditForm::btnOKClick();
    // The base method may end without accepting the form, so its result is tested before the audit
    // record is written.
    if (ModalResult() == mrOk)
        TDrukarkaFiskalnaSettings::LogChange(*DM->MirtConnection, CurrentUserId);
}
