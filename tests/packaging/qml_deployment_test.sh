#!/usr/bin/env bash
# The check that compares a deployment's QML modules with what qmlimportscanner finds
# (packaging/qml_deployment.cmake, which the Windows build runs on its deployment and the .deb
# test on its dependencies) catches what it must: a deployment missing a module, and a view that
# imports a module no import path has. Usage: qml_deployment_test.sh QMLIMPORTSCANNER QT_QML_DIR
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
scanner=$1
qt_qml=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

check() { # sources, deployed qml folder; prints the check's output, returns its status
  cmake -DQMLIMPORTSCANNER="$scanner" -DQML_SOURCE_DIR="$1" -DSCAN_IMPORT_PATH="$qt_qml" \
    -DDEPLOYED_QML_DIR="$2" -P "$root/packaging/qml_deployment.cmake" 2>&1
}

# A deployment is a copy of Qt's qml folder (made of links), less what a case takes out.
deployment() { # name, module folders to leave out...
  local dir="$work/$1"; shift
  cp -rs "$qt_qml" "$dir"
  for module in "$@"; do rm -rf "${dir:?}/$module"; done
  echo "$dir"
}

mkdir -p "$work/unknown-import"
printf 'import QtQuick\nimport QtNoSuchModule.Anywhere\nItem {}\n' >"$work/unknown-import/View.qml"

passed=0
# name | sources | modules left out of the deployment | expected: "pass" or a text the failure names
while IFS='|' read -r name sources missing expected; do
  dir=$(deployment "case$passed" $missing)
  status=0
  output=$(check "$sources" "$dir") || status=$?
  if [[ $expected == pass ]]; then
    [[ $status -eq 0 ]] || fail "$name: the check failed: $output"
  else
    [[ $status -ne 0 ]] || fail "$name: the check passed: $output"
    grep -qF -- "$expected" <<<"$output" || fail "$name: the failure does not name $expected: $output"
  fi
  echo "ok: $name"
  passed=$((passed + 1))
done <<CASES
the program's views, everything deployed|$root/src||pass
the PDF view's module left out|$root/src|QtQuick/Pdf|QtQuick/Pdf is not deployed
a module a Qt module imports left out|$root/src|Qt/labs/animation|Qt/labs/animation is not deployed
the Material style's parts left out|$root/src|QtQuick/Controls/Material/impl|QtQuick/Controls/Material/impl is not deployed
a view importing a module that is nowhere|$work/unknown-import||QtNoSuchModule.Anywhere is imported but found in no import path
CASES
echo "$passed passed, 0 failed"
