// The page's controls: "Run again" starts every run as the first (a run ended by Ctrl-Break
// between two ordinary ones changes nothing in the one after it), and full screen.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { endedRun, openBrowser, pressKeys, runNative, waitForRunning } from "./harness.mjs";

let browser;
before(async () => { browser = await openBrowser(); });
after(() => browser.close());

async function runAgain(page, number) {
  await page.click("#run-again");
  await waitForRunning(page, number);
}

test("three runs, the second ended by Ctrl-Break, each as on a fresh machine", async () => {
  const ordinary = "Doza{Enter*15}";
  const broken = "ab{Ctrl-Break}";
  const nativeBreak = runNative("joinform", ["--keys", broken]);

  const page = await browser.open("program=joinform&fast=1");
  await waitForRunning(page, 1);
  await pressKeys(page, ordinary);
  const first = await endedRun(page, 1);
  assert.equal(first.exitCode, 0);

  await runAgain(page, 2);
  await pressKeys(page, broken);
  const second = await endedRun(page, 2);
  assert.equal(second.exitCode, nativeBreak.exitCode);
  assert.deepEqual(Object.keys(second.files), []);

  await runAgain(page, 3);
  await pressKeys(page, ordinary);
  const third = await endedRun(page, 3);
  assert.equal(third.exitCode, first.exitCode);
  assert.deepEqual(third.files, first.files);
  assert.deepEqual(page.errors, []);
});

test("Alt+Enter and the button switch full screen, and type nothing into the PC", async () => {
  // idledrift ends at the first key it gets.
  const page = await browser.open("program=idledrift", { pinClock: false });
  await waitForRunning(page);
  const fullScreen = () => page.evaluate(() => document.fullscreenElement?.id ?? null);
  const simulatedOn = async () => {
    const now = await page.evaluate(() => window.zuzad.runs[0].simMs);
    await page.waitForFunction((t) => window.zuzad.runs[0].simMs > t, now + 500, { timeout: 60_000 });
  };
  await page.keyboard.press("Alt+Enter");
  await page.waitForFunction(() => document.fullscreenElement !== null);
  assert.equal(await fullScreen(), "screen");
  await page.keyboard.press("Alt+Enter");
  await page.waitForFunction(() => document.fullscreenElement === null);
  await page.click("#full-screen");
  await page.waitForFunction(() => document.fullscreenElement !== null);
  await simulatedOn();
  assert.equal(await page.evaluate(() => window.zuzad.runs[0].ended), false);
  assert.deepEqual(page.errors, []);
});
