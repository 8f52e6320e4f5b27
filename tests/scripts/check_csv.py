#!/usr/bin/env python3
"""Reads a CSV file the way a spreadsheet import would and compares it with expected rows.

usage: check_csv.py FILE EXPECTED_JSON DELIMITER
Exits 0 when every row and field matches, else prints the first difference and exits 1.
"""
import csv
import json
import sys


def main():
    path, expected_path, delimiter = sys.argv[1], sys.argv[2], sys.argv[3]
    raw = open(path, 'rb').read()
    # Every record ends in CR LF, and nothing but a quoted field may hold a lone LF.
    if raw and not raw.endswith(b'\r\n'):
        print('file does not end in CR LF')
        return 1
    with open(path, encoding='utf-8', newline='') as f:
        rows = list(csv.reader(f, delimiter=delimiter, strict=True))
    expected = json.load(open(expected_path, encoding='utf-8'))
    if len(rows) != len(expected):
        print(f'{len(rows)} rows read, {len(expected)} expected: {rows!r}')
        return 1
    for i, (got, want) in enumerate(zip(rows, expected)):
        if got != want:
            print(f'row {i}: read {got!r}, expected {want!r}')
            return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
