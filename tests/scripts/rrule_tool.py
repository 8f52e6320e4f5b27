#!/usr/bin/env python3
"""Occurrences of repeat rules as python3-dateutil's rrule expands them.

usage: rrule_tool.py CASES LIMIT
         each line of CASES: DTSTART (yyyymmddThhmmss, floating), a tab, the RRULE value, a
         tab and the skipped days (yyyymmdd, comma separated, may be empty). Prints one line
         per case: at most LIMIT occurrences, comma separated, in the DTSTART form.
"""
import datetime
import sys

from dateutil import rrule


def main(path, limit):
    for line in open(path, encoding='ascii').read().splitlines():
        start_text, rule_text, skipped_text = line.split('\t')
        start = datetime.datetime.strptime(start_text, '%Y%m%dT%H%M%S')
        rules = rrule.rruleset()
        rules.rrule(rrule.rrulestr(rule_text, dtstart=start))
        for day in filter(None, skipped_text.split(',')):
            d = datetime.datetime.strptime(day, '%Y%m%d')
            rules.exdate(d.replace(hour=start.hour, minute=start.minute, second=start.second))
        out = []
        for moment in rules:
            if len(out) >= limit or moment.year > 2200:
                break
            out.append(moment.strftime('%Y%m%dT%H%M%S'))
        print(','.join(out))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1], int(sys.argv[2])))
