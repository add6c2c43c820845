/*
 * Creates the analysis tables, null if their allocation fails; tfStorage's unchecked cast needs
 * s.storage to hold a TfStorage.
 */
#include "tf/tf_storage.h"

#include <new>

#include "core/console/session.h"

namespace zarb {

std::unique_ptr<AnalysisStorage> allocateTfStorage() {
  return std::unique_ptr<AnalysisStorage>(new (std::nothrow) TfStorage());
}

TfStorage& tfStorage(Session& s) { return static_cast<TfStorage&>(*s.storage); }

}  // namespace zarb
