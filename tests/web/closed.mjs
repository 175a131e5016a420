// The page closed, or its tab killed, while the game plays: every save that returned is there
// when the page is opened again. The monkey plays (fast: the game held and its frames granted in
// bulk) and tells on the console every commit of the player record and the owned levels, and every
// write of the history, asked for and returned; the page is then closed (its trip to the
// background runs) or its renderer crashed (nothing more runs), at a random moment, and the next
// visit must start from records never older than the newest save that returned before the cut:
// the one that returned last, or one asked for after it, which the cut may or may not have let land.
//
//   node tests/web/closed.mjs --page build-web [--out DIR] [--rounds 8] [--seed 26]
import fs from 'node:fs';
import path from 'node:path';
import { Game, fail, launch, options, serve } from './page.mjs';

const opt = options();
const rounds = Number(opt.rounds || 8);
let seed = Number(opt.seed || 26);
// The test's own random choices, from the seed: a failure replays.
const random = () => ((seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648);

const KINDS = ['MYINFO', 'MYHOLD', 'HISTORY'];
const confirmed = {}, asked = {}, returned = {};
for (const kind of KINDS) {
  confirmed[kind] = null;
  asked[kind] = [];
  returned[kind] = 0;
}

// The game's own digest of a text (Monkey::digest): FNV-1a over its bytes.
function digest(bytes) {
  let h = 1469598103934665603n;
  for (const b of bytes) h = ((h ^ BigInt(b)) * 1099511628211n) & 0xffffffffffffffffn;
  return h.toString(16).padStart(16, '0');
}

function account(lines) {
  for (const line of lines) {
    const words = line.split(' ');
    if (line.startsWith('monkey: saving ')) asked[words[2]].push(words[3]);
    else if (line.startsWith('monkey: saved ')) {
      confirmed[words[2]] = words[3];
      asked[words[2]] = [];
      returned[words[2]]++;
    } else if (line.startsWith('bedrockly: monkey: ')) fail(`the monkey found: ${line}`);
  }
}

// What a visit found: the save that returned last, or one asked for after it (which then landed).
function found(kind, what, round, lines) {
  if (confirmed[kind] === null || what === confirmed[kind]) {
    asked[kind] = [];
    return;
  }
  if (!asked[kind].includes(what))
    fail(`visit ${round} found a ${kind} (${what}) that is neither the last save that returned (${confirmed[kind]}) ` +
         `nor one asked for since (${asked[kind].join(', ') || 'none'}); the visit said:\n${lines.slice(-12).join('\n')}`);
  confirmed[kind] = what;
  asked[kind] = [];
}

const server = await serve(opt.page);
const context = await launch(fs.mkdtempSync(path.join(opt.out, 'profile-')));
const cuts = { closed: 0, crashed: 0 };
try {
  for (let round = 1; round <= rounds + 1; ++round) {
    const game = await Game.open(context, `${server.url}index.html?held=1&lang=en&monkey=${1000 + round}&ads=ready&store=ok`);
    const launched = game.said('monkey: launched ');
    if (launched.length !== 1) fail(`visit ${round} did not tell what it launched from:\n${game.lines.slice(-12).join('\n')}`);
    const words = launched[0].split(' ');
    if (round > 1 && confirmed.MYINFO !== null && !['stored', 'copy'].includes(words[4]))
      fail(`visit ${round} went on from the ${words[4]}, not the newest save: ${launched[0]}`);
    found('MYINFO', words[8], round, game.lines);
    found('MYHOLD', words[9], round, game.lines);
    const history = await game.page.evaluate(() => {
      try {
        return Array.from(FS.readFile(Module.keptFolder + '/history.dat'));
      } catch {
        return null;
      }
    });
    if (history === null) {
      if (confirmed.HISTORY !== null) fail(`visit ${round} found no history, though a write of it had returned`);
    } else {
      found('HISTORY', digest(history), round, game.lines);
    }
    if (round > rounds) {
      await game.page.close();
      break;
    }

    // Play: up to 120 frames a refresh, each save waiting for the browser's storage; a new screen
    // stops the frames granted, the next grant goes on.
    const until = Date.now() + 500 + random() * 3000;
    while (Date.now() < until) {
      await game.page.evaluate(() => Module._page_frames_granted() === 0 && Module._page_grant(1e9));
      await game.page.waitForTimeout(50);
    }
    const crash = round % 2 === 0;
    if (crash) {
      // The renderer killed: no page event runs, a transaction in flight is lost.
      const crashed = game.page.waitForEvent('crash', { timeout: 10000 });
      const cdp = await context.newCDPSession(game.page);
      cdp.send('Page.crash').catch(() => {});
      await crashed.catch(() => fail(`visit ${round}: the page's renderer did not crash when told to`));
      await game.page.close().catch(() => {});
      cuts.crashed++;
    } else {
      // Closed: the page is hidden and left, and its trip to the background runs as far as the browser lets it.
      await game.page.close();
      cuts.closed++;
    }
    account(game.lines);
    console.log(`visit ${round}: ${crash ? 'crashed' : 'closed'} after ${game.said('monkey: saved ').length} saves returned`);
  }
  const total = KINDS.reduce((sum, kind) => sum + returned[kind], 0);
  // A run that saved nothing proves nothing.
  if (returned.MYINFO < rounds || returned.HISTORY < 1)
    fail(`too few saves returned to judge by: ${KINDS.map((k) => `${k} ${returned[k]}`).join(', ')}`);
  console.log(`${rounds} visits cut short (${cuts.closed} closed, ${cuts.crashed} crashed); ${total} saves returned ` +
              `(${KINDS.map((k) => `${k} ${returned[k]}`).join(', ')}), each found by the next visit or a newer one`);
  console.log('closed: 1 passed, 0 failed');
} finally {
  await context.close();
  await server.close();
}
