#!/usr/bin/env bash
# Checks an installed tree: exactly the files the suite installs, programs that
# run from the PATH, manual pages that read and name the examples folder that
# is there.
#   tools/check_install.sh ROOT PREFIX           a tree under ROOT (a DESTDIR, or
#                                                a package unpacked with dpkg -x)
#   tools/check_install.sh --install BUILD PREFIX  first installs BUILD (cmake
#                                                --install) into a scratch DESTDIR
set -u
source_dir=$(cd "$(dirname "$0")/.." && pwd)
scratch=
if [ "${1:-}" = --install ]; then
  build=$2 prefix=$3
  scratch=$(mktemp -d) && trap 'rm -rf "$scratch"' EXIT
  root=$scratch
  DESTDIR=$root cmake --install "$build" >/dev/null || { echo "FAIL: cmake --install $build"; exit 1; }
else
  root=$1 prefix=$2
fi
top=$root$prefix
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# What must be there, relative to the prefix.
expected() {
  for p in zarbdc zarbac zarbtf zarbtr zarbnet; do
    echo "bin/$p"
    echo "share/man/man1/$p.1.gz"
  done
  echo share/man/man5/zarb.5.gz
  echo share/doc/zarb/README.md
  echo share/doc/zarb/copyright
  for f in "$source_dir"/examples/*; do echo "share/zarb/examples/$(basename "$f")"; done
}
got=$( (cd "$root" && find . -type f -o -type l) | sed "s|^\./||; s|^${prefix#/}/||" | LC_ALL=C sort)
want=$(expected | LC_ALL=C sort)
[ "$got" = "$want" ] || fail "the installed files differ from the list (< missing, > extra):
$(diff <(echo "$want") <(echo "$got") | grep '^[<>]')"

for p in zarbdc zarbac zarbtf zarbtr zarbnet; do
  [ -x "$top/bin/$p" ] || fail "$p is not executable"
done
version=$(PATH="$top/bin:$PATH" zarbdc --version) || fail "zarbdc --version failed from the PATH"
[ -n "$version" ] || fail "zarbdc --version printed nothing"

for page in "$top"/share/man/man1/*.gz "$top"/share/man/man5/*.gz; do
  text=$(gzip -dc "$page" | groff -man -Tascii -rLL=200n -P-cbou 2>&1) || fail "$page does not read"
  case $(basename "$page") in
    zarb*.1.gz | zarb.5.gz)
      grep -qF "$prefix/share/zarb/examples" <<<"$text" || fail "$(basename "$page") does not name $prefix/share/zarb/examples" ;;
  esac
done
# man finds the page where the tree puts it.
if command -v man >/dev/null 2>&1; then
  MANPAGER=cat MANWIDTH=80 man -M "$top/share/man" zarbtf 2>/dev/null | grep -q '^ZARBTF(1)' ||
    fail "man does not show zarbtf(1) from $prefix/share/man"
fi
[ -f "$top/share/zarb/examples/DIVIDER.CDC" ] || fail "no examples in $prefix/share/zarb/examples"
[ "$(stat -c %a "$top/share/zarb/examples/DIVIDER.CDC")" = 644 ] || fail "the examples are not mode 644"

[ $failed -eq 0 ] && echo "installed tree under $prefix: $(echo "$want" | wc -l) files, $version"
exit $failed
