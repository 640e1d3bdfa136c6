#!/usr/bin/python3
# The reference values of tests/lot/statistics_test.cpp, computed with SciPy
# (Debian python3-scipy), which shares no code with the lot library. Run by
# hand when a case is added; the test holds the figures printed here.
from scipy import stats

print("Mann-Whitney, normal approximation, tie and continuity corrections")
for name, a, b in [
    ("separate", [1, 2, 3], [4, 5, 6]),
    ("ties", [368.4, 368.4, 369.0, 370.1], [367.2, 368.4, 368.4, 366.0, 369.0, 365.5]),
    ("one against many", [380.0, 381.5], [370.0, 371.2, 369.9, 372.4, 370.0, 368.8, 371.1]),
]:
    r = stats.mannwhitneyu(a, b, alternative="two-sided", method="asymptotic",
                           use_continuity=True)
    print(f"  {name}: U {r.statistic!r} p {r.pvalue!r}")

print("Kendall's tau-b, asymptotic")
cases = {
    "rising": ([1, 2, 3, 4, 5, 6, 7, 8, 9, 10],
               [368.4, 367.2, 369.0, 369.0, 370.1, 368.8, 371.5, 371.5, 372.0, 370.9]),
    "ties in both": ([1, 1, 2, 3, 3, 3, 4, 5, 6, 7],
                     [5.0, 4.0, 4.0, 6.0, 6.0, 3.0, 7.0, 4.0, 8.0, 8.0]),
    "falling": ([1, 2, 3, 4, 5, 6], [10.0, 9.5, 9.5, 9.0, 7.0, 8.0]),
}
for name, (x, y) in cases.items():
    r = stats.kendalltau(x, y, method="asymptotic")
    print(f"  {name}: tau {r.statistic!r} p {r.pvalue!r}")

print("Theil-Sen slope")
for name, (x, y) in cases.items():
    print(f"  {name}: {stats.theilslopes(y, x).slope!r}")
# Beyond the exact pairs: a drift of 0.01 per row under a wide scatter.
n = 4000
x = list(range(1, n + 1))
y = [(i // 10 + 5 * ((i * 7919) % 1009)) / 10 for i in x]
print(f"  4000 rows: {stats.theilslopes(y, x).slope!r}")
r = stats.kendalltau(x, y, method="asymptotic")
print(f"  4000 rows Kendall: tau {r.statistic!r} p {r.pvalue!r}")
# More distinct values than are ranked: the inversions counted by sorting.
n = 70000
x = list(range(1, n + 1))
y = [((i * 7919) % 100003) / 7 + i / 1000 for i in x]
r = stats.kendalltau(x, y, method="asymptotic")
print(f"  70000 distinct values Kendall: tau {r.statistic!r} p {r.pvalue!r}")

print("Groups against the rest, Holm over the groups tested")
groups = {
    "A": [368.4, 367.2, 369.0, 368.8, 367.9, 368.1],
    "B": [368.0, 369.1, 367.5, 368.4, 368.6, 367.7],
    "C": [372.5, 373.0, 371.8, 372.2, 373.4, 372.9],
    "D": [366.3],
}
tested = {}
for name, values in groups.items():
    if len(values) < 2:
        continue
    rest = [v for other, vs in groups.items() if other != name for v in vs]
    tested[name] = stats.mannwhitneyu(values, rest, alternative="two-sided",
                                      method="asymptotic", use_continuity=True).pvalue
order = sorted(tested, key=tested.get)
floor = 0.0
for i, name in enumerate(order):
    floor = max(floor, min(1.0, (len(order) - i) * tested[name]))
    print(f"  {name}: p {tested[name]!r} Holm {floor!r} mean {stats.tmean(groups[name])!r}"
          f" sd {stats.tstd(groups[name])!r}")
