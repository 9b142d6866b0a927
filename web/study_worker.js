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

function text(format) {
  const at = instance._korvane_study_text(format);
  return instance.HEAPU8.slice(at, at + instance._korvane_study_text_size(format));
}

function runStudy(request) {
  const start = call('korvane_study_start', request);
  postMessage({ start });
  if (start.errors.length) return;
  let done = 0, block = 16;
  while (done < start.designs) {
    const began = performance.now();
    done = instance._korvane_study_next(block);
    const csv = text(0), json = text(1);
    postMessage({ done, csv, json }, [csv.buffer, json.buffer]);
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
    runStudy(m.study);
  }
};
