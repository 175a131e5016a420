#!/usr/bin/env python3
"""Writes every shipped content table and starting save of the game.

    generate.py --out DIR           write all files into DIR
    generate.py --check --out DIR   regenerate into a scratch folder and compare
                                    byte for byte with DIR (exit 1 on a difference)

The numbers come from the formulas in balance.py, the words from
texts_ko.txt and texts_en.txt. Rebalancing is one edit there and one run here.

Balance, for a player who keeps the mining screen open, sells about once a
minute and buys as soon as something is affordable:

- Start: 50 coins and 30 stars. The first factory steps once per 1.5 s and
  brings up 1 unit, 40 units a minute; Ferra's surface ore (half coal, a
  third copper, a sixth iron) is worth 1.7 coins a unit, about 70 coins a
  minute. The first cargo level costs 40 coins and 3 iron, the first factory
  level 50 coins and 3 iron, so the first upgrade comes as soon as three iron
  are up, well inside two minutes. Early quests pay for the next steps and
  open the first worker research (1,500 coins), which doubles every step.
- Depth is the other half of the income. A drill step takes hardness x
  (head + engine + power) x depth / 1000 seconds, so depth grows as the
  square root of time (Ferra with the starting parts: 2.2 km after ten
  minutes), and each part level takes 23-32 % off that part's share of the
  step, its last rows 15 % more, so that by the late game every planet but
  the last drills fast again: the random events are keyed to depth, and
  their quests come then. Each mineral is worth 1.65 times the one before it
  and the ore moves about one tier deeper every few kilometres; the three
  open planets share a poor surface but the later ones get richer faster
  with depth, and the two gated planets are rich from the surface down.
- Glacia and Pyros (planets 1 and 2) are open at once; their first levels
  (1,500 and 8,000 coins) come within reach after about 15 and 45 minutes.
  Crystallis (planet 3) opens at drill head No.5: heads cost 1,400 coins x
  1.92 a level (No.5: 19,000 coins and 7 gold; 38,200 for the first five).
  Nyx (planet 4) opens at engine No.10: 2,000 coins x 2.26 a level (No.10:
  3.1 million and 308 diamond, which Crystallis brings up; 5.6 million for
  the first ten), with a research gate from No.6. The parts' last rows ask
  for Nyx's iridium.
- Each planet's factory starts about as fast as the one before it is in
  mid-game and ends faster (Ferra 1.5 s to 0.2 s a step over 20 levels, Nyx
  0.25 s to 0.05 s over 40), its prices growing 1.45 to 1.3 times a level
  from 50 coins (Ferra) to 600,000 (Nyx), and past row 14 (row 11 for the
  parts) 4 % (8 %) more a level. Levels also ask for minerals: the planet's
  signature mineral (never below 8 % of that planet's ore) and, later, the
  ore common at the depth reached by then, sized to take about a fifth of
  the time the coins take, and never more than 30 % of the storage at hand,
  so cargo has to keep up with the factory; a mineral a row asks for again
  is never asked in a smaller amount than the row before.
- Workers (1 + the best worker kind a step, up to 6), the refinery (sales x2
  to x5), the treasure cubes and the boosters multiply all of this.
- A sale empties the storage of all but locked minerals, so no requirement
  asks for more than a third of what one fill of the storage at hand brings
  of that mineral at the least favourable depth from half the expected
  depth down (FILL_SHARE in balance.py).
- The quest chain (80 quests) leads the lines rather than following them,
  so no level quest asks for a row already passed; its last quests take Nyx
  down in steps to 106 km, with the last rows of the tables between them.
- The balance bot (`bedrockly --bot`, tools/content/pacing.py), which plays
  by touches and reads only what the screens show, measured on these tables
  on seeds 61 to 120 (tuned on 1 to 60): with attention 2 s, the first
  upgrade 17-26 s after landing on Ferra, Crystallis open after 1:03-2:02, Nyx
  after 4:36-7:01, the ending after 15:10-17:49, at most 1:37 between two
  quest claims; with attention 60 s the ending within 1.15 times that, with
  300 s within 1.40 times.
"""

import argparse
import filecmp
import os
import re
import shutil
import sys
import tempfile

# no bytecode cache next to the sources: the check runs from the source tree
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import balance as B  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
LANGUAGES = ('ko', 'en')
SUFFIX = {'ko': '.dat', 'en': '_en.dat'}

# The star shop's packs are fixed by the game; its texts name them.
STAR_PACKS = [1000, 3000, 6000, 12000, 25000]

START_STARS = 30
START_COINS = 50

# A new player's history starts with a welcome in the content language (history.dat
# in Korean, history_en.dat in English, as the tables are named).
WELCOME = {'ko': '환영합니다', 'en': 'Welcome'}
WELCOME_TIME = '--/-- --:--'

# Every string number a screen asks for.
STRING_NUMBERS = (list(range(10, 15)) + list(range(100, 107)) + [110] + list(range(150, 157))
                  + [160, 161, 170] + list(range(200, 206)) + list(range(300, 317))
                  + list(range(318, 327)) + list(range(401, 412)) + list(range(500, 516))
                  + list(range(600, 606)) + list(range(701, 708)) + list(range(800, 836))
                  + list(range(840, 847)))

# The conversions each caller passes, in order; every other text is shown as
# it stands and must hold no "%".
FORMATS = {
    200: ['%s', '%d'], 201: ['%lld'], 202: ['%d'], 300: ['%lld'],
    308: ['%d'], 309: ['%lld'], 310: ['%d'], 311: ['%d'], 312: ['%lld'], 313: ['%d'],
    318: ['%s'], 605: ['%d'], 830: ['%s'], 833: ['%d'],
}
# Only these screens turn "|n" into a line break; the message pop-ups do not.
MULTILINE = (set(range(401, 405)) | set(range(501, 511)) | set(range(701, 708))
             | set(range(801, 824, 2)))

CONVERSION = re.compile(r'%(?:%|[-+ #0]*\d*(?:\.\d+)?(?:hh|h|ll|l|z|j|t|L)?[diouxXeEfgGcspn])')


class ContentError(Exception):
    pass


# --- texts ------------------------------------------------------------------

def load_texts(lang):
    texts = {}
    path = os.path.join(HERE, 'texts_%s.txt' % lang)
    with open(path, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip('\n')
            if not line.strip() or line.lstrip().startswith('#'):
                continue
            if ' = ' not in line:
                raise ContentError('%s:%d: expected "key = text"' % (path, number))
            key, text = line.split(' = ', 1)
            if key in texts:
                raise ContentError('%s:%d: %s given twice' % (path, number, key))
            texts[key.strip()] = text
    return texts


def grouped(n):
    return '{:,}'.format(n)


class Words:
    """One language's texts with the cross references filled in."""

    def __init__(self, lang):
        self.lang = lang
        self.raw = load_texts(lang)

    def get(self, key):
        if key not in self.raw:
            raise ContentError('texts_%s.txt has no %s' % (self.lang, key))
        return self.expand(self.raw[key])

    def expand(self, text):
        gates = dict(zip(('engine', 'drill', 'factory', 'cargo'), B.LAB_GATES))

        def one(m):
            kind, arg = m.group(1), m.group(2)
            if kind == 'lab':
                return self.get('lab.%s.name' % arg)
            if kind == 'str':
                return self.get('str.%s' % arg)
            if kind == 'gate':
                return str(gates[arg])
            if kind == 'stars':
                return grouped(STAR_PACKS[int(arg)])
            raise ContentError('unknown placeholder {%s:%s}' % (kind, arg))
        return re.sub(r'\{(lab|str|gate|stars):(\w+)\}', one, text)

    def string(self, n):
        return self.get('str.%d' % n)

    def resource(self, r):
        return self.get('res.%d' % r)

    def level_name(self, table, n, count):
        tiers = self.get('tier.%s' % table).split('|')
        tier = tiers[min(len(tiers) - 1, n * len(tiers) // count)]
        return self.get('lv.%s' % table).replace('{n}', str(n)).replace('{tier}', tier)

    def quest_title(self, kind, what, target):
        km = target / 1000.0
        fields = {
            'target': grouped(target) if kind in (B.COIN, B.MINERAL) else str(target),
            'planet': self.string(10 + what) if kind in (B.FACTORY, B.CARGO, B.DEPTH) else '',
            'res': self.resource(what) if kind == B.MINERAL else '',
            'km': ('%gkm' % km),
        }
        text = self.get('quest.%d' % kind)
        for k, v in fields.items():
            text = text.replace('{%s}' % k, v)
        return text


def check_text(where, text, conversions=(), multiline=False):
    if not text:
        raise ContentError('%s is empty' % where)
    for bad in (';', '\n', '\r', '{', '}'):
        if bad in text:
            raise ContentError('%s holds %r: %s' % (where, bad, text))
    found = CONVERSION.findall(text)
    if found != list(conversions) or text.count('%') != len(found):
        raise ContentError('%s takes %s, the caller passes %s: %s'
                           % (where, found, list(conversions), text))
    if '|n' in text and not multiline:
        raise ContentError('%s is shown on one line but holds "|n": %s' % (where, text))


# --- tables -------------------------------------------------------------------

def lines(rows):
    """Table text: every line ends with "\\n", the last one included, so no
    reader ever sees a stray "\\r" or an empty last record."""
    return ''.join('%s\n' % r for r in rows)


def num(v):
    return '%.6g' % v


def string_table(words):
    rows = []
    for n in STRING_NUMBERS:
        text = words.string(n)
        check_text('string %d (%s)' % (n, words.lang), text, FORMATS.get(n, ()), n in MULTILINE)
        rows.append('%d;%s' % (n, text))
    return lines(rows)


def resource_base(words):
    prices = B.sale_prices()
    rows = [str(B.RESOURCES)]
    for r, (stars, units) in enumerate(B.star_packs()):
        name = words.resource(r)
        check_text('resource %d (%s)' % (r, words.lang), name)
        rows.append('%s;%d;%d;%d' % (name, prices[r], stars, units))
    return lines(rows)


def resource_info():
    rows = [str(B.PLANETS), str(B.RESOURCES)]
    for p in range(B.PLANETS):
        table = B.depth_table(p)
        rows += [str(p), str(len(table))]
        last = 0
        for depth, probs in table:
            if sum(probs) != 100 or len(probs) != B.RESOURCES or depth <= last:
                raise ContentError('depth row %d of planet %d is not a valid row' % (depth, p))
            if depth > 16777216:
                raise ContentError('depth key %d does not fit a float exactly' % depth)
            last = depth
            rows.append(';'.join([str(depth)] + [str(x) for x in probs]))
    return lines(rows)


def drill_info():
    rows = [';'.join(num(x) for x in B.PLANET_HARDNESS)]
    for part in ('drill', 'engine', 'power'):
        n = B.DRILL_PARTS[part][0]
        rows.append(str(n))
        rows += [num(B.part_factor(part, lv)) for lv in range(n)]
    return lines(rows)


def level_table(words, table, levels):
    rows = [str(len(levels))]
    for lv, (power, needs, price) in enumerate(levels):
        name = words.level_name(table, lv, len(levels))
        check_text('%s level %d (%s)' % (table, lv, words.lang), name)
        if len(needs) > 6 or any(a <= 0 or not 0 <= r < B.RESOURCES for r, a in needs):
            raise ContentError('%s level %d asks for minerals it cannot' % (table, lv))
        rows += [name, str(power)]
        rows += ['%d;%d' % (r, a) for r, a in needs] + ['0;0'] * (6 - len(needs))
        rows.append(str(price))
    return lines(rows)


def level_tables():
    tables = {'lv_drill': ('drill', B.part_levels('drill')),
              'lv_power': ('power', B.part_levels('power')),
              'lv_engine': ('engine', B.part_levels('engine'))}
    for p in range(B.PLANETS):
        tables['lv_factory%d' % (p + 1)] = ('factory', B.planet_levels(p, 'factory'))
        tables['lv_cargo%d' % (p + 1)] = ('cargo', B.planet_levels(p, 'cargo'))
    return tables


def quest_table(words):
    rows = []
    for i, (kind, what, target, reward_kind, reward) in enumerate(B.QUESTS):
        title = words.quest_title(kind, what, target)
        if reward_kind == B.END:
            title = words.get('quest.final').replace('{title}', title)
            column6, msg, reward_type = 'end', words.get('quest.msg.end'), 0
            conversions = ()
        elif reward_kind == B.LAB_REWARD:
            column6 = str(reward)
            msg = words.get('quest.msg.lab').replace('{lab}', words.get('lab.%d.name' % reward))
            reward_type, conversions = 1, ()
        else:
            column6, msg, reward_type, conversions = str(reward), words.get('quest.msg.coin'), 0, ('%lld',)
        check_text('quest %d title (%s)' % (i, words.lang), title)
        check_text('quest %d message (%s)' % (i, words.lang), msg, conversions)
        rows.append('%d;%d;%s;%d;%d;%d;%s;%s' % (i, kind, title, what, target, reward_type, column6, msg))
    return lines(rows)


def lab_table(words):
    rows = [str(len(B.LABS)), ';'.join(str(g) for g in B.LAB_GATES)]
    for lab_id, kind, currency, price, param in B.LABS:
        name = words.get('lab.%d.name' % lab_id)
        desc = words.get('lab.%d.desc' % lab_id)
        check_text('lab %d name (%s)' % (lab_id, words.lang), name)
        check_text('lab %d description (%s)' % (lab_id, words.lang), desc,
                   ('%d',) if kind == 1 else (), multiline=True)
        rows += [str(lab_id), str(kind), name, desc]
        if kind == 1:
            rows += [str(param), str(len(price))]
            rows += ['%d;%d;%d' % step for step in price]
        else:
            rows += [str(currency), str(price)]
    return lines(rows)


def cube_info():
    rows = []
    for header, weights, finds, stars, factor, low, high in B.CUBES:
        if len(weights) != 3 or sum(weights) != 100 or not 0 < low < high or header <= 0:
            raise ContentError('cube row %d is not a valid row' % len(rows))
        rows += [str(header), ';'.join(map(str, weights)), ';'.join(map(str, finds)),
                 ';'.join(map(str, stars)), '%d;%d;%d' % (factor, low, high)]
    return lines(rows)


def storage_info():
    rows = [str(B.PLANETS)]
    for p in range(B.PLANETS):
        n = B.CARGO_LEVELS[p]
        rows += [str(n)] + [str(B.storage(p, lv)) for lv in range(n)]
    return lines(rows)


def factory_info():
    rows = [str(B.PLANETS)]
    for p in range(B.PLANETS):
        n = B.FACTORY_LEVELS[p]
        rows.append(str(n))
        for lv in range(n):
            t = B.product_time(p, lv)
            rows.append('%s;%d' % (num(t), round(60 / t)))
    return lines(rows)


def my_dat():
    """A new player: on the first planet at depth 0 with row 0 of every
    table, every research locked and the first five quests on the board."""
    rows = ['%d;%d' % (START_STARS, START_COINS), '0;0;0', '0',
            '0;' * B.PLANETS, '0;' * B.PLANETS, str(B.PLANETS)]
    rows += ['0'] * B.PLANETS
    rows.append(str(B.RESOURCES))
    for p in range(B.PLANETS):
        rows.append(str(p))
        rows += ['0;0'] * B.RESOURCES
    rows.append('%d;' % len(B.LABS))
    for lab_id, *_ in B.LABS:
        rows.append('%d;0;0;0;%f;%f;%d' % (lab_id, 0.0, 0.0, START_AMP_STATE.get(lab_id, 0)))
    board = min(5, len(B.QUESTS))
    rows.append(str(board - 1))
    rows.append(str(len(B.QUESTS)))
    rows += ['%d;0;' % (1 if i < board else 0) for i in range(len(B.QUESTS))]
    return lines(rows)


# The stored amplifier state is what a research starts in once it is bought,
# since buying it does not touch the state. The boosters start ready for a
# tap; the treasure collector starts charging (it has no handling for 2);
# the refinery's multiplier applies only while its state is 1 and no screen
# ever changes it, so it is switched on here for good.
START_AMP_STATE = {6: 2, 7: 2, 8: 2, 9: 1, 11: 0}


def lv_hold():
    """Row 0 of every table in use; the save lists engine before power."""
    tables = level_tables()
    order = ['lv_drill', 'lv_engine', 'lv_power']
    for p in range(B.PLANETS):
        order += ['lv_factory%d' % (p + 1), 'lv_cargo%d' % (p + 1)]
    return lines(''.join('%d;' % (2 if lv == 0 else 0) for lv in range(len(tables[t][1])))
                 for t in order)


def history_dat(lang):
    return lines(['%s;%s;%d;%d' % (WELCOME[lang], WELCOME_TIME, 2, START_STARS)])


# --- whole-content rules ----------------------------------------------------

def check_content(words_by_lang):
    keys = [set(w.raw) for w in words_by_lang.values()]
    if keys[0] != keys[1]:
        raise ContentError('the languages differ in their keys: %s' % sorted(keys[0] ^ keys[1]))
    kinds = {q[0] for q in B.QUESTS}
    if kinds != set(range(12)):
        raise ContentError('quest types missing: %s' % sorted(set(range(12)) - kinds))
    ends = [i for i, q in enumerate(B.QUESTS) if q[3] == B.END]
    if ends != [len(B.QUESTS) - 1]:
        raise ContentError('the chain must end with exactly one end quest, found %s' % ends)
    unlocked = {q[4] for q in B.QUESTS if q[3] == B.LAB_REWARD}
    if unlocked != set(range(16)):
        raise ContentError('researches 0-15 must each be opened by a quest: %s'
                           % sorted(set(range(16)) ^ unlocked))
    labs = {lab[0]: lab for lab in B.LABS}
    if sorted(labs) != list(range(20)):
        raise ContentError('the lab must hold researches 0 to 19')
    expected = {i: 0 for i in range(20)}
    expected.update({6: 1, 7: 1, 8: 1, 9: 1, 11: 1, 13: 2, 14: 2})
    for i, kind in expected.items():
        if labs[i][1] != kind:
            raise ContentError('research %d must be of type %d' % (i, kind))
    for i in (6, 7, 8):
        if labs[i][4] <= 0:
            raise ContentError('amplifier %d needs a cooling time' % i)
    if any(v % 3600 for v, _, _ in labs[8][3]) or any(v % 60 for v, _, _ in labs[11][3]):
        raise ContentError('research 8 runs whole hours and research 11 charges whole minutes')
    minimum = {'drill': 21, 'power': 16, 'engine': 11}
    for part, n in minimum.items():
        if B.DRILL_PARTS[part][0] < n:
            raise ContentError('%s needs at least %d levels' % (part, n))
    factory_need = [6, 33, 33, 33, 36]      # achievements, and five workers from level 32
    cargo_need = [29, 29, 31, 31, 31]       # achievements, and the preview scale above 27
    for p in range(B.PLANETS):
        if B.FACTORY_LEVELS[p] < factory_need[p] or B.CARGO_LEVELS[p] < cargo_need[p]:
            raise ContentError('planet %d has too few factory or cargo levels' % p)


def build():
    """Every shipped file, name -> text."""
    words = {lang: Words(lang) for lang in LANGUAGES}
    check_content(words)
    files = {}
    for lang in LANGUAGES:
        w, sfx = words[lang], SUFFIX[lang]
        files['string_%s.dat' % lang] = string_table(w)
        files['resource_base' + sfx] = resource_base(w)
        files['quest' + sfx] = quest_table(w)
        files['lab_info' + sfx] = lab_table(w)
        for name, (table, levels) in level_tables().items():
            files[name + sfx] = level_table(w, table, levels)
    files['resource_info.dat'] = resource_info()
    files['drill_info.dat'] = drill_info()
    files['cube_info.dat'] = cube_info()
    files['storage_info.dat'] = storage_info()
    files['factory_info.dat'] = factory_info()
    files['my.dat'] = my_dat()
    files['lv_hold.dat'] = lv_hold()
    for lang in LANGUAGES:
        files['history' + SUFFIX[lang]] = history_dat(lang)
    return files


def write(files, out):
    os.makedirs(out, exist_ok=True)
    for name in sorted(files):
        with open(os.path.join(out, name), 'wb') as f:
            f.write(files[name].encode('utf-8'))


def first_difference(expected, actual):
    a = expected.decode('utf-8', 'replace').split('\n')
    b = actual.decode('utf-8', 'replace').split('\n')
    for i in range(max(len(a), len(b))):
        x = a[i] if i < len(a) else '<end of file>'
        y = b[i] if i < len(b) else '<end of file>'
        if x != y:
            return i + 1, x, y
    return None


def check(files, out):
    scratch = tempfile.mkdtemp(prefix='content-check-')
    try:
        write(files, scratch)
        for name in sorted(files):
            fresh = os.path.join(scratch, name)
            shipped = os.path.join(out, name)
            if not os.path.exists(shipped):
                print('%s: missing from %s' % (name, out))
                return 1
            if not filecmp.cmp(fresh, shipped, shallow=False):
                with open(fresh, 'rb') as f:
                    want = f.read()
                with open(shipped, 'rb') as f:
                    have = f.read()
                diff = first_difference(want, have)
                if diff is None:
                    print('%s: differs in its line endings or bytes' % name)
                else:
                    print('%s:%d: generated %r, found %r' % (name, diff[0], diff[1], diff[2]))
                return 1
        print('%d files in %s match the generator' % (len(files), out))
        return 0
    finally:
        shutil.rmtree(scratch)


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--out', required=True, help='folder to write the files into')
    parser.add_argument('--check', action='store_true',
                        help='compare the folder with a fresh generation instead of writing it')
    args = parser.parse_args(argv)
    try:
        files = build()
    except ContentError as e:
        print('content error: %s' % e, file=sys.stderr)
        return 2
    if args.check:
        return check(files, args.out)
    write(files, args.out)
    print('wrote %d files to %s' % (len(files), args.out))
    return 0


if __name__ == '__main__':
    sys.exit(main())
