#!/usr/bin/env bash
# `make install` and `make uninstall`. install runs cmake --install and keeps
# in RECORD every file it installed (CMake's install_manifest.txt, which the
# next install of any kind replaces) and every folder it had to make; uninstall
# removes those files, then those folders where they are empty, then RECORD.
# usage: install-tree.sh install BUILD PREFIX RECORD [cmake --install options]
#        install-tree.sh uninstall RECORD
set -euo pipefail

case "$1" in
  install)
    build=$2
    prefix=$(realpath -m "$3")
    record=$4
    shift 4
    existing=$(mktemp)
    trap 'rm -f "$existing"' EXIT
    [[ ! -d $prefix ]] || find "$prefix" -type d >"$existing"
    cmake --install "$build" --prefix "$prefix" "$@"
    # CMake ends its manifest's last line without a newline.
    manifest=$(awk 1 "$build/install_manifest.txt")
    {
      sed 's/^/f /' <<<"$manifest"
      while read -r file; do
        folder=$(dirname "$file")
        while [[ $folder == "$prefix"/* || $folder == "$prefix" ]]; do
          echo "$folder"
          [[ $folder != "$prefix" ]] || break
          folder=$(dirname "$folder")
        done
      done <<<"$manifest" | LC_ALL=C sort -u | grep -vxFf "$existing" | sed 's/^/d /' || true
    } >"$record"
    ;;
  uninstall)
    record=$2
    if [[ ! -f $record ]]; then
      echo "uninstall: $record is not there: nothing was installed from this build" >&2
      exit 1
    fi
    sed -n 's/^f //p' "$record" | while read -r file; do rm -f "$file"; done
    # The deepest folders first, each removed only if nothing else is in it.
    sed -n 's/^d //p' "$record" | LC_ALL=C sort -r | while read -r folder; do
      rmdir "$folder" 2>/dev/null || true
    done
    echo "uninstalled: $(grep -c '^f ' "$record") files, and the folders they were in were now empty"
    rm -f "$record"
    ;;
  *)
    echo "usage: install-tree.sh install BUILD PREFIX RECORD [options] | uninstall RECORD" >&2
    exit 2
    ;;
esac
