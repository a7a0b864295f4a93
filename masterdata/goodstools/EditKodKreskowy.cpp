/*
 * Lets the user edit the drawing parameters of a barcode type, see the result at once and save or
 * print it. The current values live in m_params: loadSymbology fills that list from the database,
 * fillGrid shows it in the grid and redraw turns it into m_image, the source of preview, bitmap
 * and labels. An edited cell goes through SetParamValue, which changes the list, stores the value
 * and repeats the last two steps. m_loading keeps the form's own changes from being taken for
 * edits. The label settings take a separate path, between their editors and the BARCODE key.
 */
#include "masterdata/goodstools/EditKodKreskowy.h"

#include "core/MirtDM.h"
#include "core/MirtSettings.h"
#include "platform/db/Query.h"
#include "ui/MirtDialog.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

using namespace kel::goodstools;

namespace kel::goodstools {

namespace {
const QString kKey = QStringLiteral("\\Software\\VORN\\KEL\\BARCODE");
}

// A value missing under the key falls back to the default passed with it, the same numbers as the
// struct's initialisers except for the printer.
TLabelSettings TLabelSettings::Read()
{
    TLabelSettings s;
    const QStringList printers = QPrinterInfo::availablePrinterNames();
    // The printer is kept as a position in availablePrinterNames(), the list the form's combo is
    // filled from, so the number serves as the combo's index too. Without a stored value it is the
    // default printer's position, or -1 when that name is not in the list.
    s.Printer = ReadRegInt(kKey, QStringLiteral("PRINTER"),
                           static_cast<int>(printers.indexOf(QPrinterInfo::defaultPrinterName())));
    s.Left = ReadRegFloat(kKey, QStringLiteral("LEFT"), 2);
    s.Top = ReadRegFloat(kKey, QStringLiteral("TOP"), 2);
    s.Width = ReadRegFloat(kKey, QStringLiteral("WIDTH"), 30);
    s.Height = ReadRegFloat(kKey, QStringLiteral("HEIGHT"), 15);
    s.Module = ReadRegFloat(kKey, QStringLiteral("MODULE"), 0.2);
    s.Angle = ReadRegFloat(kKey, QStringLiteral("ANGLE"), 0);
    s.Copies = ReadRegFloat(kKey, QStringLiteral("COPIES"), 1);
    return s;
}

void TLabelSettings::Write() const
{
    WriteRegInt(kKey, QStringLiteral("PRINTER"), Printer);
    WriteRegFloat(kKey, QStringLiteral("LEFT"), Left);
    WriteRegFloat(kKey, QStringLiteral("TOP"), Top);
    WriteRegFloat(kKey, QStringLiteral("WIDTH"), Width);
    WriteRegFloat(kKey, QStringLiteral("HEIGHT"), Height);
    WriteRegFloat(kKey, QStringLiteral("MODULE"), Module);
    WriteRegFloat(kKey, QStringLiteral("ANGLE"), Angle);
    WriteRegFloat(kKey, QStringLiteral("COPIES"), Copies);
}

// Fails without printing when there is no image or the painter can't start on the printer. Sizes
// and offsets in Settings are millimetres and are turned into printer dots here.
bool PrintLabels(QPrinter& Printer, const QImage& Image, const TLabelSettings& Settings, const QString& Title)
{
    if (Image.isNull())
        return false;
    // Rounded to whole copies and raised to at least one: 2.6 gives 3 labels, 0 still gives 1.
    const int copies = std::max(1, static_cast<int>(std::lround(Settings.Copies)));
    Printer.setDocName(Title);
    Printer.setCopyCount(1);
    QPainter painter;
    if (!painter.begin(&Printer))
        return false;
    // Resolution is in dots per inch: at 600 dpi a millimetre is 600 / 25.4, about 23.6 dots, so a
    // label 15 mm high takes about 354.
    const double dotsPerMm = Printer.resolution() / 25.4;
    for (int i = 0; i < copies; ++i) {
        // The painter's begin has already opened the first page, so a new one is asked for from
        // the second copy on; asking at i = 0 would put out a blank page first.
        if (i > 0 && !Printer.newPage())
            break;
        const double paperWidth = Printer.pageLayout().fullRect(QPageLayout::Millimeter).width();
        const double printableWidth = Printer.pageLayout().paintRect(QPageLayout::Millimeter).width();
        // The painter's origin is the corner of the printable area, not of the paper. With equal
        // side margins, half the difference of the widths leads back to the paper's edge: paper
        // 100 mm, printable 94 mm and Left 2 give -3 + 2 = -1 mm, which is 2 mm from the edge.
        const double left = (printableWidth - paperWidth) * 0.5 + Settings.Left;
        // Saved and restored around each copy; otherwise the second label would be shifted and
        // turned on top of the first one's shift and turn.
        painter.save();
        painter.translate(left * dotsPerMm, Settings.Top * dotsPerMm);
        // Done after the move, so the label turns about its own top left corner. Qt turns
        // clockwise for positive angles, hence the minus: an Angle of 90 turns the label
        // counterclockwise.
        painter.rotate(-std::lround(Settings.Angle));
        // The image is stretched to the rectangle, whatever its own proportions in pixels.
        painter.drawImage(QRectF(0, 0, Settings.Width * dotsPerMm, Settings.Height * dotsPerMm), Image);
        painter.restore();
    }
    return painter.end();
}

namespace {

// Values of enumerations and Booleans are chosen from their list.
class TValueDelegate : public QStyledItemDelegate {
public:
    // Allowed is asked for each time an editor opens, not once here, so the choices follow the
    // barcode type selected at that moment.
    TValueDelegate(QObject* Parent, std::function<QStringList(int Row)> Allowed)
        : QStyledItemDelegate(Parent)
        , m_allowed(std::move(Allowed))
    {
    }
    // An empty list means a free value, which gets the ordinary text editor. The two methods below
    // tell the cases apart by the editor's class.
    QWidget* createEditor(QWidget* Parent, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        const QStringList allowed = m_allowed(Index.row());
        if (allowed.isEmpty())
            return QStyledItemDelegate::createEditor(Parent, Option, Index);
        auto* combo = new QComboBox(Parent);
        combo->addItems(allowed);
        return combo;
    }
    // The stored text is looked up regardless of case. A text that is not in the list shows the
    // first choice, because findText then gives -1 and that is raised to 0.
    void setEditorData(QWidget* Editor, const QModelIndex& Index) const override
    {
        if (auto* combo = qobject_cast<QComboBox*>(Editor))
            combo->setCurrentIndex(std::max(0, combo->findText(Index.data().toString(), Qt::MatchFixedString)));
        else
            QStyledItemDelegate::setEditorData(Editor, Index);
    }
    // Writing to the model makes the grid report a changed item, and from there the value reaches
    // SetParamValue.
    void setModelData(QWidget* Editor, QAbstractItemModel* Model, const QModelIndex& Index) const override
    {
        if (auto* combo = qobject_cast<QComboBox*>(Editor))
            Model->setData(Index, combo->currentText());
        else
            QStyledItemDelegate::setModelData(Editor, Model, Index);
    }

private:
    std::function<QStringList(int)> m_allowed;
};

}  // namespace

}  // namespace kel::goodstools

// The order matters: the widgets are built first, the lists and editors filled next, and the
// signals connected last. Filling therefore triggers neither a load nor a write of settings.
TEditKodKreskowyForm::TEditKodKreskowyForm(QWidget* Owner)
    : TBaseModalForm(Owner)
{
    setObjectName(QStringLiteral("EditKodKreskowyForm"));
    setWindowTitle(QStringLiteral("Definicja parametrów kodów kreskowych"));
    // Every edit is stored when it is made, so an OK button would have nothing left to confirm.
    btnOK->hide();
    btnCancel->setText(QStringLiteral("Zamknij"));

    auto* main = new QVBoxLayout(ClientArea());
    cbTyp = new QComboBox(ClientArea());
    cbTyp->setObjectName(QStringLiteral("cbTyp"));
    main->addWidget(cbTyp);

    auto* body = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    auto* params = new QGroupBox(QStringLiteral("Ustawienia parametrów kodu"), ClientArea());
    auto* paramsLayout = new QVBoxLayout(params);
    Grid = new QTableWidget(0, 2, params);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setHorizontalHeaderLabels({QStringLiteral("Parametr"), QStringLiteral("Wartość")});
    Grid->verticalHeader()->hide();
    Grid->horizontalHeader()->setStretchLastSection(true);
    Grid->setColumnWidth(0, 170);
    params->setMinimumWidth(400);
    // A grid row number is also the index in the symbology's Params, since loadSymbology builds
    // the rows from that list in its order. The check covers an unsupported type, whose
    // m_symbology is null.
    Grid->setItemDelegateForColumn(1, new TValueDelegate(Grid, [this](int Row) {
        return m_symbology && Row >= 0 && Row < m_symbology->Params.size() ? m_symbology->Params[Row].Allowed
                                                                            : QStringList();
    }));
    paramsLayout->addWidget(Grid);
    btnDomyslne = new QPushButton(QStringLiteral("Paramtery domyślne"), params);
    paramsLayout->addWidget(btnDomyslne);
    left->addWidget(params, 1);

    auto* printer = new QGroupBox(QStringLiteral("Ustawienie parametrów wydruku kodu"), ClientArea());
    auto* form = new QFormLayout(printer);
    cbDrukarka = new QComboBox(printer);
    cbDrukarka->addItems(QPrinterInfo::availablePrinterNames());
    form->addRow(QStringLiteral("Drukarka:"), cbDrukarka);
    // Adds one labelled editor and returns it. The caption also decides the lower limit: the angle
    // may go down to -360, the other values start at 0.
    auto spin = [printer, form](const QString& caption, double max, int decimals) {
        auto* s = new QDoubleSpinBox(printer);
        s->setRange(caption == QLatin1String("Kąt") ? -360 : 0, max);
        s->setDecimals(decimals);
        form->addRow(caption, s);
        return s;
    };
    edtLeft = spin(QStringLiteral("Odległość od lewej krawędzi [mm] "), 1000, 2);
    edtTop = spin(QStringLiteral("Odległość od górnej krawędzi [mm]"), 1000, 2);
    edtWidth = spin(QStringLiteral("Szerokość kodu kreskowego:"), 1000, 2);
    edtHeight = spin(QStringLiteral("Wysokość kodu kreskowego:"), 1000, 2);
    edtModule = spin(QStringLiteral("Moduł"), 10, 3);
    edtAngle = spin(QStringLiteral("Kąt"), 360, 0);
    edtCopies = spin(QStringLiteral("Liczba kopii"), 999, 0);
    left->addWidget(printer);
    body->addLayout(left, 0);

    auto* right = new QVBoxLayout;
    imgPodglad = new QLabel(ClientArea());
    imgPodglad->setObjectName(QStringLiteral("imgPodglad"));
    imgPodglad->setMinimumSize(360, 240);
    imgPodglad->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    imgPodglad->setStyleSheet(QStringLiteral("background: white; border: 1px solid #a0a0a0;"));
    right->addWidget(imgPodglad, 1);
    auto* buttons = new QHBoxLayout;
    btnWyczysc = new QPushButton(QStringLiteral("&Wyczyść"), ClientArea());
    btnPrzerysuj = new QPushButton(QStringLiteral("&Przerysuj"), ClientArea());
    btnKopiuj = new QPushButton(QStringLiteral("&Kopiuj "), ClientArea());
    btnZapisz = new QPushButton(QStringLiteral("&Zapisz do..."), ClientArea());
    btnDrukuj = new QPushButton(QStringLiteral("&Drukuj"), ClientArea());
    for (QPushButton* b : {btnWyczysc, btnPrzerysuj, btnKopiuj, btnZapisz, btnDrukuj})
        buttons->addWidget(b);
    right->addLayout(buttons);
    body->addLayout(right, 1);
    main->addLayout(body, 1);

    auto* status = new QStatusBar(ClientArea());
    status->setSizeGripEnabled(false);
    lblTyp = new QLabel(status);
    lblKod = new QLabel(status);
    lblStan = new QLabel(status);
    lblTyp->setStyleSheet(QStringLiteral("color: blue;"));
    lblKod->setStyleSheet(QStringLiteral("color: blue;"));
    lblStan->setStyleSheet(QStringLiteral("color: red;"));
    status->addWidget(lblTyp);
    status->addWidget(lblKod, 1);
    status->addWidget(lblStan, 1);
    main->addWidget(status);
    resize(900, 640);

    // Ownership is taken over from the returned pointer by release(), hence the delete after the
    // loop.
    auto* q = DM->CreateQuery(QStringLiteral("SELECT ID, NAZWA FROM KOD_KRESKOWY ORDER BY ID")).release();
    q->open();
    // The ID travels as the item's data; DefinitionId() and SetInputs find the definition by it,
    // not by its position.
    for (bool more = q->first(); more; more = q->next())
        cbTyp->addItem(q->field(QStringLiteral("NAZWA")).asString(), q->field(QStringLiteral("ID")).asInteger());
    delete q;

    const TLabelSettings s = TLabelSettings::Read();
    // An index of -1 leaves the combo without a choice, and print() then sets no printer name.
    cbDrukarka->setCurrentIndex(s.Printer);
    edtLeft->setValue(s.Left);
    edtTop->setValue(s.Top);
    edtWidth->setValue(s.Width);
    edtHeight->setValue(s.Height);
    edtModule->setValue(s.Module);
    edtAngle->setValue(s.Angle);
    edtCopies->setValue(s.Copies);

    // SetInputs changes the choice while m_loading is set and loads by itself afterwards, so the
    // type is loaded once and not twice.
    connect(cbTyp, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_loading)
            loadSymbology();
    });
    // Setting items in fillGrid is reported here as well, which is why m_loading is checked. Just
    // the value column counts as an edit.
    connect(Grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* Item) {
        if (m_loading || Item->column() != 1)
            return;
        // The grid is rebuilt afterwards, so not while its item still reports.
        const QString name = Grid->item(Item->row(), 0)->text();
        const QString value = Item->text();
        // Name and value are captured as copies, because fillGrid has deleted the reporting item
        // by the time the queued call is over.
        QMetaObject::invokeMethod(this, [this, name, value] { SetParamValue(name, value); }, Qt::QueuedConnection);
    });
    connect(btnDomyslne, &QPushButton::clicked, this, [this] { RestoreDefaults(); });
    // Drops the drawing but not the parameters, so the next redraw brings it back. While m_image
    // is null, resizing the window doesn't redraw.
    connect(btnWyczysc, &QPushButton::clicked, this, [this] {
        m_image = QImage();
        imgPodglad->clear();
    });
    connect(btnPrzerysuj, &QPushButton::clicked, this, [this] { redraw(); });
    connect(btnZapisz, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save as bitmap"), QString(),
                                                          QStringLiteral("Bitmap (*.bmp)"));
        // The extension is added only when it is missing: "kod" becomes "kod.bmp", "KOD.BMP" stays
        // as it is.
        if (!path.isEmpty())
            SaveBitmap(path.endsWith(QLatin1String(".bmp"), Qt::CaseInsensitive) ? path : path + QStringLiteral(".bmp"));
    });
    connect(btnDrukuj, &QPushButton::clicked, this, [this] { print(); });
    for (QDoubleSpinBox* e : {edtLeft, edtTop, edtWidth, edtHeight, edtModule, edtAngle, edtCopies})
        connect(e, &QDoubleSpinBox::valueChanged, this, [this] { printerSettingsChanged(); });
    connect(cbDrukarka, &QComboBox::currentIndexChanged, this, [this] { printerSettingsChanged(); });
}

void TEditKodKreskowyForm::SetInputs(const QString& Barcode, int DefinitionId)
{
    m_barcode = Barcode;
    m_initialDefinition = DefinitionId;
    m_loading = true;
    // For an ID that is not in the list findData gives -1, which is raised to 0, so an unknown
    // definition opens the first one, just like 0 does.
    const int index = DefinitionId > 0 ? cbTyp->findData(DefinitionId) : 0;
    cbTyp->setCurrentIndex(std::max(0, index));
    m_loading = false;
    loadSymbology();
}

void TEditKodKreskowyForm::FormShow()
{
    TBaseModalForm::FormShow();
    // Nothing is loaded yet when the form is shown without SetInputs. A type without parameters
    // comes this way again, which only repeats the load.
    if (m_params.isEmpty())
        loadSymbology();
    // Beside the main window, at its top, when that is the owner.
    if (QWidget* owner = parentWidget(); owner && owner->inherits("TMirtMainFloatForm"))
        move(owner->frameGeometry().right() + 1, owner->frameGeometry().top());
    // From here on printerSettingsChanged() writes to the settings; earlier changes of the editors
    // are not stored.
    m_shown = true;
}

// The preview canvas is as large as its label, so a new size needs a new drawing. Without an image
// there is nothing to fit.
void TEditKodKreskowyForm::resizeEvent(QResizeEvent* Event)
{
    TBaseModalForm::resizeEvent(Event);
    if (!m_image.isNull())
        redraw();
}

// 0 when no type is selected.
int TEditKodKreskowyForm::DefinitionId() const
{
    return cbTyp->currentData().toInt();
}

QString TEditKodKreskowyForm::ParamValue(const QString& Name) const
{
    for (const auto& [name, value] : m_params)
        if (name.compare(Name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

// Reads the flag fillGrid has put on the value cell. A name without a row counts as disabled.
bool TEditKodKreskowyForm::ParamEnabled(const QString& Name) const
{
    for (int r = 0; r < Grid->rowCount(); ++r)
        if (Grid->item(r, 0)->text().compare(Name, Qt::CaseInsensitive) == 0)
            return Grid->item(r, 1)->flags().testFlag(Qt::ItemIsEnabled);
    return false;
}

bool TEditKodKreskowyForm::OutputEnabled() const
{
    return m_outputEnabled;
}

// Keys are in upper case; fillGrid looks up the result of EnabledParams by upper-case names too.
TParamValues TEditKodKreskowyForm::values() const
{
    TParamValues v;
    for (const auto& [name, value] : m_params)
        v.insert(name.toUpper(), value);
    return v;
}

// The symbology is found by the type's displayed name. For one that isn't found the list stays
// empty, and redraw reports it instead of drawing.
void TEditKodKreskowyForm::loadSymbology()
{
    m_loading = true;
    m_params.clear();
    m_symbology = FindSymbology(cbTyp->currentText());
    if (m_symbology) {
        kel::db::Query q(*DM->MirtConnection,
                         QStringLiteral("SELECT UPPER(NAZWA) AS NAZWA, WARTOSC FROM KOD_KRESKOWY_PARAMETR "
                                        "WHERE X_KOD_KRESKOWY = :ID ORDER BY ID"));
        q.setParam(QStringLiteral("ID"), DefinitionId());
        q.open();
        QHash<QString, QString> stored;
        // Rows come by ID and a later insert replaces an earlier one, so of two rows with the same
        // name the one with the higher ID counts.
        for (bool more = q.first(); more; more = q.next())
            stored.insert(q.field(QStringLiteral("NAZWA")).asString(), q.field(QStringLiteral("WARTOSC")).asString());
        // The symbology decides which parameters there are and in what order. One without a stored
        // row gets an empty value, and a stored row it doesn't know is ignored.
        for (const TBarcodeParam& p : m_symbology->Params) {
            QString value = stored.value(p.Name.toUpper());
            // The goods' barcode covers the stored sample text in memory only; nothing is written
            // here. It is escaped because the list holds the escaped form, which redraw decodes
            // again.
            if (p.Name == QLatin1String("Barcode") && !m_barcode.isEmpty())
                value = EscapeBarcodeText(m_barcode);
            m_params.append({p.Name, value});
        }
    }
    m_loading = false;
    fillGrid();
    redraw();
}

void TEditKodKreskowyForm::fillGrid()
{
    m_loading = true;
    // Going through zero rows deletes the old items before the new ones are made.
    Grid->setRowCount(0);
    Grid->setRowCount(static_cast<int>(m_params.size()));
    const auto enabled = m_symbology ? EnabledParams(*m_symbology, values()) : QMap<QString, bool>{};
    for (int r = 0; r < m_params.size(); ++r) {
        auto* name = new QTableWidgetItem(m_params[r].first);
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        auto* value = new QTableWidgetItem(m_params[r].second);
        Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEditable;
        // A parameter EnabledParams doesn't mention counts as enabled. A disabled one keeps its
        // row and value but can't be edited.
        if (enabled.value(m_params[r].first.toUpper(), true))
            flags |= Qt::ItemIsEnabled;
        value->setFlags(flags);
        Grid->setItem(r, 0, name);
        Grid->setItem(r, 1, value);
    }
    m_loading = false;
}

// Draws from m_params, not from the grid, and sets the state of the output buttons by whether an
// image came out.
void TEditKodKreskowyForm::redraw()
{
    lblTyp->setText(QStringLiteral("Typ: ") + cbTyp->currentText());
    const QString code = DecodeBarcodeText(ParamValue(QStringLiteral("Barcode")));
    lblKod->setText(QStringLiteral("Kod: ") + EscapeBarcodeText(code));
    QString error;
    // Without a symbology there is nothing to call DrawBarcode with, so the message is made here.
    if (!m_symbology) {
        error = QStringLiteral("Kod „%1” nie jest obsługiwany.").arg(cbTyp->currentText());
        m_image = QImage();
    } else {
        m_image = DrawBarcode(*m_symbology, values(), code, error);
    }
    m_outputEnabled = !m_image.isNull();
    lblStan->setText(error.isEmpty() ? QStringLiteral("Stan:") : QStringLiteral("Stan: ") + error);
    for (QPushButton* b : {btnZapisz, btnDrukuj, btnKopiuj})
        b->setEnabled(m_outputEnabled);
    if (m_image.isNull()) {
        imgPodglad->clear();
        return;
    }
    QImage canvas(imgPodglad->size(), QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter p(&canvas);
    // The margins shift the drawing on the preview canvas, in pixels, and a text that is no number
    // counts as 0. Saving and printing take m_image itself, so this shift doesn't reach them.
    p.drawImage(QPoint(ParamValue(QStringLiteral("LeftMargin")).toInt(), ParamValue(QStringLiteral("TopMargin")).toInt()),
                m_image);
    p.end();
    imgPodglad->setPixmap(QPixmap::fromImage(canvas));
}

// An update only: a parameter without a row in the table stays without one, and its new value
// lasts until the next load.
void TEditKodKreskowyForm::storeValue(const QString& Name, const QString& Value)
{
    DM->ExecSQLParamsOn(QStringLiteral("UPDATE KOD_KRESKOWY_PARAMETR SET WARTOSC = :WARTOSC "
                                       "WHERE X_KOD_KRESKOWY = :ID AND UPPER(NAZWA) = UPPER(:NAZWA)"),
                        {Value, DefinitionId(), Name}, *DM->MirtConnection, {}, true, this);
}

// The whole grid is refilled, since one value may enable or disable other parameters. An edited
// Barcode is stored too, but while m_barcode is set the next loadSymbology shows the goods'
// barcode again.
void TEditKodKreskowyForm::SetParamValue(const QString& Name, const QString& Value)
{
    for (auto& [name, value] : m_params)
        if (name.compare(Name, Qt::CaseInsensitive) == 0) {
            value = Value;
            storeValue(name, Value);
            break;
        }
    fillGrid();
    redraw();
}

void TEditKodKreskowyForm::RestoreDefaults()
{
    // Must be empty before the reload, or loadSymbology would put the goods' barcode over the
    // restored default.
    m_barcode.clear();
    DM->ExecSQLParamsOn(QStringLiteral("UPDATE KOD_KRESKOWY_PARAMETR SET WARTOSC = WARTOSC_DOMYSLNA "
                                       "WHERE X_KOD_KRESKOWY = :ID"),
                        {DefinitionId()}, *DM->MirtConnection, {}, true, this);
    loadSymbology();
}

// The format is given by name, so the file is a bitmap whatever extension Path has. False also
// when there is no image.
bool TEditKodKreskowyForm::SaveBitmap(const QString& Path) const
{
    return !m_image.isNull() && m_image.save(Path, "BMP");
}

TLabelSettings TEditKodKreskowyForm::settingsFromEditors() const
{
    TLabelSettings s;
    s.Printer = cbDrukarka->currentIndex();
    s.Left = edtLeft->value();
    s.Top = edtTop->value();
    s.Width = edtWidth->value();
    s.Height = edtHeight->value();
    s.Module = edtModule->value();
    s.Angle = edtAngle->value();
    s.Copies = edtCopies->value();
    return s;
}

// One changed editor writes the complete set, including the printer's index.
void TEditKodKreskowyForm::printerSettingsChanged()
{
    if (m_shown)
        settingsFromEditors().Write();
}

// Takes the values from the editors as they stand, without reading the stored settings.
bool TEditKodKreskowyForm::PrintTo(QPrinter& Printer) const
{
    return PrintLabels(Printer, m_image, settingsFromEditors(),
                       QStringLiteral("%1 (%2)").arg(cbTyp->currentText(), windowTitle()));
}

void TEditKodKreskowyForm::print()
{
    if (!m_outputEnabled)
        return;
    QPrinter printer(QPrinter::HighResolution);
    // With no choice in the combo the QPrinter keeps the printer it was created with.
    if (cbDrukarka->currentIndex() >= 0)
        printer.setPrinterName(cbDrukarka->currentText());
    if (!printer.isValid()) {
        ShowError(QStringLiteral("Nie wybrano drukarki etykiet."), this);
        return;
    }
    if (!PrintTo(printer))
        ShowError(QStringLiteral("Nie udało się wydrukować etykiet na drukarce „%1”.").arg(printer.printerName()), this);
}
