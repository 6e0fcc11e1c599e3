"""Runs a unittest tree and writes its counts as JSON for the summary line."""
import json
import sys
import unittest


def main() -> int:
    start_dir, report = sys.argv[1], sys.argv[2]
    suite = unittest.defaultTestLoader.discover(start_dir, top_level_dir=".")
    result = unittest.TextTestRunner(verbosity=1).run(suite)
    failed = len(result.failures) + len(result.errors) + len(result.unexpectedSuccesses)
    skipped = len(result.skipped)
    passed = result.testsRun - failed - skipped
    with open(report, "w", encoding="utf-8") as f:
        json.dump({"passed": passed, "failed": failed, "skipped": skipped}, f)
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
