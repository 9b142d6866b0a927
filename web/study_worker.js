// The study page's worker: a second instance of the module, which computes a study's
// designs block after block and posts each block's rows (the command line's bytes, CSV
// and JSON) as it goes, so that the page stays responsive, shows the progress and
// keeps none of the rows in the module. The page cancels a study by ending the worker.
'use strict';
importScripts('korvane_module.js');

let instance = null;
// A block takes about this long: progress often enough, few enough messages.
const BLOCK_MS = 100;

function call(name, request) {
  return JSON.parse(instance.ccall(name, 'string', ['string'], [JSON.stringify(request)]));
}

// The last block's rows in a format (0 CSV, 1 JSON) as a blob: the browser keeps its
// bytes, the worker's memory does not.
function rows(format) {
  const at = instance._korvane_study_text(format);
  return new Blob([instance.HEAPU8.subarray(at, at + instance._korvane_study_text_size(format))]);
}
function text(format) {
  const at = instance._korvane_study_text(format);
  return decoder.decode(instance.HEAPU8.subarray(at, at + instance._korvane_study_text_size(format)));
}
const decoder = new TextDecoder();

// `preview`: the rows the page shows, which it is sent as JSON text besides.
function runStudy(request, preview) {
  const start = call('korvane_study_start', { ...request, shownRows: preview });
  postMessage({ start });
  if (start.errors.length) return;
  let done = 0, block = 16;
  while (done < start.designs) {
    const began = performance.now();
    const before = done;
    done = instance._korvane_study_next(block);
    postMessage({ done, csv: rows(0), json: request.json ? rows(1) : null, shown: before < preview ? text(1) : '' });
    const took = Math.max(performance.now() - began, 1);
    block = Math.max(1, Math.min(1 << 16, Math.round(block * Math.min(4, BLOCK_MS / took))));
  }
  postMessage({ finish: JSON.parse(instance.ccall('korvane_study_finish', 'string', [], [])) });
}

onmessage = (event) => {
  const m = event.data;
  if (m.wasm) {
    createKorvane({ wasmBinary: m.wasm, noInitialRun: true, noExitRuntime: true, print() {}, printErr() {} })
      .then((module) => { instance = module; postMessage({ ready: true }); });
  } else if (m.study) {
    runStudy(m.study, m.preview);
  }
};
