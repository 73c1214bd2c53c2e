#!/usr/bin/env bash
# scripts/install-packs.sh fills a program folder with what the Debian
# package carries under share/orvex, file for file, and a second run keeps
# the user's graphics catalogue while it renews the packs and drops an older
# name of a demo machine.
set -euo pipefail
repo="$1"
build="$2"
expected="$3"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
fail() { echo "install_packs_test: $*" >&2; exit 1; }

export ORVEX_HOME="$tmp/program"
bash "$repo/scripts/install-packs.sh" "$build" >"$tmp/install.log" || {
  cat "$tmp/install.log"
  fail "install-packs failed"
}
sed -n 's|^usr/share/orvex/||p' "$expected" | LC_ALL=C sort >"$tmp/want"
(cd "$ORVEX_HOME" && find . -type f | sed 's|^\./||' | LC_ALL=C sort) >"$tmp/got"
diff "$tmp/want" "$tmp/got" || fail "the program folder differs from the package's share/orvex"
[ -d "$ORVEX_HOME/Libraries/Graphics/BWB/General" ] || fail "the library's folders were not made"

echo "my catalogue" >"$ORVEX_HOME/Libraries/Graphics/CatFile.oxl"
printf 'old' >"$ORVEX_HOME/Components/Sound.spf"
# An earlier installation's name for the M1 demo goes when the new one comes.
printf 'old m1' >"$ORVEX_HOME/Libraries/Layouts/Orvex m1 Demo.oxd"
bash "$repo/scripts/install-packs.sh" "$build" >"$tmp/install.log"
[ "$(cat "$ORVEX_HOME/Libraries/Graphics/CatFile.oxl")" = "my catalogue" ] ||
  fail "the user's catalogue was replaced"
cmp -s "$build/packs/Sound.spf" "$ORVEX_HOME/Components/Sound.spf" || fail "the sound pack was not renewed"
[ ! -e "$ORVEX_HOME/Libraries/Layouts/Orvex m1 Demo.oxd" ] || fail "the old M1 demo name was kept"
[ -f "$ORVEX_HOME/Libraries/Layouts/Orvex M1 Demo.oxd" ] || fail "the M1 demo is missing"
echo "install_packs_test: passed"
