#!/usr/bin/python3
"""Counts a style sheet as the style-sheet parser reads it, with tinycss2:
rule sets at the top level and directly inside @media, their declarations
(custom properties, "--name", are later syntax and not counted) and the
top-level @media rules.  Rules inside other at-rules (@supports,
@keyframes, ...) are not counted: CSS 2.1 ignores unknown at-rules whole.
Prints "rulesets declarations media"."""
import sys
import tinycss2


def declarations(rule):
    n = 0
    for d in tinycss2.parse_declaration_list(rule.content, skip_comments=True, skip_whitespace=True):
        if d.type == "declaration" and not d.name.startswith("--"):
            n += 1
    return n


def main():
    text = open(sys.argv[1], "rb").read().decode("utf-8", "replace")
    rules = tinycss2.parse_stylesheet(text, skip_comments=True, skip_whitespace=True)
    counts = [0, 0, 0]
    for r in rules:
        if r.type == "qualified-rule":
            counts[0] += 1
            counts[1] += declarations(r)
        elif r.type == "at-rule" and r.lower_at_keyword == "media":
            counts[2] += 1
            for inner in tinycss2.parse_rule_list(r.content or [], skip_comments=True, skip_whitespace=True):
                if inner.type == "qualified-rule":
                    counts[0] += 1
                    counts[1] += declarations(inner)
    print(*counts)


main()
