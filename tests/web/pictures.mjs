// The page's pictures against the native golden ones: the PNGs read and written here (8-bit RGB or
// RGBA, not interlaced, as the game's screenshots are), compared with the golden test's own tolerance.
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

const SIGNATURE = Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]);

export function readPng(file) {
  const bytes = fs.readFileSync(file);
  if (!bytes.subarray(0, 8).equals(SIGNATURE)) throw new Error(`${file} is not a PNG`);
  let width = 0, height = 0, channels = 0;
  const idat = [];
  for (let at = 8; at < bytes.length;) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      const [depth, colour, , , interlace] = body.subarray(8, 13);
      channels = { 2: 3, 6: 4 }[colour];
      if (depth !== 8 || !channels || interlace !== 0) throw new Error(`${file}: only 8-bit RGB or RGBA, not interlaced`);
    } else if (type === 'IDAT') {
      idat.push(body);
    }
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const rows = Buffer.alloc(height * stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const out = rows.subarray(y * stride, (y + 1) * stride);
    const up = y > 0 ? rows.subarray((y - 1) * stride, y * stride) : Buffer.alloc(stride);
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? out[x - channels] : 0;
      const b = up[x];
      const c = x >= channels ? up[x - channels] : 0;
      let v = line[x];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      out[x] = v & 255;
    }
  }
  const data = new Uint8Array(width * height * 4);
  for (let i = 0; i < width * height; ++i) {
    for (let c = 0; c < 3; ++c) data[i * 4 + c] = rows[i * channels + c];
    data[i * 4 + 3] = channels === 4 ? rows[i * channels + 3] : 255;
  }
  return { width, height, data };
}

export function writePng(file, picture) {
  const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc = (buffer) => {
    let c = 0xffffffff;
    for (const b of buffer) c = crcTable[(c ^ b) & 255] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  };
  const chunk = (type, body) => {
    const head = Buffer.alloc(8);
    head.writeUInt32BE(body.length, 0);
    head.write(type, 4, 'latin1');
    const tail = Buffer.alloc(4);
    tail.writeUInt32BE(crc(Buffer.concat([head.subarray(4), body])), 0);
    return Buffer.concat([head, body, tail]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(picture.width, 0);
  header.writeUInt32BE(picture.height, 4);
  header.set([8, 6, 0, 0, 0], 8);
  const raw = Buffer.alloc(picture.height * (picture.width * 4 + 1));
  for (let y = 0; y < picture.height; ++y)
    raw.set(picture.data.subarray(y * picture.width * 4, (y + 1) * picture.width * 4), y * (picture.width * 4 + 1) + 1);
  fs.writeFileSync(file, Buffer.concat([SIGNATURE, chunk('IHDR', header), chunk('IDAT', zlib.deflateSync(raw)), chunk('IEND', Buffer.alloc(0))]));
}

// The golden test's own numbers, read from it, so the two can never hold pictures to different rules.
export function goldenTolerance(sourceRoot) {
  const text = fs.readFileSync(path.join(sourceRoot, 'tests/golden/test_golden.cpp'), 'utf8');
  const slack = /kChannelSlack\s*=\s*(\d+)/.exec(text);
  const share = /kDifferingShare\s*=\s*([\d.eE-]+)/.exec(text);
  if (!slack || !share) throw new Error('tests/golden/test_golden.cpp no longer names kChannelSlack and kDifferingShare');
  return { slack: Number(slack[1]), share: Number(share[1]) };
}

// How many pixels differ by more than the slack in a colour channel, and a picture of them in red.
export function compare(want, got, tolerance) {
  if (want.width !== got.width || want.height !== got.height)
    return { share: 1, differing: want.width * want.height, difference: null, why: `${got.width}x${got.height} against ${want.width}x${want.height}` };
  const difference = { width: want.width, height: want.height, data: new Uint8Array(want.data.length) };
  let differing = 0;
  for (let i = 0; i < want.data.length; i += 4) {
    let differs = false;
    for (let c = 0; c < 3; ++c) differs ||= Math.abs(want.data[i + c] - got.data[i + c]) > tolerance.slack;
    differing += differs;
    for (let c = 0; c < 3; ++c) difference.data[i + c] = differs ? (c === 0 ? 255 : 0) : Math.floor(want.data[i + c] / 3);
    difference.data[i + 3] = 255;
  }
  return { share: differing / (want.data.length / 4), differing, difference };
}
