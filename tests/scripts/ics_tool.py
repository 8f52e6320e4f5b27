#!/usr/bin/env python3
"""iCalendar files checked and made by the python3-icalendar parser.

usage: ics_tool.py check FILE EXPECTED_JSON
         each expected event: uid, summary, description, categories, start, end, trigger;
         start and end are the ISO text of the date or date-time as parsed; trigger is the
         alarm's offset in seconds or null.
       ics_tool.py make FILE
         writes a calendar with a long folded summary, escaped text, a UTC time, a zoned time,
         an all-day event, an alarm, a weekly event with a day left out and one moved, and
         a repeat on the last Friday of the month.
       ics_tool.py occurrences FILE LIMIT
         prints per VEVENT its summary, a tab and at most LIMIT occurrences (yyyymmddThhmmss,
         comma separated) as python3-dateutil expands its RRULE less its EXDATEs.
"""
import datetime
import json
import sys

import icalendar
from dateutil import rrule


def check(path, expected_path):
    raw = open(path, 'rb').read()
    for number, line in enumerate(raw.split(b'\r\n'), 1):
        if len(line) > 75:
            print(f'line {number} is {len(line)} octets long')
            return 1
    if b'\n' in raw.replace(b'\r\n', b''):
        print('a line ends in LF without CR')
        return 1
    cal = icalendar.Calendar.from_ical(raw.decode('utf-8'))
    if cal.get('VERSION') != '2.0' or not cal.get('PRODID'):
        print('VERSION or PRODID missing')
        return 1
    events = [c for c in cal.walk() if c.name == 'VEVENT']
    expected = json.load(open(expected_path, encoding='utf-8'))
    if len(events) != len(expected):
        print(f'{len(events)} events, {len(expected)} expected')
        return 1
    for i, (ev, want) in enumerate(zip(events, expected)):
        cats = []
        if ev.get('CATEGORIES') is not None:
            value = ev.get('CATEGORIES')
            for item in (value if isinstance(value, list) else [value]):
                cats.extend(str(c) for c in item.cats)
        alarms = [a for a in ev.walk() if a.name == 'VALARM']
        trigger = None
        if alarms:
            trigger = int(alarms[0].decoded('TRIGGER').total_seconds())
        got = {
            'uid': str(ev.get('UID')),
            'summary': str(ev.get('SUMMARY')),
            'description': str(ev.get('DESCRIPTION', '')),
            'categories': cats,
            'start': ev.decoded('DTSTART').isoformat(),
            'end': ev.decoded('DTEND').isoformat() if ev.get('DTEND') is not None else None,
            'trigger': trigger,
        }
        if ev.get('DTSTAMP') is None:
            print(f'event {i} has no DTSTAMP')
            return 1
        for key, value in want.items():
            if got[key] != value:
                print(f'event {i} {key}: parsed {got[key]!r}, expected {value!r}')
                return 1
    return 0


def make(path):
    cal = icalendar.Calendar()
    cal.add('prodid', '-//test//made by python3-icalendar//EN')
    cal.add('version', '2.0')

    def event(uid, summary, start, **more):
        ev = icalendar.Event()
        ev.add('uid', uid)
        ev.add('dtstamp', datetime.datetime(2026, 12, 1, 8, 0, 0, tzinfo=datetime.timezone.utc))
        ev.add('summary', summary)
        ev.add('dtstart', start)
        for key, value in more.items():
            if key == 'alarm':
                alarm = icalendar.Alarm()
                alarm.add('action', 'DISPLAY')
                alarm.add('description', 'x')
                alarm.add('trigger', value)
                ev.add_component(alarm)
            else:
                ev.add(key, value)
        cal.add_component(ev)

    long_text = 'Review, planning; and a very long summary that goes on: ' + 'ø' * 40 + ' \\ end'
    event('a1', long_text, datetime.datetime(2026, 12, 22, 9, 30, 0), alarm=datetime.timedelta(minutes=-30))
    event('a2', 'Call at noon UTC', datetime.datetime(2026, 12, 23, 12, 0, 0, tzinfo=datetime.timezone.utc))
    event('a3', 'Holiday', datetime.date(2026, 12, 24), dtend=datetime.date(2026, 12, 25))
    event('a4', 'Weekly meeting', datetime.datetime(2026, 12, 21, 10, 0, 0),
          rrule={'freq': 'weekly', 'byday': ['MO'], 'until': datetime.datetime(2027, 2, 1, 9, 0, 0, tzinfo=datetime.timezone.utc)},
          exdate=datetime.datetime(2027, 1, 4, 10, 0, 0))
    event('a4', 'Weekly meeting', datetime.datetime(2026, 12, 29, 11, 0, 0),
          **{'recurrence-id': datetime.datetime(2026, 12, 28, 10, 0, 0)})
    event('a6', 'Last Friday', datetime.datetime(2026, 12, 25, 16, 0, 0), rrule={'freq': 'monthly', 'byday': '-1FR'})
    event('a5', 'Two hours ahead', datetime.datetime(2026, 12, 28, 15, 0, 0),
          alarm=datetime.timedelta(hours=-2, minutes=-15))
    open(path, 'wb').write(cal.to_ical())
    return 0


def occurrences(path, limit):
    cal = icalendar.Calendar.from_ical(open(path, 'rb').read().decode('utf-8'))
    for ev in cal.walk('VEVENT'):
        start = ev.decoded('DTSTART')
        rules = rrule.rruleset()
        if ev.get('RRULE') is not None:
            rules.rrule(rrule.rrulestr(ev.get('RRULE').to_ical().decode(), dtstart=start))
        else:
            rules.rdate(start)
        exdates = ev.get('EXDATE')
        for group in (exdates if isinstance(exdates, list) else [exdates] if exdates is not None else []):
            for d in group.dts:
                rules.exdate(d.dt)
        out = []
        for moment in rules:
            if len(out) >= limit:
                break
            out.append(moment.strftime('%Y%m%dT%H%M%S'))
        print(str(ev.get('SUMMARY')) + '\t' + ','.join(out))
    return 0


if __name__ == '__main__':
    if sys.argv[1] == 'occurrences':
        sys.exit(occurrences(sys.argv[2], int(sys.argv[3])))
    if sys.argv[1] == 'check':
        sys.exit(check(sys.argv[2], sys.argv[3]))
    sys.exit(make(sys.argv[2]))
