#!/bin/bash
# Runs a command in a private mount namespace in which /run (and so /var/run/utmp) and
# /etc/group come from the case folder $1; the fake commands of $1/bin come first on PATH.
# A file $1/prepare, when present, runs first in the namespace (to mount a full or read-only
# file system over the case's state, say).
set -eu
case_dir=$1
shift
mount -t tmpfs -o size=4m tmpfs /run
[ -f "$case_dir/utmp" ] && cp "$case_dir/utmp" /run/utmp
[ -f "$case_dir/group" ] && mount --bind "$case_dir/group" /etc/group
[ -f "$case_dir/prepare" ] && bash "$case_dir/prepare"
export FAKE_DIR=$case_dir/fake
# A case that marks its PATH isolated sees only its own programs: a command it lacks is missing.
if [ -f "$case_dir/isolated-path" ]; then export PATH=$case_dir/bin; else export PATH=$case_dir/bin:$PATH; fi
exec "$@"
