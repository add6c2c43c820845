/*
 * Answers every request with Ok, reading no argument and printing nothing.
 */
#include "reactive/show_roots.h"

#include "core/console/console.h"

namespace zarb {

RootStatus showRoots(Console&, const TransferFunction&, RootSelection) { return RootStatus::Ok; }

}  // namespace zarb
