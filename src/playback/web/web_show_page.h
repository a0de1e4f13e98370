#pragma once

// The fixed parts of the web show's page: its head with the style and the controls, and its end
// with the script. The slides go between the two.

#include "imaging/picture.h"

#include <string>
#include <string_view>

namespace parvello {

std::string webShowPageStart(Rgb background);
std::string_view webShowPageEnd();

} // namespace parvello
