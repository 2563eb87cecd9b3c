#!/usr/bin/env python3
"""How long a read and a write take to say that the exchange stopped answering.

The simulator runs at 19200 baud (11 bits a byte) and goes silent after N requests; the
figure is the time from the last request it answered to the tool's message that the link
is gone. The simulator logs each request before it sends the answer, so the figure is, if
anything, a little longer than the person's wait.

    BUILD=build python3 bench/dead_line.py [N ...]
"""
import os
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.environ.get("BUILD", os.path.join(ROOT, "build"))
SIM = os.path.join(BUILD, "stanset-sim")
CLI = os.path.join(BUILD, "stanset-cli")


def stamped(stream, lines):
    for raw in iter(stream.readline, b""):
        lines.append((time.monotonic(), raw.decode("utf-8", "replace").rstrip("\n")))


def run(op, dead_after, work, sample):
    link = os.path.join(work, "ats")
    if os.path.lexists(link):
        os.remove(link)
    sim = subprocess.Popen([SIM, "--link", link, "--baud", "19200", "--dead-after", str(dead_after),
                            "--transcript", "-"], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    sim_lines = []
    threading.Thread(target=stamped, args=(sim.stderr, sim_lines), daemon=True).start()
    for _ in range(200):
        if os.path.exists(link):
            break
        time.sleep(0.05)
    if op == "read":
        args = [CLI, "read", "--device", link, "--workdir", work, "--out", os.path.join(work, "out.ats"), "--force"]
    else:
        args = [CLI, "write", "--device", link, "--workdir", work, "--in", sample]
    start = time.monotonic()
    tool = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    tool_lines = []
    reader = threading.Thread(target=stamped, args=(tool.stderr, tool_lines))
    reader.start()
    tool.wait()
    reader.join()
    end = time.monotonic()
    sim.terminate()
    sim.wait()
    # Requests it answered; link probes and its closing count are not answers.
    answered = [t for t, line in sim_lines
                if line and "dead" not in line and not line.startswith(("probe", "stanset-sim"))]
    said = [t for t, line in tool_lines if "Нет связи" in line]
    if not answered or not said:
        return None
    return said[0] - answered[-1], end - start, len([1 for _, line in tool_lines if line.strip()])


def main():
    counts = [int(a) for a in sys.argv[1:]] or [60, 150, 400]
    for p in (SIM, CLI):
        if not os.access(p, os.X_OK):
            sys.exit(f"dead_line.py: {p} is missing; build stanset-sim and stanset-cli")
    with tempfile.TemporaryDirectory() as work:
        sample = os.path.join(work, "sample.ats")
        sim = subprocess.Popen([SIM, "--link", os.path.join(work, "s")], stdout=subprocess.DEVNULL)
        for _ in range(200):
            if os.path.exists(os.path.join(work, "s")):
                break
            time.sleep(0.05)
        subprocess.run([CLI, "read", "--device", os.path.join(work, "s"), "--workdir", work, "--out", sample],
                       check=True, stderr=subprocess.DEVNULL)
        sim.terminate()
        sim.wait()
        print("Silent exchange at 19200 baud: seconds from its last answer to the message")
        print(f"{'op':6} {'dead-after':>10} {'to message s':>13} {'whole run s':>12} {'stderr lines':>13}")
        for op in ("read", "write"):
            for n in counts:
                r = run(op, n, work, sample)
                if r is None:
                    print(f"{op:6} {n:>10} {'no message':>13}")
                else:
                    print(f"{op:6} {n:>10} {r[0]:>13.2f} {r[1]:>12.2f} {r[2]:>13}")


if __name__ == "__main__":
    main()
