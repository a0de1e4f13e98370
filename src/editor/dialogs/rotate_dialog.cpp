/*
 * Shows a small copy of a picture turned by the angle in m_position, which the arrow buttons, the
 * arrow keys and valid typing change. These ways meet in the text field's change signal, where
 * Edit1Change() turns m_unturned afresh into m_turned and shows it. m_settingText marks text the
 * dialog writes itself, so that only typed text is read back into m_position. Until prepare() has
 * supplied a picture the preview stays empty.
 */
#include "editor/dialogs/rotate_dialog.h"

#include "editor/dialogs/ok_cancel_row.h"
#include "imaging/ops/sizing.h"
#include "ui/picture_image.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

namespace parvello {

namespace {

// The arrow keys in the angle field move the up-down control, as they do beside a spin box.
class ArrowKeys : public QObject {
public:
    ArrowKeys(QObject* parent, std::function<void(int)> step)
        : QObject(parent), m_step(std::move(step)) {}

protected:
    // Returning true uses up the arrow key, so the line edit does not act on it as well; other
    // events go on to the field.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Up || key == Qt::Key_Down) {
                m_step(key == Qt::Key_Up ? 1 : -1);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(int)> m_step;
};

} // namespace

RotateDialog::RotateDialog(QWidget* parent)
    : NumberDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("TfRotate"));
    setWindowTitle(tr("Rotate preview"));
    QFont font = this->font();
    font.setPixelSize(14);
    setFont(font);
    resize(425, 306);

    auto* group = new QGroupBox(this);
    auto* Label1 = new QLabel(tr("Angle:"), group);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = new QLineEdit(QStringLiteral("0"), group);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setAccessibleName(tr("Angle"));
    describeRange(Edit1, MinAngle, MaxAngle);
    Label1->setBuddy(Edit1);
    // Installing a filter does not hand over ownership, so the dialog is made its parent and
    // deletes it.
    Edit1->installEventFilter(new ArrowKeys(this, [this](int delta) { step(delta); }));
    up = new QToolButton(group);
    up->setObjectName(QStringLiteral("UpDown1Up"));
    up->setArrowType(Qt::UpArrow);
    up->setAccessibleName(tr("Increase angle"));
    // A held button keeps emitting clicked, so the angle runs on by one with each repeat.
    up->setAutoRepeat(true);
    down = new QToolButton(group);
    down->setObjectName(QStringLiteral("UpDown1Down"));
    down->setArrowType(Qt::DownArrow);
    down->setAccessibleName(tr("Decrease angle"));
    down->setAutoRepeat(true);
    CheckBox1 = new QCheckBox(tr("Antialiasing"), group);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setLayoutDirection(Qt::RightToLeft);
    CheckBox1->setAccessibleName(tr("Antialiasing"));
    ImageEnView1 = new QLabel(group);
    ImageEnView1->setObjectName(QStringLiteral("ImageEnView1"));
    ImageEnView1->setAccessibleName(tr("Preview"));
    ImageEnView1->setFixedSize(PreviewWidth, PreviewHeight);
    ImageEnView1->setAlignment(Qt::AlignCenter);
    ImageEnView1->setFrameStyle(QFrame::Panel | QFrame::Sunken);

    auto* arrows = new QVBoxLayout;
    arrows->setSpacing(0);
    arrows->addWidget(up);
    arrows->addWidget(down);
    auto* controls = new QVBoxLayout;
    auto* angleRow = new QHBoxLayout;
    angleRow->addWidget(Label1);
    angleRow->addWidget(Edit1);
    angleRow->addLayout(arrows);
    controls->addLayout(angleRow);
    controls->addWidget(CheckBox1);
    controls->addStretch(1);
    auto* groupLayout = new QHBoxLayout(group);
    groupLayout->addLayout(controls);
    groupLayout->addWidget(ImageEnView1, 1);

    auto* buttons = okCancelRow(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group, 1);
    layout->addLayout(buttons);

    connect(up, &QToolButton::clicked, this, [this] { step(1); });
    connect(down, &QToolButton::clicked, this, [this] { step(-1); });
    // Text that is no number in range leaves m_position at the last good angle. Typing 400 over
    // the selected 0 moves it to 4, then to 40, where it stays, and the preview keeps showing 40.
    connect(Edit1, &QLineEdit::textChanged, this, [this] {
        if (!m_settingText) {
            if (const auto typed = fieldsInUse().front().value())
                m_position = *typed;
        }
        Edit1Change();
    });
    // clicked comes from the user's action and not from setChecked(), so prepare() can reset the
    // box without an extra turn of the preview.
    connect(CheckBox1, &QCheckBox::clicked, this, &RotateDialog::Edit1Change);
}

Antialias RotateDialog::antialias() const {
    return CheckBox1->isChecked() ? Antialias::On : Antialias::Off;
}

void RotateDialog::prepare(const Picture& picture) {
    auto small = resampleTo(picture, PreviewWidth, -1, ResampleFilter::None);
    // If the small copy cannot be made, a null picture takes its place and the preview is cleared,
    // so the last picture does not linger.
    m_unturned = small ? std::move(*small) : Picture();
    m_position = 0;
    m_settingText = true;
    Edit1->setText(QStringLiteral("0"));
    m_settingText = false;
    CheckBox1->setChecked(false);
    // Called directly because the field may already read 0, in which case setText() emits no
    // change and the new picture would not be drawn.
    Edit1Change();
    Edit1->setFocus();
    Edit1->selectAll();
}

// Counts from m_position, not from the text: with 400 in the field and 40 as the last good angle,
// one step up gives 41. At either end the angle stops instead of wrapping. m_position is set
// before the text, since the change signal draws from it.
void RotateDialog::step(int delta) {
    m_position = std::clamp(m_position + delta, MinAngle, MaxAngle);
    m_settingText = true;
    Edit1->setText(QString::number(m_position));
    m_settingText = false;
}

void RotateDialog::Edit1Change() {
    const int angle = m_position;
    // Starting from the unturned copy gives a picture to show when the angle is 0 or when rotate()
    // fails.
    m_turned = m_unturned;
    if (angle % 360 != 0 && !m_unturned.isNull()) {
        const QColor face = palette().color(QPalette::Button);
        auto turned = rotate(m_unturned, angle, antialias(),
                             Rgb{static_cast<std::uint8_t>(face.red()),
                                 static_cast<std::uint8_t>(face.green()),
                                 static_cast<std::uint8_t>(face.blue())});
        if (turned)
            m_turned = std::move(*turned);
    }
    showPreview();
}

// The change handler takes the front entry as the angle, so the angle must stay first if fields
// are added.
std::vector<NumberField> RotateDialog::fieldsInUse() const {
    return {{Edit1, tr("The angle"), MinAngle, MaxAngle}};
}

void RotateDialog::showPreview() {
    if (m_turned.isNull()) {
        ImageEnView1->clear();
        return;
    }
    const QPixmap pixmap = QPixmap::fromImage(toQImage(m_turned));
    // A turned picture can outgrow the view: 228 by 188 turned by 90 becomes 188 by 228. Only the
    // pixmap is scaled to the room inside the frame; m_turned keeps its size.
    ImageEnView1->setPixmap(pixmap.scaled(ImageEnView1->contentsRect().size(), Qt::KeepAspectRatio,
                                          Qt::SmoothTransformation));
}

} // namespace parvello
