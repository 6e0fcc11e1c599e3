"""Sums the reports of every suite into one 'N passed, N failed' line."""
import json
import sys
import xml.etree.ElementTree as ET


def counts(report: str) -> tuple[int, int, int]:
    if report.endswith(".xml"):  # CTest's JUnit file
        root = ET.parse(report).getroot()
        total = int(root.get("tests", 0))
        failed = int(root.get("failures", 0)) + int(root.get("errors", 0))
        skipped = int(root.get("skipped", 0)) + int(root.get("disabled", 0))
        return total - failed - skipped, failed, skipped
    with open(report, encoding="utf-8") as f:
        data = json.load(f)
    if "numPassedTests" in data:  # Vitest's JSON reporter
        skipped = data.get("numPendingTests", 0) + data.get("numTodoTests", 0)
        failed = data["numFailedTests"]
        # A file that fails to load has no tests; count it so it cannot pass silently.
        failed += sum(
            1 for r in data.get("testResults", []) if r.get("status") == "failed" and not r.get("assertionResults")
        )
        return data["numPassedTests"], failed, skipped
    return data["passed"], data["failed"], data.get("skipped", 0)


def main() -> int:
    passed = failed = skipped = 0
    for line in open(sys.argv[1], encoding="utf-8"):
        parts = line.split()
        name, code = parts[0], int(parts[1])
        report = parts[2] if len(parts) > 2 else ""
        try:
            p, f, s = counts(report) if report else (1 if code == 0 else 0, 0 if code == 0 else 1, 0)
        except (OSError, ValueError, ET.ParseError):
            p, f, s = 0, 1, 0
        if code != 0 and f == 0:
            f = 1  # the suite failed without a failing test: a crash or a failed set-up
        print(f"  {name}: {p} passed, {f} failed, {s} skipped")
        passed, failed, skipped = passed + p, failed + f, skipped + s
    line = f"{passed} passed, {failed} failed"
    if skipped:
        line += f", {skipped} skipped"
    print(line)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
