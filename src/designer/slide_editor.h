#pragma once

// The picture editor as the designer sees it: it shows one slide's picture modally and gives
// back the picture when the user changed it.

#include "imaging/picture.h"

#include <optional>

namespace parvello {

class SlideEditor {
public:
    virtual ~SlideEditor() = default;
    // Returns after the editor has closed; nothing when the picture stayed as it was.
    virtual std::optional<Picture> editSlide(Picture picture) = 0;
    // A second request while a slide is open brings a minimised editor back.
    virtual void restoreIfMinimised() = 0;
};

} // namespace parvello
