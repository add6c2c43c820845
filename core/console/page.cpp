/*
 * Prints a page's items in order, through the session's console or, for custom lines, the
 * profile's hook; a page given in parts is printed one part after another.
 */
#include "core/console/page.h"

#include "core/console/session.h"

namespace zarb {

void showPage(Session& session, std::span<const PageItem> page) {
  for (const PageItem& item : page) {
    switch (item.kind) {
      case PageLine::Plain: session.console.line(item.text); break;
      case PageLine::Formatted: session.console.print(item.format, {item.text}); break;
      case PageLine::Custom: session.profile.pageHook(session, item.text); break;
    }
  }
}

void showPage(Session& session, std::span<const std::span<const PageItem>> parts) {
  for (std::span<const PageItem> part : parts) showPage(session, part);
}

}  // namespace zarb
