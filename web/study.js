// The study page: the design, study and plot commands of the same WebAssembly module as
// a form. Every result is the command line's own: the page writes the form as a design
// file into the module's memory file system, runs `korvane design`, `study` or `plot`
// with --out, and reads the JSON (to show), the SVG (the charts, as `plot` draws them)
// or the bytes (to download) it wrote.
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
    // Without a choice the chart is the plot command's default: a column that changes
    // with every varied parameter, so that its curves do not lie one on another.
    $('column').add(new Option('(default)', ''));
    for (const c of studyColumns) $('column').add(new Option(c, c));
    $('column').value = '';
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
      row.insertCell().textContent = q.value === null ? q.reason || '' : String(q.value);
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

  // The report and the table of the form's design, and its chart unless `chart` is false.
  function showDesign(chart = true) {
    writeDesignFile();
    const r = runJson(designArgs());
    if (r.status !== 0) {
      message(r.err);
      return;
    }
    message('');
    const d = r.value;
    const report = $('report');
    // The estimate first, the figures to design with; the calculator's after the inputs.
    const warnings = (d.warnings || []).map((w) => [w.check, { value: '', unit: '', description: w.message }]);
    report.replaceChildren(...(warnings.length ? [quantityTable('Plausibility warnings', warnings)] : []),
                           ...(d.estimate ? [quantityTable('Performance estimate: the figures to design with',
                                                           Object.entries(d.estimate))] : []),
                           quantityTable('Inputs', Object.entries(d.inputs)),
                           quantityTable("The calculator's figures: its method's idealised ones, exact to the dialogue",
                                         Object.entries(d.outputs)));
    if (d.table) {
      report.appendChild(rowsTable(d.table.columns, d.table.rows, (row, c, i) => fmt(row[i])));
      report.appendChild(quantityTable('Figures of the table', Object.entries(d.table.figures)));
    }
    if (chart) $('design-chart').innerHTML = d.table ? chartSvg(['plot', '/design.toml']) : '';
  }

  // A chart as the plot command draws it, or nothing when it cannot be drawn.
  function chartSvg(args) {
    const r = runTo(args, '/chart.svg');
    return r.bytes ? decoder.decode(r.bytes).replace(/^<\?xml[^>]*>\s*/, '') : '';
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
    // The chart's column against the first varied parameter, a curve per value of the second.
    out.insertAdjacentHTML('afterbegin', chartSvg(['plot', ...args.slice(1), ...($('column').value ? ['--columns', $('column').value] : [])]));
  }

  const fmt = (x) => (typeof x === 'number' ? String(x) : x === null || x === undefined ? '' : String(x));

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
    showDesign(true);
  }

  // ---- start

  let pending = false;
  function designChanged() {
    if (pending) return;
    pending = true;
    requestAnimationFrame(() => { pending = false; showDesign(true); });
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
    showDesign(true);
    // For the benchmark: the report and table computed and shown from the form.
    window.korvaneStudy = { showDesign };
    document.body.dataset.ready = 'yes';
  }).catch((error) => message('Korvane could not start: ' + error));
})();
