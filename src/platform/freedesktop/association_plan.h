#pragma once

// From the dialog's ticks to the changes to make. The dialog lists extensions, the desktop knows
// MIME types: a type is associated when any of its extensions is ticked, and removed only when
// none is ticked and it was this program's when the dialog opened.

#include "platform/freedesktop/associations.h"
#include "platform/freedesktop/picture_types.h"

#include <span>
#include <vector>

namespace parvello {

// `ticked` and `wasAssociated` hold one entry per type in `types`, in the same order. The
// requests come in the order the types first appear.
std::vector<AssociationRequest> planAssociations(std::span<const PictureType> types,
                                                 const std::vector<bool>& ticked,
                                                 const std::vector<bool>& wasAssociated);

} // namespace parvello
