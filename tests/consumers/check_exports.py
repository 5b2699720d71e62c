#!/usr/bin/env python3
"""Reads the XML and comma-delimited exports that export_samples writes with real readers.

The XML file must be well-formed for a strict parser and give back every cell the list shows
(a character XML cannot carry as U+FFFD); the comma-delimited file must read as exactly one
record per row with the cells the list shows, as the ANSI code page turned them into bytes.

Usage: check_exports.py <wine-run> <export_samples.exe> <output folder>
"""
import csv
import io
import json
import os
import subprocess
import sys
import xml.etree.ElementTree as ElementTree


def xml_carries(char):
    code = ord(char)
    return (code in (0x9, 0xA, 0xD) or 0x20 <= code <= 0xD7FF or 0xE000 <= code <= 0xFFFD
            or 0x10000 <= code <= 0x10FFFF)


def as_xml_gives_back(text):
    return "".join(c if xml_carries(c) else "\ufffd" for c in text)


def check(folder, name):
    failures = []
    with open(os.path.join(folder, name + ".json"), encoding="ascii") as file:
        shown = json.load(file)
    rows = shown["rows"]
    if not rows or len(rows[0]) != 17:
        failures.append(f"{name}: expected rows of 17 cells, got {rows[:1]}")

    # XML: the byte-order mark says UTF-16; the parser must accept the whole file.
    try:
        root = ElementTree.parse(os.path.join(folder, name + ".xml")).getroot()
    except ElementTree.ParseError as error:
        return failures + [f"{name}.xml is not well-formed: {error}"]
    items = list(root)
    if len(items) != len(rows):
        failures.append(f"{name}.xml: {len(items)} items for {len(rows)} rows")
    for number, (item, cells) in enumerate(zip(items, rows)):
        got = [child.text or "" for child in item]
        expected = [as_xml_gives_back(cell) for cell in cells]
        if got != expected:
            failures.append(f"{name}.xml item {number}: {got!r} != {expected!r}")

    # CSV: code page bytes; the structure characters are ASCII in every ANSI code page, so the
    # bytes are read one to a character.
    with open(os.path.join(folder, name + ".csv"), "rb") as file:
        data = file.read().decode("latin-1")
    records = list(csv.reader(io.StringIO(data, newline="")))
    if len(records) != len(rows):
        failures.append(f"{name}.csv: {len(records)} records for {len(rows)} rows")
    for number, (record, cells) in enumerate(zip(records, shown["ansi"])):
        expected = [bytes.fromhex(cell).decode("latin-1") for cell in cells]
        if record != expected:
            failures.append(f"{name}.csv record {number}: {record!r} != {expected!r}")
    return failures


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    wine_run, program, folder = sys.argv[1:]
    os.makedirs(folder, exist_ok=True)
    for leftover in os.listdir(folder):
        os.remove(os.path.join(folder, leftover))
    # Wine sees the Unix root as drive Z:.
    windows_folder = "Z:" + os.path.abspath(folder).replace("/", "\\")
    subprocess.run([wine_run, program, windows_folder], check=True, timeout=100)
    failures = check(folder, "networks") + check(folder, "texts")
    for failure in failures:
        print(failure, file=sys.stderr)
    print("checked the XML and CSV exports of two lists:", "FAILED" if failures else "ok")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
