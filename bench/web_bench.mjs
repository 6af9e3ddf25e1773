// The browser edition's figures, beside the native headless build on the same machine: module
// size (wasm + js, gzip -9), time to first frame, main-thread CPU share at real time, and
// headroom (simulated seconds per wall second, fast mode against native headless).
//
//   node bench/web_bench.mjs [SITE] [NATIVE_BIN]   (defaults: build/web, build/default/bin)
//
// Needs what src/web/install-deps fetches (playwright-core) and Chromium. A benchmark, not a
// test: it prints figures and checks nothing.
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import zlib from "node:zlib";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const site = path.resolve(process.argv[2] ?? path.join(root, "build/web"));
const nativeBin = path.resolve(process.argv[3] ?? path.join(root, "build/default/bin"));
process.env.ZUZAD_SITE = site;
process.env.ZUZAD_BIN = nativeBin;
process.env.ZUZAD_NODE_MODULES ??= path.join(root, "build/web-deps/node_modules");
const { openBrowser, waitForRunning, endedRun } = await import("../tests/web/harness.mjs");

const loads = 5;
const cpuSeconds = 5;
// Long runs ended by their keys, the same on both sides.
const headroomRuns = { joinform: "{wait 40}{Enter*15}", idledrift: "{wait 60}x" };

const gzipSize = (file) => zlib.gzipSync(fs.readFileSync(path.join(site, file)), { level: 9 }).length;
const kb = (bytes) => `${(bytes / 1024).toFixed(1)} KB`;
const median = (values) => values.sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function firstFrame(browser, program) {
  const times = [];
  for (let i = 0; i < loads; ++i) {
    const page = await browser.open(`program=${program}`, { pinClock: false });
    await page.waitForFunction(() => window.zuzad.firstFrameMs !== null, null, { timeout: 60_000 });
    times.push(await page.evaluate(() => window.zuzad.firstFrameMs));
    await page.context().close();
  }
  return median(times);
}

async function cpuShare(browser, program) {
  const page = await browser.open(`program=${program}`, { pinClock: false });
  await waitForRunning(page);
  await page.waitForTimeout(1000);
  const cdp = await page.context().newCDPSession(page);
  await cdp.send("Performance.enable");
  const metrics = async () => Object.fromEntries((await cdp.send("Performance.getMetrics")).metrics.map((m) => [m.name, m.value]));
  const clocks = () => page.evaluate(() => [window.zuzad.runs[0].simMs, performance.now()]);
  const [before, simBefore] = [await metrics(), await clocks()];
  await page.waitForTimeout(cpuSeconds * 1000);
  const [after, simAfter] = [await metrics(), await clocks()];
  const resyncs = await page.evaluate(() => window.zuzad.runs[0].pacer.resyncs);
  await page.context().close();
  return {
    share: (after.TaskDuration - before.TaskDuration) / (after.Timestamp - before.Timestamp),
    pace: (simAfter[0] - simBefore[0]) / (simAfter[1] - simBefore[1]),
    resyncs,
  };
}

async function headroom(browser, program) {
  const keys = headroomRuns[program];
  const page = await browser.open(`program=${program}&fast=1&keys=${encodeURIComponent(keys)}`, { pinClock: false });
  await endedRun(page);
  const { simMs, startedMs, endedMs } = await page.evaluate(() => window.zuzad.runs[0]);
  await page.context().close();
  const started = process.hrtime.bigint();
  const native = spawnSync(path.join(nativeBin, program), ["--headless", "--keys", keys], { cwd: fs.mkdtempSync("/tmp/zuzad-bench-") });
  const nativeSeconds = Number(process.hrtime.bigint() - started) / 1e9;
  if (native.status !== 0) throw new Error(`native ${program} ended with ${native.status}`);
  return { page: simMs / (endedMs - startedMs), native: simMs / 1000 / nativeSeconds, simSeconds: simMs / 1000 };
}

const browser = await openBrowser();
const pageFiles = fs.readdirSync(site).filter((f) => /\.(html|css)$|^(page|keys|pacer|audio_worklet)\.js$/.test(f));
console.log(`page files (shared): ${kb(pageFiles.reduce((sum, f) => sum + gzipSize(f), 0))} gzip`);
for (const program of ["joinform", "idledrift"]) {
  const wasm = gzipSize(`${program}.wasm`);
  const js = gzipSize(`${program}.js`);
  const frame = await firstFrame(browser, program);
  const cpu = await cpuShare(browser, program);
  const room = await headroom(browser, program);
  console.log(`${program}:`);
  console.log(`  size            ${kb(wasm)} wasm + ${kb(js)} js = ${kb(wasm + js)} gzip`);
  console.log(`  first frame     ${frame.toFixed(0)} ms after navigation (median of ${loads})`);
  console.log(`  main thread     ${(cpu.share * 100).toFixed(1)} % of a core at real time ` +
    `(simulated/wall ${cpu.pace.toFixed(4)}, ${cpu.resyncs} resyncs)`);
  console.log(`  headroom        page ${room.page.toFixed(1)} x real time, native headless ` +
    `${room.native.toFixed(1)} x (a run of ${room.simSeconds.toFixed(1)} simulated s)`);
}
await browser.close();
