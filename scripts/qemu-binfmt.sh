#!/usr/bin/env bash
# Lets the kernel run ARM programs under qemu-user, as the ARM cross builds'
# tests do when one program starts another: binfmt_misc mounted and the
# entries of qemu-user-binfmt registered. systemd does both at boot; without
# it (a container, a chroot), this does. Nothing to do where they are there.
set -euo pipefail

binfmt=/proc/sys/fs/binfmt_misc
entries=(qemu-aarch64 qemu-arm)
needed=()
for entry in "${entries[@]}"; do
  [[ -e $binfmt/$entry ]] || needed+=("$entry")
done
[[ ${#needed[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -ne 0 ]]; then
  echo "qemu-binfmt: ${needed[*]} not registered in $binfmt; as root run $0" >&2
  exit 1
fi
[[ -e $binfmt/register ]] || mount -t binfmt_misc binfmt_misc "$binfmt"
for entry in "${needed[@]}"; do
  cat "/usr/lib/binfmt.d/$entry.conf" >"$binfmt/register"
done
echo "qemu-binfmt: registered ${needed[*]}"
