// The page: runs one of the programs on a simulated PC (a module per program, a new instance of
// it per run), shows its picture, plays its sound, types its keys.
//
// URL options, for links and tests:
//   program=joinform|idledrift   which program (default joinform)
//   keys=SCRIPT                  a key script, as with --keys
//   capture=T[,T...]             save the frame at simulated second T, as with --capture
//   fast=1                       no pacing: simulated time as fast as the page can run it
//   wav=1                        record the card's samples (offered as a WAV file at the end)
import { Pacer } from "./pacer.js";
import { pcKey } from "./keys.js";

const programs = ["joinform", "idledrift"];
const $ = (id) => document.getElementById(id);
const canvas = $("picture");
const context2d = canvas.getContext("2d", { alpha: false });

function readOptions(params) {
  const captures = (params.get("capture") ?? "").split(",").filter((t) => t !== "");
  const flag = (name) => params.has(name) && params.get(name) !== "0";
  return {
    program: programs.includes(params.get("program")) ? params.get("program") : "joinform",
    keys: params.get("keys") ?? "",
    captures: captures.map(Number),
    badCapture: captures.find((t) => !/^\d+(\.\d*)?$|^\.\d+$/.test(t)),
    fast: flag("fast"),
    recordSamples: flag("wav"),
  };
}

const options = readOptions(new URLSearchParams(location.search));

// What tests and the curious can read: every run with what it left behind.
const state = { runs: [], firstFrameMs: null, phase: "loading", samplesPlayed: 0 };
window.zuzad = state;

// --- the modules: each program's script and compiled wasm, loaded once ---------------------

const loaded = new Map();

function loadScript(src) {
  return new Promise((resolve, reject) => {
    const script = document.createElement("script");
    script.src = src;
    script.onload = resolve;
    script.onerror = () => reject(new Error(`cannot load ${src}`));
    document.head.append(script);
  });
}

async function compileWasm(url) {
  try {
    return await WebAssembly.compileStreaming(fetch(url));
  } catch {
    // A server that does not call .wasm application/wasm.
    const response = await fetch(url);
    return WebAssembly.compile(await response.arrayBuffer());
  }
}

function load(program) {
  if (!loaded.has(program)) {
    loaded.set(program, Promise.all([
      loadScript(`${program}.js`).then(() => window[`start_${program}`]),
      compileWasm(`${program}.wasm`),
    ]));
  }
  return loaded.get(program);
}

// --- sound ---------------------------------------------------------------------------------

const OPL_RATE = 49716; // the card's own rate: no resampling
const audio = { context: null, node: null, ready: false };

async function unlockAudio() {
  if (audio.context) return;
  try {
    audio.context = new AudioContext({ sampleRate: OPL_RATE, latencyHint: "interactive" });
    await audio.context.audioWorklet.addModule("audio_worklet.js");
    audio.node = new AudioWorkletNode(audio.context, "card-output", { outputChannelCount: [1] });
    audio.node.connect(audio.context.destination);
    await audio.context.resume();
    audio.ready = true;
    $("sound").classList.add("on");
  } catch (error) {
    $("sound").textContent = `No sound: ${error.message}`;
  }
}

function play(samples) {
  if (!audio.ready) return;
  const copy = new Int16Array(samples);
  audio.node.port.postMessage(copy, [copy.buffer]);
  state.samplesPlayed += samples.length;
}

document.addEventListener("visibilitychange", () => {
  if (!audio.ready) return;
  if (document.hidden) audio.context.suspend(); else audio.context.resume();
});

// --- the picture ---------------------------------------------------------------------------

function show(rgba, width, height) {
  if (canvas.width !== width || canvas.height !== height) {
    canvas.width = width;
    canvas.height = height;
  }
  const pixels = new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, rgba.length);
  context2d.putImageData(new ImageData(pixels, width, height), 0, 0);
  if (state.firstFrameMs === null) state.firstFrameMs = performance.now();
}

function blank() {
  context2d.fillStyle = "#000";
  context2d.fillRect(0, 0, canvas.width, canvas.height);
}

function nextAnimationFrame() {
  return new Promise((resolve) => requestAnimationFrame(() => resolve()));
}

const channel = new MessageChannel();
const tasks = [];
channel.port1.onmessage = () => tasks.shift()();
function nextTask() {
  return new Promise((resolve) => {
    tasks.push(resolve);
    channel.port2.postMessage(0);
  });
}

// --- runs ----------------------------------------------------------------------------------

let current = null;
let runCount = 0;

function setStatus(text) {
  $("status").textContent = text;
}

function offerDownload(name, bytes, type) {
  const link = document.createElement("a");
  link.href = URL.createObjectURL(new Blob([bytes], { type }));
  link.download = name;
  link.textContent = `Download ${name}`;
  $("downloads").append(link);
}

function offerFrame(name, rgba, width, height) {
  const frame = document.createElement("canvas");
  frame.width = width;
  frame.height = height;
  frame.getContext("2d").putImageData(new ImageData(new Uint8ClampedArray(rgba), width, height), 0, 0);
  frame.toBlob((png) => offerDownload(name, png, "image/png"), "image/png");
}

function readFiles(module, folder) {
  const files = {};
  for (const name of module.FS.readdir(folder)) {
    if (name === "." || name === "..") continue;
    files[name] = module.FS.readFile(`${folder}/${name}`);
  }
  return files;
}

async function startRun() {
  const program = options.program;
  const run = {
    number: ++runCount,
    program,
    exitCode: null,
    files: {}, // what the program left in its folder
    samples: null, // the WAV recording, when asked for
    captures: [],
    keys: [], // typed on the page, not yet taken by the PC
    ended: false,
    holding: false, // the final screen is on show
    simMs: 0,
    startedMs: null,
    endedMs: null,
    pacer: new Pacer({ fast: options.fast, now: () => performance.now() }),
  };
  current = run;
  state.runs.push(run);
  state.phase = "running";
  $("downloads").replaceChildren();
  if (options.badCapture !== undefined) {
    setStatus(`capture takes simulated seconds, not "${options.badCapture}"`);
    return;
  }
  setStatus(`Loading ${program}…`);
  const [start, wasm] = await load(program);
  if (run !== current) return;
  const active = () => run === current;
  const page = {
    now: () => performance.now(),
    // A run that another has replaced waits for ever, and is forgotten.
    due: (simMs) => {
      run.simMs = simMs;
      return !active() || run.pacer.due(simMs);
    },
    wait: () => (active()
      ? (options.fast ? nextTask() : nextAnimationFrame()).then(() => run.pacer.turnTaken())
      : new Promise(() => {})),
    show: (rgba, width, height) => active() && show(rgba, width, height),
    play: (samples) => active() && play(samples),
    takeKey: () => (run.keys.length > 0 ? run.keys.shift() : -1),
    listening: () => audio.ready,
    capture: (second, rgba, width, height) => run.captures.push({ second, width, height, rgba }),
  };
  const module = await start({
    page,
    instantiateWasm(imports, done) {
      WebAssembly.instantiate(wasm, imports).then((instance) => done(instance, wasm));
      return {};
    },
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
  });
  run.module = module;
  if (!active()) return;
  const fault = module.ccall("web_set_keys", "number", ["string"], [options.keys]);
  if (fault !== 0) {
    const message = module.UTF8ToString(module._web_key_error());
    setStatus(`key script: position ${fault}: ${message}`);
    state.phase = "refused";
    return;
  }
  for (const second of options.captures) module._web_add_capture(second);
  module._web_set_fast(options.fast ? 1 : 0);
  module._web_record_samples(options.recordSamples ? 1 : 0);
  setStatus(`${program} is running`);
  run.startedMs = performance.now();
  const exitCode = await module.ccall("web_run", "number", [], [], { async: true });
  if (!active()) return;
  endRun(run, module, exitCode);
}

function endRun(run, module, exitCode) {
  run.endedMs = performance.now();
  run.exitCode = exitCode;
  run.files = readFiles(module, "/dos");
  if (options.recordSamples) run.samples = module.FS.readFile("/recordings/samples.wav");
  for (const [name, bytes] of Object.entries(run.files)) {
    offerDownload(name, bytes, "application/octet-stream");
  }
  if (run.samples) offerDownload(`${run.program}.wav`, run.samples, "audio/wav");
  for (const { second, width, height, rgba } of run.captures) offerFrame(`${run.program}-${second}s.png`, rgba, width, height);
  run.ended = true;
  run.holding = true;
  state.phase = "ended";
  setStatus(`${run.program} ended with exit code ${exitCode}.`);
}

// --- keys, buttons -------------------------------------------------------------------------

function toggleFullScreen() {
  if (document.fullscreenElement) document.exitFullscreen();
  else $("screen").requestFullscreen().catch(() => {});
}

document.addEventListener("pointerdown", unlockAudio);

document.addEventListener("keydown", (event) => {
  if (event.target instanceof HTMLSelectElement) return;
  unlockAudio();
  if (event.altKey && event.key === "Enter") {
    event.preventDefault();
    toggleFullScreen();
    return;
  }
  if (!current) return;
  // The final screen stays until a key, as in the window.
  if (current.ended) {
    if (current.holding && !["Shift", "Control", "Alt", "Meta"].includes(event.key)) {
      current.holding = false;
      blank();
      event.preventDefault();
    }
    return;
  }
  const key = pcKey(event, (c) => (current.module ? current.module._web_code_page_437(c) : -1));
  if (!key) return;
  event.preventDefault();
  // The codes of page_take_key: the buffer entry, or an action above it.
  current.keys.push(key.ctrlBreak ? 1 << 16 : key.pause ? 2 << 16 : key.word);
});

// Buttons give the focus back, so that Enter and Space go to the PC rather than to them.
for (const button of document.querySelectorAll("button")) {
  button.addEventListener("click", () => button.blur());
}
$("run-again").addEventListener("click", () => startRun());
$("full-screen").addEventListener("click", toggleFullScreen);
$("screenshot").addEventListener("click", () => {
  canvas.toBlob((blob) => {
    const link = document.createElement("a");
    link.href = URL.createObjectURL(blob);
    link.download = `${current ? current.program : "screen"}.png`;
    link.click();
  }, "image/png");
});

const select = $("program");
select.value = options.program;
select.addEventListener("change", () => {
  options.program = select.value;
  const params = new URLSearchParams(location.search);
  params.set("program", select.value);
  history.replaceState(null, "", `?${params}`);
  select.blur();
  startRun();
});

startRun().catch((error) => {
  state.phase = "failed";
  setStatus(`Cannot run: ${error.message}`);
});
