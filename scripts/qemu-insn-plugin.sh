#!/usr/bin/env bash
# Builds qemu's instruction-counting TCG plugin (tests/plugin/insn.c in
# Debian's qemu source; Debian's qemu loads plugins but ships none) once into
# CACHE, against the plugin header of the same source, and prints its path.
# Rebuilt only when the installed qemu's version changes.
#
# usage: qemu-insn-plugin.sh CACHE
#   then: qemu-aarch64 -plugin CACHE/libinsn.so,inline=on -d plugin -D LOG PROGRAM
#   LOG ends with "insns: N", the instructions the program ran.
set -euo pipefail

if [[ $# -ne 1 ]]; then
  echo "usage: qemu-insn-plugin.sh CACHE" >&2
  exit 2
fi
cache=$(realpath -m "$1")
plugin=$cache/libinsn.so
version=$(dpkg-query -W -f '${Version}' qemu-user)
if [[ -f $plugin && "$(cat "$cache/version" 2>/dev/null)" == "$version" ]]; then
  echo "$plugin"
  exit 0
fi

here=$(dirname "$(realpath "$0")")
source=$("$here/debian-source.sh" qemu "$cache/source" | tail -n 1)
mkdir -p "$cache"
# shellcheck disable=SC2046 # pkg-config's flags are words
cc -O2 -shared -fPIC -o "$plugin.new" "$source/tests/plugin/insn.c" -I"$source/include/qemu" \
  $(pkg-config --cflags --libs glib-2.0)
mv "$plugin.new" "$plugin"
echo "$version" >"$cache/version"
echo "$plugin"
