#!/usr/bin/python3
"""Writes web/src/engine/calendar/data/published-months.json, the first days of the
lunar months from 2051 to 2099 and the leap month of each lunar year in them as a
table-based converter of the published calendar gives them. The calendar engine
computes those years astronomically; its tests check it against this fixture.

Run once by hand (it is not part of the build or of any test):

    apt-get install -y python3-lunardate
    /usr/bin/python3 tools/lunar-fixture/generate.py

The converter (Debian's python3-lunardate) holds the years 1900 to 2099; the
fixture starts where the engine's earlier checks stop (2051).
"""

import datetime
import json
import os

from lunardate import LunarDate

FIRST = datetime.date(2051, 1, 1)
LAST = datetime.date(2099, 12, 31)


def main():
    starts = []
    leaps = {}
    years = set()
    day = FIRST
    while day <= LAST:
        lunar = LunarDate.fromSolarDate(day.year, day.month, day.day)
        years.add(lunar.year)
        if lunar.isLeapMonth:
            leaps[lunar.year] = lunar.month
        if lunar.day == 1:
            month = -lunar.month if lunar.isLeapMonth else lunar.month
            starts.append([lunar.year, month, day.isoformat()])
        day += datetime.timedelta(days=1)
    # Only lunar years that lie wholly inside the range have a known leap month.
    whole = sorted(y for y in years if y > FIRST.year - 1 and y < LAST.year)
    fixture = {
        'source': "Debian's python3-lunardate, written by tools/lunar-fixture/generate.py",
        'from': FIRST.isoformat(),
        'to': LAST.isoformat(),
        'leapMonths': {str(y): leaps.get(y, 0) for y in whole},
        'monthStarts': starts,
    }
    lines = ['{']
    for key in ('source', 'from', 'to'):
        lines.append(' %s: %s,' % (json.dumps(key), json.dumps(fixture[key])))
    lines.append(' "leapMonths": %s,' % json.dumps(fixture['leapMonths'], separators=(',', ':')))
    lines.append(' "monthStarts": [')
    lines.append(',\n'.join('  ' + json.dumps(s, separators=(',', ':')) for s in starts))
    lines.append(' ]')
    lines.append('}')
    text = '\n'.join(lines) + '\n'
    json.loads(text)
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                        '..', '..', 'web', 'src', 'engine', 'calendar', 'data', 'published-months.json')
    tmp = path + '.tmp'
    with open(tmp, 'w', encoding='utf-8') as f:
        f.write(text)
        f.flush()
        os.fsync(f.fileno())
    os.replace(tmp, path)
    print('wrote %d month starts and %d leap months' % (len(starts), len(fixture['leapMonths'])))


if __name__ == '__main__':
    main()
