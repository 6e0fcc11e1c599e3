"""Whatever ends the server leaves its cause in its log: a signal that stops it, a fatal
signal (every thread's stack), an uncaught exception of a thread, and why its serving ended."""
import shutil
import signal
import tempfile
import unittest
from pathlib import Path

from pelmar.tests.support import DEADLINE, wait_for
from pelmar.tests.test_restart import ServerProcess

# Raises in a thread of its own once the test creates the file named by the environment.
_FAILING_THREAD = """
import os, threading, time
def _fail():
    while not os.path.exists(os.environ["FAIL_WHEN"]):
        time.sleep(0.05)
    raise ValueError("the worker lost its way")
threading.Thread(target=_fail, name="pelmar-worker", daemon=True).start()
"""


class ServerEndTest(unittest.TestCase):
    def setUp(self):
        self.root = Path(tempfile.mkdtemp(prefix="pelmar-end-"))
        self.addCleanup(shutil.rmtree, self.root, True)

    def ended(self, server: ServerProcess) -> str:
        server.proc.wait(timeout=DEADLINE)
        server._log_file.close()
        return server.log.read_text(errors="replace")

    def test_a_signal_leaves_its_name_and_a_fatal_one_every_stack(self):
        for number, said in [
            (
                signal.SIGTERM,
                ["pelmar: SIGTERM received: stopping", "pelmar: stopping: stopped by SIGTERM", "pelmar: stopped"],
            ),
            (signal.SIGHUP, ["pelmar: SIGHUP received: stopping", "pelmar: stopped"]),
            (signal.SIGSEGV, ["Fatal Python error: Segmentation fault", "Thread 0x", "in _watch"]),
            (signal.SIGABRT, ["Fatal Python error: Aborted"]),
        ]:
            with self.subTest(signal.Signals(number).name):
                server = ServerProcess(self.root / f"data-{number}", self.root / f"server-{number}.log")
                self.addCleanup(server.proc.kill)
                self.addCleanup(server._log_file.close)
                server.call("GET", "/api/app-status")
                server.proc.send_signal(number)
                log = self.ended(server)
                for line in said:
                    self.assertIn(line, log)

    def test_an_uncaught_exception_of_a_thread_is_logged_with_its_trace(self):
        trigger = self.root / "fail-now"
        server = ServerProcess(
            self.root / "data", self.root / "server.log", env={"FAIL_WHEN": str(trigger)}, prelude=_FAILING_THREAD
        )
        self.addCleanup(server.stop)
        trigger.touch()
        log = wait_for(
            lambda: (text := server.log.read_text()) and "  ValueError: the worker lost its way" in text and text,
            what="the thread's failure in the log",
        )
        self.assertIn("pelmar: uncaught exception in thread pelmar-worker: ValueError: the worker lost its way", log)
        self.assertIn("  Traceback (most recent call last):", log)
        self.assertIn("ready", server.call("GET", "/api/app-status"), "it serves on")


if __name__ == "__main__":
    unittest.main()
