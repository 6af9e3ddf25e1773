// Real key presses through the page give the same application file as the native run of the
// same keys; the page plays the card once allowed, and its recording of the card equals the
// native --wav of the same run.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { after, before, test } from "node:test";
import { endedRun, openBrowser, pressKeys, runNative, waitForRunning } from "./harness.mjs";

let browser;
before(async () => { browser = await openBrowser(); });
after(() => browser.close());

const applicationFile = "zuzad!.app";

test("keys pressed on the page write the native application file", async () => {
  // A first pass answered with a redo, a second pass with corrections, then the essay.
  const keys = "Doza Rodevu{Enter}17 / 555-0199{Enter}ZUZAD{Enter}3{Enter}Coder{Enter}" +
    "Code!{Enter}Y{Enter}" +
    "Doza{Enter}Ab{Backspace}c{Enter}{Enter}2{Enter}{Enter}{Enter}no{Enter}" +
    "Hello, World{Enter}line two{Backspace*3}2{Enter}{Enter*6}";
  const native = runNative("joinform", ["--keys", keys]);
  assert.equal(native.exitCode, 0, native.stderr);

  const page = await browser.open("program=joinform&fast=1");
  await waitForRunning(page);
  await pressKeys(page, keys);
  const run = await endedRun(page);
  assert.deepEqual(page.errors, []);
  assert.equal(run.exitCode, 0);
  assert.deepEqual(Object.keys(run.files), [applicationFile]);
  const expected = fs.readFileSync(path.join(native.dir, applicationFile));
  assert.deepEqual(Buffer.from(run.files[applicationFile]), expected);
  // What the page offers for download is that file.
  const [download] = await Promise.all([page.waitForEvent("download"), page.click(`text=Download ${applicationFile}`)]);
  assert.deepEqual(fs.readFileSync(await download.path()), expected);
});

test("the page records the card's samples as the native --wav", async () => {
  const keys = "{Enter*15}";
  const native = runNative("joinform", ["--keys", keys, "--wav", "native.wav"]);
  assert.equal(native.exitCode, 0, native.stderr);
  const expected = fs.readFileSync(path.join(native.dir, "native.wav"));
  assert.ok(expected.length > 100_000, "the run has sound");

  const page = await browser.open(`program=joinform&fast=1&wav=1&keys=${encodeURIComponent(keys)}`);
  const run = await endedRun(page);
  assert.equal(run.exitCode, 0);
  assert.ok(Buffer.from(run.samples).equals(expected), `${run.samples.length} bytes, natively ${expected.length}`);
});

test("sound starts with the first click, and the page says so until then", async () => {
  const page = await browser.open("program=joinform", { pinClock: false });
  await waitForRunning(page);
  const simulatedPast = (ms) => page.waitForFunction((t) => window.zuzad.runs[0].simMs > t, ms, { timeout: 60_000 });
  await simulatedPast(1000);
  assert.equal(await page.isVisible("#sound"), true);
  assert.equal(await page.evaluate(() => window.zuzad.samplesPlayed), 0);

  await page.mouse.click(10, 300);
  const clickedAt = await page.evaluate(() => window.zuzad.runs[0].simMs);
  await simulatedPast(clickedAt + 1000);
  assert.equal(await page.isVisible("#sound"), false);
  assert.ok(await page.evaluate(() => window.zuzad.samplesPlayed) > 0);
  assert.deepEqual(page.errors, []);
});
