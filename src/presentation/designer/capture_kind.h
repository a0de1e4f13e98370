#pragma once

#include <QMetaType>

namespace parvello {

// The five kinds of screen capture the designer offers.
enum class CaptureKind { Area, FixedArea, Object, ActiveWindow, Desktop };

} // namespace parvello

Q_DECLARE_METATYPE(parvello::CaptureKind)
