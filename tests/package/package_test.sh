#!/usr/bin/env bash
# Makes the Debian package from an already built tree, checks what it holds,
# unpacks it into a throwaway root and runs the programs from there: the
# version, a headless run of the demo machine, the first start's program
# folder and a second start that keeps the user's files, the desktop files'
# validators, and an install pack through the installed orvex-pack.
# Usage: package_test.sh BUILD_DIR EXPECTED_FILES
set -euo pipefail
build="$(cd "$1" && pwd)"
expected="$2"
tmp="$(mktemp -d "${TMPDIR:-/tmp}/orvex-package-XXXXXX")"
trap 'rm -rf "$tmp"' EXIT

fail() { echo "package_test: $*" >&2; exit 1; }

# The package, made in the temporary folder so the build tree stays as it was.
(cd "$tmp" && cpack --config "$build/CPackConfig.cmake" -G DEB -B "$tmp/out") >"$tmp/cpack.log" 2>&1 \
  || { cat "$tmp/cpack.log"; fail "cpack failed"; }
debs=("$tmp"/out/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one .deb, found: ${debs[*]}"
deb="${debs[0]}"

# Exactly the expected files (folders aside), as dpkg-deb -c lists them;
# read from the archive itself, as the names hold blanks.
dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\./||' | LC_ALL=C sort \
  >"$tmp/actual.txt"
grep -v '^#' "$expected" | sed '/^$/d' | LC_ALL=C sort >"$tmp/expected.txt"
diff -u "$tmp/expected.txt" "$tmp/actual.txt" || fail "the package's files differ from $expected"

depends="$(dpkg-deb -f "$deb" Depends)"
for lib in libc6 libsdl2 libsqlite3 libfreeimage libsecret-1-0; do
  grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done

root="$tmp/root"
dpkg -x "$deb" "$root"
bin="$root/usr/bin"
"$bin/orvex" --version | grep -q '^Orvex ' || fail "orvex --version"
"$bin/orvex-server" --help >/dev/null || fail "orvex-server --help"
unit="$root/usr/lib/systemd/system/orvex-server.service"
grep -q "^ExecStart=/usr/bin/orvex-server --config %d/orvex-server.conf serve$" "$unit" \
  || fail "the server's unit does not start /usr/bin/orvex-server on its config"
grep -q "^LoadCredential=orvex-server.conf:/etc/orvex-server/orvex-server.conf$" "$unit" \
  || fail "the server's unit does not read /etc/orvex-server/orvex-server.conf"

# First start, with no display: the program folder is made and filled
# before the window is asked for.
home="$tmp/home/Orvex"
start() {
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ORVEX_HOME="$home" \
    XDG_CONFIG_HOME="$tmp/config" "$bin/orvex" >"$tmp/start.out" 2>&1 || true
}
start
grep -q "made the program folder $home" "$tmp/start.out" || { cat "$tmp/start.out"; fail "first start"; }
share="$root/usr/share/orvex"
for file in Components/Components.cpf Components/Sound.spf Libraries/Graphics/CatFile.oxl \
            "Libraries/Layouts/Orvex Demo.oxd" Libraries/ROMs/orvex_demo.bin; do
  cmp -s "$share/$file" "$home/$file" || fail "first start did not seed $file"
done
for folder in Manager Import Current/1 Current/8 Components/Sounds Libraries/Graphics/BWB/General; do
  [ -d "$home/$folder" ] || fail "first start did not make $folder"
done

# The installed headless runner plays the seeded demo machine.
"$bin/orvex-headless" --layout "$home/Libraries/Layouts/Orvex Demo.oxd" --home "$home" \
  --frames 30 --json >"$tmp/headless.json" || { cat "$tmp/headless.json"; fail "headless run"; }

# A second start (an upgrade's) keeps the user's files, leaves a demo machine
# the user deleted deleted, and renews an older pack.
echo "a saved game" >"$home/Manager/Game.sts"
rm "$home/Libraries/Layouts/Orvex Demo.oxd"
echo "my catalogue" >"$home/Libraries/Graphics/CatFile.oxl"
printf '\xff\xff' | dd of="$home/Components/Sound.spf" bs=1 count=2 conv=notrunc status=none
sum_before="$(cd "$home" && find Manager Libraries -type f -print0 | sort -z | xargs -0 sha256sum)"
start
grep -q "made the program folder" "$tmp/start.out" && fail "second start made the folder again"
sum_after="$(cd "$home" && find Manager Libraries -type f -print0 | sort -z | xargs -0 sha256sum)"
[ "$sum_before" = "$sum_after" ] || fail "second start changed the user's files"
[ -e "$home/Libraries/Layouts/Orvex Demo.oxd" ] && fail "a deleted demo machine came back"
cmp -s "$share/Components/Sound.spf" "$home/Components/Sound.spf" || fail "older pack kept"

desktop-file-validate "$root"/usr/share/applications/*.desktop || fail "desktop-file-validate"
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.xml >"$tmp/appstream.log" 2>&1 \
  || { cat "$tmp/appstream.log"; fail "appstreamcli validate"; }

# An install pack round trip through the installed pack tool.
mkdir -p "$tmp/oxi-in"
cp "$bin/orvex-pack" "$tmp/oxi-in/Orvex.exe"
cp "$share/Components/Components.cpf" "$tmp/oxi-in/Components.cpf"
cp "$share/Libraries/Graphics/CatFile.oxl" "$tmp/oxi-in/Catfile.oxl"
"$bin/orvex-pack" pack "$tmp/oxi-in" "$tmp/InstallPack.oxi" >/dev/null
"$bin/orvex-pack" unpack "$tmp/InstallPack.oxi" "$tmp/oxi-out" >/dev/null
diff -r "$tmp/oxi-in" "$tmp/oxi-out" || fail "the install pack did not round-trip"
head -c 5000 "$tmp/InstallPack.oxi" >"$tmp/Short.oxi"
if "$bin/orvex-pack" unpack "$tmp/Short.oxi" "$tmp/oxi-bad" 2>"$tmp/bad.err"; then
  fail "a cut install pack was unpacked"
fi
grep -q "damaged" "$tmp/bad.err" || fail "no message for a cut install pack"
echo "package_test: $(basename "$deb") passed"
