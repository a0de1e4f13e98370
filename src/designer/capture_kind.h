#pragma once

// The capture kinds travel through queued signals between the designer and the capture system.

#include "capture/capture_kinds.h"

#include <QMetaType>

Q_DECLARE_METATYPE(parvello::CaptureKind)
