// From the browser's key events to a PC's keys: what the BIOS of a PC with a US keyboard puts
// in its buffer, a scan code and a character per key. The character comes from the browser's
// layout (event.key), the scan code from the key's position (event.code).

const letters = "1E 30 2E 20 12 21 22 23 17 24 25 26 32 31 18 19 10 13 1F 14 16 2F 11 2D 15 2C";
const scanCodes = new Map([
  ...letters.split(" ").map((hex, i) => [`Key${String.fromCharCode(65 + i)}`, parseInt(hex, 16)]),
  ...[..."1234567890"].map((digit, i) => [`Digit${digit}`, 0x02 + i]),
  ["Escape", 0x01], ["Minus", 0x0c], ["Equal", 0x0d], ["Backspace", 0x0e], ["Tab", 0x0f],
  ["BracketLeft", 0x1a], ["BracketRight", 0x1b], ["Enter", 0x1c], ["Semicolon", 0x27],
  ["Quote", 0x28], ["Backquote", 0x29], ["Backslash", 0x2b], ["IntlHash", 0x2b],
  ["Comma", 0x33], ["Period", 0x34], ["Slash", 0x35], ["NumpadMultiply", 0x37],
  ["Space", 0x39], ["NumpadSubtract", 0x4a], ["NumpadAdd", 0x4e], ["IntlBackslash", 0x56],
  ["NumpadDivide", 0x35], ["NumpadEnter", 0x1c], ["NumpadDecimal", 0x53],
  ["Numpad7", 0x47], ["Numpad8", 0x48], ["Numpad9", 0x49], ["Numpad4", 0x4b],
  ["Numpad5", 0x4c], ["Numpad6", 0x4d], ["Numpad1", 0x4f], ["Numpad2", 0x50],
  ["Numpad3", 0x51], ["Numpad0", 0x52],
]);

// Modifier columns of the BIOS's tables.
const PLAIN = 0, SHIFT = 1, CTRL = 2, ALT = 3;

// Ins Home PgUp Del End PgDn Right Left Down Up: alone, with Ctrl, with Alt.
const navigation = ["Insert", "Home", "PageUp", "Delete", "End", "PageDown",
  "ArrowRight", "ArrowLeft", "ArrowDown", "ArrowUp"];
const navigationScan = [0x52, 0x47, 0x49, 0x53, 0x4f, 0x51, 0x4d, 0x4b, 0x50, 0x48];
const navigationCtrl = [0x92, 0x77, 0x84, 0x93, 0x75, 0x76, 0x74, 0x73, 0x91, 0x8d];
const navigationAlt = [0xa2, 0x97, 0x99, 0xa3, 0x9f, 0xa1, 0x9d, 0x9b, 0xa0, 0x98];

// Ctrl with a key that is no letter: the few that the BIOS gives a code, by scan code.
const ctrlSymbols = new Map([[0x03, 0x00], [0x07, 0x1e], [0x0c, 0x1f], [0x1a, 0x1b],
  [0x1b, 0x1d], [0x2b, 0x1c], [0x39, 0x20]]);

const word = (scan, character) => (scan << 8) | character;

function column(event) {
  if (event.altKey) return ALT;
  if (event.ctrlKey) return CTRL;
  return event.shiftKey ? SHIFT : PLAIN;
}

function functionKey(key, col) {
  const match = /^F(\d\d?)$/.exec(key);
  const n = match ? Number(match[1]) : 0;
  if (n >= 1 && n <= 10) return word([0x3b, 0x54, 0x5e, 0x68][col] + n - 1, 0);
  if (n === 11 || n === 12) return word([0x85, 0x87, 0x89, 0x8b][col] + n - 11, 0);
  return null;
}

function controlKey(event, col) {
  switch (event.key) {
    case "Enter":
      return col === ALT ? word(0xa6, 0) : word(0x1c, col === CTRL ? 0x0a : 0x0d);
    case "Backspace":
      return col === ALT ? word(0x0e, 0) : word(0x0e, col === CTRL ? 0x7f : 0x08);
    case "Escape":
      return word(0x01, col === ALT ? 0 : 0x1b);
    case "Tab":
      return word([0x0f, 0x0f, 0x94, 0xa5][col], col === PLAIN ? 0x09 : 0);
    default:
      return null;
  }
}

function withCtrlOrAlt(event, col, scan) {
  if (col === CTRL) {
    const letter = /^[a-z]$/i.test(event.key) ? event.key.toLowerCase().charCodeAt(0) - 97
      : /^Key[A-Z]$/.test(event.code) ? event.code.charCodeAt(3) - 65 : -1;
    if (letter >= 0) return word(scan, letter + 1);
    return ctrlSymbols.has(scan) ? word(scan, ctrlSymbols.get(scan)) : null;
  }
  if (scan >= 0x02 && scan <= 0x0d) return word(0x78 + scan - 0x02, 0);
  if (event.code === "Space") return word(0x39, 0x20);
  if (event.code === "NumpadDivide") return word(0xa4, 0);
  return scan ? word(scan, 0) : null;
}

// What a key-down event types: {word} (scan code high, character low), {ctrlBreak: true},
// {pause: true}, or null for keys that type nothing (shifts, locks, dead keys). codePage437 maps
// a Unicode character to its code, or -1.
export function pcKey(event, codePage437) {
  if (event.ctrlKey && ["Pause", "ScrollLock"].includes(event.code)) return { ctrlBreak: true };
  if (event.code === "Pause") return { pause: true };
  const altGr = event.getModifierState && event.getModifierState("AltGraph");
  const col = altGr ? (event.shiftKey ? SHIFT : PLAIN) : column(event);
  const nav = navigation.indexOf(event.key);
  if (nav >= 0) {
    const table = col === CTRL ? navigationCtrl : col === ALT ? navigationAlt : navigationScan;
    return { word: word(table[nav], 0) };
  }
  const special = functionKey(event.key, col) ?? controlKey(event, col);
  if (special !== null) return { word: special };
  const scan = scanCodes.get(event.code) ?? 0;
  if (col === CTRL || col === ALT) {
    const pressed = withCtrlOrAlt(event, col, scan);
    return pressed === null ? null : { word: pressed };
  }
  const chars = [...event.key];
  if (chars.length !== 1) return null;
  const code = codePage437(chars[0].codePointAt(0));
  if (code < 0) return null;
  return { word: word(code < 0x80 ? scan : 0, code) };
}
