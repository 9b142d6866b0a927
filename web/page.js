// The dialogue page: Korvane's own console, renderer rules and line editor run in the
// WebAssembly module; this script only draws the cells it is given, row by row as text,
// and queues the keys it receives as PC keys. A wait for a key suspends the module
// (Asyncify) and returns the page to the browser until the next key.
'use strict';

(function () {
  const COLUMNS = 80;
  // The module's key encoding (src/web/web_host.cpp): the kind above bit 24.
  const CODE = 1 << 24, UNICODE = 2 << 24, SPECIAL = 3 << 24, BREAK = 4 << 24;

  // Special keys by their PC scan codes: plain, Shift, Ctrl, Alt (0: not a key there).
  const SPECIAL_KEYS = {
    ArrowUp: [72, 72, 141, 0], ArrowDown: [80, 80, 145, 0], ArrowLeft: [75, 75, 115, 0],
    ArrowRight: [77, 77, 116, 0], Home: [71, 71, 119, 0], End: [79, 79, 117, 0],
    PageUp: [73, 73, 132, 0], PageDown: [81, 81, 118, 0], Insert: [82, 82, 146, 0],
    Delete: [83, 83, 147, 0], F11: [133, 135, 137, 139], F12: [134, 136, 138, 140],
  };
  for (let i = 0; i < 10; ++i) SPECIAL_KEYS['F' + (i + 1)] = [59 + i, 84 + i, 94 + i, 104 + i];
  // Alt with a letter, a digit, the hyphen or the equals key.
  const ALT_KEYS = {};
  ['qwertyuiop', 'asdfghjkl', 'zxcvbnm'].forEach((row, r) => {
    for (let i = 0; i < row.length; ++i) ALT_KEYS['Key' + row[i].toUpperCase()] = [16, 30, 44][r] + i;
  });
  for (let d = 1; d <= 10; ++d) ALT_KEYS['Digit' + (d % 10)] = 119 + d;
  ALT_KEYS.Minus = 130;
  ALT_KEYS.Equal = 131;
  // Ctrl with a punctuation key: the control codes a PC keyboard gives.
  const CTRL_CODES = { BracketLeft: 27, Backslash: 28, BracketRight: 29, Digit6: 30, Minus: 31 };

  // A key event as the module's key, or 0 for one it does not know.
  function keyOf(e) {
    const altGraph = e.getModifierState && e.getModifierState('AltGraph');
    const ctrl = e.ctrlKey && !altGraph, alt = e.altKey && !altGraph, shift = e.shiftKey;
    if ((e.key === 'Pause' || e.key === 'Cancel') && ctrl) return BREAK;
    const special = SPECIAL_KEYS[e.key];
    if (special) {
      const scan = special[alt ? 3 : ctrl ? 2 : shift ? 1 : 0];
      return scan ? SPECIAL | scan : 0;
    }
    switch (e.key) {
      case 'Enter': return CODE | (ctrl ? 10 : 13);
      case 'Escape': return CODE | 27;
      case 'Backspace': return CODE | 8;
      case 'Tab': return shift ? SPECIAL | 15 : CODE | 9;
    }
    if (alt && !ctrl) return ALT_KEYS[e.code] ? SPECIAL | ALT_KEYS[e.code] : 0;
    if (ctrl && !alt) {
      if (e.code === 'Digit2') return SPECIAL | 3;
      if (CTRL_CODES[e.code]) return CODE | CTRL_CODES[e.code];
      if (/^Key[A-Z]$/.test(e.code)) return CODE | (e.code.charCodeAt(3) - 64);
      return 0;
    }
    const chars = Array.from(e.key);
    if (chars.length === 1) return UNICODE | chars[0].codePointAt(0);
    return 0;
  }

  const screenElement = document.getElementById('screen');
  const statusElement = document.getElementById('status');
  const againButton = document.getElementById('again');

  // The page's side of the module's host: the cells drawn, the keys queued.
  function makePage(onFinished) {
    let glyphs = null, palette = [];
    let rows = 0;
    let previous = null;  // the cells last drawn, to redraw only the rows that changed
    const keys = [];
    let wake = null;
    // The counts and times are read by the browser tests and the benchmark.
    const page = {
      frames: 0,
      firstFrameAt: 0,
      lastFrameAt: 0,
      lastKeyAt: 0,
      setUp(glyphTable, rgb) {
        glyphs = glyphTable;
        for (let n = 0; n < 16; ++n) palette.push(`rgb(${rgb[3 * n]},${rgb[3 * n + 1]},${rgb[3 * n + 2]})`);
      },
      draw(cells, rowCount, bells) {
        if (rowCount !== rows) {
          rows = rowCount;
          previous = null;
          screenElement.replaceChildren();
          for (let r = 0; r < rows; ++r) {
            const row = document.createElement('div');
            row.className = 'row';
            screenElement.appendChild(row);
          }
          fitScreen();
        }
        for (let r = 0; r < rows; ++r) {
          const at = r * COLUMNS * 4;
          if (previous && sameRow(previous, cells, at)) continue;
          drawRow(screenElement.children[r], cells, at);
        }
        previous = cells.slice();
        if (bells > 0) ringBell();
        page.frames += 1;
        page.lastFrameAt = performance.now();
        if (page.frames === 1) {
          page.firstFrameAt = page.lastFrameAt;
          statusElement.textContent = '';
        }
      },
      push(key) {
        page.lastKeyAt = performance.now();
        statusElement.textContent = '';
        keys.push(key);
        if (wake) { const w = wake; wake = null; w(); }
      },
      takeKey() { return keys.length ? keys.shift() : 0; },
      keyArrived() { return new Promise((resolve) => { wake = resolve; }); },
      finished() { onFinished(); },
    };

    function sameRow(a, b, at) {
      for (let i = at; i < at + COLUMNS * 4; ++i) if (a[i] !== b[i]) return false;
      return true;
    }

    // Neighbouring cells of one look share a span; a row's text is its cells' glyphs.
    function drawRow(rowElement, cells, at) {
      const spans = [];
      for (let c = 0; c < COLUMNS; ++c) {
        const i = at + 4 * c;
        const flags = cells[i + 3];
        let fg = cells[i + 1], bg = cells[i + 2];
        if (flags & 2) [fg, bg] = [bg, fg];
        const span = document.createElement('span');
        span.textContent = glyphs[cells[i]];
        span.style.color = palette[fg];
        if (bg) span.style.backgroundColor = palette[bg];
        const looks = [];
        if (flags & 1) looks.push('blink');
        if (flags & 4) looks.push('cursor-under');
        if (flags & 8) looks.push('cursor-half');
        if (flags & 16) looks.push('cursor-full');
        if (flags & 32) looks.push('cursor-blink');
        if (looks.length) span.className = looks.join(' ');
        spans.push(span);
      }
      rowElement.replaceChildren(...spans);
    }
    return page;
  }

  function ringBell() {
    screenElement.classList.add('bell');
    setTimeout(() => screenElement.classList.remove('bell'), 120);
  }

  // The screen scaled to fit the window: a cell of a whole number of pixels, twice as
  // high as wide (8 x 16 on the PC), so that blocks meet without seams; the font's
  // advance (0.602 em) fills the cell's width.
  function fitScreen() {
    const rows = Math.max(screenElement.children.length, 25);
    const width = Math.max(4, Math.floor(Math.min((window.innerWidth - 16) / COLUMNS,
                                                  (window.innerHeight - 90) / (rows * 2))));
    screenElement.style.setProperty('--cell', width + 'px');
    screenElement.style.fontSize = (width / 0.602).toFixed(2) + 'px';
  }
  window.addEventListener('resize', fitScreen);

  let current = null;  // the page of the run in progress
  document.addEventListener('keydown', (e) => {
    if (!current || e.isComposing) return;
    const key = keyOf(e);
    if (!key) return;
    e.preventDefault();
    current.push(key);
  });

  const files = Promise.all(['korvane_module.wasm', 'korvaneb.bsv', 'korvanee.bsv'].map((name) =>
    fetch(name).then((r) => {
      if (!r.ok) throw new Error(name + ': ' + r.status);
      return r.arrayBuffer();
    })));

  function startRun() {
    againButton.hidden = true;
    statusElement.textContent = 'Loading…';
    files.then(([wasm, title, closing]) => {
      const page = makePage(() => {
        statusElement.textContent = 'The run has ended.';
        againButton.hidden = false;
        againButton.focus();
      });
      current = page;
      window.korvanePage = page;
      return createKorvane({
        wasmBinary: wasm,
        korvanePage: page,
        preRun: [(module) => {
          module.FS.writeFile('/korvaneb.bsv', new Uint8Array(title));
          module.FS.writeFile('/korvanee.bsv', new Uint8Array(closing));
        }],
        print: (text) => console.log(text),
        printErr: (text) => { console.warn(text); statusElement.textContent = text; },
      });
    }).catch((error) => { statusElement.textContent = 'Korvane could not start: ' + error; });
    screenElement.focus();
  }
  againButton.addEventListener('click', startRun);
  startRun();
})();
