#!/usr/bin/env bash
# Builds the program and runs every test on SQLite and on PostgreSQL.
# Uses the server named by VARNOK_TEST_PG, or starts a private one for the run.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
scripts/deps.sh
jobs=$(nproc)
# Release: optimised, without debug information (nothing here reads it); the
# sources compile in batches (VARNOK_UNITY, on by default); a warning stops the
# build.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DVARNOK_WERROR=ON >/dev/null
cmake --build build -j "$jobs"

started=""
if [ -z "${VARNOK_TEST_PG:-}" ]; then
  pgdir=$(mktemp -d /tmp/varnok-pg.XXXXXX)
  export VARNOK_TEST_PG=$(scripts/pg-cluster.sh start "$pgdir")
  started=$pgdir
fi
# A private CUPS scheduler with a raw queue for the printer tests.
cups_started=""
if [ -z "${VARNOK_TEST_CUPS:-}" ] && [ -x "$(command -v cupsd || echo /usr/sbin/cupsd)" ]; then
  cups_started=$(mktemp -d /tmp/varnok-cups.XXXXXX)
  export VARNOK_TEST_CUPS=$(scripts/cups-scheduler.sh start "$cups_started")
fi
cleanup() {
  if [ -n "$started" ]; then "$root/scripts/pg-cluster.sh" stop "$started"; rm -rf "$started"; fi
  if [ -n "$cups_started" ]; then "$root/scripts/cups-scheduler.sh" stop "$cups_started"; rm -rf "$cups_started"; fi
}
trap cleanup EXIT

export QT_QPA_PLATFORM=offscreen
cd build
# Twice as many tests as cores at once: a test spends much of its time waiting
# for the database server and the disk (two cores run a share of the tests in
# two thirds of the time with four at once).
test_jobs=$((2 * jobs))
ctest -j "$test_jobs" --output-on-failure --timeout 900

# The database tests that store or read dates and times (instantiated with
# VARNOK_DB_TEST_DATES, named "DbDates/…") once more with this computer in
# another time zone than the server's (the private server runs in UTC), so that
# dates and times are stored as the workstation's wall-clock time whatever the
# two zones are.
other_tz=Asia/Kolkata
[ "$(date +%z)" = "+0530" ] && other_tz=UTC
echo "Date and time tests again with TZ=$other_tz"
TZ=$other_tz ctest -j "$test_jobs" --output-on-failure --timeout 900 -R '^DbDates/'
