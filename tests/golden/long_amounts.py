#!/usr/bin/env python3
"""Writes long_amounts.save: a whole save holding the largest amounts a save can and the longest texts.

The golden cases long_mining and long_center import it, so that every screen is checked with
numbers and texts at their longest. Run it again after the level, quest or string tables change
their sizes:
    python3 tests/golden/long_amounts.py > tests/golden/long_amounts.save
"""
import os
import sys

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'assets')
# The largest amount a record may hold (core/Amount.h): eighteen nines.
MOST = 999999999999999999
# The largest 32-bit count the history's formats take (ooparts, stars).
MOST_COUNT = 2147483647
PLANETS = 5
MINERALS = 18
LABS = 20
ACTIVE_QUESTS = 5
# Researched where a screen needs it (the weather, the refinery, the mineral purchase, and the two
# stacks at their top); open to buy everywhere else, so that the lab shows each price.
RESEARCHED = (0, 1, 9, 10, 13, 14)
STACKED = (13, 14)


def rows(table):
    with open(os.path.join(ASSETS, table + '_en.dat'), encoding='utf-8') as f:
        return int(f.readline())


def quests():
    titles = {}
    for suffix in ('.dat', '_en.dat'):
        with open(os.path.join(ASSETS, 'quest' + suffix), encoding='utf-8') as f:
            for i, line in enumerate(f):
                fields = line.rstrip('\n').split(';')
                if len(fields) > 2:
                    titles[i] = max(titles.get(i, 0), len(fields[2]))
    return titles


def record(levels):
    drill, engine, power = rows('lv_drill'), rows('lv_engine'), rows('lv_power')
    factory = [rows('lv_factory%d' % (p + 1)) for p in range(PLANETS)]
    cargo = [rows('lv_cargo%d' % (p + 1)) for p in range(PLANETS)]
    # The drill parts at their last rows; the last planet's factory and cargo at their first, so
    # that every row of its shops shows what it asks, the other planets' at their last.
    levels['drill'] = [drill - 1, engine - 1, power - 1]
    levels['factory'] = [n - 1 if p < PLANETS - 1 else 0 for p, n in enumerate(factory)]
    levels['cargo'] = [n - 1 if p < PLANETS - 1 else 0 for p, n in enumerate(cargo)]
    levels['tables'] = [drill, engine, power] + [n for pair in zip(factory, cargo) for n in pair]
    out = ['%d;%d' % (MOST, MOST), '%d;%d;%d' % tuple(levels['drill']), str(PLANETS - 1),
           ''.join('%d;' % lv for lv in levels['factory']), ''.join('%d;' % lv for lv in levels['cargo']),
           str(PLANETS)]
    out += [str(MOST)] * PLANETS
    out.append(str(MINERALS))
    for p in range(PLANETS):
        out.append(str(p))
        out += ['%d;0' % MOST] * MINERALS
    out.append('%d;' % LABS)
    for i in range(LABS):
        amp = {6: 2, 7: 2, 8: 2, 9: 1}.get(i, 0)
        out.append('%d;%d;0;%d;0.000000;0.000000;%d' % (i, 2 if i in RESEARCHED else 1, 80 if i in STACKED else 0, amp))
    titles = quests()
    # The quests of the longest titles on the board, all earlier ones claimed; the counting ones
    # at the largest progress.
    active = sorted(sorted(titles, key=lambda q: (-titles[q], -q))[:ACTIVE_QUESTS])
    out.append(str(max(active)))
    out.append(str(len(titles)))
    for q in sorted(titles):
        out.append('1;%d;' % MOST if q in active else ('3;0;' if q < max(active) else '0;0;'))
    return out


def owned(levels):
    lines = []
    in_use = levels['drill'] + [lv for pair in zip(levels['factory'], levels['cargo']) for lv in pair]
    for count, used in zip(levels['tables'], in_use):
        lines.append(''.join('%d;' % (2 if i == used else 0) for i in range(count)))
    return lines


SETTINGS = ['SOUND=1', 'BGM=1', 'VIB=1', 'PROG=1', 'INI=0', 'SKQUB=1', 'SKCOIN=1', 'SKPOP=1', 'T_MAP=0',
            'T_PLANET=0', 'T_DRILL=0', 'T_RES=0', 'T_SHAKE=0', 'T_HELP=0', 'T_END=0', 'CTIME=0']

# What the game writes into the history at its longest, in both languages (kind, amount).
WHEN = '12/31 23:59'
HISTORY = [
    ('Minerals sold for %d coins' % MOST, 1, MOST),
    ('광물 판매 %d코인' % MOST, 1, MOST),
    ('The storage on Crystallis is full', 0, 0),
    ('크리스탈리스의 창고가 가득 찼습니다', 0, 0),
    ("Hero's cube: %d ooparts" % MOST_COUNT, 20, MOST_COUNT),
    ('영웅의 상자: 오파츠 %d개' % MOST_COUNT, 20, MOST_COUNT),
    ('Treasure cube: %d coins' % MOST, 1, MOST),
    ('보물 상자: %d코인' % MOST, 1, MOST),
    ('Treasure cube: %d stars' % MOST_COUNT, 2, MOST_COUNT),
    ('Bought %d stars' % MOST_COUNT, 2, MOST_COUNT),
    ('별 %d개 구매' % MOST_COUNT, 2, MOST_COUNT),
    ('Treasure cube: %d ooparts' % MOST_COUNT, 19, MOST),
]


def main():
    levels = {}
    rec = record(levels)
    out = ['bedrockly save 1', 'record %d' % len(rec)] + rec
    hold = owned(levels)
    out += ['owned-levels %d' % len(hold)] + hold
    out += ['settings %d' % len(SETTINGS)] + SETTINGS
    with open(os.path.join(ASSETS, 'history.dat'), encoding='utf-8') as f:
        shipped = [line.rstrip('\n') for line in f if line.strip()]
    history = shipped + ['%s;%s;%d;%d' % (text, WHEN, kind, amount) for text, kind, amount in HISTORY]
    out += ['history %d' % len(history)] + history + ['end']
    sys.stdout.write('\n'.join(out) + '\n')


if __name__ == '__main__':
    main()
