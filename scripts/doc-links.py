#!/usr/bin/env python3
"""Lists the relative links of the tree's Markdown files that lead nowhere.

    scripts/doc-links.py [--root DIR]

Prints "<file>: <link>" for each link whose target file or folder is
missing (anchors are not checked) and exits with 1 when there is any.  Run
it after moving folders: the rooms (each folder's README.md), the map
(docs/architecture.md) and the README's layout table link by relative path."""

import argparse
import os
import re
import sys

SKIP_DIRS = {".git", "build", "node_modules", "__pycache__"}
LINK = re.compile(r"\]\(([^)\s#]+)(?:#[^)]*)?\)")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    root = os.path.normpath(ap.parse_args().root)
    broken = 0
    for here, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if d not in SKIP_DIRS)
        for name in sorted(files):
            if not name.endswith(".md"):
                continue
            path = os.path.join(here, name)
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
            for m in LINK.finditer(text):
                target = m.group(1)
                if re.match(r"^[a-z]+:", target):
                    continue
                if not os.path.exists(os.path.normpath(os.path.join(here, target))):
                    broken += 1
                    print(f"{os.path.relpath(path, root)}: {target}")
    return 1 if broken else 0


if __name__ == "__main__":
    sys.exit(main())
