#!/usr/bin/env bash
# Fetches and unpacks Debian's source package PACKAGE, in the newest version
# that the installed release's archive serves, into FOLDER; prints the
# unpacked source's folder on its last line.
#
# usage: debian-source.sh PACKAGE FOLDER
#
# apt reads deb-src entries made from the system's own entries for Debian's
# archive, through a configuration of its own in FOLDER/apt: its lists, its
# caches and its downloads stay there, and nothing is written into /etc/apt
# or /var/lib/apt, so root is not needed. The lists are brought up to date
# when they are a day old, when the system's entries change, and once more
# when no version can be had. A version already unpacked in FOLDER is used
# again without a download.
set -euo pipefail

if [[ $# -ne 2 ]]; then
  echo "usage: debian-source.sh PACKAGE FOLDER" >&2
  exit 2
fi
package=$1
folder=$(realpath -m "$2")
apt_dir=$folder/apt
if ! command -v dpkg-source >/dev/null; then
  echo "debian-source: unpacking needs dpkg-source (apt-get install dpkg-dev)" >&2
  exit 1
fi
mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"

# One run at a time uses the configuration.
exec 9>"$apt_dir/lock"
flock 9

# The system's entries, where its apt configuration says they are.
system_list='' system_parts=''
eval "$(apt-config shell system_list Dir::Etc::SourceList/f system_parts Dir::Etc::SourceParts/d)"

# A deb-src entry for each entry of the system's for Debian's archive, in
# both of apt's formats; entries that come out the same are written once.
sources=$(
  for file in "$system_parts"/*.sources; do
    if [[ -f $file ]]; then
      cat "$file"
      echo # a file may end without a blank line
    fi
  done |
    awk -v RS= -v ORS='\n\n' '/URIs:[^\n]*debian/ && /Types:[^\n]*deb/ {
      sub(/Types:[^\n]*/, "Types: deb-src"); if (!seen[$0]++) print }'
)
list=$(
  { cat "$system_list" "$system_parts"/*.list 2>/dev/null || true; } |
    sed -n 's/^[[:space:]]*deb\(-src\)\{0,1\}[[:space:]]\{1,\}\(.*debian.*\)/deb-src \2/p' | awk '!seen[$0]++'
)
if [[ -z $sources && -z $list ]]; then
  echo "debian-source: the system's apt sources name no Debian archive" >&2
  exit 1
fi
changed=false
if [[ $sources != "$(cat "$apt_dir/sources.list.d/system.sources" 2>/dev/null)" ||
  $list != "$(cat "$apt_dir/sources.list" 2>/dev/null)" ]]; then
  printf '%s\n' "$sources" >"$apt_dir/sources.list.d/system.sources"
  printf '%s\n' "$list" >"$apt_dir/sources.list"
  changed=true
fi

apt_options=(
  -o Dir::Etc::SourceList="$apt_dir/sources.list"
  -o Dir::Etc::SourceParts="$apt_dir/sources.list.d"
  -o Dir::State::Lists="$apt_dir/lists"
  -o Dir::Cache="$apt_dir/cache"
  # Downloads as whoever runs this: apt's own sandbox user cannot write here.
  -o APT::Sandbox::User="$(id -un)"
)

update_lists() {
  echo "debian-source: bringing the lists of Debian's sources up to date" >&2
  if ! apt-get "${apt_options[@]}" update -qq >"$apt_dir/update.log" 2>&1; then
    cat "$apt_dir/update.log" >&2
    echo "debian-source: apt-get update failed" >&2
    exit 1
  fi
  touch "$apt_dir/lists/updated"
}

if $changed || [[ ! -f $apt_dir/lists/updated || -n $(find "$apt_dir/lists/updated" -mmin +1440) ]]; then
  update_lists
fi

# The versions of PACKAGE that the lists name, newest first.
served_versions() {
  apt-cache "${apt_options[@]}" showsrc --only-source "$package" 2>/dev/null |
    sed -n 's/^Version: //p' | sort -u | sort -r -V
}

# unpack VERSION ENTRY: prints the folder that the source of PACKAGE at
# VERSION unpacks into in ENTRY, fetching it there where it is not unpacked
# yet; fails when it cannot be had.
unpack() {
  local version=$1 entry=$2
  if [[ ! -f $entry/done ]]; then
    rm -rf "$entry"
    mkdir -p "$entry"
    (cd "$entry" && apt-get "${apt_options[@]}" source -qq "$package=$version") >"$entry.log" 2>&1 || return
    find "$entry" -mindepth 1 -maxdepth 1 -type d >"$entry/done"
    rm -f "$entry.log"
  fi
  cat "$entry/done"
}

# The newest version that can be had: the lists may name one that the
# archive no longer has; when none can, the lists are brought up to date
# once and all are tried again.
shopt -s nullglob
for round in first after-update; do
  for version in $(served_versions); do
    # No epoch's colon in the path: build systems take it for a separator.
    entry=$folder/$package/${version//:/_}
    if source_dir=$(unpack "$version" "$entry") && [[ -n $source_dir ]]; then
      # Other versions of it that earlier runs unpacked go.
      for old in "$folder/$package"/*/done; do
        [[ $old == "$entry/done" ]] || rm -rf "$(dirname "$old")" "$(dirname "$old").log"
      done
      echo "$source_dir"
      exit 0
    fi
    echo "debian-source: $package $version could not be had (see $entry.log)" >&2
  done
  [[ $round == first ]] && update_lists
done
echo "debian-source: no version of the source package $package could be had" >&2
exit 1
