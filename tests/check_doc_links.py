#!/usr/bin/env python3
"""Fails on a relative link or picture in README.md or docs/*.md whose file
or #anchor is not there.

    tests/check_doc_links.py SOURCE_DIR

Anchors are the ones GitHub makes from headings (lower case, punctuation
dropped, spaces turned into hyphens, -1, -2 ... for repeated headings) and
any <a id="..."> or <a name="...">. Links in code are not links.
"""
import re
import sys
import unicodedata
from pathlib import Path
from urllib.parse import unquote

FENCE = re.compile(r"^\s*(```|~~~)")
INLINE_CODE = re.compile(r"(`+).*?\1")
# [text](target "title") and ![alt](target); the text may hold one level of [].
INLINE_LINK = re.compile(r"!?\[(?:[^\[\]]|\[[^\[\]]*\])*\]\(\s*<?([^)\s>]+)>?(?:\s+\"[^\"]*\")?\s*\)")
REFERENCE = re.compile(r"^\s{0,3}\[[^\]]+\]:\s*<?(\S+?)>?(?:\s.*)?$")
HTML_TARGET = re.compile(r"<(?:a|img)\b[^>]*?\b(?:href|src)\s*=\s*\"([^\"]+)\"", re.IGNORECASE)
HTML_ANCHOR = re.compile(r"<a\b[^>]*?\b(?:id|name)\s*=\s*\"([^\"]+)\"", re.IGNORECASE)
HEADING = re.compile(r"^\s{0,3}(#{1,6})\s+(.*?)\s*#*\s*$")


def prose_lines(text):
    """The lines outside fenced code: number, the line, and the line with its
    inline code blanked out."""
    in_fence = None
    for number, line in enumerate(text.splitlines(), 1):
        fence = FENCE.match(line)
        if fence:
            if in_fence is None:
                in_fence = fence.group(1)
            elif fence.group(1) == in_fence:
                in_fence = None
            continue
        if in_fence is None:
            yield number, line, INLINE_CODE.sub(lambda m: " " * len(m.group(0)), line)


def slug(heading):
    """GitHub's anchor for a heading's text."""
    text = re.sub(r"!?\[([^\]]*)\]\([^)]*\)", r"\1", heading)  # a link's text only
    text = text.replace("`", "").strip().lower()
    kept = "".join(c for c in text
                   if c in "-_ " or unicodedata.category(c)[0] in "LNM")
    return kept.replace(" ", "-")


def anchors(path, cache={}):
    if path not in cache:
        found = set()
        seen = {}
        for _, line, prose in prose_lines(path.read_text(encoding="utf-8")):
            found.update(HTML_ANCHOR.findall(prose))
            heading = HEADING.match(line)
            if heading:
                base = slug(heading.group(2))
                count = seen.get(base, 0)
                seen[base] = count + 1
                found.add(base if count == 0 else f"{base}-{count}")
        cache[path] = found
    return cache[path]


def targets(line):
    yield from INLINE_LINK.findall(line)
    yield from HTML_TARGET.findall(line)
    reference = REFERENCE.match(line)
    if reference:
        yield reference.group(1)


def main():
    source = Path(sys.argv[1]).resolve()
    pages = [source / "README.md"] + sorted((source / "docs").glob("*.md"))
    problems = []
    checked = 0
    for page in pages:
        for number, _, prose in prose_lines(page.read_text(encoding="utf-8")):
            for target in targets(prose):
                if re.match(r"^[a-z][a-z0-9+.-]*:", target, re.IGNORECASE):
                    continue  # http:, https:, mailto: ...
                checked += 1
                where = f"{page.relative_to(source)}:{number}: {target}"
                file_part, _, anchor = target.partition("#")
                linked = (page.parent / unquote(file_part)).resolve() if file_part else page
                if not linked.exists():
                    problems.append(f"{where}: no such file")
                elif anchor and linked.suffix == ".md" and unquote(anchor) not in anchors(linked):
                    problems.append(f"{where}: no heading or anchor #{anchor} in {linked.relative_to(source)}")
    for problem in problems:
        print(problem, file=sys.stderr)
    print(f"{checked} relative links in {len(pages)} pages, {len(problems)} leading nowhere")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
