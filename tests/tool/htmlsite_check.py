#!/usr/bin/env python3
"""kiv-tool export-html on a small library, the pages read back with an HTML parser.

Usage: htmlsite_check.py KIV_TOOL
Checks that every page is well-formed UTF-8 HTML, that every link of the site resolves to a
written file, that the automatic links are the ones the book view makes (also across books),
that file names are safe and stable, and that a protected book is refused.
"""

import json
import os
import re
import subprocess
import sys
import tempfile
import unittest
from html.parser import HTMLParser
from urllib.parse import urlparse

TOOL = None
VOID = {"br", "meta", "link", "img", "hr", "input"}


class PageParser(HTMLParser):
    """Collects links and checks that every element is closed in order."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.stack = []
        self.errors = []
        self.hrefs = []
        self.anchors = []  # (href, text)
        self._anchor = None
        self.text = []

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == "a":
            self.hrefs.append(attrs.get("href"))
            self._anchor = [attrs.get("href"), ""]
        if tag == "link":
            self.hrefs.append(attrs.get("href"))
        if tag not in VOID:
            self.stack.append((tag, self.getpos()))

    def handle_startendtag(self, tag, attrs):
        self.handle_starttag(tag, attrs)
        if tag not in VOID:
            self.stack.pop()

    def handle_endtag(self, tag):
        if tag in VOID:
            self.errors.append(f"end tag of void element {tag} at {self.getpos()}")
            return
        if not self.stack or self.stack[-1][0] != tag:
            self.errors.append(f"</{tag}> at {self.getpos()} closes {self.stack[-1] if self.stack else 'nothing'}")
            return
        self.stack.pop()
        if tag == "a" and self._anchor:
            self.anchors.append(tuple(self._anchor))
            self._anchor = None

    def handle_data(self, data):
        self.text.append(data)
        if self._anchor is not None:
            self._anchor[1] += data

    def close(self):
        super().close()
        for tag, pos in self.stack:
            self.errors.append(f"<{tag}> at {pos} is never closed")


def run(*args, check=True):
    proc = subprocess.run([TOOL, *args], capture_output=True)
    if check and proc.returncode != 0:
        raise AssertionError(f"kiv-tool {' '.join(args)} failed: {proc.stderr.decode(errors='replace')}")
    return proc


def make_book(folder, file_name, book):
    path = os.path.join(folder, file_name)
    proc = subprocess.run([TOOL, "create", path], input=json.dumps(book).encode(), capture_output=True)
    if proc.returncode != 0:
        raise AssertionError(proc.stderr.decode())
    return path


def entry(title, text="", parent=None, deleted=False):
    e = {"title": title, "text": text, "parent": parent}
    if deleted:
        e["deleted"] = True
    return e


def build_library(folder):
    make_book(folder, "Medizin.kiv", {
        "name": "Medizin",
        "category": "Wissen",
        "entries": [
            entry("Herz", "Das Herz pumpt Blut. Siehe Lunge und Rose, nicht Botanik-Rose.\r\n"
                          "<B>fett</B> <I>kursiv</I> <SMALL>klein</SMALL>\r\n"
                          "<CENTER>Mitte</CENTER>\r\n<DIV ALIGN=RIGHT>rechts</DIV>\r\n"
                          "<LI>Punkt eins</LI>\r\n<H1>Abschnitt</H1>Mehr unter http://example.org/a?b=1&c=2 "
                          "oder an mailto:info@example.org schreiben.\r\nUmlaute: äöü ß € \"Zitat\" 3 < 4 & 5 > 2"),
            entry("Lunge", "Die Lunge atmet, das Herz schlägt. <B>Ungeschlossen"),
            entry("Alt", "gelöscht", deleted=True),
            entry("Niere", "Keine Verweise auf Alt."),
            entry("Größe/Maß: 1*2?", "Sonderzeichen im Titel, auch die Niere."),
        ],
    })
    make_book(folder, "Botanik.kiv", {
        "name": "Botanik",
        "structured": True,
        "entries": [
            entry("Pflanzen", "Alles über Pflanzen."),
            entry("Rose", "Die Rose ist eine Pflanze; sie hat kein Herz.", parent=0),
            entry("Tulpe", "Die Tulpe neben der Rose.", parent=0),
            entry("Dorn", "Ein Dorn der Rose.", parent=1),
        ],
    })
    make_book(folder, "Geheim.kiv", {
        "name": "Geheim",
        "mayExport": False,
        "entries": [entry("Geheimnis", "Das Herz ist geheim.")],
    })


def site_files(root):
    out = {}
    for dirpath, _, files in os.walk(root):
        for name in files:
            path = os.path.join(dirpath, name)
            with open(path, "rb") as f:
                out[os.path.relpath(path, root)] = f.read()
    return out


def parse(data):
    parser = PageParser()
    parser.feed(data.decode("utf-8"))  # raises on anything that is not UTF-8
    parser.close()
    return parser


class HtmlSiteTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.lib = os.path.join(cls.tmp.name, "lib")
        os.mkdir(cls.lib)
        build_library(cls.lib)
        cls.out = os.path.join(cls.tmp.name, "site")
        cls.proc = run("export-html", cls.lib, cls.out)
        cls.files = site_files(cls.out)
        cls.pages = {name: parse(data) for name, data in cls.files.items() if name.endswith(".html")}

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def page(self, book_folder, title_prefix):
        for name, parser in self.pages.items():
            if name.startswith(book_folder + os.sep) and "<h1>" in self.files[name].decode():
                if re.search(r"<h1>" + re.escape(title_prefix), self.files[name].decode()):
                    if not name.endswith("index.html"):
                        return name, parser
        self.fail(f"no page for {title_prefix} in {book_folder}")

    def test_every_page_is_well_formed_utf8(self):
        self.assertGreater(len(self.pages), 8)
        for name, parser in self.pages.items():
            with self.subTest(page=name):
                self.assertEqual(parser.errors, [])
                self.assertTrue(self.files[name].startswith(b"<!DOCTYPE html>"))

    def test_every_link_resolves_to_a_written_file(self):
        for name, parser in self.pages.items():
            for href in parser.hrefs:
                with self.subTest(page=name, href=href):
                    self.assertIsNotNone(href)
                    if urlparse(href).scheme in ("http", "https", "mailto"):
                        continue
                    target = os.path.normpath(os.path.join(os.path.dirname(name), href))
                    self.assertIn(target, self.files)

    def test_every_entry_page_is_reachable_from_the_start_page(self):
        seen, todo = set(), ["index.html"]
        while todo:
            name = todo.pop()
            if name in seen or name not in self.pages:
                continue
            seen.add(name)
            for href in self.pages[name].hrefs:
                if urlparse(href).scheme:
                    continue
                todo.append(os.path.normpath(os.path.join(os.path.dirname(name), href)))
        self.assertEqual(seen, set(self.pages))

    def test_file_names_are_safe(self):
        for name in self.files:
            for part in name.split(os.sep):
                with self.subTest(name=name):
                    self.assertRegex(part, r"^[a-z0-9][a-z0-9.-]*$")
                    self.assertLessEqual(len(part), 60)

    def test_automatic_links_follow_the_book_view(self):
        name, herz = self.page("medizin", "Herz")
        anchors = dict((text, href) for href, text in herz.anchors)
        self.assertIn("Lunge", anchors)
        self.assertTrue(anchors["Lunge"].startswith("1-lunge"), anchors["Lunge"])
        self.assertEqual(anchors["Rose"][:10], "../botanik")
        self.assertEqual(anchors["http://example.org/a?b=1&c=2"], "http://example.org/a?b=1&c=2")
        self.assertEqual(anchors["mailto:info@example.org"], "mailto:info@example.org")
        self.assertEqual([t for _, t in herz.anchors].count("Rose"), 1)  # "Botanik-Rose" is no whole word
        self.assertNotIn("Herz", anchors)  # never to itself
        _, niere = self.page("medizin", "Niere")
        self.assertNotIn("Alt", dict((t, h) for h, t in niere.anchors))  # a deleted entry has no term
        _, geheim_link = self.page("botanik", "Rose")
        self.assertIn("Herz", dict((t, h) for h, t in geheim_link.anchors))

    def test_formatting_and_characters(self):
        name, _ = self.page("medizin", "Herz")
        html = self.files[name].decode("utf-8")
        for piece in ["<b>fett</b>", "<i>kursiv</i>", "<small>klein</small>", '<div class="center">',
                      '<div class="right">', '<div class="bullet">', '<div class="heading">',
                      "äöü ß €", "&quot;Zitat&quot; 3 &lt; 4 &amp; 5 &gt; 2"]:
            with self.subTest(piece=piece):
                self.assertIn(piece, html)
        name, _ = self.page("medizin", "Größe/Maß")
        self.assertIn("Größe/Maß: 1*2?", self.files[name].decode("utf-8"))

    def test_index_pages(self):
        start = self.files["index.html"].decode()
        self.assertIn("medizin/index.html", start)
        self.assertIn("botanik/index.html", start)
        self.assertNotIn("Geheim", start)
        self.assertFalse(any(n.startswith("geheim") for n in self.files))
        self.assertIn(b"may not be exported", self.proc.stderr)
        tree = self.files[os.path.join("botanik", "index.html")].decode()
        # Dorn below Rose below Pflanzen.
        self.assertRegex(tree, r"(?s)Pflanzen</a>\s*<ul[^>]*>\s*<li><a[^>]*>Rose</a>\s*<ul[^>]*>\s*<li><a[^>]*>Dorn")
        medizin = self.files[os.path.join("medizin", "index.html")].decode()
        self.assertNotIn(">Alt<", medizin)

    def test_a_second_run_writes_the_same_files(self):
        again = os.path.join(self.tmp.name, "again")
        run("export-html", self.lib, again)
        self.assertEqual(site_files(again), self.files)

    def test_one_book(self):
        out = os.path.join(self.tmp.name, "one")
        run("export-html", self.lib, out, "--book", os.path.join(self.lib, "Medizin.kiv"))
        files = site_files(out)
        self.assertFalse(any(n.startswith("botanik") for n in files))
        for name, data in files.items():
            if name.endswith(".html"):
                for href in parse(data).hrefs:
                    if not urlparse(href).scheme:
                        self.assertIn(os.path.normpath(os.path.join(os.path.dirname(name), href)), files)

    def test_a_protected_book_is_refused(self):
        out = os.path.join(self.tmp.name, "refused")
        proc = run("export-html", self.lib, out, "--book", os.path.join(self.lib, "Geheim.kiv"), check=False)
        self.assertEqual(proc.returncode, 2)
        self.assertIn('Das Buch "Geheim" darf nicht exportiert werden.', proc.stderr.decode("utf-8"))
        self.assertFalse(os.path.exists(os.path.join(out, "geheim")))


if __name__ == "__main__":
    TOOL = sys.argv.pop(1)
    unittest.main()
