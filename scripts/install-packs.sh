#!/usr/bin/env bash
# Copies the generated component and sound packs into the program folder's
# Components/ folder, and the demo machine (its layout package and ROM) into
# its Libraries/Layouts/ and Libraries/ROMs/ folders. Usage:
# scripts/install-packs.sh [build folder] (default build/release). Each file
# is copied beside its target and then renamed, so a running copy of the
# program never reads half a file.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/release}"
home="${ORVEX_HOME:-${XDG_DATA_HOME:-$HOME/.local/share}/orvex}"
target="$home/Components"

# Copies file into folder under its own name, by way of a hidden partial copy.
install_file() {
  local file="$1" folder="$2"
  local name
  name="$(basename "$file")"
  mkdir -p "$folder"
  cp "$file" "$folder/.$name.partial"
  mv -f "$folder/.$name.partial" "$folder/$name"
  echo "installed $name into $folder"
}

shopt -s nullglob
packs=("$build"/packs/*.cpf "$build"/packs/*.spf)
if [ ${#packs[@]} -eq 0 ]; then
  echo "install-packs: no packs in $build/packs; build the orvex_packs target first" >&2
  exit 1
fi

for pack in "${packs[@]}"; do
  install_file "$pack" "$target"
done

layouts=("$build"/demo/*.oxd)
roms=("$build"/demo/*.bin)
if [ ${#layouts[@]} -eq 0 ] || [ ${#roms[@]} -eq 0 ]; then
  echo "install-packs: no demo machine in $build/demo; build the orvex_demo target first" >&2
  exit 1
fi
for layout in "${layouts[@]}"; do
  install_file "$layout" "$home/Libraries/Layouts"
done
for rom in "${roms[@]}"; do
  install_file "$rom" "$home/Libraries/ROMs"
done
