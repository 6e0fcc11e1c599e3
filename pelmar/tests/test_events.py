"""The event stream with many clients, keep-alive comments and readers that stop reading."""
import os
import socket
import time
import unittest

from pelmar.events import EventHub
from pelmar.tests.support import LiveServer, wait_for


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
            time.sleep(0.001)   # a steady flow a reading client keeps up with
        self.assertLess(time.monotonic() - started, 5.0)
        item = self.srv.post("/api/queue/image", {"prompt": "still moving", "aspect_ratio": "1:1"}).json()
        self.assertEqual(reader.wait_status(item["id"], ("complete",))["status"], "complete")
        wait_for(lambda: self.srv.app.hub.client_count() == 1, what="the stalled client to be dropped")

    def test_readiness_event_after_warm_up(self):
        srv = LiveServer(warmup_seconds=0.3)
        self.addCleanup(srv.close)
        reader = srv.events()
        self.addCleanup(reader.close)
        self.assertEqual(reader.of_type("app_status")[0]["data"], {"ready": False})
        self.assertFalse(srv.get("/api/app-status").json()["ready"])
        self.assertEqual(srv.get("/api/styles").status, 200, "catalogues answer while warming up")
        wait_for(lambda: len(reader.of_type("app_status")) == 2, what="the ready event")
        self.assertEqual(reader.of_type("app_status")[1]["data"], {"ready": True})
        self.assertTrue(srv.get("/api/app-status").json()["ready"])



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
