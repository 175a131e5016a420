// A new player in the browser page, as a player goes: the title, a touch, the story, the map,
// Ferra's mining scene, a sale and a purchase; then the page reloaded, and the record still holds
// the coins and the level bought. The title and the map, drawn in the page, must match the native
// golden pictures of the same screens within the golden test's tolerance: the same frames of the
// same screens, so the game is held still and stepped frame by frame where it is compared.
//
//   node tests/web/journey.mjs --page build-web [--out DIR]
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { Game, fail, launch, options, serve } from './page.mjs';
import { compare, goldenTolerance, readPng, writePng } from './pictures.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const opt = options();
const tolerance = goldenTolerance(root);
const server = await serve(opt.page);
const profile = fs.mkdtempSync(path.join(opt.out, 'profile-'));
const context = await launch(profile);

async function matchesGolden(game, name) {
  const want = readPng(path.join(root, 'docs/gallery', name));
  const got = await game.pixels();
  const result = compare(want, got, tolerance);
  // Kept for whoever looks into a difference, small or not.
  await game.savePicture(path.join(opt.out, `page-${name}`));
  if (result.difference) writePng(path.join(opt.out, `difference-${name}`), result.difference);
  if (result.share > tolerance.share) {
    fail(`${name}: ${result.differing} pixels (${(result.share * 100).toFixed(3)} %) differ from the gallery's, more than ` +
         `${tolerance.share * 100} %${result.why ? ` (${result.why})` : ''}; the page's picture and the difference are in ${opt.out}`);
  }
  console.log(`${name}: the page's picture matches the gallery's (${result.differing} pixels differ)`);
}

let other = null;
let soundBefore = null;
const audioState = (game) => game.page.evaluate(() => (Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none'));

try {
  const query = '?held=1&lang=en&seed=3&ads=ready&store=ok';
  let game = await Game.open(context, server.url + 'index.html' + query);

  await game.newPlayerToMining({
    // The golden title: 300 frames from launch, the logo flown in and bobbing.
    atTitle: async () => {
      await matchesGolden(game, 'title.png');
      // The browser keeps the music silent until the player touches the page; the title's music plays from that touch.
      soundBefore = await audioState(game);
      if (soundBefore === 'running') fail('the sound ran before the first touch');
    },
    touched: () => game.page.waitForFunction(() => Module.SDL2.audioContext.state === 'running', null, { timeout: 10000 })
      .catch(() => fail(`the sound did not start on the first touch (it was ${soundBefore}, and is not running since)`)),
    // The golden map: 90 frames of the map, its card touched away, 60 more.
    atMap: () => matchesGolden(game, 'map.png'),
  });
  // Escape is the back key: it opens the exit prompt, whose cancel closes it.
  await game.page.keyboard.press('Escape');
  await game.frames(10);
  if (!(await game.shows(29000))) fail('Escape did not open the exit prompt');
  await game.click('29000/100');
  await game.frames(10);
  if (await game.shows(29000)) fail('the exit prompt\'s cancel did not close it');

  // The factory panel, with its sale area; minerals come in while the drill works.
  await game.click('900/121');
  await game.frames(30);
  let state = await game.state();
  const started = { coins: state.coin, cargo: state.cargoLevels[0] };
  const level = (s) => s.cargoLevels[0];
  // Half a minute of mining, then the sale of everything mined.
  await game.frames(1800);
  state = await game.state();
  const mined = state.planets[0].resources.reduce((sum, r) => sum + r.qt, 0);
  // Sold with a finger, as on a phone.
  await game.tap('1004/102');
  await game.frames(60);
  state = await game.state();
  const left = state.planets[0].resources.reduce((sum, r) => sum + r.qt, 0);
  // What came in during the second after the sale may be there.
  if (mined === 0 || state.coin <= started.coins || left > 2)
    fail(`the sale of ${mined} minerals left ${state.coin} coins (${started.coins} before) and ` +
         `${JSON.stringify(state.planets[0].resources.map((r) => r.qt))} in store`);
  const afterSale = state.coin;
  // The cargo line's first level takes three of the third mineral too: it is kept back from sales
  // (its lock in the sale list) until there are three.
  await game.click('1004/12');
  await game.frames(30);
  for (let waited = 0; (await game.state()).planets[0].resources[2].qt < 3; waited += 600) {
    if (waited > 36000) fail('ten minutes of mining brought no three of the third mineral');
    await game.frames(600);
  }
  // The sale list put away, the cargo shop: its first level.
  await game.click('1004/115');
  await game.frames(60);
  await game.click('900/151');
  await game.frames(36);
  await game.click('1012/1/12/21/19');
  await game.frames(72);
  state = await game.state();
  if (level(state) !== started.cargo + 1 || state.coin >= afterSale)
    fail(`the cargo line's level was not bought: level ${level(state)} (was ${started.cargo}), coins ${state.coin} (were ${afterSale})`);
  const bought = { coins: state.coin, cargo: level(state) };
  console.log(`sold for ${afterSale - started.coins} coins in all, bought the cargo line's level ${bought.cargo}: ${bought.coins} coins left`);

  // A second tab of the same browser waits for the first: its copy of the folder would go over the first's saves.
  const second = await context.newPage();
  await second.goto(server.url + 'index.html' + query);
  await second.waitForFunction(() => /open in another tab/.test(document.getElementById('status').textContent), null, { timeout: 10000 })
    .catch(async () => fail(`a second tab did not wait for the first: it says "${await second.textContent('#status')}"`));
  await second.close();

  // Reloaded: the page goes to the background (its three saves), then starts again from what the browser kept.
  const lines = game.lines;
  await game.page.reload();
  game.lines.length = 0;
  await game.running();
  state = await game.state();
  if (state.coin !== bought.coins || level(state) !== bought.cargo)
    fail(`after the reload the record holds ${state.coin} coins and the cargo line's level ${level(state)}, ` +
         `not ${bought.coins} and ${bought.cargo}\nthe page said before it:\n${lines.slice(-15).join('\n')}`);
  console.log(`after the reload: ${state.coin} coins, the cargo line's level ${level(state)}`);

  // Carried to another browser: the save downloaded as a file in the desktop's --export format,
  // then loaded into a new browser's page, which imports it as it starts again.
  const [download] = await Promise.all([game.page.waitForEvent('download'), game.page.click('#export')]);
  const saveFile = path.join(opt.out, 'carried.save');
  await download.saveAs(saveFile);
  const text = fs.readFileSync(saveFile, 'utf8');
  if (!text.startsWith('bedrockly save 1\nrecord ') || !text.endsWith('end\n'))
    fail(`the downloaded save is not in the --export format: ${JSON.stringify(text.slice(0, 40))}...`);
  other = await launch(fs.mkdtempSync(path.join(opt.out, 'other-')));
  const elsewhere = await Game.open(other, server.url + 'index.html' + query);
  const damaged = path.join(opt.out, 'damaged.save');
  fs.writeFileSync(damaged, text.replace('\nend\n', '\n'));
  await elsewhere.page.setInputFiles('#chooser', damaged);
  await elsewhere.page.waitForFunction(() => /nothing was changed/.test(document.getElementById('status').textContent), null, { timeout: 10000 })
    .catch(async () => fail(`a damaged save was not refused: the page says "${await elsewhere.page.textContent('#status')}"`));
  if ((await elsewhere.state()).coin === bought.coins) fail('the refused save changed the record');
  const reloaded = elsewhere.page.waitForEvent('load');
  await elsewhere.page.setInputFiles('#chooser', saveFile);
  await reloaded;
  elsewhere.lines.length = 0;
  await elsewhere.running();
  state = await elsewhere.state();
  const said = await elsewhere.page.textContent('#status');
  if (state.coin !== bought.coins || level(state) !== bought.cargo || !/imported/.test(said))
    fail(`the other browser's record after the import holds ${state.coin} coins and the cargo line's level ${level(state)} ` +
         `(the page says "${said}")`);
  console.log(`carried to another browser as a file: ${state.coin} coins, the cargo line's level ${level(state)}`);
  console.log('journey: 1 passed, 0 failed');
} finally {
  if (other) await other.close();
  await context.close();
  await server.close();
}
