"""The printed side-by-side table: medians, ranges and ratios of the starts."""

import statistics

from configurations import LABELS, LEVERS, NAMES
from processes import ROLE_LABELS, ROLES

TIMES = [("address printed", "address"), ("page served", "served"),
         ("window shown", "window"), ("first text", "first text"), ("page painted", "painted")]

# (label, numerator, denominator, key, where, target); "shell" alone is the GTK 3 one.
RATIOS = [
    ("warm, page painted: shell / Chromium", "shell", "chromium", "page painted", "warm", 0.75),
    ("warm, page painted: shell / surf", "shell", "surf", "page painted", "warm", 0.55),
    ("warm, first text: shell / Chromium", "shell", "chromium", "first text", "warm", None),
    ("warm, page painted: floor / Chromium", "floor", "chromium", "page painted", "warm", None),
    ("first start, page painted: shell / Chromium", "shell", "chromium", "page painted",
     "fresh", 0.8),
    ("first start, page painted: floor / Chromium", "floor", "chromium", "page painted",
     "fresh", None),
    ("warm, page painted: GTK 4 shell / GTK 3 shell", "shell-gtk4", "shell", "page painted",
     "warm", 1.1),
    ("warm, first text: GTK 4 shell / GTK 3 shell", "shell-gtk4", "shell", "first text", "warm",
     None),
    ("warm, page painted: GTK 4 shell / Chromium", "shell-gtk4", "chromium", "page painted",
     "warm", None),
    ("first start, page painted: GTK 4 shell / GTK 3 shell", "shell-gtk4", "shell",
     "page painted", "fresh", None),
    ("first start, page painted: GTK 4 shell / Chromium", "shell-gtk4", "chromium",
     "page painted", "fresh", None),
    ("tree PSS: shell / Chromium", "shell", "chromium", "Pss total", "warm", 0.6),
    ("tree RSS: shell / Chromium", "shell", "chromium", "Rss total", "warm", 0.5),
    ("tree PSS: shell / surf", "shell", "surf", "Pss total", "warm", None),
    ("tree RSS: shell / surf", "shell", "surf", "Rss total", "warm", None),
    ("tree PSS: GTK 4 shell / GTK 3 shell", "shell-gtk4", "shell", "Pss total", "warm",
     None),
]


def present(values):
    return [value for value in values if value == value]  # without the missing ones


def median(runs, key):
    values = present([run.get(key, float("nan")) for run in runs])
    return statistics.median(values) if values else float("nan")


def spread(runs, key, digits=0):
    """'median (min-max)' of one figure."""
    values = present([run.get(key, float("nan")) for run in runs])
    if not values:
        return "-"
    if len(values) == 1:
        return f"{values[0]:.{digits}f}"
    return (f"{statistics.median(values):.{digits}f} "
            f"({min(values):.{digits}f}-{max(values):.{digits}f})")


def run_line(name, index, run):
    line = (f"  {name:<11} {index:>2}: address {run['address printed']:6.0f}  served "
            f"{run['page served']:6.0f}  window {run['window shown']:6.0f}  text "
            f"{run['first text']:6.0f}  painted {run['page painted']:6.0f} ms")
    if "Pss total" in run:
        line += f"  |  tree RSS {run['Rss total']:6.1f}  PSS {run['Pss total']:6.1f} MiB"
    return line


def time_table(title, results, names):
    lines = [title, f"  {'':<26}" + "".join(f"{heading:>19}" for _, heading in TIMES)]
    for name in names:
        if name not in results:
            continue
        runs = results[name]
        lines.append(f"  {LABELS[name]:<26}"
                     + "".join(f"{spread(runs, key):>19}" for key, _ in TIMES))
    return lines


def lever_table(title, warm):
    """Each lever's share: the shell with that lever off against the shell with all of them."""
    if "shell" not in warm or not any(name in warm for name in LEVERS):
        return []
    lines = [title, f"  {'':<26}{'first text':>19}{'painted':>19}{'painted, share':>19}"]
    for name in LEVERS:
        if name not in warm:
            continue
        cells = ""
        for key in ("first text", "page painted"):
            cells += f"{median(warm[name], key) - median(warm['shell'], key):>+16.0f} ms"
        share = median(warm["shell"], "page painted") / median(warm[name], "page painted")
        cells += f"{share:>18.2f}x"
        lines.append(f"  {LABELS[name]:<26}{cells}")
    lines.append("  (time the lever saves, medians; the shell's time over the time without it)")
    return lines


def memory_table(results, names, settle):
    lines = [f"Memory of the whole process tree {settle:g} s after the page was painted, MiB: "
             "median (min-max) of the warm starts",
             f"  {'':<26}{'RSS':>21}{'PSS':>21}   PSS by part"]
    for name in names:
        if name not in results:
            continue
        runs = results[name]
        parts = ", ".join(f"{ROLE_LABELS[part].split(' (')[0]} {median(runs, 'Pss ' + part):.1f}"
                          for part in ROLES if median(runs, "Pss " + part) > 0.05)
        lines.append(f"  {LABELS[name]:<26}{spread(runs, 'Rss total', 1):>21}"
                     f"{spread(runs, 'Pss total', 1):>21}   {parts}")
    return lines


def ratio_table(warm, fresh):
    width = max(len(label) for label, *_ in RATIOS)
    lines = ["Ratios of the medians", f"  {'':<{width}}{'ratio':>9}   target"]
    sources = {"warm": warm, "fresh": fresh}
    for label, top, bottom, key, where, target in RATIOS:
        runs = sources[where]
        if top not in runs or bottom not in runs:
            continue
        value = median(runs[top], key) / median(runs[bottom], key)
        if value != value:
            continue  # not measured in this pass
        aim = f"at most {target:g}x" if target is not None else ""
        lines.append(f"  {label:<{width}}{value:8.2f}x   {aim}")
    if "shell" in warm and "floor" in warm:
        share = median(warm["shell"], "page painted") - median(warm["floor"], "page painted")
        lines.append(f"  {'warm, page painted: shell - floor':<{width}}{share:+6.0f} ms"
                     "   at most 30 ms")
    if "shell" in fresh and "floor" in fresh:
        share = median(fresh["shell"], "page painted") - median(fresh["floor"], "page painted")
        lines.append(f"  {'first start, page painted: shell - floor':<{width}}{share:+6.0f} ms")
    return lines


def ordered(names):
    return [name for name in NAMES if name in names]
