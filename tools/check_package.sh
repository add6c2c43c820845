#!/usr/bin/env bash
# Checks the Debian package that make deb built: unpacked into a scratch root,
# it holds exactly the files of the suite and its zarbdc runs from the PATH;
# its dependencies (found from what the programs link) are declared and can be
# met on this machine.
#   tools/check_package.sh PACKAGE.deb
set -u
deb=$(realpath "$1")
root=$(mktemp -d) && trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root" || { echo "FAIL: dpkg -x $deb"; exit 1; }
"$(dirname "$0")/check_install.sh" "$root" /usr || exit 1
depends=$(dpkg-deb -f "$deb" Depends)
# Every shared library a program needs comes from a package the package names.
names=$(sed 's/ ([^)]*)//g; s/ *[,|] */\n/g' <<<"$depends")
failed=0
for program in "$root"/usr/bin/*; do
  for library in $(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    path=$(ldconfig -p | awk -v l="$library" '$1 == l { print $NF; exit }')
    owner=$(dpkg -S "$(realpath "$path")" 2>/dev/null | head -1 | cut -d: -f1)
    [ -z "$owner" ] && owner=$(dpkg -S "$path" 2>/dev/null | head -1 | cut -d: -f1)
    if [ -z "$owner" ] || ! grep -qxF "$owner" <<<"$names"; then
      echo "FAIL: $(basename "$program") needs $library (package '${owner:-unknown}'), which Depends does not name: '$depends'"
      failed=1
    fi
  done
done
[ $failed -eq 0 ] || exit 1
# Simulated only: the machine is left as it was.
apt-get install -s "$deb" >/dev/null 2>&1 || { echo "FAIL: apt cannot install $deb:"; apt-get install -s "$deb"; exit 1; }
echo "$(basename "$deb"): Depends: ${depends:-none (the programs link no shared library)}"
