#!/usr/bin/env python3
"""Runs the balance bot over seeds and attention profiles and sets the pacing side by side.

    pacing.py --runner build/bedrockly --seeds 1-4 --attention 2,60,300 [--jobs 4] [--out DIR]

Each run is `bedrockly --bot --headless` to the ending (or --hours, default 40) with its report
in DIR/a<attention>-s<seed>; the table gives, per run, what the content is tuned against: the
ending, the longest gap between two quest claims, the longest stretch without a purchase or a
claim in the first hour and after it, the level quests met only by putting an older row back in
use, the longest wait of an event quest on the board, and the run's speed. The last lines compare
each profile's ending with attention 2's on the same seed.
"""

import argparse
import concurrent.futures
import os
import re
import subprocess
import sys
import tempfile


def seconds(clock):
    h, m, s = (int(x) for x in clock.split(':'))
    return h * 3600 + m * 60 + s


def hours(sec):
    return '%d:%02d' % (sec // 3600, sec // 60 % 60) if sec is not None else '-'


def parse(report):
    text = open(os.path.join(report, 'milestones.md'), encoding='utf-8').read()
    summary = next(line for line in text.splitlines() if line.startswith('bot: '))
    run = {'summary': summary}
    m = re.search(r'ending at (\d+:\d\d:\d\d)', summary)
    run['ending'] = seconds(m.group(1)) if m else None
    run['claimGap'] = seconds(re.search(r'between quest claims (\d+:\d\d:\d\d)', summary).group(1))
    run['speed'] = int(re.search(r'(\d+)x real time', summary).group(1))

    def pace(label):
        m = re.search(re.escape(label) + r': (\d+:\d\d:\d\d)', text)
        return seconds(m.group(1)) if m else None

    run['firstPurchase'] = pace('first purchase')
    m = re.search(r'\((\d+:\d\d:\d\d) after the mining screen', text)
    run['afterLanding'] = seconds(m.group(1)) if m else None
    run['firstHour'] = pace('without a purchase or a claim in the first hour')
    run['afterHour'] = pace('without a purchase or a claim after the first hour')
    m = re.search(r'older row back in use: (none|\d+)', text)
    run['backInUse'] = 0 if m.group(1) == 'none' else int(m.group(1))
    waits = [seconds(w) for w in re.findall(r'(?:met after|not met after) (\d+:\d\d:\d\d)', text)]
    run['eventWait'] = max(waits) if waits else 0
    run['eventOpen'] = 'not met after' in text
    return run


def one(runner, out, seed, attention, max_hours):
    report = os.path.join(out, 'a%s-s%d' % (attention, seed))
    cmd = [runner, '--bot', '--headless', '--lang', 'en', '--seed', str(seed), '--attention', str(attention),
           '--hours', str(max_hours), '--report', report]
    subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True,
                   env=dict(os.environ, SDL_VIDEODRIVER='offscreen', SDL_AUDIODRIVER='dummy'))
    return seed, attention, parse(report)


def seed_list(text):
    out = []
    for part in text.split(','):
        a, _, b = part.partition('-')
        out += list(range(int(a), int(b or a) + 1))
    return out


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--runner', required=True)
    parser.add_argument('--seeds', default='1-4')
    parser.add_argument('--attention', default='2,60,300')
    parser.add_argument('--hours', type=float, default=40)
    parser.add_argument('--jobs', type=int, default=4)
    parser.add_argument('--out', help='where the reports go (default: a scratch folder)')
    args = parser.parse_args(argv)
    out = args.out or tempfile.mkdtemp(prefix='pacing-')
    os.makedirs(out, exist_ok=True)
    seeds = seed_list(args.seeds)
    profiles = [a for a in args.attention.split(',')]
    results = {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        jobs = [pool.submit(one, args.runner, out, s, a, args.hours) for s in seeds for a in profiles]
        for job in concurrent.futures.as_completed(jobs):
            seed, attention, run = job.result()
            results[(seed, attention)] = run
    print('| attention | seed | ending | longest claim gap | first purchase | longest idle, 1st hour | longest idle after |'
          ' parts back in use | longest event wait | speed |')
    print('|---|---|---|---|---|---|---|---|---|---|')
    for a in profiles:
        for s in seeds:
            r = results[(s, a)]
            print('| %s | %d | %s | %s | %s | %s | %s | %d | %s%s | %dx |' % (
                a, s, hours(r['ending']) if r['ending'] else 'not reached', hours(r['claimGap']),
                '%d s (%s s after landing)' % (r['firstPurchase'], r['afterLanding'])
                if r['firstPurchase'] is not None else '-', hours(r['firstHour']),
                hours(r['afterHour']), r['backInUse'], hours(r['eventWait']), ' (open)' if r['eventOpen'] else '',
                r['speed']))
    base = profiles[0]
    for a in profiles[1:]:
        ratios = []
        for s in seeds:
            e0, e = results[(s, base)]['ending'], results[(s, a)]['ending']
            ratios.append('%.2f' % (e / e0) if e and e0 else '-')
        print('attention %s / %s endings: %s' % (a, base, ', '.join(ratios)))
    print('reports in %s' % out)
    return 0


if __name__ == '__main__':
    sys.exit(main())
