// The dialogue page: Korvane's own console, renderer rules and line editor run in the
// WebAssembly module; this script only draws the cells it is given, row by row as text
// (the rows that scroll off kept above the screen), and queues the keys it receives as
// PC keys: from the keyboard, from a phone's on-screen keyboard through a text field,
// from the bar of keys a phone lacks, and from a paste. A wait for a key suspends the
// module (Asyncify) and returns the page to the browser until the next key.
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

  // Keys that stay the browser's: reload, find, the address bar, print, zoom, the
  // panes and the developer tools; Ctrl+V pastes (the paste is typed as keys).
  const BROWSER_KEYS = new Set(['F5', 'F6', 'F12']);
  const BROWSER_CTRL_CODES = new Set(['KeyR', 'KeyF', 'KeyL', 'KeyP', 'KeyV', 'Equal', 'Minus', 'Digit0', 'NumpadAdd',
                                      'NumpadSubtract', 'Numpad0']);
  function staysTheBrowsers(e) {
    if (e.key === 'Tab' || BROWSER_KEYS.has(e.key)) return true;
    if ((e.ctrlKey || e.metaKey) && (BROWSER_CTRL_CODES.has(e.code) || e.key === '+' || e.key === '-')) return true;
    // Ctrl+C with text selected copies it.
    if (e.ctrlKey && e.code === 'KeyC' && String(window.getSelection()) !== '') return true;
    return e.metaKey;
  }

  // A key event as the module's key, or 0 for one it does not know.
  function keyOf(e) {
    if (staysTheBrowsers(e)) return 0;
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
  const scrollbackElement = document.getElementById('scrollback');
  const terminalElement = document.getElementById('terminal');
  const keysElement = document.getElementById('keys');
  const announceElement = document.getElementById('announce');
  const statusElement = document.getElementById('status');
  const againButton = document.getElementById('again');
  // The rows kept above the screen: the oldest go beyond this many.
  const SCROLLBACK_ROWS = 2000;
  // The text field holds one blank, so that a phone's Backspace has something to delete.
  const SENTINEL = ' ';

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
          fitScreen(true);
        }
        for (let r = 0; r < rows; ++r) {
          const at = r * COLUMNS * 4;
          if (previous && sameRow(previous, cells, at)) continue;
          drawRow(screenElement.children[r], cells, at);
        }
        previous = cells.slice();
        if (bells > 0) ringBell();
        terminalElement.scrollTop = terminalElement.scrollHeight;
        page.frames += 1;
        page.lastFrameAt = performance.now();
        if (page.frames === 1) {
          page.firstFrameAt = page.lastFrameAt;
          statusElement.textContent = '';
        }
        chooseKeyboard();
      },
      scrolled(cells, count) {
        for (let r = 0; r < count; ++r) {
          const row = document.createElement('div');
          row.className = 'row';
          drawRow(row, cells, r * COLUMNS * 4);
          scrollbackElement.appendChild(row);
        }
        page.departed += count;
        while (scrollbackElement.children.length > SCROLLBACK_ROWS) scrollbackElement.firstChild.remove();
      },
      departed: 0,  // the rows that have scrolled off since the run began
      push(key) {
        page.lastKeyAt = performance.now();
        statusElement.textContent = '';
        keys.push(key);
        if (wake) { const w = wake; wake = null; w(); }
      },
      takeKey() { return keys.length ? keys.shift() : 0; },
      keyArrived() {
        announce(page);
        return new Promise((resolve) => { wake = resolve; });
      },
      finished() { onFinished(); },
      announced: { at: 0, lines: [] },
    };

    function sameRow(a, b, at) {
      for (let i = at; i < at + COLUMNS * 4; ++i) if (a[i] !== b[i]) return false;
      return true;
    }

    // A row as runs of cells of one look, each run one span: its text is the row's.
    function drawRow(rowElement, cells, at) {
      const spans = [];
      let span = null, look = '';
      for (let c = 0; c < COLUMNS; ++c) {
        const i = at + 4 * c;
        const flags = cells[i + 3];
        let fg = cells[i + 1], bg = cells[i + 2];
        if (flags & 2) [fg, bg] = [bg, fg];
        const cellLook = `${fg},${bg},${flags & ~2}`;
        if (!span || cellLook !== look) {
          span = document.createElement('span');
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
          look = cellLook;
          span.textContent = '';
        }
        span.textContent += glyphs[cells[i]];
        // A cursor is one cell: the next cell starts a run of its own.
        if (flags & 60) span = null;
      }
      rowElement.replaceChildren(...spans);
    }
    return page;
  }

  const rowTexts = (element) => [...element.children].map((r) => r.textContent.replace(/[\s\u00a0]+$/, ''));

  // The polite live region: at each wait for a key, the lines that are new since the
  // last wait (the new prompt, the result's lines), counted over the scrollback and
  // the screen so that a scroll is not news; a line being typed is the typist's echo.
  function announce(page) {
    const lines = rowTexts(screenElement);
    const at = page.departed;
    const before = page.announced;
    const news = [];
    lines.forEach((line, r) => {
      const old = before.lines[r + at - before.at];
      if (line !== '' && line !== old && !(old && line.startsWith(old) && r === cursorRow())) news.push(line);
    });
    page.announced = { at, lines };
    if (news.length) announceElement.textContent = news.join('\n');
  }

  // The row of the entry cursor, or -1.
  function cursorRow() {
    const rows = [...screenElement.children];
    return rows.findIndex((r) => r.querySelector('.cursor-under, .cursor-half, .cursor-full'));
  }

  // A phone's keyboard for what is asked: digits for a number, letters for a choice
  // such as (G/P) or (Y/N) and for a wait for any key.
  function chooseKeyboard() {
    const r = cursorRow();
    const text = r >= 0 ? screenElement.children[r].textContent : '';
    const letters = r < 0 || /\(\w\/\w\)|key/i.test(text);
    const mode = letters ? 'text' : 'decimal';
    if (keysElement.inputMode !== mode) keysElement.inputMode = mode;
  }

  function ringBell() {
    screenElement.classList.add('bell');
    setTimeout(() => screenElement.classList.remove('bell'), 120);
  }

  // The screen scaled to the window: a cell of a whole number of pixels, twice as high
  // as wide (8 x 16 on the PC), so that blocks meet without seams, and no narrower
  // than a legible size (a narrow screen scrolls); the font's advance (1233/2048 em)
  // fills the cell's width. A change of the browser's zoom keeps the cell's size in
  // CSS pixels, so that the text grows and shrinks with the zoom.
  const LEGIBLE_CELL = 7;
  let fittedRatio = 0;
  function fitScreen(force) {
    if (!force && fittedRatio && window.devicePixelRatio !== fittedRatio) {
      fittedRatio = window.devicePixelRatio;
      return;
    }
    fittedRatio = window.devicePixelRatio;
    const rows = Math.max(screenElement.children.length, 25);
    const chrome = document.getElementById('keybar').offsetHeight + 110;
    const width = Math.max(LEGIBLE_CELL, Math.floor(Math.min((document.documentElement.clientWidth - 16) / COLUMNS,
                                                             (window.innerHeight - chrome) / (rows * 2))));
    for (const element of [screenElement, scrollbackElement, terminalElement]) {
      element.style.setProperty('--cell', width + 'px');
      element.style.setProperty('--rows', rows);
    }
    screenElement.style.fontSize = scrollbackElement.style.fontSize = (width * 2048 / 1233).toFixed(3) + 'px';
    // The screen whole in its box, the scrollback above it.
    terminalElement.scrollTop = terminalElement.scrollHeight;
  }
  window.addEventListener('resize', () => fitScreen(false));

  let current = null;  // the page of the run in progress

  // Keys from the keyboard: those typed into the screen's text field or with the page
  // itself focused; a focused button or link keeps its own keys.
  document.addEventListener('keydown', (e) => {
    if (!current || e.isComposing || e.key === 'Unidentified' || e.key === 'Process') return;
    const target = e.target;
    if (target !== keysElement && target !== document.body && !terminalElement.contains(target)) return;
    const key = keyOf(e);
    if (!key) return;
    e.preventDefault();
    current.push(key);
  });

  // Text from an on-screen keyboard (no key events, or key code 229): each character a
  // key; a deletion, Backspace; a line break, Enter.
  keysElement.addEventListener('beforeinput', (e) => {
    if (!current) return;
    if (e.inputType === 'insertText' && e.data) {
      e.preventDefault();
      typeText(e.data);
    } else if (e.inputType === 'deleteContentBackward') {
      e.preventDefault();
      current.push(CODE | 8);
    } else if (e.inputType === 'insertLineBreak') {
      e.preventDefault();
      current.push(CODE | 13);
    }
  });
  keysElement.addEventListener('input', () => {
    // What a composition left in the field is typed at its end.
    const typed = keysElement.value.replace(SENTINEL, '');
    if (current && typed) typeText(typed);
    keysElement.value = SENTINEL;
  });
  keysElement.addEventListener('compositionend', (e) => {
    if (current && e.data) typeText(e.data);
    keysElement.value = SENTINEL;
  });

  // A paste, or text from the on-screen keyboard: its characters as keys, the line
  // breaks and other control characters left out.
  function typeText(text) {
    for (const ch of text) {
      const code = ch.codePointAt(0);
      if (code >= 32 && code !== 127) current.push(UNICODE | code);
    }
  }
  document.addEventListener('paste', (e) => {
    if (!current) return;
    e.preventDefault();
    typeText(e.clipboardData.getData('text'));
  });

  // The bar of keys a phone lacks. A press leaves the focus in the text field (a tap
  // does not take it, a click gives it back), so that the on-screen keyboard stays up
  // and the next key typed goes to the program.
  const BAR_KEYS = {
    Enter: CODE | 13, Escape: CODE | 27, Tab: CODE | 9, Backspace: CODE | 8, Break: CODE | 3,
    ArrowLeft: SPECIAL | 75, ArrowUp: SPECIAL | 72, ArrowDown: SPECIAL | 80, ArrowRight: SPECIAL | 77,
    Insert: SPECIAL | 82, Delete: SPECIAL | 83,
  };
  for (const button of document.querySelectorAll('#keybar button')) {
    button.addEventListener('pointerdown', (e) => e.preventDefault());
    button.addEventListener('click', () => {
      if (current) current.push(BAR_KEYS[button.dataset.key]);
      keysElement.focus({ preventScroll: true });
    });
  }

  // A tap or a click on the screen brings up the keyboard; where the program waits for
  // any key, it is that key.
  terminalElement.addEventListener('click', () => {
    if (String(window.getSelection()) !== '') return;
    keysElement.focus({ preventScroll: true });
    if (current && /any key/i.test(screenElement.textContent)) current.push(CODE | 13);
  });

  const files = Promise.all(['korvane_module.wasm', 'korvaneb.bsv', 'korvanee.bsv'].map((name) =>
    fetch(name).then((r) => {
      if (!r.ok) throw new Error(name + ': ' + r.status);
      return r.arrayBuffer();
    })));

  function startRun() {
    againButton.hidden = true;
    statusElement.textContent = 'Loading…';
    scrollbackElement.replaceChildren();
    announceElement.textContent = '';
    keysElement.value = SENTINEL;
    files.then(([wasm, title, closing]) => {
      const page = makePage(() => {
        // The ended run takes no more keys: the button's own keys work.
        current = null;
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
    keysElement.focus({ preventScroll: true });
  }
  againButton.addEventListener('click', startRun);
  startRun();
})();
