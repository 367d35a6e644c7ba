// DuckDB's count, mean, sample standard deviation and coefficient of variation of one column,
// for bench/compare_cli: "count<TAB>mean<TAB>sd<TAB>sd/mean", each number as JavaScript writes
// it (the shortest text that reads back as the same double). On all threads (DuckDB's
// default: one for every core).
//   node bench/peer_duckdb.cjs FILE           one number a line, no header
//   node bench/peer_duckdb.cjs FILE COLUMN    CSV with a header; the column named COLUMN
// Needs @duckdb/node-api on NODE_PATH (bench/compare_cli installs it in a private folder).
"use strict";
const { DuckDBInstance } = require("@duckdb/node-api");

async function main() {
    const [file, column] = process.argv.slice(2);
    if (!file) throw new Error("Usage: node bench/peer_duckdb.cjs FILE [COLUMN]");
    const quote = (text) => "'" + text.replace(/'/g, "''") + "'";
    const x = column ? '"' + column.replace(/"/g, '""') + '"' : "x";
    const source = column
        ? `read_csv(${quote(file)}, header=true, delim=',')`
        : `read_csv(${quote(file)}, header=false, columns={'x': 'DOUBLE'})`;
    const instance = await DuckDBInstance.create(":memory:");
    const connection = await instance.connect();
    const reader = await connection.runAndReadAll(
        `SELECT count(${x}), avg(${x}), stddev_samp(${x}), stddev_samp(${x}) / avg(${x}) FROM ${source}`);
    const [count, mean, sd, cv] = reader.getRows()[0];
    process.stdout.write(`${count}\t${mean}\t${sd}\t${cv}\n`);
}

main().catch((error) => {
    process.stderr.write(`peer_duckdb: ${error.message}\n`);
    process.exit(1);
});
