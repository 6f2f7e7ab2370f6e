#!/usr/bin/env python3
"""Runs a program of the host build and the same program of a cross build
(under its emulator) with the same arguments, each in an empty folder of its
own, and compares what they leave there, file by file and byte for byte. On
a difference it names the file and the first byte that differs.

usage: compare_with_host.py HOST_PROGRAM EMULATOR CROSS_PROGRAM ARGUMENTS...
"""
import pathlib
import subprocess
import sys
import tempfile

host_program, emulator, cross_program, *arguments = sys.argv[1:]
with tempfile.TemporaryDirectory(prefix="compare-with-host-") as scratch:
    written = {}
    for side, command in (("host", [host_program]), ("cross", [emulator, cross_program])):
        folder = pathlib.Path(scratch) / side
        folder.mkdir()
        run = subprocess.run(command + arguments, cwd=folder)
        if run.returncode != 0:
            sys.exit(f"the {side} build's {pathlib.Path(command[-1]).name} failed with status {run.returncode}")
        written[side] = {path.relative_to(folder): path.read_bytes() for path in sorted(folder.rglob("*"))
                         if path.is_file()}
    host, cross = written["host"], written["cross"]
    if not host:
        sys.exit("nothing written")
    if host.keys() != cross.keys():
        sys.exit(f"the builds wrote different files: host {sorted(map(str, host))}, cross {sorted(map(str, cross))}")
    for name, data in host.items():
        other = cross[name]
        if data != other:
            at = next((i for i, (a, b) in enumerate(zip(data, other)) if a != b), min(len(data), len(other)))
            sys.exit(f"{name}: the cross build's differs from the host's at byte {at} "
                     f"(host {len(data)} bytes, cross {len(other)})")
    print(f"{' '.join(arguments)}: {len(host)} files, {sum(map(len, host.values()))} bytes identical")
