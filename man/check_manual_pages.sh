#!/usr/bin/env bash
# The manual pages against the programs: the options section of each program's
# page reads exactly as its --help lists them, --help fits 80 columns, and groff
# reads every page without a warning.
#   check_manual_pages.sh BUILD_DIR MAN_DIR
set -u
build=$1 man=$2
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# A page as a user sees it, without bold or underlining, on a wide line so
# that no option line is broken.
render() { groff -man -Tascii -rLL=200n -P-cbou "$1" 2>/dev/null; }

# The lines of one section (its heading excluded) of a rendered page.
section() { awk -v want="$2" '/^[A-Z][A-Z ]*$/ { on = ($0 == want); next } on' "$1"; }

squeeze() { tr -s ' \n' '  ' | sed 's/^ //; s/ $//'; }

command -v groff >/dev/null || { echo "groff (groff-base) is missing: tools/setup.sh test installs it"; exit 1; }
tmp=$(mktemp -d) && trap 'rm -rf "$tmp"' EXIT
for page in "$man"/zarb*.[15]; do
  warnings=$(groff -man -ww -z "$page" 2>&1)
  [ -z "$warnings" ] || fail "$(basename "$page"): groff warns: $warnings"
  render "$page" > "$tmp/page"
  for heading in NAME DESCRIPTION FILES EXAMPLES "SEE ALSO"; do
    grep -qx "$heading" "$tmp/page" || fail "$(basename "$page") has no $heading section"
  done
  if [[ $page == *.1 ]]; then
    for heading in SYNOPSIS OPTIONS "EXIT STATUS"; do
      grep -qx "$heading" "$tmp/page" || fail "$(basename "$page") has no $heading section"
    done
  fi
  grep -q '@[A-Z_]*@' "$page" && fail "$(basename "$page") holds an unreplaced @NAME@"
done

for program in zarbdc zarbac zarbtf zarbtr; do
  "$build/$program" --help > "$tmp/help" || fail "$program --help failed"
  wide=$(awk 'length($0) > 80' "$tmp/help")
  [ -z "$wide" ] || fail "$program --help has lines wider than 80 columns: $wide"
  render "$man/$program.1" > "$tmp/page"
  # --help: "  --png DIR    also write ..."; the page: the same words, in the
  # same order, as tags and paragraphs.
  want=$(grep '^  -' "$tmp/help" | squeeze)
  got=$(section "$tmp/page" OPTIONS | squeeze)
  [ -n "$want" ] || fail "$program --help lists no options"
  [ "$want" = "$got" ] || fail "$program: the page's options differ from --help:
  --help: $want
  page:   $got"
done

# zarbnet's usage is shown as it stands, line for line.
"$build/zarbnet" --help > "$tmp/help" || fail "zarbnet --help failed"
wide=$(awk 'length($0) > 80' "$tmp/help")
[ -z "$wide" ] || fail "zarbnet --help has lines wider than 80 columns: $wide"
render "$man/zarbnet.1" > "$tmp/page"
section "$tmp/page" OPTIONS | sed 's/ *$//' |
  awk '{ line[NR] = $0; if ($0 != "") last = NR } END { for (i = 1; i <= last; i++) print line[i] }' > "$tmp/got"
diff -u "$tmp/help" "$tmp/got" > "$tmp/diff" || fail "zarbnet: the page's options differ from --help:
$(cat "$tmp/diff")"

[ $failed -eq 0 ] && echo "manual pages agree with --help"
exit $failed
