#!/usr/bin/env bash
# Fills the program folder from a build as an installation fills it: the
# component and sound packs, the first graphics-library catalogue and the
# demo machines (layout packages and ROMs). What goes where is the install
# rules' component "programfolder" (packaging/Packaging.cmake), the same list
# the Debian package carries under share/orvex. Usage:
# scripts/install-packs.sh [build folder] (default build/release).
# Packs and demo machines replace what the folder holds; the graphics
# library's files are the user's once there, and are only added where
# missing. Each file is copied beside its target and then renamed, so a
# running copy of the program never reads half a file.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/release}"
home="${ORVEX_HOME:-${XDG_DATA_HOME:-$HOME/.local/share}/orvex}"

for made in "$build/packs/Components.cpf" "$build/packs/Sound.spf"; do
  if [ ! -f "$made" ]; then
    echo "install-packs: $made is missing; build $build first (bash scripts/build.sh release)" >&2
    exit 1
  fi
done

staged="$(mktemp -d)"
trap 'rm -rf "$staged"' EXIT
cmake --install "$build" --component programfolder --prefix "$staged" >/dev/null
share="$staged/share/orvex"
[ -d "$share" ] || { echo "install-packs: $build installs no share/orvex" >&2; exit 1; }

# Copies file into folder under its own name, by way of a hidden partial copy.
# A file there whose name differs only in case is an earlier installation's
# name for the same file (a demo machine renamed since): it goes, so the
# library lists the machine once.
install_file() {
  local file="$1" folder="$2"
  local name other
  name="$(basename "$file")"
  mkdir -p "$folder"
  cp "$file" "$folder/.$name.partial"
  mv -f "$folder/.$name.partial" "$folder/$name"
  while IFS= read -r -d '' other; do
    [ "$(basename "$other")" = "$name" ] && continue
    rm -f "$other"
    echo "removed $(basename "$other"), now $name, from $folder"
  done < <(find "$folder" -maxdepth 1 -type f -iname "$name" -print0)
  echo "installed $name into $folder"
}

while IFS= read -r -d '' dir; do
  mkdir -p "$home/${dir#"$share"}"
done < <(find "$share" -type d -print0)
while IFS= read -r -d '' file; do
  relative="${file#"$share"/}"
  case "$relative" in
    Libraries/Graphics/*) [ -e "$home/$relative" ] && continue ;;
  esac
  install_file "$file" "$home/$(dirname "$relative")"
done < <(find "$share" -type f -print0 | sort -z)
