/*
 * Gives callers the version text without exposing PARVELLO_VERSION to them.
 */
#pragma once

#include <string_view>

namespace parvello {

std::string_view versionString();

} // namespace parvello
