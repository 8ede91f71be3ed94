#!/usr/bin/env python3
"""The house rules the build holds, checked over the sources.

    scripts/house-rules.py [--root DIR] [--rule NAME]... [--summary]
                           [--baseline FILE] [--write-baseline FILE]

Prints one line per violation, "<file>:<line>: [<rule>] <what is wrong>",
and exits with 1 when there is any (0 when the tree keeps every rule).
--summary adds a count per rule and top folder.  Runs as the ctest test
`house_rules` (and over tests/houserules/fixture, where each rule is broken
once, as `house_rules_selftest_<rule>`).  docs/style.md describes the rules.

--baseline FILE names the violations older than the rules, one a line as
"<rule> <file> <what is wrong>" (no line numbers, so that edits elsewhere in
a file do not change it; a violation that occurs twice in a file is listed
twice).  A violation the baseline lists is not a failure; one it does not
list is, and so is a listed one that no longer occurs (the list only
shrinks: remove its line).  --write-baseline FILE writes the list of the
violations found now.

Rules:
  public-header   a header in a package's include/<pkg>/ that nothing outside
                  the package (another package, the host, a journey, a peer,
                  a benchmark) includes, directly or through another public
                  header of the package that is so included; the package's
                  own tests and fuzz harnesses do not count.  Such a header
                  belongs in private/<pkg>/.
  registration    a package source calling a host registration form that
                  answers an index or takes one to undo (AddOTAExtension,
                  AddNotifier, RegisterPackageWizard, Unregister..., ...)
                  where a handle form exists (kx::addExtension, kx::addNotifier,
                  kx::addWizard, ...); a finalization() that undoes anything
                  by hand (a Remove.../Unregister... call).
  logging         a package without its logging category
                  (Q_LOGGING_CATEGORY(..., "kx.<package>")).
  catch           a catch (...) whose body is empty or neither logs under a
                  category (qCWarning, ...), rethrows, nor converts to the
                  caller's error result (returns, or sets an error or ok
                  value); in tests, reporting a failure counts too.
  skips           a source with GTEST_SKIP whose file name docs/testing.md
                  does not list.
  package-folder  a package whose folder is named unlike the package (the
                  leaf folder of a package carries its name; the folders above
                  it name its family), a folder that declares more than one
                  package, or a package whose folder sits inside the folder of
                  another package it does not require (directly or through
                  the packages it requires).
  names           a file kind or product name of another product (kept here
                  as hashes, so that the names do not appear in the tree) in
                  a source, test or fixture (a file of any kind that is text:
                  test data, golden files and seeds included), written with
                  its dot anywhere (".kind", "*.kind", name.kind) or, in code,
                  as a bare string ("kind", a suffix compared with); or
                  another product's name for the Pascal compiler's
                  compatibility mode in a comment.
"""

import argparse
import functools
import glob
import hashlib
import os
import re
import sys
from collections import Counter

SKIP_DIRS = {".git", "build", "node_modules", "__pycache__"}
CXX = (".cpp", ".cc", ".c", ".h", ".hpp", ".mm")
SELF = os.path.normpath(os.path.abspath(__file__))

# --- names ---------------------------------------------------------------
# First 16 hex digits of the SHA-256 of each lower-case name.
FOREIGN_FILE_KINDS = {
    "8638148e480602bb", "43cc1ca3d9d989e0", "e3c40f8119ed0768", "9822f2b430fc000e",
    "e3d6bc4d0e239d22", "a79e604a5226ee57", "8da96dcab18fb34d", "63b4c067f39928ff",
    "223d659d575b9bd1", "c8c71759560b9af9",
}
FOREIGN_WORDS = {"cb9fa2a3b15a4d2e", "4cd73ff57702ad97", "3c4a48696c3057ad"}
TEXT_KINDS = CXX + (".txt", ".cmake", ".py", ".sh", ".json", ".xml", ".pas", ".inc", ".md", ".ini",
                    ".oproj", ".cvproj", ".kpxproj", ".groupproj", ".deployproj", ".ofm", ".xfm",
                    ".html", ".css", ".js", ".rc", ".wsdl", ".xsd")

# --- registrations ---------------------------------------------------------
# Raw form -> its handle form.
HANDLE_FORMS = {
    "AddOTAExtension": "kx::addExtension", "RemoveOTAExtension": "kx::addExtension",
    "AddNotifier": "kx::addNotifier", "RemoveNotifier": "kx::addNotifier",
    "RegisterPackageWizard": "kx::addWizard", "RemoveWizard": "kx::addWizard",
    "RegisterPropertySheetClass": "kx::addOptionPage or kx::addPropertySheetClass",
    "UnregisterPropertySheetClass": "kx::addOptionPage or kx::addPropertySheetClass",
    "RegisterPropertySheetFactory": "kx::addOptionPage or kx::addOptionPageFactory",
    "UnregisterPropertySheetFactory": "kx::addOptionPage or kx::addOptionPageFactory",
    "RegisterDesktopFormClass": "kx::addDesktopForm", "UnregisterDesktopFormClass": "kx::addDesktopForm",
    "RegisterDefaultForm": "kx::addDefaultForm", "UnregisterDefaultForm": "kx::addDefaultForm",
    "RegisterFieldAddress": "kx::addFieldAddress", "UnregisterFieldAddress": "kx::addFieldAddress",
    "RegisterAddInOptions": "kx::addAddInOptions", "UnregisterAddInOptions": "kx::addAddInOptions",
    "RegisterEnvSave": "kx::addEnvSave", "UnregisterEnvSave": "kx::addEnvSave",
    "RegisterEnvOptions": "kx::addEnvOptions", "UnregisterEnvOptions": "kx::addEnvOptions",
    "RegisterCompiler": "kx::addCompiler", "UnregisterCompiler": "kx::addCompiler",
    "RegisterPlatformConfigurationFrame": "kx::addPlatformConfigurationFrame",
    "UnregisterPlatformConfigurationFrame": "kx::addPlatformConfigurationFrame",
    "RegisterProjFormTemplateClass": "kx::addProjFormTemplateClass",
    "UnregisterProjFormTemplateClass": "kx::addProjFormTemplateClass",
    "RegisterNewHandler": "kx::addNewHandler", "UnregisterNewHandler": "kx::addNewHandler",
    "RegisterItemContainerCreator": "kx::addItemContainerCreator",
    "UnregisterItemContainerCreator": "kx::addItemContainerCreator",
    "RegisterEditView": "kx::addEditView", "UnregisterEditView": "kx::addEditView",
    "RegisterActionList": "kx::addActionList", "UnregisterActionList": "kx::addActionList",
    "RegisterDeviceAttribute": "kx::addDeviceAttribute", "UnRegisterDeviceAttribute": "kx::addDeviceAttribute",
    "RegisterFileOpenHandler": "kx::addFileOpenHandler", "UnregisterFileOpenHandler": "kx::addFileOpenHandler",
    "RegisterNonActiveX": "kx::addNonActiveX", "UnregisterNonActiveX": "kx::addNonActiveX",
    "RegisterPropertyEditor": "kx::addPropertyEditor", "RegisterComponentEditor": "kx::addComponentEditor",
    "RegisterSelectionEditor": "kx::addSelectionEditor", "RegisterCustomModule": "kx::addCustomModule",
    "RegisterSprigType": "kx::addSprigType", "RegisterRootSprigType": "kx::addRootSprigType",
    "RegisterPropertyInCategory": "kx::addPropertiesInCategory",
    "RegisterPropertyTypeInCategory": "kx::addPropertyTypeInCategory",
    "UnregisterPropertyInCategory": "kx::addPropertiesInCategory or a kx::RegistrationHandle",
    "UnregisterDesignItem": "the kx::add... form of the registration",
}
CALL_RE = re.compile(r"\b(" + "|".join(sorted(HANDLE_FORMS, key=len, reverse=True)) + r")\s*\(")
# A declaration or definition of such a member (a package's own service) is no
# call; a call qualified by its class (TEnvironmentOptions::Register...) is.
DECL_RE = re.compile(r"(\b(int|void|bool|virtual|override)\b[\w\s:<>*&,]*"
                     r"|^\s*(?!(return|else|throw|co_return|case|delete|new)\b)([\w:<>*&,]+\s+)+(\w+::)?)\s*$")
UNDO_RE = re.compile(r"\b((?:Remove|Unregister|UnRegister)[A-Z]\w*)\s*\(")

CATCH_RE = re.compile(r"\bcatch\s*\(\s*\.\.\.\s*\)\s*\{")
CATCH_OK_RE = re.compile(
    r"\bthrow\b|\brethrow_exception\b|\bcurrent_exception\b|\bqC(Debug|Info|Warning|Critical)\s*\(|\breturn\b"
    r"|\b\w*(err|Err|error|Error|ok|Ok|OK|failed|Failed)\w*\s*(=[^=]|<<|\.|->|\()|\bADD_FAILURE\b|\bFAIL\s*\(|\bGTEST_\w+"
    r"|\bstd::(abort|terminate|exit|_Exit)\b|\b_exit\s*\(|\bemit\s+\w*(rror|ail)"
    r"|\bq(Warning|Critical)\s*\(|\bcurrentExceptionText\b|\b\w*(Show|Handle)\w*Exception\w*\s*\("
    r"|\b\w+\s*(=[^=]|\+=)|\bcontinue\b|\bbreak\b|\.\s*(clear|reset)\s*\(")


def rel(root, path):
    return os.path.relpath(path, root)


def walk(root):
    fixture = os.path.join(root, "tests", "houserules")
    for d, dirs, files in os.walk(root):
        dirs[:] = sorted(x for x in dirs if x not in SKIP_DIRS and not x.startswith("build")
                         and os.path.join(d, x) != fixture)
        for f in sorted(files):
            yield os.path.join(d, f)


def read(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as fh:
            return fh.read()
    except OSError:
        return ""


def strip_comments(text):
    """Comments and string literals blanked, line breaks kept."""
    def blank(m):
        s = m.group(0)
        if s.startswith("/") or s.startswith("R"):
            return re.sub(r"[^\n]", " ", s)
        return s[0] + " " * (len(s) - 2) + s[-1]
    return re.sub(r'R"(\w*)\((?:.|\n)*?\)\1"|//[^\n]*|/\*(?:.|\n)*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'',
                  blank, text)


def line_of(text, pos):
    return text.count("\n", 0, pos) + 1


def body_at(text, open_pos):
    """The text between the brace at open_pos and its match."""
    depth = 0
    for i in range(open_pos, len(text)):
        c = text[i]
        if c == "{":
            depth += 1
        elif c == "}":
            depth -= 1
            if depth == 0:
                return text[open_pos + 1:i]
    return text[open_pos + 1:]


class Tree:
    def __init__(self, root):
        self.root = root
        self.packages = []  # (name, dir)
        catalog = os.path.join(root, "packages", "CMakeLists.txt")
        for m in re.finditer(r"^\s*kx_add_package\(\s*([^)\s]+)", read(catalog), re.M):
            d = os.path.join(root, m.group(1))
            n = re.search(r"\bkx_package\(\s*(\w+)", read(os.path.join(d, "CMakeLists.txt")))
            if not n:
                # A package built from several folders declares itself in one
                # of them; the catalog's folder is the package's.
                for sub in sorted(glob.glob(os.path.join(d, "*", "CMakeLists.txt"))):
                    n = re.search(r"\bkx_package\(\s*(\w+)", read(sub))
                    if n:
                        break
            if n:
                self.packages.append((n.group(1), os.path.normpath(d)))
        self.files = [f for f in walk(root)]
        self.by_dir = sorted(self.packages, key=lambda p: -len(p[1]))
        self._owners = {}
        self._texts = {}

    def text(self, path):
        if path not in self._texts:
            self._texts[path] = read(path)
        return self._texts[path]

    def owner(self, path):
        here = os.path.dirname(path)
        if here not in self._owners:
            self._owners[here] = next(((n, d) for n, d in self.by_dir if (here + os.sep).startswith(d + os.sep)),
                                      (None, None))
        return self._owners[here]

    def other_targets(self, d):
        """Sources of the other libraries and programs the package's folder builds
        (add_library, add_executable, and the lists set() hands them): their
        includes count as users from outside the package."""
        text = re.sub(r"#[^\n]*", "", read(os.path.join(d, "CMakeLists.txt")))
        found = set()
        for m in re.finditer(r"\b(?:add_library|add_executable|set)\s*\(([^)]*)\)", text):
            for token in m.group(1).split():
                if token.endswith(CXX):
                    found.add(os.path.normpath(os.path.join(d, token)))
        return found

    def package_sources(self, name, d):
        """The package's own sources: not its tests, fuzz harnesses or nested packages."""
        for f in self.files:
            if not f.endswith(CXX) or self.owner(f)[0] != name:
                continue
            parts = os.path.relpath(f, d).split(os.sep)
            if parts[0] in ("tests", "fuzz", "bench"):
                continue
            yield f


def check_public_headers(tree, out):
    include_re = re.compile(r'^\s*#\s*include\s*[<"]([\w.+-]+/[\w./+-]+)[>"]', re.M)
    includes = {}  # file -> set of "pkg/X.h"
    for f in tree.files:
        if f.endswith(CXX):
            includes[f] = set(include_re.findall(tree.text(f)))
    for name, d in tree.packages:
        pub = os.path.join(d, "include", name)
        if not os.path.isdir(pub):
            continue
        headers = {f"{name}/{h}": os.path.join(pub, h) for h in sorted(os.listdir(pub)) if h.endswith((".h", ".hpp"))}
        used = set()
        others = tree.other_targets(d)
        for f, inc in includes.items():
            if tree.owner(f)[0] != name or f in others:
                used |= inc & headers.keys()
        queue = list(used)
        while queue:
            h = queue.pop()
            for n in includes.get(headers[h], ()):
                if n in headers and n not in used:
                    used.add(n)
                    queue.append(n)
        for h, path in headers.items():
            if h not in used:
                out.append((rel(tree.root, path), 1, "public-header",
                            f"no other package, host program or journey includes {h}: move it to private/{name}/"))


def inside_handle(code, pos):
    """Whether pos lies inside the arguments of a kx::RegistrationHandle(...)."""
    start = code.rfind("RegistrationHandle(", max(0, pos - 600), pos)
    if start < 0:
        return False
    depth = 0
    for c in code[start + len("RegistrationHandle"):pos]:
        depth += (c == "(") - (c == ")")
    return depth > 0


def check_registrations(tree, out):
    for name, d in tree.packages:
        for f in tree.package_sources(name, d):
            code = strip_comments(tree.text(f))
            for m in CALL_RE.finditer(code):
                before = code[code.rfind("\n", 0, m.start()) + 1:m.start()]
                if DECL_RE.search(before) and not re.search(r"(->|\.)\s*$", before):
                    continue
                if m.group(1) in ("AddNotifier", "RemoveNotifier") and not re.search(r"ervices\W*\s*(->|\.)\s*$", before):
                    # A notifier one object adds for its own life (to a module, an editor, a
                    # project) is the object's, not a package registration; the host's
                    # services objects are what packages register with.
                    continue
                if re.match(r"(Remove|Unregister|UnRegister)", m.group(1)) and inside_handle(code, m.start()):
                    continue  # the undoing a kx::RegistrationHandle holds, made where the registration is
                out.append((rel(tree.root, f), line_of(code, m.start()), "registration",
                            f"{m.group(1)} by hand in package {name}: register through {HANDLE_FORMS[m.group(1)]} and keep the handle"))
            for m in re.finditer(r"\bvoid\s+(?:\w+::)?finalization\s*\(\s*\)\s*\{", code):
                body = body_at(code, m.end() - 1)
                for u in UNDO_RE.finditer(body):
                    pos = m.end() + u.start()
                    if CALL_RE.match(code, pos):
                        continue  # reported above
                    out.append((rel(tree.root, f), line_of(code, pos), "registration",
                                f"finalization() undoes by hand ({u.group(1)}): hold the registration in a handle and reset it"))


def check_logging(tree, out):
    for name, d in tree.packages:
        want = re.compile(r'\bQ_LOGGING_CATEGORY\s*\(\s*\w+\s*,\s*"kx\.' + re.escape(name) + r'"')
        if not any(want.search(tree.text(f)) for f in tree.package_sources(name, d)):
            out.append((rel(tree.root, os.path.join(d, "CMakeLists.txt")), 1, "logging",
                        f'package {name} has no logging category: declare Q_LOGGING_CATEGORY(..., "kx.{name}")'))


def check_catches(tree, out):
    for f in tree.files:
        if not f.endswith(CXX):
            continue
        text = tree.text(f)
        if "catch" not in text:
            continue
        code = strip_comments(text)
        for m in CATCH_RE.finditer(code):
            body = body_at(code, m.end() - 1)
            if not body.strip():
                why = "an empty catch (...)"
            elif not CATCH_OK_RE.search(body):
                why = "a catch (...) that neither logs, rethrows nor converts to an error result"
            else:
                continue
            out.append((rel(tree.root, f), line_of(code, m.start()), "catch",
                        f"{why}: log under the package's category (qCWarning) or convert to the caller's error result"))


def check_skips(tree, out):
    doc = read(os.path.join(tree.root, "docs", "testing.md"))
    listed = set(re.findall(r"`([\w.+-]+\.(?:cpp|h))`", doc))
    for f in tree.files:
        if not f.endswith(CXX) or os.path.normpath(f) == SELF:
            continue
        code = strip_comments(tree.text(f))
        m = re.search(r"\bGTEST_SKIP\b", code)
        if m and "define GTEST_SKIP" not in code and os.path.basename(f) not in listed:
            out.append((rel(tree.root, f), line_of(code, m.start()), "skips",
                        f"{os.path.basename(f)} can skip but docs/testing.md does not list it with its reason"))


def kx_package_calls(code):
    """(name, arguments, offset) of each kx_package() call in a CMakeLists.txt
    whose comments are blanked: the arguments up to the call's own closing
    parenthesis (quoted text and nested parentheses skipped)."""
    for m in re.finditer(r"\bkx_package\s*\(", code):
        depth, i, quoted = 1, m.end(), False
        while i < len(code) and depth:
            c = code[i]
            if c == '"' and code[i - 1] != "\\":
                quoted = not quoted
            elif not quoted:
                depth += (c == "(") - (c == ")")
            i += 1
        args = re.sub(r'"(?:\\.|[^"\\])*"', '""', code[m.end():i - 1])
        name = re.match(r"\s*(\w+)", args)
        if name:
            yield name.group(1), args[name.end():], m.start()


def package_requires(args):
    """The packages a kx_package() call's REQUIRES names (up to the next keyword)."""
    m = re.search(r"\bREQUIRES\b((?:\s+(?![A-Z_]+\b)[\w$.{}-]+)*)", args)
    return set(m.group(1).split()) if m else set()


def check_package_folders(tree, out):
    requires = {}
    declared = {}  # name -> (CMakeLists.txt, line of its kx_package call)
    for name, d in tree.packages:
        cml = os.path.join(d, "CMakeLists.txt")
        code = re.sub(r"#[^\n]*", "", read(cml))
        calls = list(kx_package_calls(code))
        requires[name] = package_requires(calls[0][1]) if calls else set()
        declared[name] = (cml, line_of(code, calls[0][2]) if calls else 1)
        for other, _, at in calls[1:]:
            out.append((rel(tree.root, cml), line_of(code, at), "package-folder",
                        f"{rel(tree.root, d)}/ declares {other} beside {name}: one package per folder, "
                        f"give {other} a folder of its own named {other}"))

    def closure(name, seen=None):
        seen = set() if seen is None else seen
        for r in requires.get(name, ()):
            if r not in seen:
                seen.add(r)
                closure(r, seen)
        return seen

    for name, d in tree.packages:
        cml, line = declared[name]
        folder = rel(tree.root, d).replace(os.sep, "/")
        needed = closure(name)
        if os.path.basename(d) != name:
            # Where it belongs: its family folder, out of any package folder it does not require.
            family = os.path.dirname(d)
            while True:
                outer = [od for other, od in tree.packages
                         if other != name and other not in needed and (family + os.sep).startswith(od + os.sep)]
                if not outer:
                    break
                family = os.path.dirname(min(outer, key=len))
            place = rel(tree.root, os.path.join(family, name)).replace(os.sep, "/")
            out.append((rel(tree.root, cml), line, "package-folder",
                        f"package {name} lives in {folder}/: name its folder after it ({place}/)"))
        for other, od in tree.packages:
            if other != name and (d + os.sep).startswith(od + os.sep) and other not in needed:
                outer = rel(tree.root, od).replace(os.sep, "/")
                out.append((rel(tree.root, cml), line, "package-folder",
                            f"package {name} sits inside the folder of {other} ({outer}/), "
                            f"which it does not require: move it out, beside {other}"))


@functools.lru_cache(maxsize=None)
def digest(word):
    return hashlib.sha256(word.lower().encode()).hexdigest()[:16]


def text_of(path):
    """The file's text, or None for a binary file (a NUL in its first 8 KiB)."""
    try:
        with open(path, "rb") as fh:
            data = fh.read()
    except OSError:
        return None
    if b"\0" in data[:8192]:
        return None
    return data.decode("utf-8", errors="replace")


def check_names(tree, out, kinds, words, skip=()):
    # A suffix with its dot, after anything but another dot ("..." is no suffix).
    kind_re = re.compile(r"(?<!\.)\.([A-Za-z][A-Za-z0-9]{1,9})\b")
    # In code, a suffix as a string of its own ("kind", as compared with a file's suffix).
    bare_re = re.compile(r"([\"'])([A-Za-z][A-Za-z0-9]{1,9})\1")
    word_re = re.compile(r"[A-Za-z][A-Za-z+]{3,}")
    code_kinds = CXX + (".py", ".cmake", ".js")
    for f in tree.files:
        if os.path.normpath(f) == SELF or os.path.normpath(os.path.abspath(f)) in skip:
            continue
        base = os.path.basename(f)
        if not f.lower().endswith(TEXT_KINDS) and base != "CMakeLists.txt":
            ext = os.path.splitext(f)[1][1:]
            if ext and digest(ext) in kinds:
                out.append((rel(tree.root, f), 1, "names",
                            f"a file of the kind '.{ext}', another product's: use this system's own (.oproj, .cvproj, .ofm, ...)"))
        text = text_of(f)
        if text is None:
            continue
        is_code = f.lower().endswith(code_kinds) or base == "CMakeLists.txt"
        for no, line in enumerate(text.splitlines(), 1):
            found = [m.group(1) for m in kind_re.finditer(line)]
            if is_code:
                found += [m.group(2) for m in bare_re.finditer(line)]
            for kind in found:
                if digest(kind) in kinds:
                    out.append((rel(tree.root, f), no, "names",
                                f"the file kind '.{kind}' is another product's: use this system's own (.oproj, .cvproj, .ofm, ...)"))
            code = re.sub(r"\{\$mode\s+\w+\}|-M\w+", "", line)  # the Pascal compiler's own mode switch
            for m in word_re.finditer(code):
                if digest(m.group(0)) in words:
                    out.append((rel(tree.root, f), no, "names",
                                f"'{m.group(0)}' names another product: use a neutral word"))


def baseline_key(rule, f, what):
    """The line a violation has in the baseline: no line number, and another
    product's name (in a names violation) as its hash, so that the baseline
    does not bring the name into the tree."""
    if rule == "names":
        what = re.sub(r"'\.?([A-Za-z][\w+]*)'", lambda m: "'#" + digest(m.group(1)) + "'", what)
    return f"{rule} {f.replace(os.sep, '/')} {what}"


def read_baseline(path):
    """The baseline's entries: key -> the line numbers of the file that list it."""
    entries = {}
    for no, line in enumerate(read(path).splitlines(), 1):
        line = line.strip()
        if line and not line.startswith("#"):
            entries.setdefault(line, []).append(no)
    return entries


RULES = ["public-header", "registration", "logging", "catch", "skips", "package-folder", "names"]


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--root", default=os.path.join(os.path.dirname(SELF), ".."))
    ap.add_argument("--rule", action="append", choices=RULES)
    ap.add_argument("--names-file", help="more names to refuse, one a line (for the self-test)")
    ap.add_argument("--summary", action="store_true")
    ap.add_argument("--baseline", metavar="FILE",
                    help="violations older than the rules, not failures while they occur")
    ap.add_argument("--write-baseline", metavar="FILE", help="write the violations found as a baseline")
    ap.add_argument("--expect", action="append", default=[], metavar="REGEX",
                    help="self-test: pass only when violations are found and each REGEX matches one of them")
    ap.add_argument("--forbid", action="append", default=[], metavar="REGEX",
                    help="self-test: fail when a violation matches REGEX")
    a = ap.parse_args()
    root = os.path.normpath(os.path.abspath(a.root))
    kinds, words = set(FOREIGN_FILE_KINDS), set(FOREIGN_WORDS)
    if a.names_file:
        for w in read(a.names_file).split():
            (kinds if w.startswith(".") else words).add(digest(w.lstrip(".")))
    tree = Tree(root)
    rules = a.rule or RULES
    out = []
    if "public-header" in rules:
        check_public_headers(tree, out)
    if "registration" in rules:
        check_registrations(tree, out)
    if "logging" in rules:
        check_logging(tree, out)
    if "catch" in rules:
        check_catches(tree, out)
    if "skips" in rules:
        check_skips(tree, out)
    if "package-folder" in rules:
        check_package_folders(tree, out)
    if "names" in rules:
        # The list of more names is the self-test's input, not a fixture.
        check_names(tree, out, kinds, words,
                    {os.path.normpath(os.path.abspath(a.names_file))} if a.names_file else set())
    out = sorted(set(out))
    if a.write_baseline:
        with open(a.write_baseline, "w", encoding="utf-8") as w:
            w.write("# The house-rules violations older than the rules (scripts/house-rules.py,\n"
                    "# docs/style.md): the to-do list.  Mend one and remove its line; add none.\n")
            for f, line, rule, what in sorted(out, key=lambda v: (v[2], v[0], v[1])):
                w.write(baseline_key(rule, f, what) + "\n")
    problems = []  # lines that fail the run
    known = 0
    if a.baseline:
        base = read_baseline(a.baseline)
        left = {k: list(v) for k, v in base.items()}
        bname = os.path.relpath(a.baseline, root) if a.baseline.startswith(root + os.sep) else a.baseline
        for f, line, rule, what in out:
            k = baseline_key(rule, f, what)
            if left.get(k):
                left[k].pop(0)
                known += 1
            else:
                problems.append(f"{f}:{line}: [{rule}] {what} (new: not in the baseline {bname})")
        for k, nos in sorted(left.items()):
            if k.split(" ", 1)[0] not in rules:
                continue
            for no in nos:
                problems.append(f"{bname}:{no}: [baseline] no longer occurs, remove the line "
                                f"(the baseline only shrinks): {k}")
    else:
        problems = [f"{f}:{line}: [{rule}] {what}" for f, line, rule, what in out]
    for x in problems:
        print(x)
    if a.summary:
        counts = Counter((r, f.split(os.sep)[0]) for f, _, r, _ in out)
        for (r, top), n in sorted(counts.items()):
            print(f"summary: {r} {top}/ {n}")
    if a.baseline:
        print(f"house rules: {len(out)} violation(s) in {len(tree.packages)} packages, {known} of them in the baseline; "
              f"{len(problems)} problem(s)")
    else:
        print(f"house rules: {len(out)} violation(s) in {len(tree.packages)} packages" if out else
              f"house rules: kept ({len(tree.packages)} packages)")
    if a.expect or a.forbid:
        missing = [r for r in a.expect if not any(re.search(r, x) for x in problems)]
        wrong = [x for r in a.forbid for x in problems if re.search(r, x)]
        for r in missing:
            print(f"self-test: no problem matches {r!r}")
        for x in wrong:
            print(f"self-test: unexpected problem {x}")
        ok = bool(problems) and not missing and not wrong
        print("self-test: passed" if ok else "self-test: FAILED")
        return 0 if ok else 1
    return 1 if problems else 0

if __name__ == "__main__":
    sys.exit(main())
