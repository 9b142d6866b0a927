// The study page: the design and study commands of the same WebAssembly module as a
// form. Every result is the command line's own: the page writes the form as a design
// file into the module's memory file system, runs `korvane design` or `korvane study`
// with --out, and reads the JSON (to show) or the bytes (to download) it wrote. The
// charts are drawn here as SVG from those numbers.
'use strict';

(function () {
  const $ = (id) => document.getElementById(id);
  const PROPULSION = ['BHP', 'Dp', 'RPM'];
  const decoder = new TextDecoder();
  let module = null;
  let errors = [];
  let figures = [];        // the inputs: {name, unit, description}, powered (all twelve)
  let studyColumns = [];   // every column a study can have

  // One run of the program's command line; its standard error is collected.
  function run(args) {
    errors = [];
    const status = module.callMain(args);
    return { status, err: errors.join('\n') };
  }
  // A run whose output goes to `file`: its bytes, or null when it failed.
  function runTo(args, file) {
    try { module.FS.unlink(file); } catch (e) { /* not there */ }
    const r = run([...args, '--out', file]);
    r.bytes = r.status === 0 ? module.FS.readFile(file) : null;
    return r;
  }
  function runJson(args) {
    const r = runTo([...args, '--format', 'json'], '/out.json');
    r.value = r.bytes ? JSON.parse(decoder.decode(r.bytes)) : null;
    return r;
  }

  // ---- the form and its design file

  function buildForm() {
    const box = $('figures');
    for (const f of figures) {
      const label = document.createElement('label');
      label.innerHTML = '<span></span><input type="text" inputmode="decimal"><span></span>';
      label.children[0].textContent = f.name;
      label.children[1].id = 'figure-' + f.name;
      label.children[1].title = f.description;
      label.children[2].className = 'unit';
      box.appendChild(label);
    }
    const names = figures.map((f) => f.name);
    for (const [i, preset] of [['B', '40', '56', '4'], ['', '', '', '']].entries()) {
      const label = document.createElement('label');
      label.innerHTML = `<span>vary ${i + 1}</span><select id="vary${i}-name"><option value="">(none)</option></select>` +
        `<span><input id="vary${i}-from" size="5" placeholder="from"> <input id="vary${i}-to" size="5" placeholder="to">` +
        ` <input id="vary${i}-step" size="5" placeholder="step"></span>`;
      for (const n of names) label.querySelector('select').add(new Option(n, n));
      $('vary').appendChild(label);
      label.querySelector('select').value = preset[0];
      [label.querySelector(`#vary${i}-from`).value, label.querySelector(`#vary${i}-to`).value,
        label.querySelector(`#vary${i}-step`).value] = preset.slice(1);
    }
    for (const c of studyColumns) $('column').add(new Option(c, c));
    $('column').value = 'LDmax';
  }

  function showUnits(units) {
    const r = runJson(['design', '--kind', 'powered', '--units', units]);
    for (const f of figures) $('figure-' + f.name).nextElementSibling.textContent =
      `${r.value.inputs[f.name].unit} ${f.description}`;
  }

  function fillForm(design) {
    $('kind').value = design.kind;
    $('units').value = design.units;
    for (const f of figures) {
      const input = design.inputs[f.name];
      $('figure-' + f.name).value = input ? String(input.value) : '';
    }
    kindChanged();
    showUnits(design.units);
  }

  function kindChanged() {
    for (const n of PROPULSION) $('figure-' + n).disabled = $('kind').value === 'glider';
  }

  // The form as a design file: the figures as typed, a glider without propulsion.
  function designFile() {
    const lines = [`kind = "${$('kind').value}"`, `units = "${$('units').value}"`];
    for (const f of figures) {
      const input = $('figure-' + f.name);
      if (!input.disabled && input.value.trim() !== '') lines.push(`${f.name} = ${input.value.trim()}`);
    }
    return lines.join('\n') + '\n';
  }
  function writeDesignFile() { module.FS.writeFile('/design.toml', designFile()); }

  function studyArgs() {
    const args = ['study', '/design.toml'];
    for (const i of [0, 1]) {
      const name = $(`vary${i}-name`).value;
      if (name) args.push('--vary', `${name}=${$(`vary${i}-from`).value}:${$(`vary${i}-to`).value}:${$(`vary${i}-step`).value}`);
    }
    return args;
  }
  const designArgs = () => ['design', '/design.toml', '--table'];

  // ---- what the page shows

  function message(text) { $('message').textContent = text; }

  function quantityTable(title, entries) {
    const table = document.createElement('table');
    table.createCaption().textContent = title;
    for (const [name, q] of entries) {
      const row = table.insertRow();
      row.insertCell().textContent = name;
      row.insertCell().textContent = String(q.value);
      row.insertCell().textContent = q.unit;
      row.insertCell().textContent = q.description;
      row.cells[0].className = 'name';
    }
    return table;
  }

  function rowsTable(columns, rows, cellOf) {
    const table = document.createElement('table');
    const head = table.createTHead().insertRow();
    for (const c of columns) {
      const th = document.createElement('th');
      th.textContent = c.unit ? `${c.name} (${c.unit})` : c.name;
      th.title = c.description;
      head.appendChild(th);
    }
    const body = table.createTBody();
    for (const r of rows) {
      const row = body.insertRow();
      columns.forEach((c, i) => { row.insertCell().textContent = cellOf(r, c, i); });
    }
    return table;
  }

  function showDesign() {
    writeDesignFile();
    const r = runJson(designArgs());
    if (r.status !== 0) {
      message(r.err);
      return;
    }
    message('');
    const d = r.value;
    const report = $('report');
    report.replaceChildren(quantityTable('Inputs', Object.entries(d.inputs)),
                           quantityTable('Derived quantities', Object.entries(d.outputs)));
    if (d.table) {
      report.appendChild(rowsTable(d.table.columns, d.table.rows, (row, c, i) => fmt(row[i])));
      report.appendChild(quantityTable('Figures of the table', Object.entries(d.table.figures)));
    }
    $('design-chart').innerHTML = d.table ? svgChart(designChart(d)) : '';
  }

  // A powered design's consistent climb and sink against airspeed; a glider's polar
  // with its best glide and minimum sink marked.
  function designChart(d) {
    const col = (name) => d.table.columns.findIndex((c) => c.name === name);
    const rows = d.table.rows, v = col('V'), unitOf = (name) => d.table.columns[col(name)].unit;
    const series = (name, label) => ({ name: label, x: rows.map((r) => r[v]), y: rows.map((r) => r[col(name)]) });
    const xLabel = `airspeed (${unitOf('V')})`;
    if (d.kind === 'glider') {
      const f = d.table.figures;
      const marks = [];
      const sinkAt = (speed) => rows.reduce((best, r) => (Math.abs(r[v] - speed) < Math.abs(best[v] - speed) ? r : best))[col('Sinkc')];
      if (f['V@LDcmax']) marks.push({ label: `best glide ${fmt(f.LDcmax.value)}`, x: f['V@LDcmax'].value, y: sinkAt(f['V@LDcmax'].value) });
      if (f['V@Sinkcmin']) marks.push({ label: 'minimum sink', x: f['V@Sinkcmin'].value, y: f.Sinkcmin.value });
      return { title: 'Speed polar', xLabel, yLabel: `sink rate (${unitOf('Sinkc')})`, series: [series('Sinkc', 'sink rate')], marks };
    }
    // The curves end a quarter beyond the airspeed where the climb runs out, as plot draws them.
    const end = d.table.figures['V@RCc0'] ? 1.25 * d.table.figures['V@RCc0'].value : Infinity;
    const shown = (s) => {
      const n = s.x.filter((x) => x <= end).length;
      return { name: s.name, x: s.x.slice(0, Math.max(n, 2)), y: s.y.slice(0, Math.max(n, 2)) };
    };
    return { title: 'Climb and sink', xLabel, yLabel: `rate (${unitOf('RCc')})`,
             series: [shown(series('RCc', 'rate of climb')), shown(series('Sinkc', 'sink rate'))], marks: [] };
  }

  function runStudy() {
    writeDesignFile();
    const args = studyArgs();
    const r = runJson(args);
    if (r.status !== 0) {
      message(r.err);
      return;
    }
    message('');
    const s = r.value;
    const out = $('study-output');
    out.replaceChildren(rowsTable([...s.columns, { name: 'failure', unit: '', description: 'why the design failed' }], s.rows,
                                  (row, c) => (row[c.name] === null ? '' : fmt(row[c.name]))));
    // The chart's column, against the first varied parameter, a curve per second value.
    const column = $('column').value;
    const varied = args.filter((a, i) => args[i - 1] === '--vary').map((a) => a.split('=')[0]);
    const chartRun = runJson([...args, '--columns', [...new Set([...varied, column])].join(',')]);
    if (chartRun.status !== 0) {
      message(chartRun.err);
      return;
    }
    const unitOf = (name) => chartRun.value.columns.find((c) => c.name === name).unit;
    const groups = new Map();
    for (const row of chartRun.value.rows) {
      const key = varied[1] ? `${varied[1]} = ${row[varied[1]]}` : column;
      if (!groups.has(key)) groups.set(key, { name: key, x: [], y: [] });
      if (row[column] !== null) {
        groups.get(key).x.push(row[varied[0]]);
        groups.get(key).y.push(row[column]);
      }
    }
    const label = (name) => (unitOf(name) ? `${name} (${unitOf(name)})` : name);
    out.insertAdjacentHTML('afterbegin', svgChart({ title: `${column} against ${varied[0]}`, xLabel: label(varied[0]),
                                                    yLabel: label(column), series: [...groups.values()], marks: [] }));
  }

  const fmt = (x) => (typeof x === 'number' ? String(x) : x === null || x === undefined ? '' : String(x));

  // ---- the SVG chart

  const CURVE_COLOURS = ['#0050c8', '#c83200', '#00963c', '#9600b4', '#b48c00', '#008c96', '#646464'];

  // About six round steps between lo and hi.
  function ticks(lo, hi) {
    if (!(hi > lo)) { hi = lo + 1; lo -= 1; }
    const raw = (hi - lo) / 6, power = Math.pow(10, Math.floor(Math.log10(raw)));
    const step = [1, 2, 5, 10].map((m) => m * power).find((s) => s >= raw);
    const out = [];
    for (let t = Math.ceil(lo / step) * step; t <= hi + step * 1e-9; t += step) out.push(Number(t.toPrecision(12)));
    return { lo: Math.min(lo, out[0]), hi: Math.max(hi, out[out.length - 1]), values: out };
  }

  const escape = (t) => String(t).replace(/[&<>"]/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' })[c]);

  function svgChart(chart) {
    const W = 800, H = 500, left = 80, right = 190, top = 40, bottom = 60;
    const xs = chart.series.flatMap((s) => s.x), ys = chart.series.flatMap((s) => s.y).concat(chart.marks.map((m) => m.y));
    if (!xs.length) return '';
    const tx = ticks(Math.min(...xs), Math.max(...xs)), ty = ticks(Math.min(...ys), Math.max(...ys));
    const px = (x) => left + (x - tx.lo) / (tx.hi - tx.lo) * (W - left - right);
    const py = (y) => H - bottom - (y - ty.lo) / (ty.hi - ty.lo) * (H - top - bottom);
    const parts = [`<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 ${W} ${H}" width="${W}" height="${H}" role="img" aria-label="${escape(chart.title)}">`,
      '<rect width="100%" height="100%" fill="#fff"/>',
      `<text x="${W / 2}" y="24" text-anchor="middle" font-size="17" font-family="sans-serif">${escape(chart.title)}</text>`];
    for (const t of tx.values) parts.push(`<line x1="${px(t)}" y1="${top}" x2="${px(t)}" y2="${H - bottom}" stroke="#e4e4e4"/>`,
      `<text x="${px(t)}" y="${H - bottom + 18}" text-anchor="middle" font-size="12" font-family="sans-serif">${t}</text>`);
    for (const t of ty.values) parts.push(`<line x1="${left}" y1="${py(t)}" x2="${W - right}" y2="${py(t)}" stroke="#e4e4e4"/>`,
      `<text x="${left - 6}" y="${py(t) + 4}" text-anchor="end" font-size="12" font-family="sans-serif">${t}</text>`);
    parts.push(`<rect x="${left}" y="${top}" width="${W - left - right}" height="${H - top - bottom}" fill="none" stroke="#333"/>`,
      `<text x="${(left + W - right) / 2}" y="${H - 18}" text-anchor="middle" font-size="13" font-family="sans-serif">${escape(chart.xLabel)}</text>`,
      `<text transform="translate(20 ${(top + H - bottom) / 2}) rotate(-90)" text-anchor="middle" font-size="13" font-family="sans-serif">${escape(chart.yLabel)}</text>`);
    chart.series.forEach((s, i) => {
      const colour = CURVE_COLOURS[i % CURVE_COLOURS.length];
      const points = s.x.map((x, j) => `${px(x).toFixed(1)},${py(s.y[j]).toFixed(1)}`).join(' ');
      parts.push(`<polyline class="curve" fill="none" stroke="${colour}" stroke-width="2" points="${points}"/>`,
        `<line x1="${W - right + 14}" y1="${top + 12 + 20 * i}" x2="${W - right + 38}" y2="${top + 12 + 20 * i}" stroke="${colour}" stroke-width="2"/>`,
        `<text x="${W - right + 44}" y="${top + 16 + 20 * i}" font-size="12" font-family="sans-serif">${escape(s.name)}</text>`);
    });
    for (const m of chart.marks) parts.push(`<circle class="mark" cx="${px(m.x)}" cy="${py(m.y)}" r="4" fill="#000"/>`,
      `<text x="${px(m.x) + 7}" y="${py(m.y) - 7}" font-size="12" font-family="sans-serif">${escape(m.label)}</text>`);
    parts.push('</svg>');
    return parts.join('');
  }

  // ---- files in and out

  function download(name, bytes, type) {
    const a = document.createElement('a');
    a.href = URL.createObjectURL(new Blob([bytes], { type }));
    a.download = name;
    document.body.appendChild(a);
    a.click();
    setTimeout(() => { URL.revokeObjectURL(a.href); a.remove(); }, 1000);
  }

  function downloadOutput(what, format) {
    writeDesignFile();
    const args = what === 'design' ? designArgs() : studyArgs();
    const r = runTo([...args, '--format', format], '/download.' + format);
    if (r.status !== 0) {
      message(r.err);
      return;
    }
    download(`${what}.${format}`, r.bytes, format === 'json' ? 'application/json' : 'text/csv');
  }

  // A design file is read by the program itself: what it accepts fills the form.
  async function openFile(file) {
    module.FS.writeFile('/open.toml', new Uint8Array(await file.arrayBuffer()));
    const r = runJson(['design', '/open.toml']);
    if (r.status !== 0 && !r.value) {
      message(r.err.replaceAll('/open.toml', file.name));
      return;
    }
    fillForm(r.value);
    showDesign();
  }

  // ---- start

  let pending = false;
  function designChanged() {
    if (pending) return;
    pending = true;
    requestAnimationFrame(() => { pending = false; showDesign(); });
  }

  fetch('korvane_module.wasm').then((r) => r.arrayBuffer()).then((wasm) => createKorvane({
    wasmBinary: wasm,
    noInitialRun: true,
    noExitRuntime: true,
    print: (line) => { if (line.startsWith('Columns of a study: ')) studyColumns = line.slice(20).replace(/\.$/, '').split(', '); },
    printErr: (line) => errors.push(line),
  })).then((instance) => {
    module = instance;
    run(['plot', '--help']);
    figures = Object.entries(runJson(['design', '--kind', 'powered']).value.inputs)
      .map(([name, q]) => ({ name, unit: q.unit, description: q.description }));
    buildForm();
    fillForm(runJson(['design']).value);
    $('design').addEventListener('input', (e) => { if (!e.target.id.startsWith('vary') && e.target.id !== 'column') designChanged(); });
    $('kind').addEventListener('change', () => { kindChanged(); designChanged(); });
    $('units').addEventListener('change', () => { showUnits($('units').value); designChanged(); });
    $('open').addEventListener('change', (e) => { if (e.target.files[0]) openFile(e.target.files[0]); });
    $('save').addEventListener('click', () => download('design.toml', designFile(), 'text/plain'));
    $('study').addEventListener('click', runStudy);
    for (const b of document.querySelectorAll('[data-download]')) b.addEventListener('click', () => downloadOutput(b.dataset.download, b.dataset.format));
    $('design').addEventListener('submit', (e) => e.preventDefault());
    showDesign();
    // For the benchmark: the report and table computed and shown from the form.
    window.korvaneStudy = { showDesign };
    document.body.dataset.ready = 'yes';
  }).catch((error) => message('Korvane could not start: ' + error));
})();
