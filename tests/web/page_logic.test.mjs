// The page's own logic, without a browser: pacing against a fake clock, and key events to PC keys.
import assert from "node:assert/strict";
import { test } from "node:test";
import { Pacer } from "../../src/web/site/pacer.js";
import { pcKey } from "../../src/web/site/keys.js";

const FRAME_MS = 1000 / 70.086; // the VGA's frame
const RAF_MS = 1000 / 60;

// Runs frames until the pacer asks for a turn, then lets the wall clock reach the next
// animation frame; returns how many frames each turn ran.
function drive(pacer, clock, turns, { pauseAtTurn = -1, pauseMs = 0 } = {}) {
  const framesPerTurn = [];
  let sim = 0;
  for (let turn = 0; turn < turns; ++turn) {
    let frames = 0;
    do {
      sim += FRAME_MS;
      ++frames;
    } while (!pacer.due(sim) && frames < 100_000);
    framesPerTurn.push(frames);
    clock.ms += RAF_MS + (turn === pauseAtTurn ? pauseMs : 0);
    pacer.turnTaken();
  }
  return { framesPerTurn, sim };
}

test("real time: simulated time follows the wall clock on 60 Hz animation frames", () => {
  const clock = { ms: 0 };
  const pacer = new Pacer({ now: () => clock.ms });
  const { sim } = drive(pacer, clock, 600);
  assert.ok(Math.abs(sim / clock.ms - 1) < 0.005, `${sim} simulated ms in ${clock.ms}`);
  assert.equal(pacer.resyncs, 0);
});

test("real time: a pause (a tab in the background) resumes without a burst of catch-up", () => {
  const clock = { ms: 0 };
  const pacer = new Pacer({ now: () => clock.ms });
  const { framesPerTurn } = drive(pacer, clock, 100, { pauseAtTurn: 50, pauseMs: 5000 });
  assert.ok(Math.max(...framesPerTurn.slice(51)) <= 2, framesPerTurn.slice(50, 55).join(" "));
  assert.equal(pacer.resyncs, 1);
});

test("fast mode: the page gets a turn now and then, whatever the simulated time", () => {
  const clock = { ms: 0 };
  const pacer = new Pacer({ fast: true, now: () => clock.ms, fastTurnMs: 40 });
  assert.equal(pacer.due(1e9), false);
  clock.ms = 39;
  assert.equal(pacer.due(0), false);
  clock.ms = 40;
  assert.equal(pacer.due(0), true);
  pacer.turnTaken();
  assert.equal(pacer.due(0), false);
});

test("key events become the BIOS's scan code and character", () => {
  const codePage437 = (c) => (c < 0x80 ? c : c === 0xe9 ? 0x82 : -1);
  const key = (key, code, modifiers = {}) => ({
    key, code, shiftKey: false, ctrlKey: false, altKey: false, ...modifiers,
    getModifierState: (name) => name === "AltGraph" && Boolean(modifiers.altGraph),
  });
  const cases = [
    [key("a", "KeyA"), 0x1e61],
    [key("A", "KeyA", { shiftKey: true }), 0x1e41],
    [key(" ", "Space"), 0x3920],
    [key("!", "Digit1", { shiftKey: true }), 0x0221],
    [key("é", "Digit2"), 0x0082], // a character of another layout keeps no US position
    [key("@", "KeyQ", { ctrlKey: true, altKey: true, altGraph: true }), 0x1040],
    [key("c", "KeyC", { ctrlKey: true }), 0x2e03],
    [key("x", "KeyX", { altKey: true }), 0x2d00],
    [key("1", "Digit1", { altKey: true }), 0x7800],
    [key("Enter", "Enter"), 0x1c0d],
    [key("Enter", "NumpadEnter", { ctrlKey: true }), 0x1c0a],
    [key("Backspace", "Backspace"), 0x0e08],
    [key("Tab", "Tab"), 0x0f09],
    [key("Tab", "Tab", { shiftKey: true }), 0x0f00],
    [key("Escape", "Escape"), 0x011b],
    [key("F1", "F1"), 0x3b00],
    [key("F1", "F1", { shiftKey: true }), 0x5400],
    [key("F12", "F12", { altKey: true }), 0x8c00],
    [key("ArrowUp", "ArrowUp"), 0x4800],
    [key("Home", "Numpad7"), 0x4700],
    [key("ArrowLeft", "ArrowLeft", { ctrlKey: true }), 0x7300],
  ];
  for (const [event, word] of cases) {
    assert.deepEqual(pcKey(event, codePage437), { word }, `${event.key} ${event.code}`);
  }
  assert.deepEqual(pcKey(key("Cancel", "Pause", { ctrlKey: true }), codePage437), { ctrlBreak: true });
  assert.deepEqual(pcKey(key("ScrollLock", "ScrollLock", { ctrlKey: true }), codePage437), { ctrlBreak: true });
  assert.deepEqual(pcKey(key("Pause", "Pause"), codePage437), { pause: true });
  for (const none of [key("Shift", "ShiftLeft", { shiftKey: true }), key("Dead", "BracketLeft"),
    key("€", "KeyE", { ctrlKey: true, altKey: true, altGraph: true })]) {
    assert.equal(pcKey(none, codePage437), null, none.key);
  }
});
