"""Every number the shipped tables hold, each table from one formula.

Rebalancing is an edit of the knobs in this file and one run of generate.py.
The reasoning behind the knobs is at the top of generate.py.
"""

import math

PLANETS = 5
MINERALS = 12
OOPARTS = 6
RESOURCES = MINERALS + OOPARTS


def nice(x):
    """A whole number, rounded to two significant digits from 1000 up so that
    prices read well."""
    if x < 1000:
        return max(1, int(round(x)))
    scale = 10 ** (int(math.floor(math.log10(x))) - 1)
    return int(round(x / scale)) * scale


# --- Resources --------------------------------------------------------------

# Each mineral is worth about 1.65 times the one before it, so a drill that
# reaches one tier deeper earns about two thirds more per unit.
MINERAL_PRICE_BASE = 1.0
MINERAL_PRICE_GROWTH = 1.65
# Rare finds: the first five come out of each planet's cube, the last from
# the hero's cube only.
OOPART_PRICES = [150, 400, 1000, 2500, 6000, 5000]


def sale_prices():
    minerals = [int(round(MINERAL_PRICE_BASE * MINERAL_PRICE_GROWTH ** k)) for k in range(MINERALS)]
    return minerals + list(OOPART_PRICES)


def star_packs():
    """(stars, units) per resource for the mineral purchase screen.

    Packs are meant for topping up an upgrade's minerals in the first hours:
    a few hundred units of the common ores, a few dozen of the rare ones. The
    star price climbs slowly because stars are scarce for a player who never
    buys them.
    """
    packs = []
    for k in range(MINERALS):
        units = max(10, nice(300 * 0.8 ** k))
        stars = 5 + 2 * k
        packs.append((stars, units))
    for k in range(OOPARTS):
        packs.append((20 + 8 * k, 1))
    return packs


# --- Depth tables -------------------------------------------------------------

DEPTH_KEYS = [200, 500, 1000, 2000, 3500, 5000, 7500, 10000, 15000, 20000,
              30000, 45000, 65000, 100000]
# Past the deepest row the lookup falls back to the row keyed 0; instead the
# last row reaches to the deepest depth a float key still holds exactly.
DEPTH_LAST_KEY = 16000000
DEPTH_LOG_SPAN = (200, 100000)

# Each planet's character: its tier range from the surface to 100 km, how
# wide the mix is, and the minerals it is rich in (weight factor).
PLANET_MINES = [
    # surface tier, tier at 100 km, spread, favourites
    dict(lo=0.0, hi=6.5, spread=1.1, rich={2: 1.6, 4: 1.3}),          # iron world
    dict(lo=0.3, hi=8.1, spread=1.2, rich={3: 1.8, 7: 1.5}),          # silver and sapphire ice
    dict(lo=0.6, hi=9.6, spread=1.0, rich={4: 1.7, 8: 1.6}),          # gold and ruby lava
    dict(lo=3.0, hi=11.0, spread=1.3, rich={5: 1.5, 6: 1.5, 9: 1.8}),  # gem caverns
    dict(lo=5.5, hi=12.5, spread=1.1, rich={10: 1.6, 11: 1.4}),       # the dark planet
]
# Shallower ore keeps at least this weight, shrinking by the second factor
# per tier below the depth's own.
ORE_TAIL = 0.2
ORE_TAIL_KEEP = 0.85
# Each planet's signature mineral never drops below this share of its ore
# (from the second row down), so its level tables can always ask for it.
SIGNATURE = [2, 3, 4, 6, 10]
SIGNATURE_FLOOR = 8
# From this depth on each planet's own rare find turns up in the ore, 1 in 100.
OOPART_ORE_DEPTH = 45000


def tier_at(planet, depth):
    lo, hi = PLANET_MINES[planet]['lo'], PLANET_MINES[planet]['hi']
    a, b = DEPTH_LOG_SPAN
    f = math.log(max(depth, a) / a) / math.log(b / a)
    return lo + (hi - lo) * min(1.0, f)


def _largest_remainder(weights, total):
    s = sum(weights)
    raw = [w * total / s for w in weights]
    out = [int(math.floor(r)) for r in raw]
    rest = total - sum(out)
    order = sorted(range(len(raw)), key=lambda i: (-(raw[i] - out[i]), i))
    for i in order[:rest]:
        out[i] += 1
    return out


def depth_row(planet, depth):
    mine = PLANET_MINES[planet]
    c = tier_at(planet, depth) if depth < DEPTH_LAST_KEY else mine['hi'] + 0.4
    weights = []
    for i in range(MINERALS):
        w = math.exp(-0.5 * ((i - c) / mine['spread']) ** 2)
        if i < c:
            # shallower ore thins out but never quite runs out, so an upgrade
            # that asks for it stays possible deeper down and on richer planets
            w = max(w, ORE_TAIL * ORE_TAIL_KEEP ** (c - i))
        w *= mine['rich'].get(i, 1.0)
        weights.append(w if w > 0.004 else 0.0)
    oopart = 1 if depth >= OOPART_ORE_DEPTH else 0
    floor = SIGNATURE_FLOOR if depth > DEPTH_KEYS[0] else 0
    row = _largest_remainder(weights, 100 - oopart - floor) + [0] * OOPARTS
    row[SIGNATURE[planet]] += floor
    row[MINERALS + planet] = oopart
    return row


def depth_table(planet):
    return [(k, depth_row(planet, k)) for k in DEPTH_KEYS + [DEPTH_LAST_KEY]]


# --- Drill ----------------------------------------------------------------

# Larger is slower: the drill's step interval is hardness x (head + engine +
# power) x depth / 1000 seconds. Ferra is much the softest: late in the game its
# shallow ground is where the events, keyed to depth, are hunted, a step there
# taking one or two frames where the other planets take three or more.
PLANET_HARDNESS = [0.6, 1.15, 1.3, 1.4, 2.6]
# levels, factor of level 0, factor kept per level
DRILL_PARTS = {
    'drill': (24, 0.20, 0.77),
    'engine': (14, 0.12, 0.68),
    'power': (18, 0.08, 0.74),
}


# The last rows of each part gain more a level: by the late game every planet but the last
# drills fast again, which is what its events, keyed to depth, need.
LATE_PART_LEVEL = {'drill': 15, 'engine': 10, 'power': 12}
LATE_KEEP = 0.85


def part_factor(part, level):
    _, base, keep = DRILL_PARTS[part]
    return base * keep ** level * LATE_KEEP ** max(0, level - LATE_PART_LEVEL[part])


def step_seconds(planet, d, e, p, depth):
    s = PLANET_HARDNESS[planet] * (part_factor('drill', d) + part_factor('engine', e)
                                   + part_factor('power', p))
    return s * max(depth, 1) / 1000.0


# --- Factory and storage ---------------------------------------------------

FACTORY_LEVELS = [20, 34, 34, 36, 40]
CARGO_LEVELS = [31, 31, 34, 34, 36]
# Seconds between production steps at level 0 and at the last level. Each
# planet starts about where the one before it is in mid-game and ends
# faster, so its table is longer and each level gains a little less.
FACTORY_TIME = [(1.5, 0.2), (0.8, 0.1), (0.5, 0.08), (0.35, 0.06), (0.25, 0.05)]
# units the storage holds at cargo level 0, and the growth per level
STORAGE = [(60, 1.33), (150, 1.3), (300, 1.28), (600, 1.27), (1200, 1.26)]


def product_time(planet, level):
    first, last = FACTORY_TIME[planet]
    keep = (last / first) ** (1.0 / (FACTORY_LEVELS[planet] - 1))
    return round(first * keep ** level, 3)


def storage(planet, level):
    c0, g = STORAGE[planet]
    return nice(c0 * g ** level)


# --- Level prices ------------------------------------------------------------

# coins of level 1, growth per level
PART_PRICES = {'drill': (1400, 1.92), 'power': (200, 2.12), 'engine': (2000, 2.26)}
FACTORY_PRICES = [(50, 1.45), (1500, 1.4), (8000, 1.37), (40000, 1.35), (600000, 1.3)]
CARGO_PRICES = [(40, 1.45), (1200, 1.4), (6400, 1.37), (32000, 1.35), (480000, 1.3)]
# The mineral each band of part levels asks for, and the planet where the
# player is about to be mining it: iron on the first planets, gold once the
# middle ones open, sapphire on the gem planet, iridium and void crystal on
# the dark planet (iridium is already found deep on the gem planet, which
# matters because the engine levels below the dark planet's gate ask for it).
PART_BANDS = [(2, 0), (4, 1), (7, 3), (9, 3), (10, 4)]
# Depth a player has about reached on a planet when buying its last factory
# or cargo level; earlier levels expect less, growing with level^1.2.
EXPECTED_DEPTH = 50000
# How long the minerals of a level take to mine, as a share of the time its
# coins take (main, side mineral).
MINERAL_SHARE = (0.16, 0.05)
MIN_UNITS_PER_LEVEL = 3
# The depth the part tables assume on the planet whose minerals they ask for.
PART_DEPTH = 5000
# The part level that opens a planet on the map: that level and the ones
# before it are mined before the planet opens, so their minerals are sized
# on the planet before it, at the depth a player has reached there by then.
PLANET_GATES = {'engine': (10, 4, 10000)}
# The minerals asked for may fill at most this share of the storage the
# player has when buying (the cargo level one below for cargo rows).
STORAGE_SHARE = 0.3
# Storage is sold whole, so a requirement must come up within one fill: at
# most this share of what the mineral's part of the ore brings into the
# storage at hand, at the least favourable depth from half the expected
# depth down.
FILL_SHARE = 0.35


# Past these rows each level costs this much more again: the late rows are bought with the
# income of the last planets and the late researches, which keep growing, and the game should
# not run out of things to buy before its last mission.
LATE_PART_ROW, LATE_PLANET_ROW = 11, 14
LATE_GROWTH = (1.08, 1.04)


def level_price(base, growth, level, late_row=None, late=1.0):
    if level == 0:
        return 0
    extra = late ** max(0, level - late_row) if late_row is not None else 1.0
    return nice(base * growth ** (level - 1) * extra)


def lowest_share(planet, resource, depth):
    """The smallest part of the ore that `resource` makes up on `planet`
    from half of `depth` to the deepest row."""
    keys = [k for k in DEPTH_KEYS + [DEPTH_LAST_KEY] if k >= depth / 2]
    return min(depth_row(planet, k)[resource] for k in keys) / 100.0


def _needs(price, picks, planet, depth, cap, level):
    """Mineral requirements that take about as long to mine as a share of the
    time the coins take: a mineral is asked for in proportion to how much of
    the ore's value it makes up at the depth the player has reached by then,
    so rare minerals are asked for in small numbers. At most STORAGE_SHARE of
    the storage the player has by then."""
    prices = sale_prices()
    row = depth_row(planet, depth)
    value = sum(row[i] * prices[i] for i in range(RESOURCES)) / 100.0
    want = [(r, share * price * row[r] / 100.0 / value) for r, share in picks]
    # even where a mineral is cheap to mine, a level asks for a handful
    want[0] = (want[0][0], max(want[0][1], MIN_UNITS_PER_LEVEL * level))
    total = sum(a for _, a in want)
    squeeze = min(1.0, STORAGE_SHARE * cap / total) if total > 0 else 1.0
    return [(r, max(1, nice(min(a * squeeze, FILL_SHARE * lowest_share(planet, r, depth) * cap))))
            for r, a in want]


def rising(rows):
    """The rows with every mineral a row asks for again raised to at least what
    the row before it asked: a player buys them in order, and a better level
    never comes cheaper in a mineral than the one before it. The caps that
    size a requirement can shrink it from one row to the next (a mineral's
    share of the ore thins with depth faster than the storage grows)."""
    out = []
    before = {}
    for power, needs, price in rows:
        needs = [(r, max(a, before.get(r, 0))) for r, a in needs]
        out.append((power, needs, price))
        before = dict(needs)
    return out


def part_levels(part):
    """Rows of a drill-part table: (power, needs, price)."""
    n = DRILL_PARTS[part][0]
    base, growth = PART_PRICES[part]
    rows = []
    for lv in range(n):
        price = level_price(base, growth, lv, LATE_PART_ROW, LATE_GROWTH[0])
        # parts follow the player from planet to planet, so each band of
        # levels asks for the mineral of the planet the player is opening up
        mineral, planet = PART_BANDS[min(len(PART_BANDS) - 1, int(lv / (n - 1) * (len(PART_BANDS) - 0.01)))]
        picks = [(mineral, MINERAL_SHARE[0] + MINERAL_SHARE[1])]
        depth = PART_DEPTH
        gate = PLANET_GATES.get(part)
        if gate and lv <= gate[0] and planet >= gate[1]:
            planet, depth = gate[1] - 1, gate[2]
        needs = [] if lv == 0 else _needs(price, picks, planet, depth,
                                           storage(planet, min(lv + 2, CARGO_LEVELS[planet] - 1)), lv)
        # a part's share of the drill's speed, 100 for the three starting parts
        share = DRILL_PARTS[part][1] / sum(b for _, b, _ in DRILL_PARTS.values())
        power = int(round(100 * share * DRILL_PARTS[part][1] / part_factor(part, lv)))
        rows.append((power, needs, price))
    return rising(rows)


def planet_levels(planet, kind):
    """Rows of a factory or cargo table of one planet: (power, needs, price)."""
    n = FACTORY_LEVELS[planet] if kind == 'factory' else CARGO_LEVELS[planet]
    base, growth = (FACTORY_PRICES if kind == 'factory' else CARGO_PRICES)[planet]
    rows = []
    for lv in range(n):
        price = level_price(base, growth, lv, LATE_PLANET_ROW, LATE_GROWTH[1])
        # the planet's signature mineral, and from the second third of the
        # table on also the ore most common at the depth reached by then
        depth = max(300, EXPECTED_DEPTH * (lv / (n - 1)) ** 1.2)
        main = SIGNATURE[planet]
        side = int(math.floor(tier_at(planet, depth)))
        if lv < n / 3 or side == main:
            picks = [(main, MINERAL_SHARE[0] + MINERAL_SHARE[1])]
        else:
            picks = [(main, MINERAL_SHARE[0]), (side, MINERAL_SHARE[1])]
        cap = storage(planet, max(0, min(lv - 1, CARGO_LEVELS[planet] - 1)))
        needs = [] if lv == 0 else _needs(price, picks, planet, depth, cap, lv)
        if kind == 'factory':
            power = int(round(60 / product_time(planet, lv)))
        else:
            power = storage(planet, lv)
        rows.append((power, needs, price))
    return rising(rows)


# --- Lab ------------------------------------------------------------------------

# Upgrades at or above these levels need researches 2, 3, 4 and 5: engine,
# drill head, factory, cargo (in the file's order).
LAB_GATES = (6, 10, 15, 15)

# (id, type, currency, price or steps, param). Steps are (value, currency, price);
# step 0 is the state before the first purchase and is never paid, so it shows
# the value the first purchase gives.
COINS, STARS = 0, 1
LABS = [
    (0, 0, COINS, 400, None),                 # treasure cubes
    (1, 0, COINS, 8000, None),                # weather guard
    (2, 0, COINS, 60000, None),               # engine gate
    (3, 0, COINS, 30000, None),               # drill head gate
    (4, 0, COINS, 200000, None),              # factory gate
    (5, 0, COINS, 150000, None),              # cargo gate
    (6, 1, None, [(30, COINS, 0), (30, COINS, 20000), (45, COINS, 200000),
                  (60, COINS, 2000000), (90, COINS, 20000000)], 600),
    (7, 1, None, [(30, COINS, 0), (30, COINS, 5000), (45, COINS, 80000),
                  (60, COINS, 1000000), (90, COINS, 12000000), (120, COINS, 150000000)], 600),
    (8, 1, None, [(3600, STARS, 0), (3600, STARS, 30), (7200, STARS, 60),
                  (10800, STARS, 120)], 3600),
    # The refinery's last step is sold for stars: late in the game coins pile up faster than
    # any coin price can keep up with, and it is the one research whose steps change currency.
    (9, 1, None, [(2, COINS, 0), (2, COINS, 300000), (3, COINS, 8000000),
                  (4, COINS, 200000000), (5, STARS, 250)], 0),
    (10, 0, STARS, 40, None),                 # mineral shop
    (11, 1, None, [(1800, STARS, 0), (1800, STARS, 25), (1200, STARS, 50),
                   (900, STARS, 80), (600, STARS, 120), (300, STARS, 200)], 0),
    (12, 0, STARS, 20, None),                 # early warning
    (13, 2, COINS, 50000, None),              # 20 repair charges
    (14, 2, STARS, 30, None),                 # 20 cannon shots
    (15, 0, COINS, 1500, None),               # worker kind 1
    (16, 0, COINS, 50000, None),              # worker kind 2
    (17, 0, COINS, 3000000, None),            # worker kind 3
    (18, 0, COINS, 100000000, None),          # worker kind 4
    (19, 0, COINS, 2000000000, None),         # worker kind 5
]

# --- Cube ---------------------------------------------------------------------

# Per planet: cube interval in metres, weights (find, coins, stars), find
# amounts, star amounts, coin factor and divisor range (coins = factor x
# depth / k, k drawn from low to high - 1). The intervals divide the rain's
# depth (3,512 m): a cube surfacing just before it would hold the event layer
# busy when the rain could begin, and the cube that comes with it is drawn
# after the rain. Payouts are scaled with the intervals, so coins and stars per
# metre stay about where they were.
CUBES = [
    (439, (30, 50, 20), [1, 1, 2, 2, 3], [1, 1, 2, 3], 3, 4, 12),
    (439, (30, 50, 20), [1, 1, 2, 2, 3], [1, 1, 2, 3], 15, 4, 12),
    (878, (30, 50, 20), [1, 2, 3, 4, 6], [2, 2, 3, 4], 117, 4, 12),
    (439, (30, 57, 13), [1, 2, 2, 3, 4], [1, 2, 3, 4], 220, 4, 12),
    (878, (30, 50, 20), [1, 2, 3, 4, 5], [2, 2, 3, 5], 2000, 4, 12),
    # the hero's cube: rarer and richer; its first value is not an interval
    (4989, (40, 30, 30), [1, 2, 2, 3], [5, 5, 10, 15], 500, 3, 6),
]

# --- Quest chain ------------------------------------------------------------

# Quest types, as the player record counts them.
DRILL, POWER, ENGINE, FACTORY, CARGO, COIN, MINERAL, DEPTH, REPAIR, SHIP, HERO, WEATHER = range(12)
FERRA, GLACIA, PYROS, CRYSTALLIS, NYX = range(5)
COIN_REWARD, LAB_REWARD = 0, 1
END = 'end'

# (type, what: planet or resource or 0, target, reward kind, coins or lab id)
# In chain order; five are on the board at a time. Level targets are met by
# the level in use, so they sit a little ahead of where the player will be.
QUESTS = [
    (FACTORY, FERRA, 1, COIN_REWARD, 100),
    (CARGO, FERRA, 1, COIN_REWARD, 100),
    (DRILL, 0, 1, COIN_REWARD, 150),
    (POWER, 0, 1, COIN_REWARD, 150),
    (DEPTH, FERRA, 500, LAB_REWARD, 0),            # treasure cubes
    (FACTORY, FERRA, 3, COIN_REWARD, 300),
    (COIN, 0, 1000, LAB_REWARD, 15),               # first worker kind
    (ENGINE, 0, 1, COIN_REWARD, 400),
    (CARGO, FERRA, 3, COIN_REWARD, 500),
    (MINERAL, 2, 150, COIN_REWARD, 1200),          # iron
    (FACTORY, FERRA, 5, COIN_REWARD, 1500),
    (DEPTH, FERRA, 2000, COIN_REWARD, 2000),
    (DRILL, 0, 3, COIN_REWARD, 2500),
    (FACTORY, GLACIA, 3, COIN_REWARD, 3000),
    (CARGO, GLACIA, 3, COIN_REWARD, 3000),
    (CARGO, FERRA, 12, COIN_REWARD, 4000),
    (POWER, 0, 5, LAB_REWARD, 7),                  # factory booster
    (DEPTH, GLACIA, 1500, COIN_REWARD, 5000),
    (FACTORY, PYROS, 3, COIN_REWARD, 8000),
    (DRILL, 0, 5, LAB_REWARD, 10),                 # mineral shop
    (MINERAL, 6, 300, LAB_REWARD, 3),              # emerald; drill head gate
    (FACTORY, CRYSTALLIS, 3, COIN_REWARD, 20000),
    (ENGINE, 0, 5, LAB_REWARD, 2),                 # engine gate
    (COIN, 0, 100000, LAB_REWARD, 9),              # refinery
    (DEPTH, CRYSTALLIS, 3500, LAB_REWARD, 12),     # early warning, long before the event quests
    (FACTORY, GLACIA, 8, COIN_REWARD, 60000),
    (POWER, 0, 8, LAB_REWARD, 1),                  # weather guard
    (CARGO, CRYSTALLIS, 8, LAB_REWARD, 6),         # engine booster
    (DRILL, 0, 9, COIN_REWARD, 150000),
    (FACTORY, CRYSTALLIS, 10, LAB_REWARD, 4),      # factory gate
    (ENGINE, 0, 8, LAB_REWARD, 5),                 # cargo gate
    (FACTORY, PYROS, 10, COIN_REWARD, 500000),
    (ENGINE, 0, 10, LAB_REWARD, 13),               # automatic repair
    (POWER, 0, 12, COIN_REWARD, 800000),
    (DEPTH, NYX, 3000, COIN_REWARD, 1000000),
    (FACTORY, NYX, 5, LAB_REWARD, 8),              # cargo expander
    (CARGO, GLACIA, 16, COIN_REWARD, 2000000),
    (DEPTH, CRYSTALLIS, 20000, COIN_REWARD, 2500000),  # a claim on the way to engine No.10
    (FACTORY, CRYSTALLIS, 15, LAB_REWARD, 11),     # treasure collector
    (MINERAL, 15, 5, LAB_REWARD, 14),              # star charts from the cubes; cannon
    (DRILL, 0, 14, COIN_REWARD, 5000000),
    (FACTORY, GLACIA, 21, COIN_REWARD, 6000000),
    (CARGO, NYX, 8, COIN_REWARD, 8000000),
    (DEPTH, NYX, 10000, COIN_REWARD, 10000000),
    (ENGINE, 0, 11, COIN_REWARD, 12000000),
    (FACTORY, PYROS, 17, COIN_REWARD, 15000000),
    (POWER, 0, 15, COIN_REWARD, 20000000),
    (CARGO, CRYSTALLIS, 19, COIN_REWARD, 25000000),
    (DEPTH, NYX, 15000, COIN_REWARD, 25000000),    # between two long factory quests
    (FACTORY, NYX, 12, COIN_REWARD, 30000000),
    (DRILL, 0, 17, COIN_REWARD, 40000000),
    (DEPTH, NYX, 20000, COIN_REWARD, 50000000),
    (CARGO, NYX, 14, COIN_REWARD, 60000000),
    (POWER, 0, 17, COIN_REWARD, 80000000),
    (COIN, 0, 50000000, COIN_REWARD, 100000000),
    (FACTORY, CRYSTALLIS, 20, COIN_REWARD, 150000000),
    (ENGINE, 0, 13, COIN_REWARD, 200000000),
    (DEPTH, NYX, 30000, COIN_REWARD, 200000000),
    # The last planet's depth in steps, each a claim, between the last rows of the tables.
    (FACTORY, NYX, 16, COIN_REWARD, 250000000),
    (DEPTH, NYX, 34000, COIN_REWARD, 250000000),   # 7 km of Nyx is too long without a claim
    (DEPTH, NYX, 37000, COIN_REWARD, 250000000),
    # The event quests once the drill is strong enough for any planet but the last to drill
    # fast, one on the board at a time, the rarest last, when the drill is strongest.
    (REPAIR, 0, 1, COIN_REWARD, 250000000),
    (DRILL, 0, 19, COIN_REWARD, 300000000),
    (CARGO, NYX, 18, COIN_REWARD, 300000000),
    (DEPTH, NYX, 45000, COIN_REWARD, 400000000),
    (HERO, 0, 1, COIN_REWARD, 400000000),
    (FACTORY, NYX, 20, COIN_REWARD, 500000000),
    (DEPTH, NYX, 52000, COIN_REWARD, 500000000),
    (SHIP, 0, 1, COIN_REWARD, 500000000),
    (DRILL, 0, 21, COIN_REWARD, 600000000),
    (DEPTH, NYX, 60000, COIN_REWARD, 800000000),
    (WEATHER, 0, 1, COIN_REWARD, 800000000),
    (CARGO, NYX, 22, COIN_REWARD, 1000000000),
    (DEPTH, NYX, 67000, COIN_REWARD, 1000000000),
    (DEPTH, NYX, 74000, COIN_REWARD, 1000000000),
    (DEPTH, NYX, 81000, COIN_REWARD, 1000000000),
    (DEPTH, NYX, 88000, COIN_REWARD, 1000000000),
    (DEPTH, NYX, 94000, COIN_REWARD, 1000000000),
    (DEPTH, NYX, 100000, COIN_REWARD, 1000000000),
    (DEPTH, NYX, 106000, END, 0),
]
