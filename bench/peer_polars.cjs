// polars' count, mean, sample standard deviation and coefficient of variation of one column,
// for bench/compare_cli: "count<TAB>mean<TAB>sd<TAB>sd/mean", each number as JavaScript writes
// it (the shortest text that reads back as the same double). A lazy scan of the file, on all
// threads (polars' default: one for every core).
//   node bench/peer_polars.cjs FILE           one number a line, no header
//   node bench/peer_polars.cjs FILE COLUMN    CSV with a header; the column named COLUMN
// Needs nodejs-polars on NODE_PATH (bench/compare_cli installs it in a private folder).
"use strict";
const pl = require("nodejs-polars");

async function main() {
    const [file, column] = process.argv.slice(2);
    if (!file) throw new Error("Usage: node bench/peer_polars.cjs FILE [COLUMN]");
    const name = column || "x";
    const scan = column
        ? pl.scanCSV(file, { hasHeader: true, sep: ",", schemaOverrides: { [name]: pl.Float64 } })
        : pl.scanCSV(file, { hasHeader: false, newColumns: [name], schema: { [name]: pl.Float64 } });
    const x = pl.col(name);
    const frame = await scan
        .select(x.count().alias("count"), x.mean().alias("mean"), x.std(1).alias("sd"))
        .collect();
    const count = frame.getColumn("count").get(0);
    const mean = frame.getColumn("mean").get(0);
    const sd = frame.getColumn("sd").get(0);
    process.stdout.write(`${count}\t${mean}\t${sd}\t${sd / mean}\n`);
}

main().catch((error) => {
    process.stderr.write(`peer_polars: ${error.message}\n`);
    process.exit(1);
});
