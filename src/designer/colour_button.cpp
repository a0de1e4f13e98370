/*
 * Keeps one active colour and shows it as the button's icon. Pressing the button, a standard
 * colour, Automatic and a colour from the chooser all end in choose, which stores the colour,
 * redraws the icon and then emits colourChosen. setActiveColour does the first two steps without
 * the signal, so a caller can show a colour without applying it.
 */
#include "designer/colour_button.h"

#include "designer/colour_display.h"

#include <QCoreApplication>
#include <QMenu>
#include <QPainter>
#include <QPixmap>

namespace parvello {

namespace {

struct StandardColour {
    const char* name;
    Colour value;
};

// Blue is in the high byte and red in the low one, so Maroon is 0x000080, not 0x800000. The names
// are just marked for translation here; the constructor translates them in the same context.
constexpr StandardColour kStandardColours[] = {
    {QT_TRANSLATE_NOOP("ColourButton", "Black"), 0x000000},
    {QT_TRANSLATE_NOOP("ColourButton", "Maroon"), 0x000080},
    {QT_TRANSLATE_NOOP("ColourButton", "Green"), 0x008000},
    {QT_TRANSLATE_NOOP("ColourButton", "Olive"), 0x008080},
    {QT_TRANSLATE_NOOP("ColourButton", "Navy"), 0x800000},
    {QT_TRANSLATE_NOOP("ColourButton", "Purple"), 0x800080},
    {QT_TRANSLATE_NOOP("ColourButton", "Teal"), 0x808000},
    {QT_TRANSLATE_NOOP("ColourButton", "Gray"), 0x808080},
    {QT_TRANSLATE_NOOP("ColourButton", "Silver"), 0xC0C0C0},
    {QT_TRANSLATE_NOOP("ColourButton", "Red"), 0x0000FF},
    {QT_TRANSLATE_NOOP("ColourButton", "Lime"), 0x00FF00},
    {QT_TRANSLATE_NOOP("ColourButton", "Yellow"), 0x00FFFF},
    {QT_TRANSLATE_NOOP("ColourButton", "Blue"), 0xFF0000},
    {QT_TRANSLATE_NOOP("ColourButton", "Fuchsia"), 0xFF00FF},
    {QT_TRANSLATE_NOOP("ColourButton", "Aqua"), 0xFFFF00},
    {QT_TRANSLATE_NOOP("ColourButton", "White"), 0xFFFFFF},
};

QIcon swatch(const QColor& colour, QSize size) {
    QPixmap pixmap(size);
    pixmap.fill(colour);
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    // A one-pixel outline reaches one pixel past the given width and height, so a 16 by 16 swatch
    // needs 15.
    painter.drawRect(0, 0, size.width() - 1, size.height() - 1);
    return QIcon(pixmap);
}

} // namespace

ColourButton::ColourButton(ColourChooser chooser, QWidget* parent)
    : QToolButton(parent), m_chooser(std::move(chooser)) {
    setPopupMode(QToolButton::MenuButtonPopup);
    setIconSize(QSize(40, 14));
    auto* menu = new QMenu(this);
    QAction* automatic = menu->addAction(tr("Automatic"));
    automatic->setIcon(swatch(displayColour(colours::BtnFace), QSize(16, 16)));
    connect(automatic, &QAction::triggered, this, [this] { choose(colours::BtnFace); });
    menu->addSeparator();
    for (const StandardColour& standard : kStandardColours) {
        const Colour value = standard.value;
        QAction* action =
            menu->addAction(swatch(displayColour(value), QSize(16, 16)),
                            QCoreApplication::translate("ColourButton", standard.name));
        connect(action, &QAction::triggered, this, [this, value] { choose(value); });
    }
    menu->addSeparator();
    QAction* other = menu->addAction(tr("&Other colors..."));
    connect(other, &QAction::triggered, this, &ColourButton::chooseOther);
    setMenu(menu);
    // With MenuButtonPopup the arrow opens the menu, so a click on the button itself applies the
    // current colour again, even if unchanged.
    connect(this, &QToolButton::clicked, this, [this] { choose(m_colour); });
    updateFace();
}

void ColourButton::setActiveColour(Colour colour) {
    m_colour = colour;
    updateFace();
}

void ColourButton::choose(Colour colour) {
    setActiveColour(colour);
    emit colourChosen(colour);
}

void ColourButton::chooseOther() {
    // Without a chooser the entry does nothing; a cancelled one leaves the colour as it is and
    // emits no signal.
    if (!m_chooser)
        return;
    if (const std::optional<QColor> picked = m_chooser(displayColour(m_colour)))
        choose(colourFromQColor(*picked));
}

void ColourButton::updateFace() {
    setIcon(swatch(displayColour(m_colour), iconSize()));
}

} // namespace parvello
