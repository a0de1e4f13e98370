#pragma once

// Windows Metafiles drawn into a picture, every shape filled as the metafile says. A metafile has
// no pixels of its own: it is drawn at its own size at 96 dots per inch, on white.

#include "imaging/codec.h"
#include "imaging/picture.h"
#include "imaging/result.h"

namespace parvello {

Result<Picture> renderWindowsMetafile(ByteView data);

} // namespace parvello
