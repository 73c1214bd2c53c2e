#!/usr/bin/env bash
# Copies the generated component and sound packs into the program folder's
# Components/ folder. Usage: scripts/install-packs.sh [build folder]
# (default build/release). Each pack is copied beside its target and then
# renamed, so a running copy of the program never reads half a pack.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/release}"
target="${ORVEX_HOME:-${XDG_DATA_HOME:-$HOME/.local/share}/orvex}/Components"

shopt -s nullglob
packs=("$build"/packs/*.cpf "$build"/packs/*.spf)
if [ ${#packs[@]} -eq 0 ]; then
  echo "install-packs: no packs in $build/packs; build the orvex_packs target first" >&2
  exit 1
fi

mkdir -p "$target"
for pack in "${packs[@]}"; do
  name="$(basename "$pack")"
  cp "$pack" "$target/.$name.partial"
  mv -f "$target/.$name.partial" "$target/$name"
  echo "installed $name into $target"
done
