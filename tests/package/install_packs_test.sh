#!/usr/bin/env bash
# scripts/install-packs.sh fills a program folder with what the Debian
# package carries under share/orvex, file for file, and a second run keeps
# the user's graphics catalogue while it renews the packs.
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
bash "$repo/scripts/install-packs.sh" "$build" >"$tmp/install.log"
[ "$(cat "$ORVEX_HOME/Libraries/Graphics/CatFile.oxl")" = "my catalogue" ] ||
  fail "the user's catalogue was replaced"
cmp -s "$build/packs/Sound.spf" "$ORVEX_HOME/Components/Sound.spf" || fail "the sound pack was not renewed"
echo "install_packs_test: passed"
