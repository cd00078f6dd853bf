#!/bin/bash
# Runs a command in a private mount namespace in which /run (and so /var/run/utmp) and
# /etc/group come from the case folder $1; the fake commands of $1/bin come first on PATH.
set -eu
case_dir=$1
shift
mount -t tmpfs -o size=4m tmpfs /run
[ -f "$case_dir/utmp" ] && cp "$case_dir/utmp" /run/utmp
[ -f "$case_dir/group" ] && mount --bind "$case_dir/group" /etc/group
export FAKE_DIR=$case_dir/fake
export PATH=$case_dir/bin:$PATH
exec "$@"
