#!/bin/bash
# End-to-end tests of the plugin binary: usage: e2e_test.sh PLUGIN [EMULATOR...]
set -u
# Pipes into the expectations run in this shell, so their results count.
shopt -s lastpipe
PLUGIN=$1
shift
EMU="$*"
source "$(dirname "$0")/lib.sh"

COLLECTION_BODY='{
   "createTimeUTC": "<now>",
   "createdBy": "/agent/plugin/systemstate",
   "name": "systemstate",
   "type": "systemstateCollection",
   "startupStatus": {
      "lastBootUpTimeUTC": "2024-03-09T14:00:00Z"
   },
   "lastLoggedOnUser": {
      "username": "bob",
      "logonTime": "2024-03-09T14:10:00Z",
      "status": "Active",
      "isAdmin": false
   },
   "loggedOnUsers": [
      {
         "username": "alice",
         "sessionID": "pts/0",
         "status": "Active",
         "isAdmin": true,
         "logonTime": "2024-03-09T14:05:07Z"
      },
      {
         "username": "bob",
         "sessionID": "pts/1",
         "status": "Active",
         "isAdmin": false,
         "logonTime": "2024-03-09T14:10:00Z"
      }
   ],
   "uptime": {
      "systemUptime": 350
   }
}
'
# collection_head STATUS: the head of a collection answer to the request below.
collection_head() {
  response_head "$1" "Content-Type: text/json" "Orvanta-Plugin-Broker-Path: /device/systemstate" \
    "Orvanta-Plugin-Persist-Data: true" "X-Request-Id: r-1"
}
GET_COLLECTION='GET /systemstate HTTP/1.1\r\nHost: localhost\r\nx-request-id: r-1\r\n\r\n'

# --- collection: report, then nothing changed (204), then a changed state ---
new_case collection
usual_facts
sessions "alice pts/0 2024-03-09T14:05:07" "bob pts/1 2024-03-09T14:10:00"
printf 'sudo:x:27:alice,carol\n' >"$C/group"
request "$GET_COLLECTION"
expect_rc 0
{ collection_head "200 OK"; printf '%s' "$COLLECTION_BODY"; } | expect_out
grep -qE '^   "Value": "[0-9a-f]{32}",$' "$C/state/platform_systemstate_checksum_cfg.json" && ok ||
  bad "checksum file" "$(cat "$C/state/platform_systemstate_checksum_cfg.json")"
[ "$(sort -u "$C/fake/calls" | wc -l)" == "$(wc -l <"$C/fake/calls")" ] && ok || bad "a command ran twice" "$(cat "$C/fake/calls")"
expect_no_file "$C/state/plugin.log"
grep -q . <(cat "$C/err") && ok || bad "no log record on standard error"

answer "cat /proc/uptime" "999.00 1.00"
request "$GET_COLLECTION"
collection_head "204 No Content" | expect_out

sessions "alice pts/0 2024-03-09T14:05:07"
request "$GET_COLLECTION"
grep -q '^HTTP/1.1 200 OK' "$C/out" && ok || bad "changed state not reported" "$(cat "$C/out")"
grep -q '"username": "alice",' "$C/out" && ! grep -q bob "$C/out" && ok || bad "changed state content" "$(cat "$C/out")"

# --- dates past 2038, when a 32-bit time_t has run out: the device answers as the host ---
new_case past-2038
usual_facts
answer "who -b" "         system boot  2040-03-09 14:05"
sessions "carol pts/2 2040-03-09T00:00:00"
request "$GET_COLLECTION"
grep -q '"lastBootUpTimeUTC": "2040-03-09T14:05:00Z"' "$C/out" && ok || bad "boot time from who" "$(cat "$C/out")"
[ "$(grep -c '"logonTime": "2040-03-09T00:00:00Z"' "$C/out")" == 2 ] && ok || bad "login time" "$(cat "$C/out")"
# An unchanged state stays unreported while the period since a report stamped past 2038 runs.
sed -i -E 's/"LastSnapshotSentAt": "[^"]*"/"LastSnapshotSentAt": "2040-03-09T00:00:00Z"/' \
  "$C/state/platform_systemstate_checksum_cfg.json"
request "$GET_COLLECTION"
grep -q '^HTTP/1.1 204 No Content' "$C/out" && ok || bad "unchanged state reported" "$(cat "$C/out")"
answer "who -b" "" 1
answer "last reboot -1 -F" "reboot   system boot  6.1.0-18-armmp   Fri Mar  9 14:05:07 2040   still running"
request "$GET_COLLECTION"
grep -q '"lastBootUpTimeUTC": "2040-03-09T14:05:07Z"' "$C/out" && ok || bad "boot time from last" "$(cat "$C/out")"

# --- uptime route ---
new_case uptime
answer "cat /proc/uptime" "12345.67 99.00"
request 'GET /systemstate/uptime HTTP/1.1\r\nX-Request-Id: up-7\r\n\r\n'
{
  response_head "200 OK" "Content-Type: text/json" "Orvanta-Plugin-Broker-Path: /device/systemstate/uptime" \
    "Orvanta-Plugin-Persist-Data: true" "X-Request-Id: up-7"
  cat <<'JSON'
{
   "createTimeUTC": "<now>",
   "createdBy": "/agent/plugin/systemstate",
   "name": "systemstate",
   "type": "systemstateUptime",
   "uptime": {
      "systemUptime": 12345
   }
}
JSON
} | expect_out
expect_no_file "$C/state/platform_systemstate_checksum_cfg.json"

# --- configuration update: deep merge, file rewritten in key order ---
new_case configuration
body='{"urlSuffix":{"systemstateUptime":"/u2"},"logLevel":"DEBUG","extra":[1,2.50]}'
request "POST /systemstate/configuration HTTP/1.1\r\nX-Request-Id: c-1\r\nContent-Length: ${#body}\r\n\r\n$body"
{ response_head "200 OK" "Content-Type: text/json" "X-Request-Id: c-1"; printf '%s' '{"result":"success"}'; } | expect_out
expect_file "$C/state/systemstate_agent_plugin_cfg.json" <<'JSON'
{
   "MaxLogFileSizeInMB": 10,
   "OldLogFileToKeep": 5,
   "SendSnapshotInSeconds": 86400,
   "extra": [
      1,
      2.5
   ],
   "logLevel": "DEBUG",
   "pluginPath": {
      "configuration": "/systemstate/configuration",
      "sysstateCollection": "/systemstate",
      "systemstateUptime": "/systemstate/uptime"
   },
   "urlSuffix": {
      "systemstateCollection": "/device/systemstate",
      "systemstateUptime": "/u2"
   }
}
JSON
grep -qF 'Received config - operation completed' "$C/err" && ok || bad "no info record" "$(cat "$C/err")"

# an empty update body fails and leaves the file as it was
cp "$C/state/systemstate_agent_plugin_cfg.json" "$C/before"
request 'POST /systemstate/configuration HTTP/1.1\r\nX-Request-Id: c-2\r\nContent-Length: 0\r\n\r\n'
grep -q '^HTTP/1.1 500 Internal Server Error' "$C/out" && ok || bad "empty update not refused" "$(cat "$C/out")"
cmp -s "$C/before" "$C/state/systemstate_agent_plugin_cfg.json" && ok || bad "file changed by a failed update"

# --- error answers ---
new_case not-found
request 'GET /nowhere HTTP/1.1\r\nX-Request-Id: n-1\r\n\r\n'
{
  response_head "404 Not Found" "Content-Type: text/plain" "Orvanta-Plugin-Error-Code: ErrInvalidPluginPath" \
    "X-Request-Id: n-1"
  printf '%s' ErrInvalidPluginPath
} | expect_out
expect_rc 0
expect_err_has "Error retrieving systemstate data ErrInvalidPluginPath"

new_case empty-input
run </dev/null
head -c 200 "$C/out" | grep -q $'^HTTP/1.1 500 Internal Server Error\r$' && ok || bad "empty input" "$(cat "$C/out")"
grep -q $'^Orvanta-Plugin-Error-Code: ErrSysstateMsgListener\r$' "$C/out" && grep -q $'^X-Request-Id: \r$' "$C/out" && ok ||
  bad "empty input headers" "$(cat "$C/out")"
grep -q '^EOF$' "$C/out" && ok || bad "empty input body lacks the reader error" "$(cat "$C/out")"
expect_rc 0

new_case malformed
request 'GARBAGE\r\n\r\n'
grep -q $'^Orvanta-Plugin-Error-Code: ErrSysstateMsgListener\r$' "$C/out" && grep -q '^malformed HTTP' "$C/out" && ok ||
  bad "malformed request" "$(cat "$C/out")"
expect_rc 0

new_case uptime-fails
answer "cat /proc/uptime" "" 1
answer "uptime -s" "" 1 "uptime: cannot read"
request 'GET /systemstate HTTP/1.1\r\nX-Request-Id: f-1\r\n\r\n'
grep -q $'^Orvanta-Plugin-Error-Code: failed to collect uptime, error : uptime: cannot read\r$' "$C/out" && ok ||
  bad "failing uptime" "$(cat "$C/out")"
expect_err_has "failed to collect uptime using proc filesystem"

# --- configuration files ---
new_case missing-config
usual_facts
rm "$C/state/systemstate_agent_plugin_cfg.json"
request 'GET /systemstate HTTP/1.1\r\n\r\n'
expect_err_has "plugin config error JSONFileNotFound"
grep -q $'^Orvanta-Plugin-Broker-Path: /systemstate\r$' "$C/out" && grep -q '^HTTP/1.1 200 OK' "$C/out" && ok ||
  bad "defaults not served" "$(cat "$C/out")"

new_case broken-config
usual_facts
printf '{"pluginPath": ' >"$C/state/systemstate_agent_plugin_cfg.json"
request 'GET /systemstate HTTP/1.1\r\n\r\n'
expect_err_has "plugin config error JSONFailedToDeserialize"
grep -q '^HTTP/1.1 200 OK' "$C/out" && ok || bad "broken config not served with defaults" "$(cat "$C/out")"

# --- command line ---
new_case version
run Version </dev/null
grep -qE '^\{"name":"systemstate_agent_plugin","file_version":"1\.0\.0\.0","product_version":"1\.0\.0","lastModifiedOn":"0001-01-01T00:00:00Z","build_sha":"[0-9a-f]*","compiled_on":"[^"]+","running_since":"[^"]+"\}$' "$C/out" &&
  [ "$(tail -c 1 "$C/out")" == "}" ] && ok || bad "version report" "$(cat "$C/out")"
run --version </dev/null
expect_out <<<'systemstate_agent_plugin version 1.0.0'
run help nosuch </dev/null
expect_rc 3
expect_err_has "No help topic for 'nosuch'"
run --bogus </dev/null
expect_rc 0
grep -q '^Incorrect Usage. flag provided but not defined: -bogus$' "$C/out" && ok || bad "usage error" "$(cat "$C/out")"

# --- the real machine, no fakes: a valid record whose uptime agrees with the kernel ---
new_case real-machine
printf 'GET /systemstate HTTP/1.1\r\nX-Request-Id: real\r\n\r\n' >"$C/request"
(cd "$C/state" && $EMU "$PLUGIN" "$C/state/systemstate_agent_plugin_cfg.json" "$C/state/plugin.log" <"$C/request" >"$C/out" 2>"$C/err")
kernel=$(cut -d. -f1 /proc/uptime)
got=$(grep -o '"systemUptime": [0-9]*' "$C/out" | grep -o '[0-9]*$')
grep -q '^HTTP/1.1 200 OK' "$C/out" && [ -n "$got" ] && [ $((kernel - got)) -le 5 ] && [ $((got - kernel)) -le 5 ] && ok ||
  bad "real machine record (kernel uptime $kernel)" "$(cat "$C/out")"

finish
