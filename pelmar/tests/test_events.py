"""The event stream with many clients, keep-alive comments and readers that stop reading."""
import os
import socket
import threading
import time
import unittest

from pelmar.events import EventHub, encode_event
from pelmar.tests.support import DEADLINE, LiveServer, read_to_end, wait_for


def open_fds() -> int:
    return len(os.listdir("/proc/self/fd"))


class EventStreamTest(unittest.TestCase):
    def setUp(self):
        self.srv = LiveServer(keepalive_seconds=0.2, event_backlog_bytes=256 * 1024)
        self.addCleanup(self.srv.close)

    def test_fifty_clients_all_see_every_change(self):
        readers = [self.srv.events() for _ in range(50)]
        self.addCleanup(lambda: [r.close() for r in readers])
        item = self.srv.post("/api/queue/image", {"prompt": "crowd", "aspect_ratio": "1:1"}).json()
        for reader in readers:
            reader.wait_status(item["id"], ("complete",))
        first = readers[0].statuses(item["id"])
        self.assertTrue(all(r.statuses(item["id"]) == first for r in readers), "same events, same order")
        self.assertEqual(first[0], "pending")

    def test_keepalive_and_a_stalled_client_does_not_block_the_queue(self):
        stalled = socket.create_connection(("127.0.0.1", self.srv.port))
        self.addCleanup(stalled.close)
        stalled.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
        stalled.sendall(f"GET /api/events HTTP/1.1\r\nHost: {self.srv.host_header}\r\n\r\n".encode())
        reader = self.srv.events()
        self.addCleanup(reader.close)
        wait_for(lambda: reader.comments >= 2, what="keep-alive comments")
        # Flood the stream with large events; the stalled client never reads a byte.
        big = "x" * 20000
        started = time.monotonic()
        # 12 MB: more than the kernel buffers of a loopback socket (4 MB at most) and the hub's own.
        for i in range(600):
            self.srv.app.hub.publish("log_line", {"level": "info", "message": big})
            time.sleep(0.001)  # a steady flow a reading client keeps up with
        # A publish that waited on the stalled client would wait for ever; the bound is only
        # there to fail rather than hang, and is loose for a loaded machine.
        self.assertLess(time.monotonic() - started, 30.0)
        item = self.srv.post("/api/queue/image", {"prompt": "still moving", "aspect_ratio": "1:1"}).json()
        self.assertEqual(reader.wait_status(item["id"], ("complete",))["status"], "complete")
        wait_for(lambda: self.srv.app.hub.client_count() == 1, what="the stalled client to be dropped")

    def test_idle_streams_holding_every_slot_give_way_to_a_new_one(self):
        """A local program holding every stream slot idle (128 at the default limit) cannot
        lock the page out: the oldest stream is closed and the page's stream is served."""
        srv = LiveServer()  # the default connection limit, so its number of stream slots
        self.addCleanup(srv.close)
        slots = srv.server.connections.max_streams
        self.assertEqual(slots, 128)
        idle = []
        first_read = b""
        for _ in range(slots):
            sock = srv.connect()
            idle.append(sock)
            self.addCleanup(sock.close)
            sock.sendall(f"GET /api/events HTTP/1.1\r\nHost: {srv.host_header}\r\n\r\n".encode())
            head = sock.recv(4096)
            self.assertIn(b"200 OK", head)
            # The first read may already hold the stream's first event as well.
            first_read = first_read or head
            # Handlers hand their streams over on threads of their own: one at a time, so the
            # hub's oldest is idle[0], the one checked below.
            wait_for(lambda: srv.app.hub.client_count() == len(idle), what="the stream to be taken")
        page = srv.events()
        self.addCleanup(page.close)
        item = srv.post("/api/queue/image", {"prompt": "after the crowd", "aspect_ratio": "1:1"}).json()
        self.assertEqual(page.wait_status(item["id"], ("complete",))["status"], "complete")
        idle[0].settimeout(DEADLINE)
        self.assertEqual((first_read + read_to_end(idle[0]))[-2:], b"\n\n", "the oldest stream was ended, cleanly")
        self.assertEqual(srv.app.hub.client_count(), slots)
        self.assertTrue([m for m in srv.app.logged if "the oldest stream was closed" in m])

    def test_readiness_event_after_warm_up(self):
        # Long enough that the first answers come before it ends, however busy the machine.
        srv = LiveServer(warmup_seconds=8.0)
        self.addCleanup(srv.close)
        reader = srv.events()
        self.addCleanup(reader.close)
        self.assertEqual(reader.of_type("app_status")[0]["data"], {"ready": False})
        self.assertFalse(srv.get("/api/app-status").json()["ready"])
        self.assertEqual(srv.get("/api/styles").status, 200, "catalogues answer while warming up")
        wait_for(lambda: len(reader.of_type("app_status")) == 2, what="the ready event")
        self.assertEqual(reader.of_type("app_status")[1]["data"], {"ready": True})
        self.assertTrue(srv.get("/api/app-status").json()["ready"])


class StuckSocket:
    """A client socket whose writes hang until released, as a kernel call that never returns would."""

    def __init__(self, sock: socket.socket):
        self.sock = sock
        self.release = threading.Event()
        self.writing = threading.Event()

    def send(self, data):
        self.writing.set()
        self.release.wait(DEADLINE)
        return self.sock.send(data)

    def __getattr__(self, name):
        return getattr(self.sock, name)


def read_until(sock: socket.socket, end: bytes) -> bytes:
    sock.settimeout(DEADLINE)
    data = b""
    while not data.endswith(end):
        chunk = sock.recv(65536)
        if not chunk:
            break
        data += chunk
    return data


class PublisherTest(unittest.TestCase):
    def test_a_client_stuck_in_a_write_holds_up_no_publisher(self):
        hub = EventHub()
        self.addCleanup(hub.close_all)
        stuck_end, stuck_peer = socket.socketpair()
        fine_end, fine_peer = socket.socketpair()
        for sock in (stuck_peer, fine_peer):
            self.addCleanup(sock.close)
        stuck = StuckSocket(stuck_end)
        self.addCleanup(stuck.release.set)
        hub.attach(stuck)
        hub.attach(fine_end)
        hub.publish("log_line", {"n": 0})
        self.assertTrue(stuck.writing.wait(DEADLINE), "the serving thread is inside the stuck write")
        publisher = threading.Thread(target=lambda: [hub.publish("log_line", {"n": n}) for n in range(1, 51)])
        publisher.start()
        publisher.join(DEADLINE)
        self.assertFalse(publisher.is_alive(), "publish waited on a client's write")
        stuck.release.set()
        last = encode_event("log_line", {"n": 50})
        expected = b"".join(encode_event("log_line", {"n": n}) for n in range(51))
        self.assertEqual(read_until(fine_peer, last), expected, "every message, in order")
        self.assertEqual(read_until(stuck_peer, last), expected)

    def test_a_client_sees_only_what_is_published_after_it_came(self):
        hub = EventHub()
        self.addCleanup(hub.close_all)
        early_end, early_peer = socket.socketpair()
        late_end, late_peer = socket.socketpair()
        for sock in (early_peer, late_peer):
            self.addCleanup(sock.close)
        hub.attach(early_end)
        hub.publish("log_line", {"n": "before"})
        hub.attach(late_end, b": hello\n\n")
        hub.publish("log_line", {"n": "after"})
        after = encode_event("log_line", {"n": "after"})
        self.assertEqual(read_until(early_peer, after), encode_event("log_line", {"n": "before"}) + after)
        self.assertEqual(read_until(late_peer, after), b": hello\n\n" + after)


@unittest.skipUnless(os.path.isdir("/proc/self/fd"), "needs /proc")
class HubCloseTest(unittest.TestCase):
    def test_a_closed_hub_leaves_no_socket_open(self):
        # (label, whether a client was served, which starts the serving thread)
        for label, served in [("never served", False), ("served a client", True)]:
            with self.subTest(label):
                before = open_fds()
                hub = EventHub()
                if served:
                    ours, theirs = socket.socketpair()
                    self.addCleanup(theirs.close)
                    hub.attach(ours, b": hello\n\n")
                    self.assertEqual(theirs.recv(64), b": hello\n\n")
                hub.close_all()
                wait_for(lambda: open_fds() == before + served, what="the hub's sockets to close")


if __name__ == "__main__":
    unittest.main()
