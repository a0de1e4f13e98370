#pragma once

// `ColorBtn1`: a button that shows the active colour and applies it when pressed; its drop-down
// offers "Automatic" (the button face), the sixteen standard colours and "&Other colors...".

#include "settings/colour.h"

#include <QColor>
#include <QToolButton>
#include <functional>
#include <optional>

namespace parvello {

class ColourButton : public QToolButton {
    Q_OBJECT
public:
    // Asks the user for any colour, starting from the given one; nullopt when cancelled.
    using ColourChooser = std::function<std::optional<QColor>(const QColor&)>;

    ColourButton(ColourChooser chooser, QWidget* parent = nullptr);

    Colour activeColour() const { return m_colour; }
    // Shows the colour without applying it.
    void setActiveColour(Colour colour);

signals:
    // The user applied a colour: pressed the button or picked one from the drop-down.
    void colourChosen(parvello::Colour colour);

private:
    void choose(Colour colour);
    void chooseOther();
    void updateFace();

    ColourChooser m_chooser;
    Colour m_colour = colours::BtnFace;
};

} // namespace parvello
