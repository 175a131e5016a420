// The browser page's figures, each over several runs in headless Chromium on this machine, each run
// a new browser profile (nothing cached): the bytes the page downloads, the time from navigation to
// the title's first frame, and the mining scene's frame (the game's frames and the drawing, both
// panels in) while it plays at 60 frames a second.
//
//   node bench/web_page.mjs --page build-web [--runs 5]
// (scripts/test-web.sh build DIR builds the page and installs Chromium and tests/web's driver.)
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { Game, launch, options, serve } from '../tests/web/page.mjs';

const opt = options();
const runs = Number(opt.runs || 5);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const figures = { firstFrameMs: [], playMs: [], playMeanMs: [], drawMs: [], bytes: null };

for (let run = 0; run < runs; ++run) {
  const server = await serve(opt.page);
  const context = await launch(fs.mkdtempSync(path.join(os.tmpdir(), 'bedrockly-web-bench-')));
  try {
    const game = await Game.open(context, `${server.url}index.html?lang=en&seed=3&held=1`);
    while (!game.said('bedrockly: the first frame drawn ').length) await game.page.waitForTimeout(20);
    const first = game.said('bedrockly: the first frame drawn ')[0];
    figures.firstFrameMs.push(Number(/drawn (\d+) ms/.exec(first)[1]));
    figures.bytes = { ...server.sent };

    // The mining scene as the render benchmark draws it: planet 0 landed, both panels in.
    await game.newPlayerToMining();
    await game.clickAt({ x: 32, y: 298 });
    await game.clickAt({ x: 929, y: 308 });
    await game.frames(120);
    // Let go: the page plays at its own pace; twelve seconds fill the timing window twice over.
    await game.page.evaluate(() => Module._page_hold(0));
    await game.page.waitForTimeout(12000);
    const timings = await game.page.evaluate(
      () => new Promise((resolve) => Module.pageWhenAwake(() => resolve(Module.ccall('page_timings', 'string', [], [])))));
    const read = /play_ms=(\S+) draw_ms=(\S+) refreshes=\S+ play_mean_ms=(\S+)/.exec(timings);
    if (!read) throw new Error(`the page gave no timings (${timings}); it said:\n${game.lines.slice(-10).join('\n')}`);
    const [, play, draw, playMean] = read;
    figures.playMs.push(Number(play));
    figures.playMeanMs.push(Number(playMean));
    figures.drawMs.push(Number(draw));
    console.log(`run ${run + 1}: first frame ${figures.firstFrameMs.at(-1)} ms; mining frame: ${timings}`);
  } finally {
    await context.close();
    await server.close();
  }
}

const kib = (n) => `${(n / 1024).toFixed(0)} KiB`;
console.log(`downloaded: ${Object.entries(figures.bytes).map(([name, n]) => `${name} ${n} bytes (${kib(n)})`).join(', ')}`);
console.log(`navigation to the title's first frame: median ${median(figures.firstFrameMs)} ms of ${runs} runs (${figures.firstFrameMs.join(', ')})`);
console.log(`mining frame, the game's frames: median ${median(figures.playMs).toFixed(3)} ms (${figures.playMs.join(', ')}); ` +
            `the runs' means ${figures.playMeanMs.join(', ')} ms, median ${median(figures.playMeanMs)} ms`);
console.log(`mining frame, drawing it to the canvas: median ${median(figures.drawMs).toFixed(3)} ms (${figures.drawMs.join(', ')})`);
