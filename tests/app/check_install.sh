#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks the desktop integration:
# the program, a valid launcher entry and software-centre listing under one
# application id, the themed icons, the manual page and the licence.
set -euo pipefail
cmake=$1
build=$2
app_id=org.example.VarloCalculator

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
"$cmake" --install "$build" --prefix "$prefix" >/dev/null

fail() {
    echo "$*" >&2
    exit 1
}

for program in varlo-calculator varlo-density; do
    test -x "$prefix/bin/$program" || fail "program not installed: $program"
done

entry=$prefix/share/applications/$app_id.desktop
desktop-file-validate "$entry"
for line in 'Name=Varlo Calculator' 'Exec=varlo-calculator %F' 'Icon=varlo-calculator' \
            'Categories=Utility;Calculator;' 'StartupWMClass=varlo-calculator' \
            'MimeType=text/csv;text/tab-separated-values;'; do
    grep -qxF "$line" "$entry" || fail "missing in desktop entry: $line"
done

# The listing must name the launcher entry it describes, or software centres
# show the program without a way to start it.
metainfo=$prefix/share/metainfo/$app_id.metainfo.xml
for line in "<id>$app_id</id>" "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" \
            '<binary>varlo-calculator</binary>' '<binary>varlo-density</binary>' '<project_license>MIT</project_license>' \
            '<mediatype>text/csv</mediatype>' '<mediatype>text/tab-separated-values</mediatype>'; do
    grep -qF "$line" "$metainfo" 2>/dev/null || fail "missing in $metainfo: $line"
done

for size in 16 24 32 48 64 128 256; do
    icon=$prefix/share/icons/hicolor/${size}x${size}/apps/varlo-calculator.png
    file -b "$icon" | grep -q "^PNG image data, $size x $size," ||
        fail "missing or wrong icon: $icon"
done
svg=$prefix/share/icons/hicolor/scalable/apps/varlo-calculator.svg
file -b "$svg" | grep -q "SVG" || fail "missing or wrong scalable icon: $svg"

for program in varlo-calculator varlo-density; do
    page=$prefix/share/man/man1/$program.1
    grep -q '^\.SH NAME' "$page" 2>/dev/null || fail "missing manual page: $page"
done

licence=$prefix/share/doc/varlo-calculator/LICENSE
grep -q '^MIT License' "$licence" 2>/dev/null || fail "missing licence: $licence"
echo "install layout ok"
