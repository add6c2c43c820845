/*
 * Declares accessors returning references to constant profiles, so callers receive no copy.
 */
#pragma once
#include "core/console/profile.h"
namespace zarb {
const Profile& dcProfile();
const Profile& acProfile();
const Profile& trProfile();
const Profile& tfProfile();
}  // namespace zarb
