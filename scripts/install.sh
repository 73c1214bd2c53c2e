#!/usr/bin/env bash
# Builds Orvex and installs it under a prefix, without root:
#   bash scripts/install.sh --prefix ~/.local
# The programs go to PREFIX/bin, the shared data to PREFIX/share/orvex, the
# menu entry and icons to PREFIX/share/applications and PREFIX/share/icons.
# The first start of PREFIX/bin/orvex fills the program folder from there.
set -euo pipefail
cd "$(dirname "$0")/.."
prefix="$HOME/.local"
while [ $# -gt 0 ]; do
  case "$1" in
    --prefix) [ $# -ge 2 ] || { echo "install.sh: --prefix needs a folder" >&2; exit 2; }
              prefix="$2"; shift 2 ;;
    --prefix=*) prefix="${1#--prefix=}"; shift ;;
    -h|--help) echo "usage: scripts/install.sh [--prefix FOLDER] (default ~/.local)"; exit 0 ;;
    *) echo "install.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
bash scripts/install-deps.sh
bash scripts/build.sh release
cmake --install build/release --prefix "$prefix" --strip
# Menus and icon themes pick the new files up at once where the caches exist.
if command -v update-desktop-database >/dev/null; then
  update-desktop-database -q "$prefix/share/applications" || true
fi
if command -v gtk-update-icon-cache >/dev/null && [ -f "$prefix/share/icons/hicolor/index.theme" ]; then
  gtk-update-icon-cache -q "$prefix/share/icons/hicolor" || true
fi
case ":$PATH:" in
  *":$prefix/bin:"*) ;;
  *) echo "install.sh: add $prefix/bin to PATH to start orvex by name" ;;
esac
echo "Orvex is installed under $prefix; start it with $prefix/bin/orvex"
