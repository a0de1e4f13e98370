/*
 * Collects margins, position, size and gamma as typed text and button states, and turns them into
 * a layout only when one is needed. Preview and printing both call layout() and screenDpi()
 * afresh, so the page printed follows the same values as the page shown. Changes to the controls
 * reach printpreview() through signals, the size mode by way of sizeModeChanged(). The printer
 * setup and the settings are held by reference and must outlive the dialog, whose destructor still
 * writes to the settings.
 */
#include "editor/print/picture_print_dialog.h"

#include "editor/print/printer_setup.h"
#include "output/printer/picture_printer.h"
#include "output/printing/read_number.h"
#include "settings/ini_file.h"
#include "ui/plain_message.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace parvello {

namespace {

constexpr const char* Section = "TfPrint";
constexpr const char* PlaceKey = "NormPos";

// The object name is also part of the settings key: saving and restoring append "_Text" to it, so
// "Edit1" is stored as "Edit1_Text". Renaming a field therefore loses the text kept for it.
QLineEdit* numberField(const char* name, const QString& caption, const QString& text) {
    auto* edit = new QLineEdit(text);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setAccessibleName(caption);
    edit->setMaximumWidth(70);
    return edit;
}

QLabel* labelFor(const QString& caption, QWidget* buddy) {
    auto* label = new QLabel(caption);
    label->setBuddy(buddy);
    return label;
}

} // namespace

PicturePrintDialog::PicturePrintDialog(PrinterSetup& setup, IniFile& settings,
                                       std::function<void(const QString&)> error, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_setup(setup),
      m_settings(settings), m_error(std::move(error)) {
    setObjectName(QStringLiteral("TfPrint"));
    setWindowTitle(tr("Print"));
    buildWindow();
    setFixedSize(802, 438);
    // Needs the fields that buildWindow() makes. Each text that differs from the built-in one
    // already triggers a preview here, with the picture still empty.
    restoreSettings();
    // The size mode is not stored, so a new dialog begins with fit to page. The direct call below
    // sets the enabled state of the size fields without relying on an index change to signal it.
    ComboBox1->setCurrentIndex(int(PrintSizeMode::FitToPage));
    sizeModeChanged();
}

// Saves the texts once more for a dialog that is destroyed without passing through done(). The
// place is written only if the dialog is still on screen.
PicturePrintDialog::~PicturePrintDialog() {
    saveSettings();
}

// Creates all controls first and connects them last. The preview reads every field, the position
// group and the size list, so a signal that arrived halfway through would reach pointers not yet
// set.
void PicturePrintDialog::buildWindow() {
    auto* margins = new QGroupBox(tr(" Margins (inches) "));
    auto* marginGrid = new QGridLayout(margins);
    Edit1 = numberField("Edit1", tr("Top"), QStringLiteral("1"));
    Edit2 = numberField("Edit2", tr("Left"), QStringLiteral("1"));
    Edit3 = numberField("Edit3", tr("Right"), QStringLiteral("1"));
    Edit4 = numberField("Edit4", tr("Bottom"), QStringLiteral("1"));
    marginGrid->addWidget(labelFor(tr("&Top"), Edit1), 0, 0);
    marginGrid->addWidget(Edit1, 0, 1);
    marginGrid->addWidget(labelFor(tr("&Left"), Edit2), 0, 2);
    marginGrid->addWidget(Edit2, 0, 3);
    marginGrid->addWidget(labelFor(tr("&Right"), Edit3), 1, 0);
    marginGrid->addWidget(Edit3, 1, 1);
    marginGrid->addWidget(labelFor(tr("&Bottom"), Edit4), 1, 2);
    marginGrid->addWidget(Edit4, 1, 3);

    auto* position = new QGroupBox(tr(" Position "));
    auto* positionGrid = new QGridLayout(position);
    positions = new QButtonGroup(this);
    positions->setExclusive(true);
    const QString places[] = {tr("Top left"),    tr("Top centre"),    tr("Top right"),
                              tr("Middle left"), tr("Centre"),        tr("Middle right"),
                              tr("Bottom left"), tr("Bottom centre"), tr("Bottom right")};
    const char* arrows[] = {"\u2196", "\u2191", "\u2197", "\u2190", "\u25cf",
                            "\u2192", "\u2199", "\u2193", "\u2198"};
    for (int i = 0; i < 9; ++i) {
        auto* button = new QToolButton;
        button->setObjectName(QStringLiteral("SpeedButton%1").arg(i + 1));
        button->setText(QString::fromUtf8(arrows[i]));
        button->setToolTip(places[i]);
        button->setAccessibleName(places[i]);
        button->setCheckable(true);
        button->setFixedSize(32, 32);
        button->setFocusPolicy(Qt::StrongFocus);
        // The id carries the position: row times three plus column. Button 5 sits in row 1, column
        // 2, which is "Middle right"; layout() takes the id apart the same way, so the order of
        // the places, the arrows and the grid must stay in step.
        positions->addButton(button, i);
        positionGrid->addWidget(button, i / 3, i % 3);
    }
    positions->button(4)->setChecked(true);

    auto* size = new QGroupBox(tr(" Size "));
    auto* sizeGrid = new QGridLayout(size);
    ComboBox1 = new QComboBox;
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setAccessibleName(tr("Size"));
    // The order of the entries matters: the index is converted to a PrintSizeMode in layout() and
    // compared with enum values elsewhere. A new entry needs the matching change in the enum.
    ComboBox1->addItems(
        {tr("Normal"), tr("Fit to page"), tr("Stretch to page"), tr("Specified size")});
    Edit5 = numberField("Edit5", tr("Width"), QStringLiteral("2"));
    Edit6 = numberField("Edit6", tr("Height"), QStringLiteral("2"));
    QLabel* widthLabel = labelFor(tr("&Width"), Edit5);
    QLabel* heightLabel = labelFor(tr("&Height"), Edit6);
    auto* widthUnit = new QLabel(tr("inches"));
    auto* heightUnit = new QLabel(tr("inches"));
    sizeGrid->addWidget(ComboBox1, 0, 0, 1, 3);
    sizeGrid->addWidget(widthLabel, 1, 0);
    sizeGrid->addWidget(Edit5, 1, 1);
    sizeGrid->addWidget(widthUnit, 1, 2);
    sizeGrid->addWidget(heightLabel, 2, 0);
    sizeGrid->addWidget(Edit6, 2, 1);
    sizeGrid->addWidget(heightUnit, 2, 2);
    // Labels and units are listed along with the two fields so that the whole group greys out
    // together.
    m_sizeControls = {widthLabel, Edit5, widthUnit, heightLabel, Edit6, heightUnit};

    auto* gamma = new QGroupBox(tr(" Gamma correction "));
    auto* gammaRow = new QHBoxLayout(gamma);
    Edit7 = numberField("Edit7", tr("Value"), QStringLiteral("1"));
    gammaRow->addWidget(labelFor(tr("&Value"), Edit7));
    gammaRow->addWidget(Edit7);
    gammaRow->addStretch();

    auto* preview = new QGroupBox(tr(" Preview "));
    auto* previewBox = new QVBoxLayout(preview);
    ImageEnView1 = new QLabel;
    ImageEnView1->setObjectName(QStringLiteral("ImageEnView1"));
    ImageEnView1->setAccessibleName(tr("Preview"));
    ImageEnView1->setFixedSize(PreviewSize);
    ImageEnView1->setAlignment(Qt::AlignCenter);
    previewBox->addWidget(ImageEnView1);

    auto* buttons = new QDialogButtonBox;
    QPushButton* ok = buttons->addButton(tr("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("Button1"));
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("Button2"));
    auto* setupButton = buttons->addButton(tr("Printer Setup"), QDialogButtonBox::ActionRole);
    setupButton->setObjectName(QStringLiteral("Button3"));
    Button3 = setupButton;
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* left = new QVBoxLayout;
    left->addWidget(margins);
    auto* middle = new QHBoxLayout;
    middle->addWidget(position);
    middle->addWidget(size);
    left->addLayout(middle);
    left->addWidget(gamma);
    left->addStretch();
    left->addWidget(buttons);
    auto* all = new QHBoxLayout(this);
    all->addLayout(left, 1);
    all->addWidget(preview);

    for (QLineEdit* edit : {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7})
        connect(edit, &QLineEdit::textChanged, this, &PicturePrintDialog::printpreview);
    connect(positions, &QButtonGroup::idClicked, this, &PicturePrintDialog::printpreview);
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &PicturePrintDialog::sizeModeChanged);
    // The preview is redrawn even when the setup was cancelled, because the result is not looked
    // at; that costs one drawing and changes nothing else.
    connect(Button3, &QAbstractButton::clicked, this, [this] {
        m_setup.setUp(this);
        printpreview();
    });
}

// Keeps its own copy, so the caller's picture need not stay unchanged while the dialog is open.
void PicturePrintDialog::setPicture(const Picture& picture) {
    m_picture = picture;
    printpreview();
}

// Reads the controls anew at each call and keeps nothing. Text that gives no number falls back to
// 0 for a margin and to 1 for a specified size or the gamma.
PrintLayout PicturePrintDialog::layout() const {
    const QString point = QLocale().decimalPoint();
    // Only a comma is taken over from the locale; every other decimal sign is treated as a point.
    const char separator = point == QLatin1String(",") ? ',' : '.';
    const auto number = [separator](const QLineEdit* edit, double fallback) {
        return ReadNumber(edit->text().toStdString(), fallback, separator);
    };
    PrintLayout layout;
    layout.top = number(Edit1, 0);
    layout.left = number(Edit2, 0);
    layout.right = number(Edit3, 0);
    layout.bottom = number(Edit4, 0);
    layout.specifiedWidth = number(Edit5, 1);
    layout.specifiedHeight = number(Edit6, 1);
    layout.gamma = number(Edit7, 1);
    layout.mode = printSizeModeFromIndex(ComboBox1->currentIndex());
    // Without a checked button the id is -1, and both directions take 1, the middle. Otherwise id
    // 7 gives 7 / 3 = 2 and 7 % 3 = 1, which is bottom centre.
    const int place = positions->checkedId();
    layout.vertical = static_cast<PrintAlign>(place < 0 ? 1 : place / 3);
    layout.horizontal = static_cast<PrintAlign>(place < 0 ? 1 : place % 3);
    return layout;
}

void PicturePrintDialog::sizeModeChanged() {
    const bool specified = ComboBox1->currentIndex() == int(PrintSizeMode::Specified);
    for (QWidget* control : m_sizeControls)
        control->setEnabled(specified);
    printpreview();
}

// Draws the whole preview again from the current printer, picture and controls. A null image
// empties the label, so no outdated page stays visible.
void PicturePrintDialog::printpreview() {
    m_preview = renderPreview(PreviewSize, m_setup.printer(), m_picture, layout(), screenDpi());
    if (m_preview.isNull())
        ImageEnView1->clear();
    else
        ImageEnView1->setPixmap(QPixmap::fromImage(m_preview));
}

// Draws again before the dialog appears, since the printer or the screen's resolution may have
// changed while the dialog was hidden.
void PicturePrintDialog::showEvent(QShowEvent* event) {
    printpreview();
    QDialog::showEvent(event);
}

// Prints first and closes only on success. After a failure the dialog stays open with its values,
// so the user can correct them or choose another printer and press OK again.
void PicturePrintDialog::accept() {
    const Status printed = printPicture(m_setup.printer(), m_picture, layout(), screenDpi());
    if (!printed) {
        const QString message = QString::fromStdString(printed.error().message);
        if (m_error)
            m_error(message);
        else
            plainMessage(this, QMessageBox::Critical, windowTitle(), message);
        return;
    }
    QDialog::accept();
}

// Both accepting and rejecting end here, so the texts are kept after a cancel too. Saving has to
// come before the base call, which hides the dialog: the place is written only while it is
// visible.
void PicturePrintDialog::done(int result) {
    saveSettings();
    QDialog::done(result);
}

int PicturePrintDialog::screenDpi() const {
    const QScreen* shown = screen();
    return shown ? qRound(shown->logicalDotsPerInch()) : Picture::DefaultDpi;
}

// The text already in each field serves as the default, so a missing key leaves the value set by
// buildWindow().
void PicturePrintDialog::restoreSettings() {
    for (QLineEdit* edit : {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7}) {
        const std::string key = edit->objectName().toStdString() + "_Text";
        edit->setText(QString::fromStdString(
            m_settings.readString(Section, key, edit->text().toStdString())));
    }
    const QStringList place =
        QString::fromStdString(m_settings.readString(Section, PlaceKey, "")).split(',');
    // The place is stored as "x,y", for example "120,80". It is used only when both parts are
    // whole numbers and the point lies in the usable area of a present screen; otherwise, say
    // after a monitor was unplugged, the dialog opens where the system puts it.
    if (place.size() == 2) {
        bool x = false, y = false;
        const QPoint at(place[0].toInt(&x), place[1].toInt(&y));
        for (const QScreen* screen : QGuiApplication::screens())
            if (x && y && screen->availableGeometry().contains(at))
                move(at);
    }
}

void PicturePrintDialog::saveSettings() {
    // A value that cannot be written is typed again next time; printing goes on.
    for (QLineEdit* edit : {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7})
        (void)m_settings.writeString(Section, edit->objectName().toStdString() + "_Text",
                                     edit->text().toStdString());
    // A hidden dialog leaves the stored place alone, so the save in the destructor does not
    // replace the one written on closing.
    if (isVisible())
        (void)m_settings.writeString(Section, PlaceKey,
                                     QStringLiteral("%1,%2").arg(x()).arg(y()).toStdString());
}

} // namespace parvello
