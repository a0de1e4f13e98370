/*
 * Returns PARVELLO_VERSION as a view, without building a string for callers.
 */
#include "settings/version.h"

namespace parvello {

std::string_view versionString() { return PARVELLO_VERSION; }

} // namespace parvello
