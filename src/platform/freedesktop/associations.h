#pragma once

// Which picture types open in this program from the file manager: asked and changed one MIME
// type at a time.

#include "imaging/result.h"

#include <string>
#include <string_view>
#include <vector>

namespace parvello {

enum class AssociationChange {
    Associate, // make this program the default, again if it already is
    Remove,    // take this program out; other programs' choices stay
};

struct AssociationRequest {
    std::string mimeType;
    AssociationChange change;
};

class Associations {
public:
    virtual ~Associations() = default;
    // True when this program opens the type by default.
    virtual bool isAssociated(std::string_view mimeType) const = 0;
    // Makes all the changes at once; on failure nothing of the user's choices is lost.
    virtual Status apply(const std::vector<AssociationRequest>& requests) = 0;
};

} // namespace parvello
