// What the page's tests share: the built site on a local server, headless Chromium through
// playwright-core, the native headless programs, and reading their PNG frames.
import { spawnSync } from "node:child_process";
import { createRequire } from "node:module";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";

const site = process.env.ZUZAD_SITE;
const nativeBin = process.env.ZUZAD_BIN;
const require = createRequire(path.join(process.env.ZUZAD_NODE_MODULES, "x.js"));
const { chromium } = require("playwright-core");

// joinform seeds its shimmer from the DOS clock: both sides run at this frozen moment.
export const pinnedClock = "2026-12-30 12:34:56";

const contentTypes = {
  ".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".wasm": "application/wasm",
};

function serve(root) {
  const server = http.createServer((request, response) => {
    const file = path.join(root, decodeURIComponent(new URL(request.url, "http://x").pathname));
    fs.readFile(file, (error, data) => {
      if (error) {
        response.writeHead(404).end();
        return;
      }
      response.writeHead(200, { "content-type": contentTypes[path.extname(file)] ?? "application/octet-stream" });
      response.end(data);
    });
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH ?? "").split(path.delimiter)) {
    for (const name of ["chromium", "chromium-browser", "google-chrome"]) {
      const candidate = path.join(dir, name);
      if (fs.existsSync(candidate)) return candidate;
    }
  }
  throw new Error("no Chromium on PATH (or set CHROMIUM)");
}

// The site served and a browser to open it in; close() ends both.
export async function openBrowser() {
  const server = await serve(site);
  const browser = await chromium.launch({
    executablePath: findChromium(),
    args: ["--disable-gpu", "--disable-background-networking", "--disable-component-update",
      "--disable-sync", "--no-first-run"],
  });
  const origin = `http://127.0.0.1:${server.address().port}`;
  return {
    // A page at index.html?query, the DOS clock pinned unless asked not to.
    async open(query, { pinClock = true } = {}) {
      const context = await browser.newContext({ timezoneId: "UTC" });
      const page = await context.newPage();
      const errors = [];
      page.on("pageerror", (error) => errors.push(error.message));
      if (pinClock) await page.clock.setFixedTime(new Date(`${pinnedClock.replace(" ", "T")}Z`));
      await page.goto(`${origin}/index.html?${query}`);
      page.errors = errors;
      return page;
    },
    async close() {
      await browser.close();
      server.close();
    },
  };
}

// Waits (a generous deadline against a hang) until the page's run number `run` has ended;
// returns what it left: exit code, files, samples, captures and the picture on the page (pixels
// as 0xRRGGBB numbers, from the red, green, blue, alpha bytes the canvas takes).
export async function endedRun(page, run = 1) {
  await page.waitForFunction((n) => window.zuzad.runs.length >= n && window.zuzad.runs[n - 1].ended,
    run, { timeout: 120_000 });
  return page.evaluate((n) => {
    const r = window.zuzad.runs[n - 1];
    const numbers = (rgba) => {
      const out = new Array(rgba.length / 4);
      for (let i = 0; i < out.length; ++i) out[i] = (rgba[4 * i] << 16) | (rgba[4 * i + 1] << 8) | rgba[4 * i + 2];
      return out;
    };
    const canvas = document.getElementById("picture");
    const shown = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height);
    const files = {};
    for (const [name, bytes] of Object.entries(r.files)) files[name] = [...bytes];
    return {
      exitCode: r.exitCode,
      files,
      samples: r.samples ? [...r.samples] : null,
      captures: r.captures.map((c) => ({ second: c.second, width: c.width, height: c.height, pixels: numbers(c.rgba) })),
      shown: { width: shown.width, height: shown.height, pixels: numbers(shown.data) },
    };
  }, run);
}

// The page's state as the run goes on.
export function waitForRunning(page, run = 1) {
  return page.waitForFunction((n) => window.zuzad.runs.length >= n && window.zuzad.runs[n - 1].module,
    run, { timeout: 60_000 });
}

const asanOptions = [process.env.ASAN_OPTIONS, "verify_asan_link_order=0"].filter(Boolean).join(":");

// Runs a native program headless in a fresh folder with the DOS clock pinned; returns its exit
// code and that folder.
export function runNative(program, args) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "zuzad-web-"));
  const result = spawnSync("faketime", ["-f", pinnedClock, path.join(nativeBin, program), "--headless", ...args], {
    cwd: dir,
    encoding: "utf8",
    // faketime comes in by LD_PRELOAD, ahead of a sanitizer build's runtime.
    env: { ...process.env, DONT_FAKE_MONOTONIC: "1", TZ: "UTC", ASAN_OPTIONS: asanOptions },
  });
  if (result.error) throw result.error;
  return { exitCode: result.status, dir, stderr: result.stderr };
}

// The pixels of an 8-bit RGB or RGBA PNG, as 0xRRGGBB numbers, row after row.
export function readPng(file) {
  const data = fs.readFileSync(file);
  let width = 0, height = 0, channels = 0;
  const idat = [];
  for (let at = 8; at < data.length;) {
    const length = data.readUInt32BE(at);
    const type = data.toString("latin1", at + 4, at + 8);
    const body = data.subarray(at + 8, at + 8 + length);
    if (type === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[12] !== 0 || (body[9] !== 2 && body[9] !== 6)) throw new Error("unexpected PNG format");
      channels = body[9] === 2 ? 3 : 4;
    } else if (type === "IDAT") {
      idat.push(body);
    }
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    for (let x = 0; x < stride; ++x) {
      const value = raw[y * (stride + 1) + 1 + x];
      const left = x >= channels ? rows[y * stride + x - channels] : 0;
      const up = y > 0 ? rows[(y - 1) * stride + x] : 0;
      const upLeft = x >= channels && y > 0 ? rows[(y - 1) * stride + x - channels] : 0;
      const p = left + up - upLeft;
      const pa = Math.abs(p - left), pb = Math.abs(p - up), pc = Math.abs(p - upLeft);
      const paeth = pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
      const predictor = [0, left, up, (left + up) >> 1, paeth][filter];
      rows[y * stride + x] = (value + predictor) & 0xff;
    }
  }
  const pixels = new Array(width * height);
  for (let i = 0; i < pixels.length; ++i) {
    pixels[i] = (rows[i * channels] << 16) | (rows[i * channels + 1] << 8) | rows[i * channels + 2];
  }
  return { width, height, pixels };
}

// Presses keys on the page as a person would: characters one by one (capitals with Shift held),
// {Name} and {Name*N} for named keys as Playwright calls them, {Ctrl-Break} as Ctrl+Pause.
export async function pressKeys(page, script) {
  for (const [, name, times, character] of script.matchAll(/\{([A-Za-z-]+)(?:\*(\d+))?\}|(.)/gsu)) {
    if (character !== undefined) {
      if (/[A-Z]/.test(character)) await page.keyboard.press(`Shift+Key${character}`);
      else await page.keyboard.press(character === " " ? "Space" : character);
      continue;
    }
    const key = name === "Ctrl-Break" ? "Control+Pause" : name;
    for (let i = 0; i < Number(times ?? 1); ++i) await page.keyboard.press(key);
  }
}
