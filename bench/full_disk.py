#!/usr/bin/env python3
"""Floods the real headless binary through a pseudo-terminal while its log folder is a full
tmpfs, and prints its peak resident memory, its exit status and what it said it lost.

    sudo python3 bench/full_disk.py [--binary build/app/ostrel] [--mib 400] [--copy]

Needs root (it mounts a 64 KiB tmpfs). Without --copy the day's copy is off, so what the
program keeps is only the text the log could not take.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile
import time
import tty

LINE = b"22.12.26 10:15 201 01 84951234567 00:03:12 " + b"." * 36 + b"\r\n"


def peak_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        return int(re.search(r"VmHWM:\s+(\d+)", status.read()).group(1))


def fill(folder):
    try:
        with open(os.path.join(folder, "filler"), "wb", buffering=0) as filler:
            while True:
                filler.write(b"\0" * 512)
    except OSError:
        pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", default="build/app/ostrel")
    parser.add_argument("--mib", type=int, default=400)
    parser.add_argument("--copy", action="store_true")
    options = parser.parse_args()
    if os.geteuid() != 0:
        sys.exit("full_disk: needs root to mount a small tmpfs")

    with tempfile.TemporaryDirectory() as folder:
        logs = os.path.join(folder, "LogFiles")
        os.mkdir(logs)
        subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", logs], check=True)
        try:
            fill(logs)
            master, slave = os.openpty()
            tty.setraw(slave)
            settings = os.path.join(folder, "ostrel.ini")
            with open(settings, "w") as ini:
                ini.write(f"[Devices]\nCOM1={os.ttyname(slave)}\n"
                          f"[Log]\ncbxDoubleLog_Checked={int(options.copy)}\n")
            errors = open(os.path.join(folder, "errors.txt"), "wb")
            program = subprocess.Popen(
                [options.binary, "--headless", "--config", settings], stderr=errors,
                env=dict(os.environ, XDG_RUNTIME_DIR=folder))
            time.sleep(1)
            block = LINE * 50
            sent, started = 0, time.monotonic()
            while sent < options.mib << 20:
                sent += os.write(master, block)
            seconds = time.monotonic() - started
            time.sleep(2)  # the reader takes in what the terminal still holds
            peak = peak_kib(program.pid)
            program.terminate()
            status = program.wait()
        finally:
            subprocess.run(["umount", "-l", logs])
        said = open(os.path.join(folder, "errors.txt"), encoding="utf-8").read()
        lost = re.findall(r"потеряно (\d+) байт", said)
        print(f"sent {sent >> 20} MiB in {seconds:.1f} s into a full disk "
              f"(copy {'on' if options.copy else 'off'})")
        print(f"peak RSS {peak // 1024} MiB, exit status {status}, "
              f"reported lost {lost[-1] if lost else 'nothing'} bytes")


if __name__ == "__main__":
    main()
