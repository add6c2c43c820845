// Printing the pages that profiles describe as lists of lines.
#pragma once

#include <span>

#include "core/console/profile.h"

namespace zarb {

void showPage(Session& session, std::span<const PageItem> page);
void showPage(Session& session, std::span<const std::span<const PageItem>> parts);

}  // namespace zarb
