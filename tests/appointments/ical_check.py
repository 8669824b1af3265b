#!/usr/bin/env python3
"""Reads an iCalendar file with the icalendar package and prints what a calendar would import, one JSON
object: the calendar's properties and every event's UID, summary, description, start and end in UTC."""
import json
import sys

import icalendar


def main(path):
    with open(path, 'rb') as f:
        calendar = icalendar.Calendar.from_ical(f.read())
    if calendar.errors:
        print(json.dumps({'errors': [str(e) for e in calendar.errors]}))
        return 1
    events = []
    for component in calendar.walk():
        if component.errors:
            print(json.dumps({'errors': [str(e) for e in component.errors]}))
            return 1
        if component.name != 'VEVENT':
            continue
        events.append({
            'uid': str(component.get('uid')),
            'summary': str(component.get('summary')),
            'description': str(component.get('description', '')),
            'start': component.decoded('dtstart').strftime('%Y-%m-%dT%H:%M:%S%z'),
            'end': component.decoded('dtend').strftime('%Y-%m-%dT%H:%M:%S%z'),
            'stamp': component.decoded('dtstamp').strftime('%Y-%m-%dT%H:%M:%S%z'),
        })
    print(json.dumps({'version': str(calendar.get('version')), 'prodid': str(calendar.get('prodid')),
                      'events': events}, ensure_ascii=False))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1]))
