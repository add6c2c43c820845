/*
 * Looks through the stored polynomials one by one and computes roots only on a miss.
 */
#include "core/exact/root_memo.h"

namespace zarb {

RootStatus RootMemo::roots(const ExactPolynomial& p, RootList& roots) {
  for (const Entry& e : entries_)
    if (e.polynomial == p) {
      roots = e.roots;
      return e.status;
    }
  const RootStatus status = accurateRoots(p, roots);
  // Stored whatever the status, so a failure is not retried.
  entries_.push_back({p, status, roots});
  return status;
}

}  // namespace zarb
