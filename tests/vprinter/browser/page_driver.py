#!/usr/bin/env python3
# SPDX-License-Identifier: LGPL-2.1-or-later
"""Drives the virtual printer's live view in headless Chromium, as a person
would: it opens the page, waits until the page shows the printer state, and
clicks a switch with real mouse events through the DevTools protocol. It then
waits until the page shows the printer's answer, and prints the switch's new
state ("paper-end on").

Only the standard library: the DevTools protocol is JSON over a WebSocket,
and the few parts of a WebSocket client it needs are written out here.

    page_driver.py --chromium /usr/bin/chromium --url http://127.0.3.20:PORT/ --click paper-end

With --measure RECEIPT instead it prints the width of that receipt's paper
image, its width on the page, and its width at zoom 2 ("640 640 1280").

Exit code 0 on success, 1 with a message on standard error otherwise.
"""

import argparse
import base64
import json
import os
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import time
import urllib.parse


class Failure(Exception):
    pass


class Deadline:
    def __init__(self, seconds):
        self.end = time.monotonic() + seconds

    def remaining(self):
        return self.end - time.monotonic()

    def left(self):
        """The time left for a blocking call; none left is a failure."""
        left = self.remaining()
        if left <= 0:
            raise Failure("timed out")
        return left


class DevTools:
    """A WebSocket connection to Chromium's DevTools endpoint: text frames
    out (masked, as a client must send them), text frames in."""

    def __init__(self, url, deadline):
        parts = urllib.parse.urlsplit(url)
        self.deadline = deadline
        self.sock = socket.create_connection((parts.hostname, parts.port), deadline.left())
        key = base64.b64encode(os.urandom(16)).decode()
        request = (f"GET {parts.path} HTTP/1.1\r\nHost: {parts.hostname}:{parts.port}\r\n"
                   "Upgrade: websocket\r\nConnection: Upgrade\r\n"
                   f"Sec-WebSocket-Key: {key}\r\nSec-WebSocket-Version: 13\r\n\r\n")
        self.sock.sendall(request.encode())
        self.buffer = b""
        while b"\r\n\r\n" not in self.buffer:
            self.buffer += self._receive()
        head, self.buffer = self.buffer.split(b"\r\n\r\n", 1)
        if b" 101 " not in head.split(b"\r\n", 1)[0]:
            raise Failure("DevTools refused the WebSocket: " + head.decode(errors="replace"))
        self.next_id = 0

    def _receive(self):
        self.sock.settimeout(self.deadline.left())
        try:
            data = self.sock.recv(65536)
        except socket.timeout:
            raise Failure("timed out waiting for DevTools")
        if not data:
            raise Failure("DevTools closed the connection")
        return data

    def _read(self, count):
        while len(self.buffer) < count:
            self.buffer += self._receive()
        data, self.buffer = self.buffer[:count], self.buffer[count:]
        return data

    def _send_frame(self, opcode, payload):
        header = bytes([0x80 | opcode])
        if len(payload) < 126:
            header += bytes([0x80 | len(payload)])
        elif len(payload) < 65536:
            header += bytes([0x80 | 126]) + struct.pack("!H", len(payload))
        else:
            header += bytes([0x80 | 127]) + struct.pack("!Q", len(payload))
        mask = os.urandom(4)
        masked = bytes(b ^ mask[i % 4] for i, b in enumerate(payload))
        self.sock.sendall(header + mask + masked)

    def _message(self):
        message = b""
        while True:
            first, second = self._read(2)
            length = second & 0x7F
            if length == 126:
                (length,) = struct.unpack("!H", self._read(2))
            elif length == 127:
                (length,) = struct.unpack("!Q", self._read(8))
            mask = self._read(4) if second & 0x80 else None
            payload = self._read(length)
            if mask:
                payload = bytes(b ^ mask[i % 4] for i, b in enumerate(payload))
            opcode = first & 0x0F
            if opcode == 0x8:
                raise Failure("DevTools closed the connection")
            if opcode == 0x9:
                self._send_frame(0xA, payload)
                continue
            if opcode in (0x0, 0x1, 0x2):
                message += payload
                if first & 0x80:
                    return json.loads(message)

    def call(self, method, params=None, session=None):
        """Sends a command and returns its result; events met on the way are
        of no use here and are dropped."""
        self.next_id += 1
        command = {"id": self.next_id, "method": method, "params": params or {}}
        if session:
            command["sessionId"] = session
        self._send_frame(0x1, json.dumps(command).encode())
        while True:
            answer = self._message()
            if answer.get("id") == self.next_id:
                if "error" in answer:
                    raise Failure(f"{method}: {answer['error'].get('message')}")
                return answer.get("result", {})


def evaluate(devtools, session, expression):
    result = devtools.call("Runtime.evaluate",
                           {"expression": expression, "returnByValue": True}, session)
    if "exceptionDetails" in result:
        return None
    return result.get("result", {}).get("value")


def wait_for(devtools, session, expression, what, deadline):
    """Evaluates expression until it gives a value; a navigation under way
    makes an evaluation fail, which is only a reason to ask again."""
    while True:
        try:
            value = evaluate(devtools, session, expression)
        except Failure as error:
            if "timed out" in str(error):
                raise
            value = None
        if value:
            return value
        if deadline.remaining() < 0.05:
            raise Failure("timed out waiting until " + what)
        time.sleep(0.05)


def click(devtools, session, element_id, deadline):
    switch = json.dumps(element_id)
    before = wait_for(devtools, session,
                      f"document.getElementById({switch})?.dataset.state",
                      f"the page shows the state of {element_id}", deadline)
    centre = evaluate(devtools, session, f"""(() => {{
        const element = document.getElementById({switch});
        element.scrollIntoView({{block: "center"}});
        const box = element.getBoundingClientRect();
        return {{x: box.x + box.width / 2, y: box.y + box.height / 2}};
    }})()""")
    if not centre:
        raise Failure(f"the page has no switch {element_id}")
    for kind in ("mouseMoved", "mousePressed", "mouseReleased"):
        devtools.call("Input.dispatchMouseEvent",
                      {"type": kind, "x": centre["x"], "y": centre["y"], "button": "left",
                       "buttons": 1 if kind == "mousePressed" else 0, "clickCount": 1}, session)
    after = "off" if before == "on" else "on"
    wait_for(devtools, session,
             f"document.getElementById({switch}).dataset.state === {json.dumps(after)}",
             f"the printer answers {element_id} {after}", deadline)
    return after


def measure(devtools, session, element_id, deadline):
    """The paper of a receipt on the page: the image's own width, its width
    on the page, and that width once the page's zoom is set to 2."""
    image = f"document.getElementById({json.dumps(element_id)})?.querySelector('img')"
    natural = wait_for(devtools, session,
                       f"(() => {{ const i = {image}; return i && i.complete && i.naturalWidth; }})()",
                       f"the paper of {element_id} has loaded", deadline)
    shown = evaluate(devtools, session, f"{image}.clientWidth")
    evaluate(devtools, session, """(() => {
        const zoom = document.getElementById("zoom");
        zoom.value = "2";
        zoom.dispatchEvent(new Event("change"));
    })()""")
    zoomed = evaluate(devtools, session, f"{image}.clientWidth")
    return f"{natural} {shown:g} {zoomed:g}"


def devtools_address(profile, browser, deadline):
    """Chromium writes the port it took, and the browser's path, into
    DevToolsActivePort in its profile once it listens."""
    marker = os.path.join(profile, "DevToolsActivePort")
    while True:
        if browser.poll() is not None:
            raise Failure(f"chromium ended with code {browser.returncode}")
        try:
            with open(marker) as file:
                lines = file.read().split("\n")
            if len(lines) >= 2 and lines[0].isdigit() and lines[1].startswith("/"):
                return f"ws://127.0.0.1:{lines[0]}{lines[1]}"
        except FileNotFoundError:
            pass
        if deadline.remaining() < 0.05:
            raise Failure("timed out waiting for chromium's DevTools port")
        time.sleep(0.05)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--chromium", required=True, help="path of the chromium program")
    parser.add_argument("--url", required=True, help="the live view's address")
    action = parser.add_mutually_exclusive_group(required=True)
    action.add_argument("--click", help="id of the switch to click")
    action.add_argument("--measure", help="id of a receipt whose paper to measure")
    parser.add_argument("--timeout", type=float, default=45, help="seconds for everything")
    args = parser.parse_args()

    deadline = Deadline(args.timeout)
    profile = tempfile.mkdtemp(prefix="quilvane-browser-")
    log_path = os.path.join(profile, "chromium.log")
    command = [args.chromium, "--headless", "--disable-gpu", "--no-first-run",
               "--no-default-browser-check", "--disable-background-networking",
               "--disable-component-update", "--disable-sync", "--user-data-dir=" + profile,
               "--remote-debugging-port=0", "about:blank"]
    if os.geteuid() == 0:
        # Chromium's sandbox does not run as root.
        command.insert(1, "--no-sandbox")
    log = open(log_path, "wb")
    # Chromium stays in this process's group: whoever ends this script on a
    # time-out by its group ends the browser with it.
    browser = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=log, stderr=log)
    try:
        devtools = DevTools(devtools_address(profile, browser, deadline), deadline)
        target = devtools.call("Target.createTarget", {"url": args.url})["targetId"]
        session = devtools.call("Target.attachToTarget",
                                {"targetId": target, "flatten": True})["sessionId"]
        if args.click:
            print(args.click, click(devtools, session, args.click, deadline), flush=True)
        else:
            print(measure(devtools, session, args.measure, deadline), flush=True)
        try:
            devtools.call("Browser.close")
        except Failure:
            pass  # it closes the connection as it goes
        return 0
    except (Failure, OSError) as error:
        log.flush()
        with open(log_path, "rb") as file:
            tail = file.read()[-2000:].decode(errors="replace")
        print(f"page_driver: {error}\nchromium's last output:\n{tail}", file=sys.stderr)
        if browser.poll() is None:
            browser.terminate()
        return 1
    finally:
        try:
            browser.wait(timeout=10)
        except subprocess.TimeoutExpired:
            browser.kill()
            browser.wait()
        log.close()
        shutil.rmtree(profile, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
