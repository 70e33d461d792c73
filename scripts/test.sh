#!/usr/bin/env bash
# Installs what is missing, builds what the tests run and the host of
# scripts/run.sh, and runs every test. The benchmarks, the gallery and the
# contact sheet, which no test runs, are built by name (scripts/build.sh
# <target>) or with everything (scripts/build.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
scripts/build.sh solvrin_tests solvrin_host
exec scripts/run-tests.sh build
