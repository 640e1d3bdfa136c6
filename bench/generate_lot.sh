#!/usr/bin/env bash
# Writes a generated cylindrical lot of ROWS rows to FILE, the same every time:
# realistic packages with a lot and a package number passed through, and a few
# odd rows (no tube, no weight, a typing slip). The lot benchmarks share it so
# their figures speak of the same file.
#
#   bench/generate_lot.sh ROWS FILE
set -euo pipefail
awk -v rows="$1" 'BEGIN {
    srand(20261212);
    print "lot,package,package_diameter,tube_diameter,traverse,yarn_weight";
    for (i = 1; i <= rows; ++i) {
        package = sprintf("%.1f", 160 + rand() * 40);
        weight = sprintf("%.1f", 900 + rand() * 700);
        tube = (i % 97 == 0) ? "" : "60";
        if (i % 1009 == 0) weight = "";
        if (i % 10007 == 0) package = package "a";
        printf "L%d,%d,%s,%s,150,%s\n", int(i / 5000), i, package, tube, weight;
    }
}' >"$2"
