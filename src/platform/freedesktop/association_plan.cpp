/*
 * Folds the dialog's rows, one per extension, into at most one request per MIME type.
 */
#include "platform/freedesktop/association_plan.h"

#include <algorithm>
#include <cassert>

namespace parvello {

std::vector<AssociationRequest> planAssociations(std::span<const PictureType> types,
                                                 const std::vector<bool>& ticked,
                                                 const std::vector<bool>& wasAssociated) {
    assert(ticked.size() == types.size() && wasAssociated.size() == types.size());
    std::vector<AssociationRequest> requests;
    for (std::size_t i = 0; i < types.size(); ++i) {
        const std::string_view mimeType = types[i].mimeType;
        // Types that got no request are examined again at their next row, but the rows left are
        // then all unticked and were not associated, so again nothing is added.
        if (std::ranges::any_of(requests, [&](const auto& r) { return r.mimeType == mimeType; }))
            continue;
        bool anyTicked = false;
        bool anyWas = false;
        // If two extensions share image/jpeg and only the second is ticked, the type is
        // associated; with both unticked it is removed if either was associated before.
        for (std::size_t j = i; j < types.size(); ++j) {
            if (types[j].mimeType != mimeType)
                continue;
            anyTicked = anyTicked || ticked[j];
            anyWas = anyWas || wasAssociated[j];
        }
        if (anyTicked)
            requests.push_back({std::string(mimeType), AssociationChange::Associate});
        else if (anyWas)
            requests.push_back({std::string(mimeType), AssociationChange::Remove});
    }
    return requests;
}

} // namespace parvello
