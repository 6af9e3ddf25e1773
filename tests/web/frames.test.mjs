// A frame of each program on the page equals, byte for byte, the native headless capture at the
// same simulated second, and the picture the page shows at the end (and its Screenshot button
// saves) the native final screen.
import assert from "node:assert/strict";
import path from "node:path";
import { after, before, test } from "node:test";
import { endedRun, openBrowser, readPng, runNative } from "./harness.mjs";

let browser;
before(async () => { browser = await openBrowser(); });
after(() => browser.close());

function assertSamePicture(actual, expected) {
  assert.deepEqual([actual.width, actual.height], [expected.width, expected.height]);
  const differing = actual.pixels.findIndex((p, i) => p !== expected.pixels[i]);
  assert.equal(differing, -1, `first differing pixel at ${differing}`);
}

const cases = [
  { program: "joinform", keys: "Doza{Enter}Ab{Backspace}c{Enter*2}y{Enter}{Enter*7}hello{Enter*8}", second: 4 },
  { program: "idledrift", keys: "{wait 8}x", second: 7.3 },
];

for (const { program, keys, second } of cases) {
  test(`${program} at ${second} s as natively`, async () => {
    const native = runNative(program, ["--keys", keys, "--capture", `${second}=frame.png`, "--screenshot", "end.png"]);
    assert.equal(native.exitCode, 0, native.stderr);
    const expected = readPng(path.join(native.dir, "frame.png"));
    // Red and blue differ somewhere, so that channels swapped on the way would show.
    assert.ok(expected.pixels.some((p) => (p >> 16) !== (p & 0xff)));

    const page = await browser.open(`program=${program}&fast=1&capture=${second}&keys=${encodeURIComponent(keys)}`);
    const run = await endedRun(page);
    assert.deepEqual(page.errors, []);
    assert.equal(run.exitCode, 0);
    assert.equal(run.captures.length, 1);
    const [frame] = run.captures;
    assertSamePicture(frame, expected);
    const finalScreen = readPng(path.join(native.dir, "end.png"));
    assertSamePicture(run.shown, finalScreen);
    // The Screenshot button saves that picture.
    const [download] = await Promise.all([page.waitForEvent("download"), page.click("#screenshot")]);
    assert.equal(download.suggestedFilename(), `${program}.png`);
    assertSamePicture(readPng(await download.path()), finalScreen);
  });
}

test("a malformed key script is refused with the position of the fault", async () => {
  const page = await browser.open(`program=idledrift&keys=${encodeURIComponent("ab{Nope}")}`);
  await page.waitForFunction(() => window.zuzad.phase === "refused", null, { timeout: 60_000 });
  assert.match(await page.textContent("#status"), /position 3: no key is called \{Nope\}/);
});
