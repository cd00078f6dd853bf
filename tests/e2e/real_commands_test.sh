#!/bin/bash
# The system's own `who` and `last` over the case's utmp and wtmp, in every locale and zone a
# device may start the plugin with: the record is the same under each, the boot time comes from
# `who -b`, and the trailer of `last` is neither a boot nor a user. Needs the locales en_US, de_DE,
# fr_FR and ja_JP (scripts/install-deps.sh generates them). Usage: real_commands_test.sh PLUGIN
# [EMULATOR...]
set -u
shopt -s lastpipe
PLUGIN=$1
shift
EMU="$*"
source "$(dirname "$0")/lib.sh"

for l in en_US de_DE fr_FR ja_JP; do
  if ! locale -a 2>/dev/null | grep -qx "$l.utf8"; then
    echo "skipped: the locale $l.UTF-8 is not generated (scripts/install-deps.sh generates it)"
    exit 77
  fi
done
if ! unshare -m true 2>/dev/null; then
  echo "skipped: no private mount namespace can be made here (unshare -m)"
  exit 77
fi

# records "TYPE USER LINE YYYY-MM-DDTHH:MM:SS" ...: login-accounting records in the file $1.
records() {
  local file=$1 r type user line at pid=2000
  shift
  for r in "$@"; do
    read -r type user line at <<<"$r"
    printf '[%d] [%05d] [%-4.4s] [%-32s] [%-32s] [%-256s] [%-15s] [%s,000000+00:00]\n' "$type" \
      $((pid++)) "${line#pts/}" "$user" "$line" "6.1.0-18-armmp" "0.0.0.0" "$at"
  done | utmpdump -r >"$file" 2>/dev/null
}

# The boot's seconds are not zero: a boot time read from `last` would show them, one from
# `who -b` (to the minute) does not.
BOOT="2 reboot ~ 2026-06-05T07:04:31"
HEAD=$(response_head "200 OK" "Content-Type: text/json" "Orvanta-Plugin-Broker-Path: /device/systemstate" \
  "Orvanta-Plugin-Persist-Data: true" "X-Request-Id: r")
START='{
   "createTimeUTC": "<now>",
   "createdBy": "/agent/plugin/systemstate",
   "name": "systemstate",
   "type": "systemstateCollection",
   "startupStatus": {
      "lastBootUpTimeUTC": "2026-06-05T07:04:00Z"
   },'
END='   "uptime": {
      "systemUptime": <n>
   }
}'

# real_case NAME: a case whose commands are the system's own, with /var/log/wtmp from $C/wtmp.
real_case() {
  new_case "$1"
  rm -f "$C/bin"/*
  printf 'sudo:x:27:alice,carol\n' >"$C/group"
  printf 'mount -t tmpfs -o size=1m tmpfs /var/log\ncp "%s/wtmp" /var/log/wtmp\n' "$C" >"$C/prepare"
}

# The boot and two logins since, nobody logged on now: the last user comes from `last`.
real_case boots-and-logins
records "$C/utmp" "$BOOT"
records "$C/wtmp" "$BOOT" "7 alice pts/0 2026-06-05T08:00:00" "8 alice pts/0 2026-06-05T09:00:00" \
  "7 bob pts/1 2026-06-06T10:30:00" "8 bob pts/1 2026-06-06T11:00:00"
EXPECT_boots_and_logins="$START"'
   "lastLoggedOnUser": {
      "username": "bob",
      "logonTime": "0001-01-01T00:00:00Z",
      "status": "Inactive",
      "isAdmin": false
   },
'"$END"

# The history rotated after the boot: `last reboot` finds nothing but its trailer.
real_case rotated
records "$C/utmp" "$BOOT" "7 carol pts/0 2026-06-06T10:00:05"
records "$C/wtmp" "7 carol pts/0 2026-06-06T10:00:05"
EXPECT_rotated="$START"'
   "lastLoggedOnUser": {
      "username": "carol",
      "logonTime": "2026-06-06T10:00:05Z",
      "status": "Active",
      "isAdmin": true
   },
   "loggedOnUsers": [
      {
         "username": "carol",
         "sessionID": "pts/0",
         "status": "Active",
         "isAdmin": true,
         "logonTime": "2026-06-06T10:00:05Z"
      }
   ],
'"$END"

# Only boots, nobody ever logged on: `last -w -25` prints reboots and its trailer.
real_case only-boots
records "$C/utmp" "$BOOT"
records "$C/wtmp" "2 reboot ~ 2026-06-01T06:00:00" "$BOOT"
EXPECT_only_boots="$START"'
   "lastLoggedOnUser": {
      "logonTime": "0001-01-01T00:00:00Z",
      "status": "Inactive",
      "isAdmin": false
   },
'"$END"

SETTINGS=("" "LANG=C" "LANG=C.UTF-8" "LANG=en_US.UTF-8" "LANG=de_DE.UTF-8" "LC_ALL=fr_FR.UTF-8"
  "LC_TIME=ja_JP.UTF-8" "LANG=en_US.UTF-8 LANGUAGE=de")
printf 'GET /systemstate HTTP/1.1\r\nX-Request-Id: r\r\n\r\n' >"$WORK/request"
for name in boots-and-logins rotated only-boots; do
  C=$WORK/$name
  want_var=EXPECT_${name//-/_}
  for zone in UTC Europe/Berlin; do
    for setting in "${SETTINGS[@]}"; do
      CASE="$name, TZ=$zone ${setting:-(no locale)}"
      rm -f "$C/state/$SUM_NAME"
      # The locale of whoever runs the tests is not the case's.
      (cd "$C/state" && env -u LANG -u LANGUAGE -u LC_ALL -u LC_TIME -u LC_MESSAGES -u LC_CTYPE TZ=$zone \
        unshare -m --propagation private bash "$E2E_DIR/sandbox.sh" "$C" env $setting $EMU "$PLUGIN" \
        "$C/state/$CFG_NAME" "$C/state/log" <"$WORK/request" >"$C/out" 2>"$C/err")
      sed -i -E 's/"systemUptime": [0-9]+/"systemUptime": <n>/' "$C/out"
      { printf '%s\n%s\n' "$HEAD" "${!want_var}"; } | expect_out
    done
  done
done

finish
