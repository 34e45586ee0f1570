// Times the peer store (the npm package oxigraph) on one RDF/XML file and a set of queries, as
// bench_sparql_peer times Varnelo's engine, and prints the figures as JSON, one line each as it
// has them, so a run stopped at its time limit still tells how far it came:
//   {"load_ms", "triples"}
//   {"file", "median_ms", "median_cpu_ms", "rows"}   (one line per query, in order)
//
//   node peer_run.js PACKAGE_DIR DATA_FILE RUNS WARM_UP QUERY.rq...
//
// WARM_UP 1 runs each query once untimed first.
//
// Only the package's public API is used: Store, load and query.
'use strict';

const fs = require('fs');
const path = require('path');

const [packageDir, dataFile, runsText, warmUpText, ...queryFiles] = process.argv.slice(2);
const runs = Number.parseInt(runsText, 10);
const warmUp = warmUpText === '1';
if (!packageDir || !dataFile || !(runs > 0) || queryFiles.length === 0) {
    console.error('usage: node peer_run.js PACKAGE_DIR DATA_FILE RUNS WARM_UP QUERY.rq...');
    process.exit(2);
}
const oxigraph = require(path.resolve(packageDir, 'node.js'));

function millisecondsSince(start) {
    return Number(process.hrtime.bigint() - start) / 1e6;
}

// User and system time of this process, which a loaded machine disturbs less than wall time.
function cpuMillisecondsSince(start) {
    const used = process.cpuUsage(start);
    return (used.user + used.system) / 1e3;
}

function median(values) {
    const sorted = [...values].sort((a, b) => a - b);
    const middle = sorted.length >> 1;
    return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

// Reading the file counts as loading, as it does on Varnelo's side.
const store = new oxigraph.Store();
const loadStart = process.hrtime.bigint();
store.load(fs.readFileSync(dataFile), {
    format: 'application/rdf+xml',
    base_iri: 'file://' + path.resolve(dataFile),
});
process.stdout.write(
    JSON.stringify({ load_ms: millisecondsSince(loadStart), triples: store.size }) + '\n');

for (const file of queryFiles) {
    const text = fs.readFileSync(file, 'utf8');
    const times = [];
    const cpuTimes = [];
    let rows = 0;
    // The untimed run lets the WebAssembly code be compiled to its faster tier on first use.
    for (let i = warmUp ? 0 : 1; i <= runs; ++i) {
        const start = process.hrtime.bigint();
        const cpuStart = process.cpuUsage();
        const result = store.query(text);
        // Every solution is walked, as Varnelo's side builds every row's terms.
        rows = 0;
        for (const solution of result) {
            rows += solution ? 1 : 0;
        }
        if (i > 0) {
            times.push(millisecondsSince(start));
            cpuTimes.push(cpuMillisecondsSince(cpuStart));
        }
    }
    const figures = {
        file: path.basename(file),
        median_ms: median(times),
        median_cpu_ms: median(cpuTimes),
        rows,
    };
    process.stdout.write(JSON.stringify(figures) + '\n');
}
