#!/usr/bin/env bash
# The Debian package made by CPack from a release build: its control data and contents, its
# dependencies resolved by apt, the QML modules its views import (qmlimportscanner) among what
# it declares, and the program extracted from it started in an X server to its first frame.
# Usage: deb_package.sh BUILD_DIR OUTPUT_DIR   (BUILD_DIR: a configured release build with `qiro` built)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$(cd "$1" && pwd)
mkdir -p "$2"
out=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
passed=0
ok() { echo "ok: $*"; passed=$((passed + 1)); }

qt_qml=$(qtpaths6 --query QT_INSTALL_QML)
scanner=$(qtpaths6 --query QT_HOST_LIBEXECS)/qmlimportscanner

rm -f "$out"/qiro_*.deb
(cd "$build" && cpack -G DEB -B "$out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; fail "cpack failed"; }
shopt -s nullglob
debs=("$out"/qiro_*.deb)
[[ ${#debs[@]} -eq 1 ]] || fail "expected one qiro_*.deb in $out, found ${#debs[@]}"
deb=${debs[0]}
echo "package: $deb"

# Control data.
field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == qiro ]] || fail "Package is '$(field Package)'"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[[ -n "$version" && $(field Version) == "$version" ]] || fail "Version '$(field Version)' is not the project's '$version'"
[[ $(field Architecture) == "$(dpkg --print-architecture)" ]] || fail "Architecture is '$(field Architecture)'"
dpkg-deb -I "$deb" >"$work/info"
grep -q '^ Maintainer: .*<.*@.*>' "$work/info" || fail "no maintainer address: $(cat "$work/info")"
# The names in Depends, without versions and alternatives.
field Depends | tr ',|' '\n\n' | sed -E 's/\(.*\)//; s/^ +//; s/ +$//' | sed '/^$/d' | sort -u >"$work/depends"
for lib in libqt6quick6 libqt6keychain1 libvlc5 libqcoro6core0; do
  grep -qx "$lib" "$work/depends" || fail "Depends lacks $lib (from the shared libraries): $(field Depends)"
done
ok "control data"

# Contents: the program, its desktop entry and icon, nothing outside /usr.
dpkg-deb -c "$deb" >"$work/contents"
grep -qE '^-rwxr-xr-x root/root +[0-9]+ .* \./usr/bin/qiro$' "$work/contents" || fail "no executable ./usr/bin/qiro"
grep -qE ' \./usr/share/applications/qiro\.desktop$' "$work/contents" || fail "no desktop entry"
grep -qE ' \./usr/share/icons/hicolor/512x512/apps/qiro\.png$' "$work/contents" || fail "no icon"
if awk '{print $NF}' "$work/contents" | grep -vE '^\./(usr(/.*)?)?$' | grep -q .; then
  fail "files outside /usr: $(awk '{print $NF}' "$work/contents" | grep -vE '^\./(usr(/.*)?)?$')"
fi
ok "contents"

# Every dependency can be had: apt resolves the package as it would install it.
apt-get install --simulate -q "$deb" >"$work/apt" 2>&1 || { cat "$work/apt" >&2; fail "apt cannot install the package"; }
grep -q '^Inst qiro ' "$work/apt" || { cat "$work/apt" >&2; fail "apt would not install qiro"; }
ok "dependencies resolved by apt"

# The QML modules the views import, directly or through Qt's own modules, each from a package
# the program depends on by name.
cmake -DQMLIMPORTSCANNER="$scanner" -DQML_SOURCE_DIR="$root/src" -DSCAN_IMPORT_PATH="$qt_qml" \
  -DDEPLOYED_QML_DIR="$qt_qml" -DLIST_FILE="$work/modules" -P "$root/packaging/qml_deployment.cmake" >/dev/null
[[ -s "$work/modules" ]] || fail "qmlimportscanner found no QML module"
while IFS= read -r module; do
  [[ -n "$module" ]] || continue
  owner=$(dpkg -S "$qt_qml/$module/qmldir" 2>/dev/null | head -n1 | cut -d: -f1) || true
  [[ -n "$owner" ]] || fail "no Debian package holds the QML module $module"
  grep -qx "$owner" "$work/depends" || fail "the QML module $module comes from $owner, which Depends does not name"
done <"$work/modules"
ok "QML modules among the dependencies ($(wc -l <"$work/modules") modules)"

# Extracted, the desktop entry is the qiro: handler that starts the packaged program, and the
# program runs to its first frame. The package's entry is where the system's are
# (XDG_DATA_DIRS), so the program writes no per-user entry of its own.
dpkg-deb -x "$deb" "$work/root"
entry="$work/root/usr/share/applications/qiro.desktop"
grep -qx 'Exec=qiro %u' "$entry" || fail "desktop entry: Exec is not 'qiro %u'"
grep -qx 'MimeType=x-scheme-handler/qiro;' "$entry" || fail "desktop entry: not the qiro: handler"
icon=$(sed -n 's/^Icon=//p' "$entry")
[[ -f "$work/root/usr/share/icons/hicolor/512x512/apps/$icon.png" ]] || fail "desktop entry: icon '$icon' is not in the package"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$entry" || fail "desktop-file-validate refused the entry"
fi

user="$work/user"
mkdir -p "$user/config" "$user/data" "$user/cache"
status=0
HOME="$user" XDG_CONFIG_HOME="$user/config" XDG_DATA_HOME="$user/data" XDG_CACHE_HOME="$user/cache" \
  XDG_DATA_DIRS="$work/root/usr/share:/usr/local/share:/usr/share" \
  QIRO_MILESTONES=1 QIRO_EXIT_AFTER=first-frame \
  timeout 120 xvfb-run -a -s "-screen 0 1366x768x24" "$work/root/usr/bin/qiro" 2>"$work/stderr" || status=$?
grep -q '^qiro-milestone first-frame ' "$work/stderr" || { cat "$work/stderr" >&2; fail "the extracted program never showed its first frame (status $status)"; }
[[ $status -eq 0 ]] || { cat "$work/stderr" >&2; fail "the extracted program ended with status $status"; }
if grep -v '^qiro-milestone ' "$work/stderr" | grep -v 'XDG_RUNTIME_DIR' | grep -q .; then
  cat "$work/stderr" >&2; fail "unexpected output on standard error"
fi
[[ ! -e "$user/data/applications/qiro-url-handler.desktop" ]] || fail "the packaged program registered a per-user link handler beside the package's"
ok "extracted program reached its first frame"

echo "$passed passed, 0 failed"
