#!/usr/bin/python3
"""The shipped centre configuration under a thousand sites, on loopback.

Runs Debian's rsyslogd on packaging/rsyslog/ostrel-centre.conf (its port, folder, certificates
and site lists filled in for a scratch folder), connects SITES simulated sites over TLS, each
with a certificate of its own from a CA made here with certtool, and sends RATE records a
second from each, as a site's rsyslog sends them, for SECONDS. Then it waits for the centre's
files, checks that every line arrived exactly once, and prints the centre's CPU and peak
memory from /proc. Needs rsyslog, rsyslog-gnutls and gnutls-bin; run by hand:

    python3 bench/centre_load.py [--sites 1000] [--rate 14] [--seconds 60]
"""

import argparse
import asyncio
import concurrent.futures
import os
import pathlib
import re
import resource
import shutil
import socket
import ssl
import subprocess
import sys
import tempfile
import time

HERE = pathlib.Path(__file__).resolve().parent
CENTRE_CONF = HERE.parent / "packaging" / "rsyslog" / "ostrel-centre.conf"
DAY = "20270102"
RECORDER = "ttyUSB0"
# An 82-byte call record in windows-1251, before its CR LF; the site sends the CR escaped.
RECORD = (b"02.01.27 10:14 201 01 8495123456 00:03:12 \xc2\xf5\xee\xe4\xff\xf9\xe8\xe9 "
          b"\xb9%06d \xf2\xf0\xe0\xed\xea %04d\t")


def record(site, number):
    body = RECORD % (number, site)
    return body + b"." * (82 - len(body))


def run(*command):
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def make_certificates(folder, sites):
    """A CA, the centre's certificate and one per site (one key shared, to save time)."""
    def template(name, text):
        path = folder / (name + ".cfg")
        path.write_text(text)
        return str(path)

    run("certtool", "--generate-privkey", "--key-type=ecdsa", "--outfile", str(folder / "ca.key"))
    run("certtool", "--generate-self-signed", "--load-privkey", str(folder / "ca.key"),
        "--template", template("ca", 'cn = "bench CA"\nca\ncert_signing_key\n'),
        "--outfile", str(folder / "ca.pem"))
    run("certtool", "--generate-privkey", "--key-type=ecdsa", "--outfile", str(folder / "site.key"))

    def issue(name, key):
        run("certtool", "--generate-certificate", "--load-privkey", str(folder / key),
            "--load-ca-certificate", str(folder / "ca.pem"),
            "--load-ca-privkey", str(folder / "ca.key"),
            "--template", template(name, f'cn = "{name}"\ndns_name = "{name}"\n'
                                   "tls_www_server\ntls_www_client\nsigning_key\n"
                                   "encryption_key\n"),
            "--outfile", str(folder / (name + ".pem")))

    run("certtool", "--generate-privkey", "--key-type=ecdsa", "--outfile",
        str(folder / "centre.key"))
    issue("centre", "centre.key")
    with concurrent.futures.ThreadPoolExecutor(8) as pool:
        list(pool.map(lambda name: issue(name, "site.key"), sites))


def centre_configuration(folder, port, sites):
    text = CENTRE_CONF.read_text()
    # One name a line: rsyslog 8.2302 drops what comes after about 10 KiB of a line.
    names = "[" + ",\n    ".join(f'"{name}"' for name in sites) + "]"
    for shipped, ours in [('port="6514"', f'port="{port}"'),
                          ("/etc/ostrel-centre/tls/ca.pem", str(folder / "ca.pem")),
                          ("/etc/ostrel-centre/tls/centre.pem", str(folder / "centre.pem")),
                          ("/etc/ostrel-centre/tls/centre.key", str(folder / "centre.key")),
                          ('["site1"]', names),
                          ("/var/log/ostrel-centre/", str(folder / "records") + "/")]:
        if shipped not in text:
            sys.exit(f"{CENTRE_CONF}: no {shipped}")
        text = text.replace(shipped, ours)
    (folder / "drop-in.conf").write_text(text)
    main = folder / "rsyslog.conf"
    main.write_text(f'global(workDirectory="{folder}")\ninclude(file="{folder}/drop-in.conf")\n')
    return main


def cpu_seconds(pid):
    fields = pathlib.Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def status_kib(pid, key):
    match = re.search(rf"^{key}:\s+(\d+) kB", pathlib.Path(f"/proc/{pid}/status").read_text(), re.M)
    return int(match.group(1)) if match else 0


async def site(name, index, port, context, rate, seconds, start, sent):
    """One site: a TLS session to the centre, RATE records a second, octet-counted."""
    await asyncio.sleep(index * 0.005)  # the sites come up over five seconds
    _, writer = await asyncio.open_connection("127.0.0.1", port, ssl=context,
                                              server_hostname="centre")
    begin = start + 6.0 + (index % 100) / 100.0 / rate
    total = rate * seconds
    number = 0
    while number < total:
        now = time.monotonic()
        due = min(total, int((now - begin) * rate) + 1) if now >= begin else 0
        frames = []
        while number < due:
            message = (b"<133>1 2027-01-02T10:14:00.000000+00:00 " + name.encode() +
                       b" ostrel " + RECORDER.encode() + b" " + DAY.encode() + b" - " +
                       record(index, number) + b"#015")
            frames.append(str(len(message)).encode() + b" " + message)
            number += 1
        if frames:
            writer.write(b"".join(frames))
            await writer.drain()
            sent[0] += len(frames)
        await asyncio.sleep(max(0.0, begin + number / rate - time.monotonic()))
    writer.close()
    await writer.wait_closed()


async def load(sites, port, folder, rate, seconds):
    contexts = []
    for name in sites:
        context = ssl.create_default_context(cafile=str(folder / "ca.pem"))
        context.load_cert_chain(str(folder / (name + ".pem")), str(folder / "site.key"))
        contexts.append(context)
    sent = [0]
    start = time.monotonic()
    await asyncio.gather(*(site(name, index, port, contexts[index], rate, seconds, start, sent)
                           for index, name in enumerate(sites)))
    return sent[0]


def arrived(folder, sites, rate, seconds):
    """Lines missing and lines twice, over every site's file."""
    missing = twice = 0
    for index, name in enumerate(sites):
        path = folder / "records" / name / RECORDER / (DAY + ".log")
        lines = path.read_bytes().split(b"\n")[:-1] if path.exists() else []
        seen = {}
        for line in lines:
            seen[line] = seen.get(line, 0) + 1
        for number in range(rate * seconds):
            count = seen.pop(record(index, number) + b"\r", 0)
            missing += count == 0
            twice += max(0, count - 1)
        twice += sum(seen.values())  # nothing else belongs there
    return missing, twice


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--sites", type=int, default=1000)
    parser.add_argument("--rate", type=int, default=14, help="records a second per site")
    parser.add_argument("--seconds", type=int, default=60)
    arguments = parser.parse_args()
    for tool in ("rsyslogd", "certtool"):
        if not shutil.which(tool, path=os.environ.get("PATH", "") + ":/usr/sbin"):
            sys.exit(f"{tool} is not installed (Debian packages rsyslog, rsyslog-gnutls, "
                     "gnutls-bin)")
    # A session per site here and at the centre, and the centre's open files: far above the
    # usual 1024.
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (min(hard, 16384), hard))

    sites = [f"site{number:04d}" for number in range(1, arguments.sites + 1)]
    with tempfile.TemporaryDirectory(prefix="centre-load-") as scratch:
        folder = pathlib.Path(scratch)
        began = time.monotonic()
        make_certificates(folder, sites)
        print(f"{len(sites)} certificates in {time.monotonic() - began:.1f} s")
        with socket.socket() as probe:
            probe.bind(("127.0.0.1", 0))
            port = probe.getsockname()[1]
        main_conf = centre_configuration(folder, port, sites)
        run(shutil.which("rsyslogd", path="/usr/sbin:/sbin") or "rsyslogd", "-N1", "-f",
            str(main_conf))
        errors = open(folder / "rsyslogd.err", "wb")
        centre = subprocess.Popen([shutil.which("rsyslogd", path="/usr/sbin:/sbin") or "rsyslogd",
                                   "-n", "-f", str(main_conf), "-i", str(folder / "pid")],
                                  stderr=errors)
        try:
            for _ in range(100):
                with socket.socket() as probe:
                    if probe.connect_ex(("127.0.0.1", port)) == 0:
                        break
                time.sleep(0.1)
            cpu_before = cpu_seconds(centre.pid)
            wall_before = time.monotonic()
            sent = asyncio.run(load(sites, port, folder, arguments.rate, arguments.seconds))
            load_wall = time.monotonic() - wall_before
            load_cpu = cpu_seconds(centre.pid) - cpu_before
            expected = len(sites) * arguments.rate * arguments.seconds
            deadline = time.monotonic() + 120
            while time.monotonic() < deadline:
                missing, twice = arrived(folder, sites, arguments.rate, arguments.seconds)
                if missing == 0:
                    break
                time.sleep(2)
            wall = time.monotonic() - wall_before
            cpu = cpu_seconds(centre.pid) - cpu_before
            peak = status_kib(centre.pid, "VmHWM")
            open_files = len(os.listdir(f"/proc/{centre.pid}/fd"))
        finally:
            centre.terminate()
            centre.wait(30)
            errors.close()
            if sys.exc_info()[0]:
                print((folder / "rsyslogd.err").read_text(errors="replace")[-3000:])
        said = (folder / "rsyslogd.err").read_text(errors="replace").strip()
        print(f"sites {len(sites)}, {arguments.rate} records a second each, "
              f"{arguments.seconds} s: sent {sent} of {expected}")
        print(f"arrived once: {expected - missing}, missing: {missing}, extra or twice: {twice}")
        print(f"centre rsyslogd: CPU {load_cpu:.1f} s while the sites sent ({load_wall:.0f} s: "
              f"{100 * load_cpu / load_wall:.0f} % of one core), {cpu:.1f} s in all "
              f"({wall:.0f} s); peak resident memory {peak / 1024:.0f} MiB; "
              f"{open_files} open descriptors at the end")
        if said:
            # The first handshake error is the probe that waited for the port.
            print("rsyslogd said:\n" + "\n".join(said.splitlines()[:20]))
        sys.exit(0 if missing == 0 and twice == 0 and sent == expected else 1)


if __name__ == "__main__":
    main()
