#!/usr/bin/env bash
# Starts or stops a private CUPS scheduler for the tests: its own folder, its
# own port on localhost, and one raw queue "varnok-raw" whose device appends
# every job to a file, so that a test can compare what arrives with what was sent.
#   scripts/cups-scheduler.sh start DIR -> prints the VARNOK_TEST_CUPS description
#                                          "server=127.0.0.1:PORT queue=varnok-raw file=DIR/out/raw.prn"
#   scripts/cups-scheduler.sh stop DIR
set -euo pipefail
cmd=$1; dir=$(mkdir -p "$2" && cd "$2" && pwd)
cupsd=$(command -v cupsd || echo /usr/sbin/cupsd)
lpadmin=$(command -v lpadmin || echo /usr/sbin/lpadmin)
case "$cmd" in
  start)
    [ -x "$cupsd" ] || { echo "cupsd not found" >&2; exit 1; }
    mkdir -p "$dir/etc" "$dir/spool/tmp" "$dir/cache" "$dir/state" "$dir/log" "$dir/out"
    # A free port: ask the kernel for one.
    port=$(python3 -c 'import socket;s=socket.socket();s.bind(("127.0.0.1",0));print(s.getsockname()[1]);s.close()' 2>/dev/null || echo $((20000 + RANDOM % 20000)))
    user=$(id -un); group=$(id -gn)
    if [ "$(id -u)" -eq 0 ]; then user=lp; group=lp; fi
    sysgroup=root; [ "$group" = root ] && sysgroup=sys
    chmod 0755 "$dir"; chmod 0777 "$dir/out"
    # CUPS writes nothing to a file: device for a raw job (no filter runs), so
    # the queue's device is a file written by a two-line backend of our own,
    # beside the system's programs.
    mkdir -p "$dir/bin/backend"
    for sub in /usr/lib/cups/*; do
      [ "$(basename "$sub")" = backend ] || ln -sfn "$sub" "$dir/bin/$(basename "$sub")"
    done
    cat >"$dir/bin/backend/varnokfile" <<'BACKEND'
#!/bin/sh
# Device "varnokfile:/path": appends each job's bytes to that file.
[ $# -eq 0 ] && { echo 'direct varnokfile "Unknown" "File for the tests"'; exit 0; }
out=${DEVICE_URI#varnokfile:}
if [ -n "$6" ]; then cat "$6" >>"$out"; else cat >>"$out"; fi
BACKEND
    chmod 0755 "$dir/bin/backend/varnokfile"
    cat >"$dir/etc/cups-files.conf" <<CONF
ServerRoot $dir/etc
RequestRoot $dir/spool
TempDir $dir/spool/tmp
CacheDir $dir/cache
StateDir $dir/state
DataDir /usr/share/cups
ServerBin $dir/bin
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
FileDevice Yes
User $user
Group $group
SystemGroup $sysgroup
Printcap $dir/state/printcap
CONF
    cat >"$dir/etc/cupsd.conf" <<CONF
LogLevel warn
Listen 127.0.0.1:$port
Browsing No
BrowseLocalProtocols none
WebInterface No
DefaultAuthType None
MaxJobs 0
PreserveJobFiles No
PreserveJobHistory Yes
<Location />
  Order allow,deny
  Allow from 127.0.0.1
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
    echo "$port" >"$dir/port"
    "$cupsd" -t -c "$dir/etc/cupsd.conf" -s "$dir/etc/cups-files.conf" >"$dir/log/check.log" 2>&1 \
      || { cat "$dir/log/check.log" >&2; exit 1; }
    # In the foreground of its own session, so that its id is ours to stop.
    setsid "$cupsd" -f -c "$dir/etc/cupsd.conf" -s "$dir/etc/cups-files.conf" \
      </dev/null >"$dir/log/cupsd.out" 2>&1 &
    echo $! >"$dir/cupsd.pid"
    # Wait until it answers (a busy computer may take several seconds), then
    # add the raw queue on a file device. Whatever fails is told on stderr.
    ready=
    for _ in $(seq 1 300); do
      if lpstat -h "127.0.0.1:$port" -r >/dev/null 2>&1; then ready=1; break; fi
      kill -0 "$(cat "$dir/cupsd.pid")" 2>/dev/null || break
      sleep 0.1
    done
    if [ -z "$ready" ]; then
      echo "the CUPS scheduler did not answer on 127.0.0.1:$port" >&2
      cat "$dir/log/cupsd.out" "$dir/log/error_log" >&2 2>/dev/null || true
      exit 1
    fi
    added=
    for _ in 1 2 3 4 5; do
      if "$lpadmin" -h "127.0.0.1:$port" -p varnok-raw -E -v "varnokfile:$dir/out/raw.prn" >/dev/null 2>>"$dir/log/lpadmin.log" \
         && "$lpadmin" -h "127.0.0.1:$port" -d varnok-raw >/dev/null 2>>"$dir/log/lpadmin.log"; then
        added=1
        break
      fi
      sleep 0.5
    done
    if [ -z "$added" ]; then
      echo "the raw queue could not be added:" >&2
      cat "$dir/log/lpadmin.log" >&2
      exit 1
    fi
    echo "server=127.0.0.1:$port queue=varnok-raw file=$dir/out/raw.prn"
    ;;
  stop)
    if [ -f "$dir/cupsd.pid" ]; then
      pid=$(cat "$dir/cupsd.pid")
      kill "$pid" 2>/dev/null || true
      for _ in $(seq 1 30); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    fi
    ;;
  *) echo "usage: $0 start|stop DIR" >&2; exit 2 ;;
esac
